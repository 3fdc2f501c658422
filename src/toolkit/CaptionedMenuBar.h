// A menu bar whose items show their caption beside their picture; a plain
// menu bar shows an item's picture in place of its caption.
#pragma once

#include <QMenuBar>

#include <memory>

class QStyle;

namespace fotarium {

class CaptionedMenuBar : public QMenuBar {
    Q_OBJECT
public:
    explicit CaptionedMenuBar(QWidget* parent = nullptr);
    ~CaptionedMenuBar() override;

private:
    // The bar does not own the style it is given: it lives here, and the bar
    // lets go of it before it goes.
    std::unique_ptr<QStyle> style_;
};

} // namespace fotarium
