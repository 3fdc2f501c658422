// Colours as the settings hold them: a colour name such as "clBlue", or "$"
// with eight hex digits in 00-blue-green-red order ("$00BBFFFF" is pale yellow).
#pragma once

#include <QColor>
#include <QString>

namespace fotarium {

// Reads a colour text: a name in any letter case (the twenty fixed colours,
// then the desktop's system colours such as "clBtnFace", taken from the
// application palette), else a whole number (decimal, "$" or "0x") in
// 00-blue-green-red order. A number whose top byte is 0xFF ("-16777201",
// "$FF00000F") names a system colour by its index, as the old settings files
// stored them. Throws Error "'<text>' is not a valid integer value" otherwise.
QColor colourFromText(const QString& text);

// Writes a colour: its name when it equals one of the twenty named colours,
// otherwise "$" and eight upper-case hex digits ("$000080FF" for red 255,
// green 128, blue 0).
QString colourToText(const QColor& colour);

} // namespace fotarium
