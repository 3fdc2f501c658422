// The errors of picture loading, worded alike for every format.
#pragma once

#include <QSize>
#include <QString>

namespace fotarium {

// Throws Error: "Cannot load the picture <file>: <reason>".
[[noreturn]] void throwLoadError(const QString& fileName, const QString& reason);

// Throws when a picture of this full size has more pixels than the budget.
void checkPixelBudget(const QString& fileName, const QSize& fullSize, qint64 budget);

} // namespace fotarium
