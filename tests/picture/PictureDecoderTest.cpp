/*
 * Exercises picture decoding from encoded bytes to finished image. Most tests build a JPEG in
 * memory, some then patch its header bytes, and pass it through read() to readPicture; others go
 * through files on disk. Between them they cover colour conversion, cancelling, truncated data,
 * reduced-scale decoding, and the errors that bad input must raise. Lossy results are compared
 * within a tolerance, while sizes and the choice of scale are compared exactly.
 */
#include "picture/JpegDecoder.h"
#include "picture/PictureDecoder.h"
#include "picture/PictureFitting.h"
#include "picture/ReadJpegSize.h"

#include "core/Error.h"

#include "support/JpegFixtures.h"
#include "support/TempDir.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <utility>

using namespace fotarium;
using namespace fotarium::test;

namespace {

// Left half one colour, right half another.
QImage halves(int width, int height, QRgb left, QRgb right)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(left);
    // For an odd width the right half gets the extra column, since width / 2 rounds down.
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x)
            image.setPixel(x, y, right);
    return image;
}

QImage noise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The fixed seed gives the same picture on every run, so that a failure can be repeated.
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, random.generate() | 0xFF000000);
    return image;
}

void expectNear(QRgb actual, QRgb expected, const std::string& where)
{
    EXPECT_NEAR(qRed(actual), qRed(expected), 12) << where;
    EXPECT_NEAR(qGreen(actual), qGreen(expected), 12) << where;
    EXPECT_NEAR(qBlue(actual), qBlue(expected), 12) << where;
}

// The default bound is an invalid QSize, which asks for the full size. The path need not exist:
// the data comes from the buffer, and the name serves for error messages, where BadInputTest looks
// for it.
DecodedPicture read(const QByteArray& data, const QSize& bound = {})
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return readPicture(buffer, QStringLiteral("/photos/test.jpg"), bound);
}

struct ColourCase {
    const char* name;
    JpegColour colour;
    QRgb left, right;
};

void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

class JpegColourTest : public ::testing::TestWithParam<ColourCase> {};

// The colours meet at x = 16, so samples at x = 4 and x = 27 lie clear of the blending around the
// edge.
TEST_P(JpegColourTest, DecodesToTheColoursEncoded)
{
    const ColourCase& c = GetParam();
    JpegOptions options;
    options.colour = c.colour;
    const DecodedPicture picture = read(encodeJpeg(halves(32, 16, c.left, c.right), options));
    ASSERT_EQ(picture.image.size(), QSize(32, 16));
    expectNear(picture.image.pixel(4, 8), c.left, "left");
    expectNear(picture.image.pixel(27, 8), c.right, "right");
}

// The CMYK and YCCK colours would expose inverted values: 220, 20, 20 inverted is 35, 235, 235,
// far outside the tolerance of 12 on either side.
INSTANTIATE_TEST_SUITE_P(
    Table, JpegColourTest,
    ::testing::Values(
        ColourCase{"YCbCr", JpegColour::YCbCr, qRgb(200, 30, 30), qRgb(20, 40, 220)},
        ColourCase{"Grayscale", JpegColour::Gray, qRgb(30, 30, 30), qRgb(220, 220, 220)},
        ColourCase{"AdobeCmyk", JpegColour::Cmyk, qRgb(220, 20, 20), qRgb(0, 200, 200)},
        ColourCase{"AdobeYcck", JpegColour::Ycck, qRgb(220, 20, 20), qRgb(0, 200, 200)}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(PictureDecoder, ArithmeticCodedAndProgressiveJpegsDecode)
{
    for (const JpegOptions options : {JpegOptions{.progressive = true}, JpegOptions{.arithmetic = true}}) {
        const DecodedPicture picture = read(encodeJpeg(halves(32, 16, qRgb(255, 0, 0), qRgb(0, 0, 255)), options));
        ASSERT_EQ(picture.image.size(), QSize(32, 16));
        expectNear(picture.image.pixel(4, 8), qRgb(255, 0, 0), "left");
    }
}

// A cancel (the window closing during a search) ends a decode at its next
// row of blocks, baseline or progressive, through the decoder's error path.
TEST(PictureDecoder, ACancelEndsADecodeAtOnce)
{
    const QImage picture = noise(256, 256);
    for (const JpegOptions options : {JpegOptions{}, JpegOptions{.progressive = true}}) {
        SCOPED_TRACE(options.progressive ? "progressive" : "baseline");
        QByteArray jpeg = encodeJpeg(picture, options);
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::ReadOnly);
        std::atomic<bool> cancelled{false};
        // The first read passes the flag unset, which shows that merely supplying one does not
        // disturb the decode and that the failure below comes from setting it.
        EXPECT_EQ(readPicture(buffer, QStringLiteral("a.jpg"), {}, &cancelled).image.size(), QSize(256, 256));
        cancelled = true;
        // The scan counter is read as a difference around the call, because earlier decodes have
        // already raised it.
        const qint64 scansBefore = jpegScansBegun();
        try {
            readPicture(buffer, QStringLiteral("a.jpg"), {}, &cancelled);
            ADD_FAILURE() << "decoded";
        } catch (const Error& error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("cancelled"))) << error.what();
        }
        // The flag was set before the call, so not even a first scan may have begun.
        EXPECT_EQ(jpegScansBegun(), scansBefore);
    }
}

