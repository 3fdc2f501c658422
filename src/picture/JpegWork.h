// The work of decoding a JPEG, counted from its markers before any decoding.
// Each scan is one pass of the entropy decoder over the coefficient blocks of
// the components it holds; a progressive picture can hold hundreds of scans,
// and a small hostile file could keep the window busy for minutes.
#pragma once

#include <QString>
#include <QtGlobal>

class QIODevice;

namespace fotarium {

struct JpegWork {
    int scans = 0;
    qint64 blocks = 0;     // coefficient blocks (8 x 8) of the frame, every component
    qint64 blockScans = 0; // summed over the scans: the blocks each scan passes over
};

// The most block scans a picture may take: about two seconds of processor
// time decoding a hostile file of 499 thin scans on the benchmark machine,
// which takes 25 ns a block scan (bench/viewer). An ordinary photo takes five
// block scans per block: 100 megapixels in 4:2:0 colour take 12.6 million,
// in 4:4:4 22 million.
constexpr qint64 JpegWorkBudget = 80'000'000;

// Walks the JPEG data in device from offset 0 to its end of image: the frame
// header gives the components and their blocks, each start-of-scan header
// the components of a scan; entropy-coded data is passed over byte by byte.
// Reads only; the device's position is restored afterwards.
JpegWork countJpegWork(QIODevice& device);

// Throws the load error for fileName when the work exceeds JpegWorkBudget.
void checkJpegWork(const JpegWork& work, const QString& fileName);

} // namespace fotarium
