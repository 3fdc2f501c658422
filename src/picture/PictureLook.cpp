#include "picture/PictureLook.h"

#include <QRectF>

#include <algorithm>
#include <cmath>

namespace fotarium {

namespace {

// Steps in which the border a copy may have lost is tried, as a share of a side.
constexpr double CutStep = 0.0025;
// The least brightness gain and offset, and the most, that a copy may have.
constexpr double MaxGain = 1.25;
constexpr double MaxOffset = 25.0;
// Detail that even a flat tile is granted, in levels per cell, so that the
// grain of a re-save on a clear sky does not count as movement.
constexpr double FlatDetail = 1.5;
// Steps of the search for how far one picture lies beside the other.
constexpr int OffsetSteps = 4;


struct Grid {
    int columns = 0;
    int rows = 0;
};

// The mean of the plane over each cell of the grid laid on region, every
// pixel weighted by the share of it that lies in the cell: a grid on the same
// part of two pictures of different sizes then averages the same parts of the
// scene.
std::vector<float> cellMeans(const std::vector<float>& plane, int width, int height, const QRectF& region, Grid grid)
{
    const double cellWidth = region.width() / grid.columns;
    const double cellHeight = region.height() / grid.rows;
    struct Span {
        int first = 0;
        std::vector<float> weights;
    };
    auto spans = [](double start, double cell, int count, int limit) {
        std::vector<Span> result(std::size_t(count), Span{});
        for (int index = 0; index < count; ++index) {
            const double from = start + index * cell;
            const double to = from + cell;
            Span& span = result[std::size_t(index)];
            span.first = std::clamp(int(std::floor(from)), 0, limit - 1);
            const int last = std::clamp(int(std::ceil(to)) - 1, span.first, limit - 1);
            for (int pixel = span.first; pixel <= last; ++pixel)
                span.weights.push_back(float(std::max(0.0, std::min(to, pixel + 1.0) - std::max(from, double(pixel))) / cell));
        }
        return result;
    };
    const std::vector<Span> columns = spans(region.left(), cellWidth, grid.columns, width);
    const std::vector<Span> rows = spans(region.top(), cellHeight, grid.rows, height);
    std::vector<float> across(std::size_t(height) * std::size_t(grid.columns), 0.0f);
    const int firstRow = rows.front().first;
    const int endRow = rows.back().first + int(rows.back().weights.size());
    for (int y = firstRow; y < endRow; ++y) {
        const float* line = &plane[std::size_t(y) * std::size_t(width)];
        for (int column = 0; column < grid.columns; ++column) {
            const Span& span = columns[std::size_t(column)];
            float sum = 0;
            for (std::size_t i = 0; i < span.weights.size(); ++i)
                sum += line[std::size_t(span.first) + i] * span.weights[i];
            across[std::size_t(y) * std::size_t(grid.columns) + std::size_t(column)] = sum;
        }
    }
    std::vector<float> cells(std::size_t(grid.columns) * std::size_t(grid.rows), 0.0f);
    for (int row = 0; row < grid.rows; ++row) {
        const Span& span = rows[std::size_t(row)];
        for (std::size_t i = 0; i < span.weights.size(); ++i) {
            const float* line = &across[(std::size_t(span.first) + i) * std::size_t(grid.columns)];
            for (int column = 0; column < grid.columns; ++column)
                cells[std::size_t(row) * std::size_t(grid.columns) + std::size_t(column)] += line[column] * span.weights[i];
        }
    }
    return cells;
}

QRectF centralPart(const PictureLook& look, double kept)
{
    const double width = look.area.width() * kept;
    const double height = look.area.height() * kept;
    return {look.area.left() + (look.area.width() - width) / 2, look.area.top() + (look.area.height() - height) / 2,
            width, height};
}

struct Brightness {
    double gain = 1;
    double offset = 0;
    double apply(double level) const { return gain * level + offset; }
};

// The gain and offset that bring a's levels closest to b's, within bounds.
Brightness matchBrightness(const std::vector<float>& a, const std::vector<float>& b)
{
    const double count = double(a.size());
    double meanA = 0;
    double meanB = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        meanA += a[i];
        meanB += b[i];
    }
    meanA /= count;
    meanB /= count;
    double covariance = 0;
    double variance = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        covariance += (a[i] - meanA) * (b[i] - meanB);
        variance += (a[i] - meanA) * (a[i] - meanA);
    }
    Brightness brightness;
    if (variance > count) // less than a level of spread leaves the gain alone
        brightness.gain = std::clamp(covariance / variance, 1 / MaxGain, MaxGain);
    brightness.offset = std::clamp(meanB - brightness.gain * meanA, -MaxOffset, MaxOffset);
    return brightness;
}