// Noise takes about the same number of bytes in every row, so half the file covers roughly the
// upper half of the picture. The top 32 rows are safely inside that part and must match the
// complete decode exactly; row 250 is far beyond it.
TEST(PictureDecoder, TruncatedJpegShowsWhatItHas)
{
    const QByteArray whole = encodeJpeg(noise(64, 256));
    const QImage complete = read(whole).image;
    const QImage truncated = read(whole.left(whole.size() / 2)).image;
    ASSERT_EQ(truncated.size(), QSize(64, 256));
    EXPECT_EQ(truncated.copy(0, 0, 64, 32), complete.copy(0, 0, 64, 32)) << "the part that is there";
    EXPECT_EQ(truncated.pixel(32, 250), qRgb(128, 128, 128)) << "grey where the data ran out";
}

// The scale is the smallest that still covers the bound on both sides. 1720 x 1144 at 1/4 is
// exactly 430 x 286; one more pixel of width forces 1/2. A width of 0 leaves the height alone to
// decide, and 1144 / 8 is 143.
TEST(PictureDecoder, DecodesAtTheScaleThatCoversTheBound)
{
    const QByteArray jpeg = encodeJpeg(halves(1720, 1144, qRgb(0, 0, 0), qRgb(255, 255, 255)));
    EXPECT_EQ(read(jpeg, QSize(430, 286)).image.size(), QSize(430, 286));   // 1/4
    EXPECT_EQ(read(jpeg, QSize(431, 286)).image.size(), QSize(860, 572));   // 1/2
    EXPECT_EQ(read(jpeg, QSize(0, 143)).image.size(), QSize(215, 143));     // 1/8
    const DecodedPicture full = read(jpeg);
    EXPECT_EQ(full.image.size(), QSize(1720, 1144));
    // fullSize describes the whole picture, whatever scale the image was decoded at.
    EXPECT_EQ(full.fullSize, QSize(1720, 1144));
}

struct ScaleCase {
    QSize full, bound;
    int denominator;
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.full.width() << "x" << c.full.height() << " for " << c.bound.width() << "x" << c.bound.height(); }

class ScaleTest : public ::testing::TestWithParam<ScaleCase> {};

// Tests the choice of scale by itself, with no JPEG to encode or decode, so large sizes cost
// nothing.
TEST_P(ScaleTest, SmallestScaleThatStillCovers)
{
    EXPECT_EQ(jpegScaleDenominator(GetParam().full, GetParam().bound), GetParam().denominator);
}

