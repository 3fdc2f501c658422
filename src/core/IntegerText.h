// Whole numbers as the settings file holds them: decimal with an optional
// sign, or hexadecimal after "$" or "0x" (up to 32 bits, so "$FF00000F" is
// negative, as the old settings files wrote system colours).
#pragma once

#include <QString>

namespace fotarium {

// Throws Error "'<text>' is not a valid integer value" when the text is not
// such a number or does not fit in 32 bits.
qint32 integerFromText(const QString& text);

} // namespace fotarium
