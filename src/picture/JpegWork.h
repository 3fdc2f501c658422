// The work of decoding a JPEG, counted from its markers before any decoding.
// Each scan is one pass of the entropy decoder over the coefficient blocks of
// the components it holds; a progressive picture can hold hundreds of scans,
// and a small hostile file could keep the window busy for minutes.
#pragma once

#include <QString>
#include <QtGlobal>

class QIODevice;

namespace fotarium {

// A refinement scan of AC coefficients (successive approximation, after the
// first scan of its band) reads a correction bit for every coefficient
// already known in its band: a block costs it up to this many times what a
// block costs a first scan of one coefficient (bench/viewer measured 5.3 to
// 8.2 in three runs on the costliest refinements the budget admits). A
// refinement of the DC coefficient reads one bit a block, no more than a
// first scan.
constexpr int RefinementWeight = 8;

struct JpegWork {
    int scans = 0;
    qint64 blocks = 0;             // coefficient blocks (8 x 8) of the frame, every component
    qint64 blockScans = 0;         // summed over the scans: the blocks each scan passes over
    qint64 refiningBlockScans = 0; // of those, the ones of AC refinement scans
    // Why the markers cannot be counted the way libjpeg will decode them;
    // empty when they can.
    QString uncountable;

    // The work, a block of a first scan counting one.
    qint64 cost() const { return blockScans + (RefinementWeight - 1) * refiningBlockScans; }
};

// The most work a picture may take: about two seconds of processor time
// decoding a hostile file of 499 thin first scans on the benchmark machine,
// which takes 14 to 17 ns a block scan (bench/viewer). An ordinary
// progressive photo costs about 17 per block: 100 megapixels in 4:2:0 colour
// cost 40 million, in 4:4:4 66 million.
constexpr qint64 JpegWorkBudget = 80'000'000;

// Walks the JPEG data in device from offset 0 to its end of image: the frame
// header gives the components and their blocks, each start-of-scan header
// the components of a scan and whether it refines; entropy-coded data is
// passed over byte by byte. A segment whose length is below 2, which libjpeg
// passes over without skipping anything so that what follows it could hide
// scans from the walk, and a walk that ends before the first scan make the
// file uncountable. Reads only; the device's position is restored afterwards.
JpegWork countJpegWork(QIODevice& device);

// Throws the load error for fileName when the work cannot be counted or its
// cost exceeds JpegWorkBudget.
void checkJpegWork(const JpegWork& work, const QString& fileName);

} // namespace fotarium
