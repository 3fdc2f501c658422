// The closer look that confirms two pictures with near fingerprints are the
// same picture: a copy saved again, resized, turned by Exif, as PNG, a little
// brighter or with a thin border cut off, and not a burst's next frame, a
// mirror image, a black-and-white or recoloured version, another framing or
// a picture with a part replaced.
#pragma once

#include "picture/PictureFingerprint.h"

#include <vector>

namespace fotarium {

// A picture as the closer look sees it: luma and the two colour differences
// (JFIF's Y, Cb and Cr, the latter two centred on 0) of its upright decode
// brought to at most LookSide pixels on the longer side, and its full size.
constexpr int LookSide = 128;

struct PictureLook {
    QSize fullSize;
    QRectF area; // where the full picture lies in the planes' pixels
    int width = 0;
    int height = 0;
    std::vector<float> luma;
    std::vector<float> blue;
    std::vector<float> red;
};

PictureLook lookOf(const EighthPicture& picture);

// Both pictures are brought to one grid of GridSide cells on the longer side,
// each cell the mean of the source pixels it covers, over the whole of one
// and the central part of the other (a copy may have lost a thin border: at
// most MaxBorderCut of each side), whichever part fits best. The brightness
// of one is matched to the other's (gain and offset, within bounds). Then,
// over every tile of TileCells x TileCells cells:
// - the luma difference, less the tile's own brightness offset, against the
//   luma's own detail (the mean difference
//   of neighbouring cells) tells how far the picture moved there, in cells:
//   a re-save or resize moves nothing, a burst's next frame moves everything
//   by a cell or more, a mirror image or a replaced region far more;
// - the colour difference, in levels of 255: a sepia version or a region
//   recoloured differs wherever the original has colour;
// and over the whole picture:
// - how far one lies beside the other once the best fit is found: a copy
//   lies where the original does, a burst's next frame beside it, even where
//   the scene is too smooth for the tiles to tell;
// - how much colour the less colourful one keeps of the other's, cell by
//   cell: a black-and-white version keeps none, however little the original
//   had;
// - how far the colours turned, weighted by how colourful both are there:
//   a recoloured version turns its hues where a copy keeps them.
// A picture with no colour above ColourFloor anywhere has no black-and-white
// or recoloured version that differs from it: those are its copies.
constexpr double AspectTolerance = 0.01;
constexpr int GridSide = 64;
constexpr int TileCells = 8;
constexpr double MaxBorderCut = 0.03;
constexpr double ColourFloor = 1.0; // in levels of 255, per cell
// Chosen on real photos (make-similar-fixture.sh): copies of every kind stay
// below, burst frames 1 to 3 % beside, mirror images, replaced regions and
// colour changes above, but for the smoothest pictures.
constexpr double MovedBound = 1.0;     // in the worst tile
constexpr double MeanMovedBound = 0.25; // over all tiles: a burst frame moves everywhere
constexpr double ColourBound = 8.0;
// Chosen on the same photos with every pair of a family compared: copies lie
// at most 0.32 % beside each other and burst frames at least 0.71 %; copies
// keep at least 86 % of the colour and black-and-white versions at most 36 %;
// copies turn their colours by at most 0.013 and recoloured versions by at
// least 0.41.
constexpr double ShiftBound = 0.005;
constexpr double ColourKeptBound = 0.6;
constexpr double ColourTurnBound = 0.1;

struct Likeness {
    bool sameShape = false; // aspect ratios within the tolerance and the rounding of the smaller one's sides
    double kept = 1;        // the share of the other's sides that fits best
    double moved = 0;       // the worst tile's
    double meanMoved = 0;   // over all tiles
    double colour = 0;      // the worst tile's
    double luma = 0;        // the worst tile's brightness offset, in levels of 255
    double shift = 0;         // how far one lies beside the other, as a share of the sides
    double colourKept = 1;    // the less colourful one's colour as a share of the other's
    double colourTurn = 0;    // how far the colours turned, 1 - cosine, weighted by colour
};

Likeness likeness(const PictureLook& a, const PictureLook& b);
bool looksAlike(const Likeness& likeness);
bool looksAlike(const PictureLook& a, const PictureLook& b);
bool looksAlike(const EighthPicture& a, const EighthPicture& b);

} // namespace fotarium
