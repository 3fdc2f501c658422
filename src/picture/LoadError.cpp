/*
 * Words the failure of a load in one place and throws it as an Error, for the pixel check too.
 */
#include "picture/LoadError.h"

#include "core/Error.h"

namespace fotarium {

void throwLoadError(const QString& fileName, const QString& reason)
{
    throw Error(QStringLiteral("Cannot load the picture %1: %2").arg(fileName, reason));
}

void checkPixelBudget(const QString& fileName, const QSize& fullSize, qint64 budget)
{
    // Widened before multiplying: 50000 x 50000 is 2.5 billion, too much for a 32-bit int.
    if (qint64(fullSize.width()) * fullSize.height() > budget)
        throwLoadError(fileName, QStringLiteral("at %1 x %2 pixels it is larger than the %3 megapixels allowed")
                                     .arg(fullSize.width()).arg(fullSize.height()).arg(budget / 1000000));
}

} // namespace fotarium
