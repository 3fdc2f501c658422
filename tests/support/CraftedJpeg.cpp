#include "support/CraftedJpeg.h"

#include <algorithm>

namespace fotarium::test {

namespace {

// Entropy-coded bits, most significant first, with a zero stuffed after each
// 0xFF so that no marker appears in the data.
class BitWriter {
public:
    explicit BitWriter(QByteArray& out) : out_(out) {}

    void put(quint32 bits, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            byte_ = quint8(byte_ << 1 | ((bits >> i) & 1));
            if (++filled_ == 8)
                flushByte();
        }
    }

    // Zero bits in bulk: whole zero bytes need no stuffing.
    void zeros(qint64 count)
    {
        while (count > 0 && filled_ != 0) {
            put(0, 1);
            --count;
        }
        out_.append(qsizetype(count / 8), '\0');
        put(0, int(count % 8));
    }

    // Pads the last byte with one bits, as the standard asks.
    void finish()
    {
        while (filled_ != 0)
            put(1, 1);
    }

private:
    void flushByte()
    {
        out_.append(char(byte_));
        if (byte_ == 0xFF)
            out_.append('\0');
        byte_ = 0;
        filled_ = 0;
    }

    QByteArray& out_;
    quint8 byte_ = 0;
    int filled_ = 0;
};

void segment(QByteArray& out, quint8 code, const QByteArray& body)
{
    const int length = int(body.size()) + 2;
    out.append(char(0xFF)).append(char(code)).append(char(length >> 8)).append(char(length & 0xFF)).append(body);
}

// The Huffman codes of the scans: DC "0" for a difference of 0; AC "0" for a
// coefficient of magnitude 1 after no zeros, "10" for the end of a block,
// "110" for a run of ends of blocks of 2^14 and more.
constexpr quint8 AcOne = 0x01, AcEndOfBlock = 0x00, AcEndRun14 = 0xE0;

QByteArray huffmanTables()
{
    QByteArray body;
    body.append(char(0x00)); // DC table 0: one code of length 1
    body.append(char(1)).append(QByteArray(15, '\0')).append(char(0));
    body.append(char(0x10)); // AC table 0: one code each of lengths 1, 2 and 3
    body.append(char(1)).append(char(1)).append(char(1)).append(QByteArray(13, '\0'));
    body.append(char(AcOne)).append(char(AcEndOfBlock)).append(char(AcEndRun14));
    return body;
}

void scanData(BitWriter& bits, const CraftedScan& scan, qint64 blocks)
{
    const int band = scan.end - scan.start + 1;
    if (scan.start == 0) { // DC: the code "0" for a difference of 0, or a correction bit 0
        bits.zeros(blocks);
        return;
    }
    if (scan.previous == 0) { // each coefficient of the band 1: the code "0", then the bit 1
        for (qint64 block = 0; block < blocks; ++block)
            for (int k = 0; k < band; ++k)
                bits.put(0b01, 2);
        return;
    }
    // A refinement: runs of ends of blocks, each block then a correction bit
    // (0: no change) for every coefficient of the band.
    for (qint64 done = 0; done < blocks;) {
        const qint64 run = std::min<qint64>(blocks - done, 32767);
        if (run >= (1 << 14)) {
            bits.put(0b110, 3);
            bits.put(quint32(run - (1 << 14)), 14);
            bits.zeros(run * band);
        } else {
            for (qint64 block = 0; block < run; ++block) {
                bits.put(0b10, 2); // a run of one
                bits.zeros(band);
            }
        }
        done += run;
    }
}

} // namespace

QByteArray craftGreyProgressive(int width, int height, const std::vector<CraftedScan>& scans)
{
    QByteArray out("\xFF\xD8", 2);
    segment(out, 0xDB, char(0) + QByteArray(64, char(1))); // quantisation table 0, all ones
    QByteArray frame;
    frame.append(char(8)).append(char(height >> 8)).append(char(height & 0xFF));
    frame.append(char(width >> 8)).append(char(width & 0xFF));
    frame.append(char(1)).append(char(1)).append(char(0x11)).append(char(0));
    segment(out, 0xC2, frame);
    segment(out, 0xC4, huffmanTables());
    const qint64 blocks = qint64((width + 7) / 8) * ((height + 7) / 8);
    for (const CraftedScan& scan : scans) {
        for (int time = 0; time < scan.times; ++time) {
            QByteArray header;
            header.append(char(1)).append(char(1)).append(char(0x00));
            header.append(char(scan.start)).append(char(scan.end)).append(char(scan.previous << 4 | scan.position));
            segment(out, 0xDA, header);
            BitWriter bits(out);
            scanData(bits, scan, blocks);
            bits.finish();
        }
    }
    out.append("\xFF\xD9", 2);
    return out;
}

} // namespace fotarium::test
