/*
 * Builds a fixed row of tool buttons from a table and turns their clicks into one signal that
 * carries a Button value. It changes no data itself: the receiver of the signal does the move or
 * edit. The table, the button array and the enum share one index, so their orders must agree.
 */
#include "toolkit/RecordNavigator.h"

#include "core/GuardedConnect.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace fotarium {

namespace {
struct ButtonText {
    const char* glyph;
    const char* hint;
    const char* name;
};
// A missing row would still compile and leave null texts, so a new enum value needs its row here
// too.
constexpr ButtonText buttonTexts[RecordNavigator::ButtonCount] = {
    {"|\u25C0", "First record", "First"},   {"\u25C0", "Prior record", "Prior"},
    {"\u25B6", "Next record", "Next"},     {"\u25B6|", "Last record", "Last"},
    {"+", "Insert record", "Insert"},      {"\u2212", "Delete record", "Delete"},
    {"\u2713", "Post edit", "Post"},       {"\u2717", "Cancel edit", "Cancel"},
    {"\u21BB", "Refresh data", "Refresh"},
};
} // namespace

RecordNavigator::RecordNavigator(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < ButtonCount; ++i) {
        auto* button = new QToolButton(this);
        button->setText(QString::fromUtf8(buttonTexts[i].glyph));
        button->setToolTip(QString::fromUtf8(buttonTexts[i].hint));
        button->setStatusTip(button->toolTip());
        button->setObjectName(QString::fromUtf8(buttonTexts[i].name));
        button->setFixedSize(20, 24);
        // Clicking a button leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        connectGuarded(button, &QToolButton::clicked, this, [this, i] { emit clicked(Button(i)); });
        row->addWidget(button);
        buttons_[i] = button;
    }
    setFixedSize(20 * ButtonCount, 24);
}

} // namespace fotarium