// The comparison must not round: half of 1715 is 857.5, which would pass for 858 if rounded up,
// yet the table expects full size there.
INSTANTIATE_TEST_SUITE_P(
    Table, ScaleTest,
    ::testing::Values(
        ScaleCase{{6000, 4000}, {858, 572}, 4},   // 1500 x 1000; 1/8 would be 750 wide
        ScaleCase{{6000, 4000}, {0, 572}, 4},
        ScaleCase{{4000, 6000}, {381, 572}, 8},   // a turned photo: 500 x 750
        ScaleCase{{1716, 1144}, {858, 572}, 2},   // exactly twice
        ScaleCase{{1715, 1144}, {858, 572}, 1},   // a pixel short of twice
        ScaleCase{{640, 480}, {858, 572}, 1},     // smaller than the panel
        ScaleCase{{6000, 4000}, {}, 1}));         // no bound: full size

struct BadCase {
    const char* name;
    QByteArray data;
    // A part of the expected message, matched without regard to case.
    const char* reason;
};

QByteArray twelveBit()
{
    QByteArray jpeg = encodeJpeg(halves(16, 16, qRgb(0, 0, 0), qRgb(9, 9, 9)));
    // markerOffset gives the position of the 0xFF byte. Two marker bytes and two length bytes
    // follow from there, so the sample precision is at +4.
    jpeg[markerOffset(jpeg, 0xC0) + 4] = 12;
    return jpeg;
}

QByteArray jpegLs()
{
    QByteArray jpeg = encodeJpeg(halves(16, 16, qRgb(0, 0, 0), qRgb(9, 9, 9)));
    // Only the marker's code byte changes, which turns the baseline frame header into the JPEG-LS
    // one; the rest of the file stays as encoded.
    jpeg[markerOffset(jpeg, 0xC0) + 1] = char(0xF7);
    return jpeg;
}

QByteArray badHuffmanTable()
{
    QByteArray jpeg = encodeJpeg(halves(16, 16, qRgb(0, 0, 0), qRgb(9, 9, 9)));
    const qsizetype dht = markerOffset(jpeg, 0xC4);
    // The sixteen code counts follow the marker, the length and the table's class byte, hence +5
    // up to +20. At 255 each they add up to 4080 codes, while a table can hold 256 at most.
    for (qsizetype i = dht + 5; i < dht + 21; ++i) // the code counts: far too many codes
        jpeg[i] = char(0xFF);
    return jpeg;
}

// Encodes 16 x 16 pixels and then rewrites the declared size, so a huge picture costs the test
// almost nothing. At 11000 x 11000 it declares 121 megapixels, under the 134 allowed, but three
// full planes of two-byte coefficients need about 726 MB, over the 512 MB limit.
QByteArray progressiveOfSize(int width, int height)
{
    JpegOptions options;
    options.progressive = true;
    options.subsampled = false; // three full-size planes of coefficients
    return withDeclaredSize(encodeJpeg(halves(16, 16, 0, 0), options), width, height);
}

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

// A 24-bit BMP header declaring the size, and hardly any pixel data.
QByteArray bmpHeader(int width, int height)
{
    QByteArray bytes("BM");
    // Append mode keeps the "BM" already in the array; the stream would otherwise write over it.
    QDataStream out(&bytes, QIODevice::Append);
    out.setByteOrder(QDataStream::LittleEndian);
    // The product must fit in 32 bits: 8000 x 8000 x 3 is 192,000,000. The 54 below is the 14-byte
    // file header plus the 40-byte info header.
    const quint32 pixelBytes = quint32(width) * quint32(height) * 3;
    out << quint32(54 + pixelBytes) << quint32(0) << quint32(54);
    out << quint32(40) << qint32(width) << qint32(height) << quint16(1) << quint16(24) << quint32(0)
        << pixelBytes << qint32(2835) << qint32(2835) << quint32(0) << quint32(0);
    return bytes + QByteArray(1000, '\0');
}

class BadInputTest : public ::testing::TestWithParam<BadCase> {};

// Each input must end in an Error whose message starts with the file's name and goes on to give
// the reason. An exception of another type is not caught here and fails the test.
TEST_P(BadInputTest, ClearErrorNamingTheFile)
{
    try {
        read(GetParam().data, QSize(858, 572));
        FAIL() << "decoded";
    } catch (const Error& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Cannot load the picture /photos/test.jpg: ")))
            << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(QLatin1String(GetParam().reason), Qt::CaseInsensitive))
            << error.message().toStdString();
    }
}

