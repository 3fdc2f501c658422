#include "picture/PictureFingerprint.h"

#include "picture/LoadError.h"
#include "picture/PictureDecoder.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>

namespace fotarium {

namespace {

constexpr int HashSide = 32;
constexpr int Frequencies = 8;

int grey(QRgb pixel)
{
    return (qRed(pixel) * 77 + qGreen(pixel) * 150 + qBlue(pixel) * 29) >> 8;
}

// Grey levels averaged over the area of each of side x side cells, so that
// every source pixel counts and no detail aliases.
std::vector<float> greyCells(const QImage& picture, int columns, int rows)
{
    const QImage image = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
                             ? picture
                             : picture.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    const int height = image.height();
    std::vector<double> sums(std::size_t(columns * rows), 0.0);
    std::vector<int> counts(std::size_t(columns * rows), 0);
    std::vector<int> cellOfColumn(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
        cellOfColumn[std::size_t(x)] = int(qint64(x) * columns / width);
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const int row = int(qint64(y) * rows / height);
        double* rowSums = &sums[std::size_t(row * columns)];
        int* rowCounts = &counts[std::size_t(row * columns)];
        for (int x = 0; x < width; ++x) {
            rowSums[cellOfColumn[std::size_t(x)]] += grey(line[x]);
            ++rowCounts[cellOfColumn[std::size_t(x)]];
        }
    }
    std::vector<float> cells(sums.size());
    for (std::size_t cell = 0; cell < cells.size(); ++cell) {
        // A picture smaller than the grid leaves cells empty: they take the
        // value of the pixel that covers them.
        if (counts[cell] == 0) {
            const int column = int(cell) % columns;
            const int row = int(cell) / columns;
            cells[cell] = float(grey(image.pixel(column * width / columns, row * height / rows)));
        } else {
            cells[cell] = float(sums[cell] / counts[cell]);
        }
    }
    return cells;
}

const std::array<std::array<float, HashSide>, Frequencies>& cosines()
{
    static const auto table = [] {
        std::array<std::array<float, HashSide>, Frequencies> t{};
        for (int u = 0; u < Frequencies; ++u) {
            for (int x = 0; x < HashSide; ++x)
                t[std::size_t(u)][std::size_t(x)] = float(std::cos((2 * x + 1) * u * std::numbers::pi / (2 * HashSide)));
        }
        return t;
    }();
    return table;
}

// Where the full picture lies in the decoded image: a JPEG decoded at 1/s
// has ceil(side / s) pixels, the last covering what is left of the side, and
// turning it upright puts that pixel first on the axes it reverses.
QRectF pictureArea(const DecodedPicture& decoded)
{
    const QSize image = decoded.image.size();
    const QSize full = decoded.fullSize;
    if (image.isEmpty() || full.isEmpty())
        return QRectF(QPointF(0, 0), QSizeF(image));
    auto extent = [](int imageSide, int fullSide) {
        int scale = 1;
        while (scale < 8 && (fullSide + scale - 1) / scale > imageSide)
            scale *= 2;
        return (fullSide + scale - 1) / scale == imageSide ? double(fullSide) / scale : double(imageSide);
    };
    const double width = extent(image.width(), full.width());
    const double height = extent(image.height(), full.height());
    // The orientations (Exif's numbers) that reverse the upright x and y axes.
    const int o = decoded.orientation;
    const bool xReversed = o == 2 || o == 3 || o == 6 || o == 7;
    const bool yReversed = o == 3 || o == 4 || o == 7 || o == 8;
    return {xReversed ? image.width() - width : 0.0, yReversed ? image.height() - height : 0.0, width, height};
}

} // namespace

EighthPicture decodeEighth(const QString& fileName, const std::atomic<bool>* cancelled)
{
    QFile file;
    // Never a fifo or a device, which could block the search.
    openPictureFile(fileName, file);
    // A bound of one pixel asks for the smallest scale libjpeg offers.
    DecodedPicture decoded = readPicture(file, fileName, QSize(1, 1), cancelled);
    const QSize least = decoded.fullSize.scaled(MinimumSide, MinimumSide, Qt::KeepAspectRatio)
                            .boundedTo(decoded.fullSize)
                            .expandedTo(QSize(1, 1));
    if (!decoded.damaged && (decoded.image.width() < least.width() || decoded.image.height() < least.height()))
        decoded = readPicture(file, fileName, least, cancelled);
    if (decoded.damaged)
        throwLoadError(fileName, QStringLiteral("it is truncated or corrupt"));
    const QSize eighth = QSize((decoded.fullSize.width() + 7) / 8, (decoded.fullSize.height() + 7) / 8).expandedTo(least);
    // Other formats come whole; scaled here, the picture fills the image.
    if (decoded.image.width() > eighth.width() * 2) {
        decoded.image = decoded.image.scaled(eighth, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return {decoded.image, decoded.fullSize, QRectF(QPointF(0, 0), QSizeF(eighth))};
    }
    return {decoded.image, decoded.fullSize, pictureArea(decoded)};
}

quint64 perceptualHash(const QImage& picture)
{
    const std::vector<float> cells = greyCells(picture, HashSide, HashSide);
    const auto& cos = cosines();
    // The DCT is separable: the rows first (8 frequencies of each), then the columns.
    std::array<std::array<float, Frequencies>, HashSide> rowsDone{};
    for (int y = 0; y < HashSide; ++y) {
        for (int u = 0; u < Frequencies; ++u) {
            float sum = 0;
            for (int x = 0; x < HashSide; ++x)
                sum += cells[std::size_t(y * HashSide + x)] * cos[std::size_t(u)][std::size_t(x)];
            rowsDone[std::size_t(y)][std::size_t(u)] = sum;
        }
    }
    std::array<float, Frequencies * Frequencies> coefficients{};
    for (int v = 0; v < Frequencies; ++v) {
        for (int u = 0; u < Frequencies; ++u) {
            float sum = 0;
            for (int y = 0; y < HashSide; ++y)
                sum += rowsDone[std::size_t(y)][std::size_t(u)] * cos[std::size_t(v)][std::size_t(y)];
            coefficients[std::size_t(v * Frequencies + u)] = sum;
        }
    }
    std::array<float, Frequencies * Frequencies - 1> ac{};
    std::copy(coefficients.begin() + 1, coefficients.end(), ac.begin());
    std::nth_element(ac.begin(), ac.begin() + ac.size() / 2, ac.end());
    const float median = ac[ac.size() / 2];
    quint64 hash = 0;
    for (std::size_t i = 1; i < coefficients.size(); ++i) {
        if (coefficients[i] > median)
            hash |= quint64(1) << i;
    }
    return hash;
}

int hammingDistance(quint64 a, quint64 b)
{
    return std::popcount(a ^ b);
}

} // namespace fotarium
