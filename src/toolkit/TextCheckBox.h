// A check box that sits on a gradient panel: no background of its own and a
// white bold caption, so it reads like the panel's own text.
#pragma once

#include <QCheckBox>

namespace fotarium {

class TextCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TextCheckBox(const QString& caption = {}, QWidget* parent = nullptr);
};

} // namespace fotarium
