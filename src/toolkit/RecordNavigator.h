// The record navigator: nine buttons (First, Prior, Next, Last, Insert,
// Delete, Post, Cancel, Refresh) that ask for moves and edits of a dataset.
#pragma once

#include <QWidget>

class QToolButton;

namespace fotarium {

class RecordNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Post, Cancel, Refresh };
    static constexpr int ButtonCount = 9;

    explicit RecordNavigator(QWidget* parent = nullptr);

    QToolButton* button(Button which) const { return buttons_[which]; }

signals:
    void clicked(fotarium::RecordNavigator::Button which);

private:
    QToolButton* buttons_[ButtonCount] = {};
};

} // namespace fotarium
