/*
 * Builds Exif data and JPEG files in memory and checks which facts are read from them. exifOf
 * writes the payload, jpegWith puts it into a real JPEG, and factsOf passes the bytes to
 * readExifFacts through a buffer. The damage tests overwrite bytes at fixed offsets in that
 * payload, so a change to the layout in exifOf must be carried over to them. The last test goes
 * through files on disk with readPictureFacts.
 */
#include "picture/ExifFacts.h"
#include "picture/PictureFacts.h"

#include "support/JpegFixtures.h"
#include "support/TempDir.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace fotarium;
using namespace fotarium::test;

namespace {

// An Exif payload written by hand, as cameras write it: IFD0 with Make, Model,
// Orientation and the pointer to the Exif IFD, which holds DateTimeOriginal;
// texts longer than four bytes lie after the IFDs, at their offsets.
struct ExifFields {
    bool bigEndian = false;
    // The model already begins with the make, so the expected camera name is "Canon EOS 5D",
    // without a second "Canon".
    QByteArray make = "Canon";
    QByteArray model = "Canon EOS 5D";
    QByteArray taken = "2024:08:17 10:15:00";
    int orientation = 1;
};

class TiffWriter {
public:
    explicit TiffWriter(bool bigEndian) : bigEndian_(bigEndian) {}
    // Writes the low 16 bits in the chosen byte order: 42 becomes 00 2A in big-endian and 2A 00 in
    // little-endian.
    void word(QByteArray& out, quint32 value) const
    {
        const char bytes[] = {char(value >> 8), char(value)};
        out.append(bigEndian_ ? bytes[0] : bytes[1]).append(bigEndian_ ? bytes[1] : bytes[0]);
    }
    void longWord(QByteArray& out, quint32 value) const
    {
        // Both the order of the two halves and the order of bytes within each must turn round;
        // word() sees to the latter.
        if (bigEndian_) {
            word(out, value >> 16);
            word(out, value & 0xFFFF);
        } else {
            word(out, value & 0xFFFF);
            word(out, value >> 16);
        }
    }

private:
    bool bigEndian_;
};

QByteArray exifOf(const ExifFields& fields)
{
    const TiffWriter w(fields.bigEndian);
    QByteArray tiff(fields.bigEndian ? "MM" : "II");
    w.word(tiff, 42);
    // Offsets count from the "II" or "MM", not from the "Exif" in front of it. IFD0 follows the
    // 8-byte header directly.
    w.longWord(tiff, 8);
    // An IFD is a 2-byte count, 12 bytes an entry and a 4-byte offset of the next IFD. IFD0 thus
    // takes 54 bytes, the Exif IFD starts at 62 and takes 18, and the texts begin at 80.
    const quint32 ifd0Size = 2 + 4 * 12 + 4;
    const quint32 exifIfd = 8 + ifd0Size;
    const quint32 exifIfdSize = 2 + 12 + 4;
    quint32 data = exifIfd + exifIfdSize;
    QByteArray texts;
    // Writes one text entry, whose count includes the closing zero byte. Up to four bytes lie in
    // the entry itself; a longer text goes to the end, and its offset must be taken before it is
    // appended. With the default fields the make lies at 80, the model at 86 and the date at 99.
    auto ascii = [&](QByteArray& out, quint32 tag, QByteArray text) {
        text.append('\0');
        w.word(out, tag);
        w.word(out, 2);
        w.longWord(out, quint32(text.size()));
        if (text.size() <= 4) {
            out.append(text.leftJustified(4, '\0'));
        } else {
            w.longWord(out, data + quint32(texts.size()));
            texts.append(text);
        }
    };
    // The count must match the entries written below, and TIFF wants them in ascending order of
    // tag.
    w.word(tiff, 4);
    ascii(tiff, 0x010F, fields.make);
    ascii(tiff, 0x0110, fields.model);
    w.word(tiff, 0x0112);
    w.word(tiff, 3);
    w.longWord(tiff, 1);
    // A 16-bit value fills the first half of the 4-byte value field in either byte order, so a
    // zero word follows it.
    w.word(tiff, quint32(fields.orientation));
    w.word(tiff, 0);
    w.word(tiff, 0x8769);
    w.word(tiff, 4);
    w.longWord(tiff, 1);
    w.longWord(tiff, exifIfd);
    w.longWord(tiff, 0);
    w.word(tiff, 1);
    ascii(tiff, 0x9003, fields.taken);
    w.longWord(tiff, 0);
    // The length is given because the text would otherwise end at its first zero byte.
    return QByteArray("Exif\0\0", 6) + tiff + texts;
}

// A JPEG that Qt encodes, with the APP1 segment put in right after its start of image.
QByteArray jpegWith(const QByteArray& app1Payload, const QSize& size = {40, 30})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    QByteArray segment("\xFF\xE1", 2);
    // The length of a JPEG segment includes its own two bytes but not the marker before them.
    const int length = int(app1Payload.size()) + 2;
    segment.append(char(length >> 8)).append(char(length & 0xFF)).append(app1Payload);
    return jpeg.insert(2, segment);
}

// Overwrites as many bytes as it is given, so everything behind them keeps its offset.
QByteArray patched(QByteArray bytes, qsizetype at, QByteArray with) { return bytes.replace(at, with.size(), with); }

