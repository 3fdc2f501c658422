#include "TextCheckBox.h"

namespace fotarium {

TextCheckBox::TextCheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent)
{
    setAutoFillBackground(false);
    QPalette colours = palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive})
        for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            colours.setColor(group, role, Qt::white);
    setPalette(colours);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
}

} // namespace fotarium
