/*
 * Works out the width a panel of given height needs for a picture, and decodes the picture large
 * enough to fill it. Fitting by file name records the open file's identity along with the decoded
 * picture; coversWithoutDecoding later compares that identity with the file on disk to tell
 * whether another decode can be skipped. The panel and the side-by-side layout share one width
 * rule, panelWidthFor.
 */
#include "picture/PictureFitting.h"

#include "core/Error.h"
#include "picture/ExifOrientation.h"
#include "picture/LoadError.h"
#include "picture/PictureDecoder.h"
#include "picture/ReadJpegSize.h"

#include <QFile>

#include <algorithm>
#include <sys/stat.h>

namespace fotarium {

namespace {
// The largest width a Qt widget may take (QWIDGETSIZE_MAX), without linking the widgets.
constexpr qint64 MaxWidgetSize = (1 << 24) - 1;
} // namespace

int panelWidthFor(int panelHeight, const QSize& pictureSize)
{
    if (pictureSize.height() <= 0)
        return panelHeight;
    // Multiplied in 64 bits before dividing: height 600 and a 4000 x 3000 picture give 800. The
    // clamp keeps the result within int.
    const qint64 width = qint64(panelHeight) * pictureSize.width() / pictureSize.height();
    return int(std::clamp<qint64>(width, 0, MaxWidgetSize));
}

namespace {
QSize ratioSize(const std::optional<QSize>& headerSize, int orientation, const QSize& decodedFullSize)
{
    // The header size is as stored, so it still needs turning; the decoded size is already upright
    // and must not be turned again.
    const bool usable = headerSize && headerSize->width() > 0 && headerSize->height() > 0;
    return usable ? uprightSize(*headerSize, orientation) : decodedFullSize;
}

PictureFileState stateOf(const struct stat& info)
{
    return {quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
            qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}
} // namespace

int fittedPanelWidth(int panelHeight, const std::optional<QSize>& headerSize, int orientation,
                     const QSize& decodedFullSize)
{
    return panelWidthFor(panelHeight, ratioSize(headerSize, orientation, decodedFullSize));
}

std::vector<QRect> sameScaleRects(const std::vector<QSize>& sizes, const QSize& area, int gap)
{
    std::vector<QRect> rects;
    if (sizes.empty() || area.isEmpty())
        return rects;
    std::vector<QSize> known;
    qint64 totalWidth = 0, tallest = 0;
    for (const QSize& size : sizes) {
        known.push_back(size.width() > 0 && size.height() > 0 ? size : QSize(1, 1));
        totalWidth += known.back().width();
        tallest = std::max<qint64>(tallest, known.back().height());
    }
    // Gaps do not shrink with the pictures, so they come off the width first. In a 1000 x 400 area
    // with gap 20, sizes 2000 x 1000 and 1000 x 500 leave 980 for 3000, a scale of about 0.327,
    // giving 652 x 326 and 326 x 163.
    const qint64 room = std::max<qint64>(1, area.width() - qint64(gap) * qint64(sizes.size() - 1));
    const double scale = std::min(double(area.height()) / double(tallest), double(room) / double(totalWidth));
    int x = 0;
    for (const QSize& size : known) {
        const int height = std::max(1, int(double(size.height()) * scale));
        const int width = panelWidthFor(height, size);
        rects.emplace_back(x, (area.height() - height) / 2, width, height);
        x += width + gap;
    }
    // x includes one gap after the last picture, which must not count in the centring.
    const int offset = (area.width() - (x - gap)) / 2;
    for (QRect& rect : rects)
        rect.translate(offset, 0);
    return rects;
}

std::optional<PictureFileState> pictureFileState(const QString& fileName)
{
    struct stat info {};
    if (::stat(QFile::encodeName(fileName).constData(), &info) != 0)
        return std::nullopt;
    return stateOf(info);
}

bool coversWithoutDecoding(const FittedPicture& shown, const QString& shownFile, const QString& currentFile,
                           int panelHeight)
{
    if (shown.picture.isNull() || shownFile.isEmpty() || shownFile != currentFile)
        return false;
    // A file that cannot be looked at yields nullopt, which equals no state, so it counts as
    // changed.
    if (pictureFileState(currentFile) != shown.fileState)
        return false;
    return shown.picture.height() >= panelHeight || shown.picture.size() == shown.fullSize;
}

FittedPicture fitPicture(QIODevice& device, const QString& fileName, int panelHeight)
{
    qint32 width = 0, height = 0;
    std::optional<QSize> headerSize;
    if (ReadJpegSize(device, width, height))
        headerSize = QSize(width, height);
    // Covering the height covers the width too: the panel has the picture's ratio.
    const DecodedPicture decoded = readPicture(device, fileName, QSize(0, panelHeight));
    FittedPicture fitted;
    // The orientation comes from the decode, so the ratio can only be settled after it.
    fitted.pictureSize = ratioSize(headerSize, decoded.orientation, decoded.fullSize);
    fitted.panelWidth = panelWidthFor(panelHeight, fitted.pictureSize);
    fitted.picture = decoded.image;
    fitted.fullSize = decoded.fullSize;
    return fitted;
}

FittedPicture fitPicture(const QString& fileName, int panelHeight)
{
    QFile file;
    openPictureFile(fileName, file);
    // Taken from the open file, so that it is the version that was decoded.
    struct stat info {};
    const bool known = ::fstat(file.handle(), &info) == 0;
    FittedPicture fitted = fitPicture(file, fileName, panelHeight);
    // Otherwise the state keeps its default size of -1, which matches no file on disk, so the next
    // check asks for a decode.
    if (known)
        fitted.fileState = stateOf(info);
    return fitted;
}

QImage pictureForCopy(const QString& shownFrom, const QImage& shown)
{
    try {
        return decodePicture(shownFrom);
    } catch (const Error&) {
        // Only Error leads here; other exceptions reach the caller.
        return shown;
    }
}

} // namespace fotarium