ExifFacts factsOf(const QByteArray& jpeg)
{
    QBuffer buffer;
    // The data must be set before the buffer is opened, as QBuffer does not accept it afterwards.
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    return readExifFacts(buffer);
}

const QDateTime Taken(QDate(2024, 8, 17), QTime(10, 15));

} // namespace

TEST(ExifFacts, ReadsTheDateTakenAndTheCameraInEitherByteOrder)
{
    for (const bool bigEndian : {false, true}) {
        ExifFields fields;
        fields.bigEndian = bigEndian;
        const ExifFacts facts = factsOf(jpegWith(exifOf(fields)));
        EXPECT_EQ(facts.taken, Taken) << bigEndian;
        EXPECT_EQ(facts.camera, QStringLiteral("Canon EOS 5D")) << bigEndian;
    }
}

TEST(ExifFacts, DamagedOrMissingExifGivesNone)
{
    const QByteArray good = exifOf({});
    // In the payload: TIFF at 6; IFD0's entries from 16 (Make, Model,
    // Orientation, Exif IFD pointer at 52 with its value at 60); the Exif
    // IFD at 68, the offset of its DateTimeOriginal text at 78.
    struct Case {
        const char* name;
        QByteArray payload;
        bool taken;
        QString camera;
    };
    ExifFields noClock;
    // A date of zeros is well formed but names no day, so it must give no date while the camera is
    // still read.
    noClock.taken = "0000:00:00 00:00:00";
    ExifFields modelOnly;
    modelOnly.make = "";
    modelOnly.model = "DSC-RX100";
    ExifFields differentMake;
    differentMake.make = "NIKON CORPORATION";
    differentMake.model = "D750";
    // The patched offsets read as 65520 in little-endian, far past the end. A bad date leaves the
    // camera intact, as the two are read from separate places. The cut at 40 leaves two of IFD0's
    // four entries and none of the texts.
    const std::vector<Case> cases{
        {"whole", good, true, QStringLiteral("Canon EOS 5D")},
        {"no clock", exifOf(noClock), false, QStringLiteral("Canon EOS 5D")},
        {"model alone", exifOf(modelOnly), true, QStringLiteral("DSC-RX100")},
        {"make and model", exifOf(differentMake), true, QStringLiteral("NIKON CORPORATION D750")},
        {"Exif IFD past the end", patched(good, 60, QByteArray("\xF0\xFF\0\0", 4)), false, QStringLiteral("Canon EOS 5D")},
        {"date past the end", patched(good, 78, QByteArray("\xF0\xFF\0\0", 4)), false, QStringLiteral("Canon EOS 5D")},
        {"cut in the IFD", good.left(40), false, QString()},
        {"not Exif", QByteArray("http://ns.adobe.com/xap/1.0/\0<x/>", 34), false, QString()},
    };
    for (const Case& c : cases) {
        const ExifFacts facts = factsOf(jpegWith(c.payload));
        EXPECT_EQ(facts.taken.isValid(), c.taken) << c.name;
        if (c.taken) {
            EXPECT_EQ(facts.taken, Taken) << c.name;
        }
        EXPECT_EQ(facts.camera, c.camera) << c.name;
    }
    // A segment cut short by the end of the file, and no JPEG at all.
    EXPECT_FALSE(factsOf(jpegWith(good).left(30)).taken.isValid());
    EXPECT_TRUE(factsOf(QByteArray("\x89PNG\r\n\x1a\n", 8)).camera.isEmpty());
}

TEST(PictureFacts, ReadsTheHeaderOfAFileWithoutBlockingOnAFifo)
{
    const TempDir dir;
    ExifFields turned;
    turned.orientation = 6;
    const QByteArray jpeg = jpegWith(exifOf(turned), QSize(40, 30));
    const QString photo = dir.write(QStringLiteral("photo.jpg"), jpeg);
    PictureFacts facts = readPictureFacts(photo);
    EXPECT_TRUE(facts.problem.isEmpty());
    EXPECT_EQ(facts.size, jpeg.size());
    EXPECT_EQ(facts.pixels, QSize(30, 40)); // upright: turned a quarter
    EXPECT_EQ(facts.exif.taken, Taken);
    EXPECT_TRUE(facts.modified.isValid());

    const QString png = dir.path() + (QStringLiteral("plain.png"));
    ASSERT_TRUE(QImage(20, 10, QImage::Format_RGB32).save(png));
    facts = readPictureFacts(png);
    EXPECT_EQ(facts.pixels, QSize(20, 10));
    EXPECT_FALSE(facts.exif.taken.isValid());

    const QString fifo = dir.path() + (QStringLiteral("fifo.jpg"));
    // Opening a FIFO for reading normally waits until someone writes to it. Nobody does here, so a
    // plain open would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    facts = readPictureFacts(fifo);
    EXPECT_FALSE(facts.problem.isEmpty());
    // A size of -1 marks a file that was not read, as distinct from an empty one.
    EXPECT_EQ(facts.size, -1);
    EXPECT_FALSE(readPictureFacts(dir.path() + (QStringLiteral("absent.jpg"))).problem.isEmpty());
}
