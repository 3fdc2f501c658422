/*
 * Walks the marker segments of a JPEG without decoding it, adds up the coefficient blocks its
 * scans pass over, and refuses a file whose total is above the budget. The frame header fills a
 * table of components with their block counts; each scan header looks its component ids up there,
 * so a scan ahead of the frame header adds no blocks. The walk reads through its own buffer, ahead
 * of what it has used, and puts the device's position back at the end.
 */
#include "picture/JpegWork.h"

#include "picture/LoadError.h"

#include <QIODevice>

#include <algorithm>
#include <array>
#include <cstring>

namespace fotarium {

namespace {

// Buffered byte reads from the device.
class Bytes {
public:
    explicit Bytes(QIODevice& device) : device_(device) {}

    bool get(quint8& byte)
    {
        // Holds before the first read too, when both are 0.
        if (at_ == buffer_.size()) {
            buffer_ = device_.read(64 * 1024);
            at_ = 0;
            if (buffer_.isEmpty())
                return false;
        }
        byte = quint8(buffer_[at_++]);
        return true;
    }

    bool word(int& value)
    {
        quint8 high = 0, low = 0;
        if (!get(high) || !get(low))
            return false;
        value = high << 8 | low;
        return true;
    }

    bool skip(int count)
    {
        quint8 byte = 0;
        // A count of zero or less skips nothing and succeeds.
        while (count-- > 0)
            if (!get(byte))
                return false;
        return true;
    }

