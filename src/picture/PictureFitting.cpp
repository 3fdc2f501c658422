#include "picture/PictureFitting.h"

#include "core/Error.h"
#include "picture/ExifOrientation.h"
#include "picture/LoadError.h"
#include "picture/PictureDecoder.h"
#include "picture/ReadJpegSize.h"

#include <QFile>

#include <algorithm>

namespace fotarium {

namespace {
// The largest width a Qt widget may take (QWIDGETSIZE_MAX), without linking the widgets.
constexpr qint64 MaxWidgetSize = (1 << 24) - 1;
} // namespace

int panelWidthFor(int panelHeight, const QSize& pictureSize)
{
    if (pictureSize.height() <= 0)
        return panelHeight;
    const qint64 width = qint64(panelHeight) * pictureSize.width() / pictureSize.height();
    return int(std::clamp<qint64>(width, 0, MaxWidgetSize));
}

int fittedPanelWidth(int panelHeight, const std::optional<QSize>& headerSize, int orientation,
                     const QSize& decodedFullSize)
{
    const bool usable = headerSize && headerSize->width() > 0 && headerSize->height() > 0;
    return panelWidthFor(panelHeight, usable ? uprightSize(*headerSize, orientation) : decodedFullSize);
}

FittedPicture fitPicture(QIODevice& device, const QString& fileName, int panelHeight)
{
    qint32 width = 0, height = 0;
    std::optional<QSize> headerSize;
    if (ReadJpegSize(device, width, height))
        headerSize = QSize(width, height);
    // Covering the height covers the width too: the panel has the picture's ratio.
    const DecodedPicture decoded = readPicture(device, fileName, QSize(0, panelHeight));
    return {fittedPanelWidth(panelHeight, headerSize, decoded.orientation, decoded.fullSize), decoded.image};
}

FittedPicture fitPicture(const QString& fileName, int panelHeight)
{
    QFile file;
    openPictureFile(fileName, file);
    return fitPicture(file, fileName, panelHeight);
}

QImage pictureForCopy(const QString& shownFrom, const QImage& shown)
{
    try {
        return decodePicture(shownFrom);
    } catch (const Error&) {
        return shown;
    }
}

} // namespace fotarium