// The huge sizes are declared and never stored, so these cases pass only if the limits are checked
// against the header. 8000 x 8000 is 64 megapixels, over the 33 allowed for a BMP.
INSTANTIATE_TEST_SUITE_P(
    Table, BadInputTest,
    ::testing::Values(
        BadCase{"Empty", QByteArray(), "the file is empty"},
        BadCase{"NotAPicture", QByteArray("Just some text, not a picture at all.\n"), "Unsupported image format"},
        BadCase{"OnlyStartOfImage", QByteArray("\xFF\xD8", 2), "contains no image"},
        BadCase{"TwelveBit", twelveBit(), "precision 12"},
        BadCase{"JpegLs", jpegLs(), "marker type 0xf7"},
        BadCase{"CorruptHuffmanTable", badHuffmanTable(), "Huffman table"},
        BadCase{"HugeDeclaredBaseline", withDeclaredSize(encodeJpeg(halves(16, 16, 0, 0)), 64250, 64250), "larger than the 134 megapixels"},
        BadCase{"HugeDeclaredProgressive", progressiveOfSize(64250, 64250), "larger than the 134 megapixels"},
        BadCase{"ProgressiveBeyondTheMemoryLimit", progressiveOfSize(11000, 11000), "more than 512 MB of memory"},
        BadCase{"TooManyScans", encodeWithManyScans(), "more than 500 progressive scans"},
        BadCase{"BmpBeyondQtsAllocationLimit", bmpHeader(8000, 8000), "larger than the 33 megapixels"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(PictureDecoder, FilesByName)
{
    TempDir dir;
    QImage bmp(20, 10, QImage::Format_RGB32);
    bmp.fill(qRgb(10, 200, 10));
    const QString bmpFile = dir.path() + QStringLiteral("small.bmp");
    ASSERT_TRUE(bmp.save(bmpFile, "BMP"));
    expectNear(decodePicture(bmpFile).pixel(5, 5), qRgb(10, 200, 10), "bmp");

    // Told by the content, not by the name.
    const QString jpegNamedBmp = dir.write(QStringLiteral("really-a-jpeg.bmp"), encodeJpeg(halves(16, 8, 0, 0)));
    // The file holds a JPEG under a .bmp name, so choosing the decoder by extension would fail
    // here.
    EXPECT_EQ(decodePicture(jpegNamedBmp).size(), QSize(16, 8));

    const QString gone = dir.path() + QStringLiteral("gone.jpg");
    EXPECT_THROW(decodePicture(gone), Error);
}

TEST(PictureDecoder, OnlyRegularFilesAreOpened)
{
    // A plain open of a fifo without a writer would wait for ever: the test's
    // time limit stops a regression.
    TempDir dir;
    // Both names end in .jpg, so the refusal has to come from the kind of file and not from its
    // extension.
    const QString fifo = dir.path() + QStringLiteral("fifo.jpg");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QString folder = dir.path() + QStringLiteral("folder.jpg");
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Case {
        const char* what;
        std::function<void(const QString&)> load;
    };
    // Display and copying enter through different functions, and each must refuse before opening
    // the file.
    const Case cases[] = {
        {"display", [](const QString& file) { fitPicture(file, 572); }},
        {"copy and print", [](const QString& file) { decodePicture(file); }},
    };
    for (const auto& [file, kind] : {std::pair{fifo, "a fifo"}, std::pair{folder, "a folder"}}) {
        for (const Case& c : cases) {
            try {
                c.load(file);
                ADD_FAILURE() << c.what << " loaded " << kind;
            } catch (const Error& error) {
                EXPECT_EQ(error.message(), QStringLiteral("Cannot load the picture %1: it is %2, not a file")
                                               .arg(file, QLatin1String(kind)));
            }
        }
        // ReadJpegSize reports failure by its return value and does not throw, so it is checked
        // outside the loop; it too must not block on the fifo.
        qint32 width = 0, height = 0;
        EXPECT_FALSE(ReadJpegSize(file, width, height)) << kind;
    }
}

} // namespace
