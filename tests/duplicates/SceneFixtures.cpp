/*
 * Draws repeatable test photos from a seed and derives the variants a search for similar pictures
 * is tried on. Everything rests on scene(), whose random draws depend on the seed alone, so a
 * SceneChange gives another frame of the same view. copiesOf() re-encodes one finished image,
 * while otherPhotosThan() calls scene() again with other seeds or changes. The last two functions
 * alter the pixels of an image they are given and return a new one.
 */
#include "SceneFixtures.h"

#include "support/JpegFixtures.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QTransform>

namespace fotarium::test {

namespace {

// Takes three draws from the generator, so one more or one fewer call shifts every colour and
// position drawn after it.
QColor randomColour(QRandomGenerator& random)
{
    return QColor(random.bounded(256), random.bounded(256), random.bounded(256));
}

QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

QImage scene(int seed, const QSize& size, const SceneChange& change)
{
    QRandomGenerator random{quint32(seed)};
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = size.width();
    const double h = size.height();
    // Both parts of the pan are scaled by the width: at 1000 pixels wide, {0.03, 0.01} moves the
    // view 30 right and 10 down.
    painter.translate(change.pan * w);
    // Drawn larger than the frame, so that a pan shows more of the scene.
    QLinearGradient sky(0, -h * 0.2, w * 0.3, h * 1.2);
    sky.setColorAt(0, randomColour(random));
    sky.setColorAt(1, randomColour(random));
    painter.fillRect(QRectF(-w * 0.2, -h * 0.2, w * 1.4, h * 1.4), sky);
    for (int shape = 0; shape < 14; ++shape) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(randomColour(random));
        // The corner lies between -0.1 and 0.9 of the frame and the sides between 0.05 and 0.35,
        // so some shapes are cut by the edge.
        const QRectF box(random.bounded(w) - w * 0.1, random.bounded(h) - h * 0.1, w * (0.05 + random.bounded(0.3)),
                         h * (0.05 + random.bounded(0.3)));
        if (shape % 2)
            painter.drawEllipse(box);
        else
            painter.drawRect(box);
    }
    // Fine texture, as foliage or gravel gives a photo.
    for (int speck = 0; speck < 3000; ++speck) {
        painter.setPen(QPen(randomColour(random), 1.5));
        // Specks start up to a tenth outside the frame, so a small pan brings in texture, not a
        // bare strip. Their length is in pixels and does not grow with the picture.
        const QPointF at(random.bounded(w * 1.2) - w * 0.1, random.bounded(h * 1.2) - h * 0.1);
        painter.drawLine(at, at + QPointF(random.bounded(6.0) - 3, random.bounded(6.0) - 3));
    }
    // The subject comes last and draws nothing from the generator, so moving or recolouring it
    // leaves the background as it was.
    const QColor subject = change.subjectRecoloured ? QColor(230, 40, 40) : QColor(40, 60, 200);
    painter.setBrush(subject);
    painter.setPen(QPen(Qt::black, 3));
    const QPointF centre = QPointF(w * 0.5, h * 0.55) + change.subjectMove * w;
    painter.drawEllipse(centre, w * 0.08, h * 0.22);
    painter.drawEllipse(centre - QPointF(0, h * 0.3), w * 0.05, w * 0.05);
    return image;
}

std::vector<NamedPicture> copiesOf(const QImage& original)
{
    const QImage half = original.scaled(original.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    JpegOptions turned;
    turned.orientation = 6; // stored turned a quarter to the left; shown turned right
    turned.quality = 85;
    return {
        {"saved again.jpg", encodeJpeg(original, {.quality = 80})},
        {"half size.jpg", encodeJpeg(half, {.quality = 85})},
        {"recompressed.jpg", encodeJpeg(original, {.quality = 25})},
        {"turned.jpg", encodeJpeg(original.transformed(QTransform().rotate(-90)), turned)},
        {"smaller.png", png(original.scaled(original.size() * 3 / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))},
    };
}

std::vector<NamedPicture> otherPhotosThan(int seed, const QSize& size)
{
    std::vector<NamedPicture> photos;
    // Uses the seeds from seed + 1 to seed + 6; a test that compares several scenes must space its
    // seeds wider than that to keep them different.
    for (int other = 1; other <= 6; ++other)
        photos.push_back({QStringLiteral("other %1.jpg").arg(other), encodeJpeg(scene(seed + other, size))});
    const struct {
        const char* name;
        SceneChange change;
    } frames[] = {
        {"burst pan 1%.jpg", {{0.01, 0}, {}, false}},
        {"burst pan 3%.jpg", {{0.03, 0.01}, {}, false}},
        {"burst subject moved.jpg", {{}, {0.06, 0}, false}},
        {"burst subject stepped.jpg", {{}, {0.02, 0}, false}},
        {"burst subject recoloured.jpg", {{}, {}, true}},
    };
    for (const auto& frame : frames)
        photos.push_back({QString::fromUtf8(frame.name), encodeJpeg(scene(seed, size, frame.change))});
    return photos;
}

QImage recoloured(const QImage& image)
{
    QImage result = image.convertToFormat(QImage::Format_RGB32);
    // The middle half of each side, which is a quarter of the area: rows 25 to 74 of 100.
    for (int y = result.height() / 4; y < result.height() * 3 / 4; ++y) {
        for (int x = result.width() / 4; x < result.width() * 3 / 4; ++x) {
            // Qt gives greys the hue -1, which is raised to 0; their saturation of 0 keeps them
            // grey. A hue of 300 wraps round to 60.
            const QColor colour = result.pixelColor(x, y).toHsv();
            result.setPixelColor(x, y, QColor::fromHsv((std::max(colour.hue(), 0) + 120) % 360, colour.saturation(),
                                                       colour.value()));
        }
    }
    return result;
}

QImage brighter(const QImage& image, double factor)
{
    QImage result = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            // Rounds to the nearest level before clipping: with a factor of 1.5, 101 becomes 152
            // and 200 stops at 255.
            auto scaled = [&](int level) { return std::min(255, int(level * factor + 0.5)); };
            line[x] = qRgb(scaled(qRed(line[x])), scaled(qGreen(line[x])), scaled(qBlue(line[x])));
        }
    }
    return result;
}

} // namespace fotarium::test