double meanDifference(const std::vector<float>& a, const std::vector<float>& b, Brightness brightness)
{
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += std::abs(b[i] - brightness.apply(a[i]));
    return sum / double(a.size());
}

// The mean difference of a cell with its right and lower neighbours.
std::vector<float> detailOf(const std::vector<float>& cells, Grid grid)
{
    std::vector<float> detail(cells.size(), 0.0f);
    for (int row = 0; row < grid.rows; ++row) {
        for (int column = 0; column < grid.columns; ++column) {
            const std::size_t at = std::size_t(row * grid.columns + column);
            float sum = 0;
            int count = 0;
            if (column + 1 < grid.columns) {
                sum += std::abs(cells[at + 1] - cells[at]);
                ++count;
            }
            if (row + 1 < grid.rows) {
                sum += std::abs(cells[at + std::size_t(grid.columns)] - cells[at]);
                ++count;
            }
            detail[at] = count ? sum / float(count) : 0.0f;
        }
    }
    return detail;
}

struct Offset {
    double x = 0; // in cells
    double y = 0;
};

// How far b's cells lie from a's, in cells, by least squares along a's
// gradients: b(p) = a(p + offset) gives b - a = offset . gradient of a to a
// first order. Flat pictures have no gradient to go by: FlatDetail per cell
// holds the estimate back where there is next to none.
Offset offsetOf(const std::vector<float>& a, const std::vector<float>& b, Grid grid)
{
    double xx = 0;
    double xy = 0;
    double yy = 0;
    double xe = 0;
    double ye = 0;
    int count = 0;
    for (int row = 1; row + 1 < grid.rows; ++row) {
        for (int column = 1; column + 1 < grid.columns; ++column) {
            const std::size_t at = std::size_t(row * grid.columns + column);
            const double gx = (a[at + 1] - a[at - 1]) / 2.0;
            const double gy = (a[at + std::size_t(grid.columns)] - a[at - std::size_t(grid.columns)]) / 2.0;
            const double e = b[at] - a[at];
            xx += gx * gx;
            xy += gx * gy;
            yy += gy * gy;
            xe += gx * e;
            ye += gy * e;
            ++count;
        }
    }
    const double flat = FlatDetail * FlatDetail * count;
    xx += flat;
    yy += flat;
    const double determinant = xx * yy - xy * xy;
    return {(yy * xe - xy * ye) / determinant, (xx * ye - xy * xe) / determinant};
}

QRectF moved(const QRectF& region, Offset offset, Grid grid)
{
    return region.translated(offset.x * region.width() / grid.columns, offset.y * region.height() / grid.rows);
}

} // namespace