    // Past entropy-coded data to the next marker: its code, fill bytes and
    // stuffed zeros skipped; restart markers belong to the data.
    bool nextMarker(quint8& code)
    {
        quint8 byte = 0;
        for (;;) {
            // Most of a file is entropy-coded data: look for 0xFF a buffer at a time.
            const void* found = nullptr;
            // With the buffer used up the length searched is 0, so memchr finds nothing and the
            // next 64 KB are read.
            while (!(found = std::memchr(buffer_.constData() + at_, 0xFF, std::size_t(buffer_.size() - at_)))) {
                buffer_ = device_.read(64 * 1024);
                at_ = 0;
                if (buffer_.isEmpty())
                    return false;
            }
            at_ = static_cast<const char*>(found) - buffer_.constData() + 1;
            // get() may refill the buffer here, so an FF that ends one buffer still meets its code
            // at the start of the next.
            do {
                if (!get(byte))
                    return false;
            } while (byte == 0xFF);
            if (byte != 0x00 && (byte < 0xD0 || byte > 0xD7)) {
                code = byte;
                return true;
            }
        }
    }

private:
    QIODevice& device_;
    QByteArray buffer_;
    qsizetype at_ = 0;
};

// libjpeg's own limit on components in a frame.
constexpr int MaxComponents = 10;

struct Component {
    int id = -1;
    qint64 blocks = 0;
};

bool isFrameHeader(quint8 code)
{
    // C4 and CC carry Huffman tables and arithmetic coding conditions and C8 is reserved, so these
    // three begin no frame.
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

// Rounds up, for a of zero or more and b above zero: ceilDiv(100, 16) = 115 / 16 = 7.
qint64 ceilDiv(qint64 a, qint64 b) { return (a + b - 1) / b; }

} // namespace

JpegWork countJpegWork(QIODevice& device)
{
    JpegWork work;
    std::array<Component, MaxComponents> components;
    int componentCount = 0;
    bool framed = false;
    const qint64 position = device.pos();
    if (device.seek(0)) {
        Bytes bytes(device);
        quint8 first = 0, second = 0;
        quint8 code = 0;
        bool ok = bytes.get(first) && bytes.get(second) && first == 0xFF && second == 0xD8;
        while (ok && bytes.nextMarker(code) && code != 0xD9) {
            // These two markers stand alone: reading a length here would swallow the bytes of the
            // next marker.
            if (code == 0x01 || code == 0xD8)
                continue;
            int length = 0;
            if (!bytes.word(length))
                break;
            if (length < 2) {
                work.uncountable = QStringLiteral("a segment gives its length as %1").arg(length);
                break;
            }
            // The length counts its own two bytes; left is what remains of the segment, and each
            // field read below is taken off it.
            int left = length - 2;
            if (isFrameHeader(code) && !framed) {
                framed = true;
                int height = 0, width = 0;
                quint8 precision = 0, count = 0;
                ok = bytes.get(precision) && bytes.word(height) && bytes.word(width) && bytes.get(count);
                left -= 6;
                std::array<int, MaxComponents> h{}, v{};
                int hMax = 1, vMax = 1;
                for (int i = 0; ok && i < count; ++i, left -= 3) {
                    quint8 id = 0, sampling = 0, table = 0;
                    ok = bytes.get(id) && bytes.get(sampling) && bytes.get(table);
                    // Components past the limit are still read, so that left stays in step with
                    // the stream, but are not kept.
                    if (i < MaxComponents) {
                        components[std::size_t(i)].id = id;
                        // The high half is the horizontal factor and the low half the vertical
                        // one: 0x21 gives 2 and 1. A factor of 0 is raised to 1, or the component
                        // would count no blocks.
                        h[std::size_t(i)] = std::max(1, sampling >> 4);
                        v[std::size_t(i)] = std::max(1, sampling & 0x0F);
                        hMax = std::max(hMax, h[std::size_t(i)]);
                        vMax = std::max(vMax, v[std::size_t(i)]);
                    }
                }
                componentCount = std::min<int>(count, MaxComponents);
                // Blocks as the decoder keeps them: padded to whole MCUs.
                for (int i = 0; i < componentCount; ++i) {
                    const std::size_t c = std::size_t(i);
                    // 100 x 100 pixels in 4:2:0 make 7 x 7 MCUs of 16 x 16 pixels: 7 * 2 * 7 * 2 =
                    // 196 blocks of luma and 49 for each chroma component, 294 in all.
                    components[c].blocks = ceilDiv(width, 8 * hMax) * h[c] * ceilDiv(height, 8 * vMax) * v[c];
                    work.blocks += components[c].blocks;
                }
            } else if (code == 0xDA) {
                quint8 count = 0;
                ok = bytes.get(count);
                --left;
                qint64 blocks = 0;
                for (int i = 0; ok && i < count; ++i, left -= 2) {
                    quint8 id = 0, tables = 0;
                    ok = bytes.get(id) && bytes.get(tables);
                    // An id that no component has adds nothing; one that several components share
                    // adds the blocks of them all.
                    for (int c = 0; c < componentCount; ++c)
                        if (components[std::size_t(c)].id == id)
                            blocks += components[std::size_t(c)].blocks;
                }
                // The spectral band, then the bit positions: a scan that
                // refines has a previous one (Ah) above zero.
                quint8 start = 0, end = 0, positions = 0;
                ok = ok && bytes.get(start) && bytes.get(end) && bytes.get(positions);
                left -= 3;
                work.blockScans += blocks;
                // Positions 0x21 with start 1 mean a previous position of 2, so the scan refines
                // AC coefficients. Its blocks are then in both sums, and cost() counts them 1 + 7
                // = 8 times.
                if ((positions >> 4) != 0 && start > 0)
                    work.refiningBlockScans += blocks;
                ++work.scans;
            }
            // Ends at the next segment or, after a scan header, at the entropy-coded data, which
            // nextMarker() passes over. A failed read ends the loop and keeps what was counted.
            ok = ok && bytes.skip(left);
        }
    }
    // decodeJpeg() counts between reading the header and decoding, and libjpeg's next fill must go
    // on where its last one stopped.
    device.seek(position);
    // Also the outcome when the device cannot seek to 0 or the data does not begin FF D8. A reason
    // set earlier is kept.
    if (work.scans == 0 && work.uncountable.isEmpty())
        work.uncountable = QStringLiteral("they end before the first scan");
    return work;
}

void checkJpegWork(const JpegWork& work, const QString& fileName)
{
    if (!work.uncountable.isEmpty())
        throwLoadError(fileName, QStringLiteral("its markers cannot be read the way the decoder reads them: %1")
                                     .arg(work.uncountable));
    // A cost equal to the budget passes: 10 million blocks refined once cost exactly 80 million.
    if (work.cost() > JpegWorkBudget)
        throwLoadError(fileName, QStringLiteral("decoding it would take too long: its %1 scans pass over %2 blocks "
                                                "of 8 x 8 pixels in all, a pass that refines AC coefficients counted %3 "
                                                "times, more than the %4 allowed")
                                     .arg(work.scans).arg(work.cost()).arg(RefinementWeight).arg(JpegWorkBudget));
}

} // namespace fotarium
