// Colours as the settings hold them: a colour name such as "clBlue", or "$"
// with eight hex digits in 00-blue-green-red order ("$00BBFFFF" is pale yellow).
#pragma once

#include <QColor>
#include <QString>

namespace fotarium {

// Reads a colour text: a name (any letter case, the twenty fixed ones and the
// desktop's system colours), else a decimal, "$" or "0x" number in
// 00-blue-green-red order. Throws Error when the text is none of these.
QColor colourFromText(const QString& text);

// Writes a colour: its name when it equals one of the twenty named colours,
// otherwise "$" and eight upper-case hex digits.
QString colourToText(const QColor& colour);

} // namespace fotarium