PictureLook lookOf(const EighthPicture& picture)
{
    PictureLook look;
    look.fullSize = picture.fullSize;
    if (picture.image.isNull())
        return look;
    QImage image = picture.image;
    if (std::max(image.width(), image.height()) > LookSide)
        image = image.scaled(LookSide, LookSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image = image.convertToFormat(QImage::Format_RGB32);
    const QRectF area = picture.area.isEmpty() ? QRectF(picture.image.rect()) : picture.area;
    const double scaleX = double(image.width()) / picture.image.width();
    const double scaleY = double(image.height()) / picture.image.height();
    look.area = QRectF(area.left() * scaleX, area.top() * scaleY, area.width() * scaleX, area.height() * scaleY);
    look.width = image.width();
    look.height = image.height();
    const std::size_t count = std::size_t(look.width) * std::size_t(look.height);
    look.luma.resize(count);
    look.blue.resize(count);
    look.red.resize(count);
    for (int y = 0; y < look.height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < look.width; ++x) {
            const float r = float(qRed(line[x]));
            const float g = float(qGreen(line[x]));
            const float b = float(qBlue(line[x]));
            const std::size_t at = std::size_t(y) * std::size_t(look.width) + std::size_t(x);
            look.luma[at] = 0.299f * r + 0.587f * g + 0.114f * b;
            look.blue[at] = -0.168736f * r - 0.331264f * g + 0.5f * b;
            look.red[at] = 0.5f * r - 0.418688f * g - 0.081312f * b;
        }
    }
    return look;
}

