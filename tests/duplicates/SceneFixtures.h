// Photos made by the tests: synthetic scenes (a sky of gradients, shapes,
// fine texture and a subject), the same scene as a burst would take it
// again, and the copies people make of a photo.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QString>

#include <vector>

namespace fotarium::test {

struct SceneChange {
    QPointF pan;              // the whole view moved, as a fraction of the width
    QPointF subjectMove;      // the subject moved, as a fraction of the width
    bool subjectRecoloured = false;
};

QImage scene(int seed, const QSize& size, const SceneChange& change = {});

struct NamedPicture {
    QString name;
    QByteArray bytes;
};

// Copies of the scene that should be found as the same picture: saved again,
// smaller, recompressed hard, turned and marked upright by Exif, and as PNG.
std::vector<NamedPicture> copiesOf(const QImage& original);
// Other photos: other scenes, and frames of the same scene's burst.
std::vector<NamedPicture> otherPhotosThan(int seed, const QSize& size);

// Every level multiplied by factor, as a brightness control does, clipped at white.
QImage brighter(const QImage& image, double factor);

// Every pixel's hue turned by a third of the circle inside the central quarter.
QImage recoloured(const QImage& image);

} // namespace fotarium::test
