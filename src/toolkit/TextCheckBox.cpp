#include "toolkit/TextCheckBox.h"

namespace fotarium {

TextCheckBox::TextCheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent)
{
    setAutoFillBackground(false);
    QPalette colours = palette();
    // Only the caption's role: the indicator keeps the style's colours.
    for (const auto group : {QPalette::Active, QPalette::Inactive})
        colours.setColor(group, QPalette::WindowText, Qt::white);
    setPalette(colours);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
}

} // namespace fotarium