Likeness likeness(const PictureLook& a, const PictureLook& b)
{
    Likeness result;
    if (a.fullSize.isEmpty() || b.fullSize.isEmpty() || a.luma.empty() || b.luma.empty())
        return result;
    const double aspectA = double(a.fullSize.width()) / a.fullSize.height();
    const double aspectB = double(b.fullSize.width()) / b.fullSize.height();
    // A copy made smaller has whole pixels: each side may be half a pixel off.
    const QSize smaller = qint64(a.fullSize.width()) * a.fullSize.height() < qint64(b.fullSize.width()) * b.fullSize.height()
                              ? a.fullSize
                              : b.fullSize;
    const double rounding = 0.5 / smaller.width() + 0.5 / smaller.height();
    if (std::abs(aspectA / aspectB - 1.0) > AspectTolerance + rounding)
        return result;
    result.sameShape = true;

    Grid grid{GridSide, GridSide};
    if (a.width >= a.height)
        grid.rows = std::max(1, int(std::lround(GridSide * double(a.height) / a.width)));
    else
        grid.columns = std::max(1, int(std::lround(GridSide * double(a.width) / a.height)));
    auto cells = [&](const PictureLook& look, const std::vector<float>& plane, double kept) {
        return cellMeans(plane, look.width, look.height, centralPart(look, kept), grid);
    };

    // Which of the two lost a border, and how much: the fit with the least difference.
    const std::vector<float> wholeA = cells(a, a.luma, 1);
    const std::vector<float> wholeB = cells(b, b.luma, 1);
    double keptOfA = 1;
    double keptOfB = 1;
    double best = meanDifference(wholeA, wholeB, matchBrightness(wholeA, wholeB));
    for (double cut = CutStep; cut <= MaxBorderCut + CutStep / 2; cut += CutStep) {
        const double kept = 1 - 2 * cut;
        const std::vector<float> partA = cells(a, a.luma, kept);
        const double partOfA = meanDifference(partA, wholeB, matchBrightness(partA, wholeB));
        if (partOfA < best) {
            best = partOfA;
            keptOfA = kept;
            keptOfB = 1;
        }
        const std::vector<float> partB = cells(b, b.luma, kept);
        const double partOfB = meanDifference(wholeA, partB, matchBrightness(wholeA, partB));
        if (partOfB < best) {
            best = partOfB;
            keptOfA = 1;
            keptOfB = kept;
        }
    }
    result.kept = std::min(keptOfA, keptOfB);

    const std::vector<float> lumaA = cells(a, a.luma, keptOfA);
    const std::vector<float> lumaB = cells(b, b.luma, keptOfB);
    const std::vector<float> blueA = cells(a, a.blue, keptOfA);
    const std::vector<float> blueB = cells(b, b.blue, keptOfB);
    const std::vector<float> redA = cells(a, a.red, keptOfA);
    const std::vector<float> redB = cells(b, b.red, keptOfB);
    const Brightness brightness = matchBrightness(lumaA, lumaB);
    std::vector<float> matchedA(lumaA.size());
    for (std::size_t i = 0; i < lumaA.size(); ++i)
        matchedA[i] = float(brightness.apply(lumaA[i]));
    // A burst's next frame lies beside the other: how far, once the best
    // fit is found, in a few steps that each sample a again where b lies.
    Offset beside;
    for (int step = 0; step < OffsetSteps; ++step) {
        std::vector<float> shifted =
            cellMeans(a.luma, a.width, a.height, moved(centralPart(a, keptOfA), beside, grid), grid);
        for (float& level : shifted)
            level = float(brightness.apply(level));
        const Offset more = offsetOf(shifted, lumaB, grid);
        beside.x += more.x;
        beside.y += more.y;
    }
    result.shift = std::hypot(beside.x / grid.columns, beside.y / grid.rows);
    const std::vector<float> detailA = detailOf(matchedA, grid);
    const std::vector<float> detailB = detailOf(lumaB, grid);

    int tiles = 0;
    double colourOfA = 0;
    double colourOfB = 0;
    double turnSum = 0;
    double turnWeight = 0;
    for (int top = 0; top < grid.rows; top += TileCells) {
        for (int left = 0; left < grid.columns; left += TileCells) {
            const int bottom = std::min(grid.rows, top + TileCells);
            const int right = std::min(grid.columns, left + TileCells);
            const int count = (bottom - top) * (right - left);
            auto forEachCell = [&](const auto& work) {
                for (int row = top; row < bottom; ++row) {
                    for (int column = left; column < right; ++column)
                        work(std::size_t(row * grid.columns + column));
                }
            };
            // The tile's own brightness offset is left out of its movement: a
            // brightened copy clips its highlights, which no one gain and offset
            // follow, and a region replaced shows in the offset or the detail.
            double offset = 0;
            double blue = 0;
            double red = 0;
            forEachCell([&](std::size_t at) {
                offset += lumaB[at] - matchedA[at];
                blue += blueB[at] - brightness.gain * blueA[at];
                red += redB[at] - brightness.gain * redA[at];
                const double colourA = brightness.gain * std::hypot(blueA[at], redA[at]);
                const double colourB = std::hypot(blueB[at], redB[at]);
                colourOfA += colourA;
                colourOfB += colourB;
                const double weight = std::max(0.0, colourA - ColourFloor) * std::max(0.0, colourB - ColourFloor);
                if (weight > 0) {
                    const double cosine = (blueA[at] * blueB[at] + redA[at] * redB[at]) * brightness.gain
                                        / (colourA * colourB);
                    turnSum += weight * (1 - cosine);
                    turnWeight += weight;
                }
            });
            offset /= count;
            double difference = 0;
            double detail = 0;
            forEachCell([&](std::size_t at) {
                difference += std::abs(lumaB[at] - matchedA[at] - offset);
                detail += (detailA[at] + detailB[at]) / 2;
            });
            const double moved = difference / (detail + FlatDetail * count);
            result.moved = std::max(result.moved, moved);
            result.meanMoved += moved;
            ++tiles;
            // Colour is compared over whole tiles: a scaled JPEG's colour is
            // blurred at a different scale than a whole decode's.
            const double colour = (std::abs(blue) + std::abs(red)) / count;
            result.colour = std::max(result.colour, colour);

            result.luma = std::max(result.luma, std::abs(offset));
        }
    }
    result.meanMoved /= tiles;
    const double granted = ColourFloor * grid.columns * grid.rows;
    result.colourKept = (std::min(colourOfA, colourOfB) + granted) / (std::max(colourOfA, colourOfB) + granted);
    result.colourTurn = turnWeight > 0 ? turnSum / turnWeight : 0;
    return result;
}

bool looksAlike(const Likeness& likeness)
{
    return likeness.sameShape && likeness.moved < MovedBound && likeness.meanMoved < MeanMovedBound
        && likeness.colour < ColourBound && likeness.shift < ShiftBound && likeness.colourKept > ColourKeptBound
        && likeness.colourTurn < ColourTurnBound;
}

bool looksAlike(const PictureLook& a, const PictureLook& b)
{
    return looksAlike(likeness(a, b));
}

bool looksAlike(const EighthPicture& a, const EighthPicture& b)
{
    return looksAlike(lookOf(a), lookOf(b));
}

} // namespace fotarium
