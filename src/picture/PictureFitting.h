// Fitting the picture panel to the picture: the panel keeps its height and
// takes the picture's aspect ratio; and the picture Copy puts on the clipboard.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

class QIODevice;

namespace fotarium {

// panelHeight x width / height, the fraction dropped; at most the widest a
// widget can be. A size without a positive height gives a square panel.
int panelWidthFor(int panelHeight, const QSize& pictureSize);

// The panel width for a picture: by the header reader's size, turned for Exif
// orientations 5 to 8, when it found one with a positive width and height;
// otherwise by the decoded picture's own full upright size.
int fittedPanelWidth(int panelHeight, const std::optional<QSize>& headerSize, int orientation,
                     const QSize& decodedFullSize);

// Pictures of these full sizes laid left to right in area, gap pixels apart,
// all at one scale: the largest at which they fit together, so that a
// smaller copy shows smaller. Each picture's width follows its height as the
// panel's does; the row is centred. A size without a positive width and
// height counts as a square.
std::vector<QRect> sameScaleRects(const std::vector<QSize>& sizes, const QSize& area, int gap);

// What tells a file from its next version: the same name may come to hold
// another file (replaced, restored) or other bytes (saved again).
struct PictureFileState {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 mtimeNs = 0;
    bool operator==(const PictureFileState&) const = default;
};
// Follows links; nullopt when nothing can be looked at there.
std::optional<PictureFileState> pictureFileState(const QString& fileName);

struct FittedPicture {
    int panelWidth = 0;
    QImage picture;            // upright, decoded at the scale that covers the panel
    QSize pictureSize;         // the size the panel takes its ratio from
    QSize fullSize;            // the decoded picture's full upright size
    PictureFileState fileState; // of the file as it was opened for decoding
};

// True when a panel of this height can show the picture already decoded:
// the current record names the same file, unchanged since it was decoded,
// and the decoded picture covers the height (or is the picture at its full
// size, which no decoding could better). The panel then takes
// panelWidthFor(panelHeight, shown.pictureSize) and nothing is decoded.
bool coversWithoutDecoding(const FittedPicture& shown, const QString& shownFile, const QString& currentFile,
                           int panelHeight);

// What FitPicture shows: reads the header, decodes the picture at the scale
// that covers a panel of that height, and works out the panel's width. Throws
// Error (naming the file) when the picture cannot be loaded; nothing is
// returned then, so the caller keeps its picture and panel.
FittedPicture fitPicture(const QString& fileName, int panelHeight);
FittedPicture fitPicture(QIODevice& device, const QString& fileName, int panelHeight);

// What Copy puts on the clipboard: the full-resolution upright picture decoded
// again from the file it was shown from, or the picture as shown when that
// file is gone or cannot be decoded any more.
QImage pictureForCopy(const QString& shownFrom, const QImage& shown);

} // namespace fotarium
