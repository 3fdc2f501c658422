// How soon "Similar ?" ends once cancelled (the window closing) while large
// progressive pictures are being decoded, against the same search whose
// reads do not hear of the cancel (each picture decoded to its end first),
// in the same run. Goal: within a second.
//
//   build/bench/duplicates/similar_cancel_bench [pictures]
#include "core/ParallelWork.h"
#include "duplicates/FingerprintCache.h"
#include "duplicates/SimilarPictures.h"
#include "picture/JpegDecoder.h"
#include "support/JpegFixtures.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace fotarium;

namespace {

// Reads as the search did before a cancel reached the decoder.
struct DeafReader : PictureReader {
    EighthPicture read(const QString& file, const std::atomic<bool>&) const override { return decodeEighth(file); }
};

// Starts the search, cancels it once a picture is being decoded, and returns
// the seconds from the cancel to the end of the search.
double cancelled(const RecordInputs& records, const PictureReader& reader)
{
    FingerprintCache cache{QString()};
    WorkProgress progress;
    const qint64 scans = jpegScansBegun();
    QElapsedTimer timer;
    std::thread search([&] { planSimilar(records, reader, cache, progress); });
    while (jpegScansBegun() == scans)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // well into the picture
    progress.cancelled = true;
    timer.start();
    search.join();
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 4;
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/fotarium-cancel-XXXXXX"));
    std::vector<RecordInput> records;
    // 48-megapixel progressive photos: their first decode must absorb every scan.
    const QImage photo = test::photoLike(8000, 6000);
    for (int i = 0; i < count; ++i) {
        const QString file = dir.path() + QStringLiteral("/%1.jpg").arg(i);
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly)
            || out.write(test::encodeJpeg(photo, {.quality = 90 - i, .progressive = true})) <= 0)
            return 1;
        records.push_back({i + 1, file, QDateTime(QDate(2001, 1, 1 + i), QTime(12, 0)), QFileInfo(file).fileName()});
    }
    QElapsedTimer timer;
    timer.start();
    decodeEighth(records.front().file);
    const double oneRead = double(timer.nsecsElapsed()) / 1e9;

    double heard = 1e9;
    double deaf = 1e9;
    for (int run = 0; run < 3; ++run) {
        heard = std::min(heard, cancelled(records, PictureReader()));
        deaf = std::min(deaf, cancelled(records, DeafReader()));
    }
    std::printf("%d progressive 8000 x 6000 pictures; one read to its end %.3f s\n", count, oneRead);
    std::printf("\"Similar ?\" cancelled during a read: ends in %.3f s (goal <= 1 s); reads that do not hear of "
                "the cancel: %.3f s\n",
                heard, deaf);
    return 0;
}
