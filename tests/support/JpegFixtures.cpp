/*
 * Builds JPEG test data in memory: a picture becomes raw samples, runs through one shared libjpeg
 * compression and comes back as bytes. The encoders differ in the samples and colour space they
 * pass and in two hooks, one that sets parameters before the start and one that writes markers
 * after it. The Exif payload is put together by hand in either byte order. The remaining functions
 * draw source pictures, or find and patch bytes in finished files.
 */
#include "support/JpegFixtures.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include <jpeglib.h>

namespace fotarium::test {

namespace {

// Writes only the low 16 bits of value: 42 gives 00 2A big-endian and 2A 00 little-endian.
void putWord(QByteArray& bytes, quint32 value, bool bigEndian)
{
    const quint16 v = quint16(value);
    bytes.append(bigEndian ? char(v >> 8) : char(v & 0xFF));
    bytes.append(bigEndian ? char(v & 0xFF) : char(v >> 8));
}

// Orders the two halves here and leaves the bytes within each to putWord: 8 becomes 00 00 00 08
// big-endian and 08 00 00 00 little-endian.
void putLong(QByteArray& bytes, quint32 value, bool bigEndian)
{
    putWord(bytes, bigEndian ? value >> 16 : value & 0xFFFF, bigEndian);
    putWord(bytes, bigEndian ? value & 0xFFFF : value >> 16, bigEndian);
}

// Returns interleaved samples, row after row without padding. The number per pixel (three, one or
// four) must match the component count that encodeJpeg passes to compress. For YCbCr the samples
// stay RGB, because libjpeg does that conversion itself.
std::vector<JSAMPLE> samples(const QImage& image, JpegColour colour)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    std::vector<JSAMPLE> out;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            const int r = qRed(p), g = qGreen(p), b = qBlue(p);
            switch (colour) {
            case JpegColour::YCbCr:
                out.insert(out.end(), {JSAMPLE(r), JSAMPLE(g), JSAMPLE(b)});
                break;
            case JpegColour::Gray:
                out.push_back(JSAMPLE(qGray(p)));
                break;
            case JpegColour::Cmyk:
            case JpegColour::Ycck: {
                // Adobe's inverted CMYK, as Photoshop writes it: 255 is no ink.
                const int k = std::max({r, g, b});
                // Scales each channel by the brightest one: RGB (200, 100, 50) has k = 200 and
                // gives 255, 127, 63, 200. Black has k = 0, so it takes 255 directly instead of
                // dividing by zero.
                auto ink = [k](int c) { return JSAMPLE(k ? c * 255 / k : 255); };
                out.insert(out.end(), {ink(r), ink(g), ink(b), JSAMPLE(k)});
                break;
            }
            }
        }
    return out;
}

} // namespace

namespace {

// One compression into memory: configure sets the parameters after the
// defaults, afterStart writes markers, and pixels holds the rows one after another.
QByteArray compress(int width, int height, int components, J_COLOR_SPACE space, const JSAMPLE* pixels,
                    const std::function<void(jpeg_compress_struct&)>& configure,
                    const std::function<void(jpeg_compress_struct&)>& afterStart = {})
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates this buffer and may replace it as the data grows. The caller owns it in
    // the end, so it is copied and freed below, once finishing has set the final size.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    // The defaults depend on the input colour space, so that is set before; they would overwrite
    // what configure sets, so that runs after.
    jpeg_set_defaults(&cinfo);
    configure(cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // Extra markers can only be written between the start and the first scanline.
    if (afterStart)
        afterStart(cinfo);
    const std::size_t stride = std::size_t(width) * std::size_t(components);
    while (cinfo.next_scanline < cinfo.image_height) {
        auto row = const_cast<JSAMPROW>(pixels + cinfo.next_scanline * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray result(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return result;
}

} // namespace

QByteArray encodeJpeg(const QImage& image, const JpegOptions& options)
{
    const bool cmyk = options.colour == JpegColour::Cmyk || options.colour == JpegColour::Ycck;
    const int components = options.colour == JpegColour::Gray ? 1 : cmyk ? 4 : 3;
    const J_COLOR_SPACE space = options.colour == JpegColour::Gray ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    const std::vector<JSAMPLE> pixels = samples(image, options.colour);
    return compress(
        image.width(), image.height(), components, space, pixels.data(),
        [&options](jpeg_compress_struct& cinfo) {
            // CMYK input is stored as CMYK by default, so YCCK has to be asked for. The call also
            // sets the sampling factors, so it must come before they are changed below.
            if (options.colour == JpegColour::Ycck)
                jpeg_set_colorspace(&cinfo, JCS_YCCK);
            jpeg_set_quality(&cinfo, options.quality, TRUE);
            if (!options.subsampled)
                for (int i = 0; i < cinfo.num_components; ++i)
                    cinfo.comp_info[i].h_samp_factor = cinfo.comp_info[i].v_samp_factor = 1;
            // The scan script is made from the component count and the colour space, so both must
            // be settled by now.
            if (options.progressive)
                jpeg_simple_progression(&cinfo);
            cinfo.arith_code = options.arithmetic ? TRUE : FALSE;
        },
        [&options](jpeg_compress_struct& cinfo) {
            if (!options.orientation)
                return;
            const QByteArray exif = exifPayload(options.orientation, options.bigEndianExif);
            jpeg_write_marker(&cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif.constData()),
                              unsigned(exif.size()));
        });
}

QByteArray encodeGreyProgressive(int width, int height, int scans)
{
    // Every coefficient needs one scan of its own; the others go, a coefficient
    // at a time, into successive approximation steps (at most ten each).
    constexpr int MaxSteps = 10;
    scans = std::clamp(scans, 64, 64 * MaxSteps);
    std::vector<int> steps(64, 1);
    // Deals the extra scans out in turn: for 100 scans, 36 are extra, so coefficients 0 to 35 get
    // two steps and the others one.
    for (int extra = scans - 64, k = 0; extra > 0; --extra, k = (k + 1) % 64)
        ++steps[std::size_t(k)];
    std::vector<jpeg_scan_info> script;
    for (int k = 0; k < 64; ++k) {
        // With three steps a coefficient is first sent without its two lowest bits (Al = 2), then
        // refined with Ah/Al of 2/1 and 1/0, one bit each. Coefficient 0 comes first because
        // libjpeg wants the DC scan before any AC scan.
        const int first = steps[std::size_t(k)] - 1;
        script.push_back({1, {0, 0, 0, 0}, k, k, 0, first});
        for (int al = first - 1; al >= 0; --al)
            script.push_back({1, {0, 0, 0, 0}, k, k, al + 1, al});
    }
    // A gentle ramp with some texture: every scan carries a little data.
    std::vector<JSAMPLE> pixels(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = JSAMPLE((x + y) / 8 % 200 + (x * y) % 7);
    return compress(width, height, 1, JCS_GRAYSCALE, pixels.data(), [&script](jpeg_compress_struct& cinfo) {
        // libjpeg keeps the pointer and not a copy, so script must outlive the compression, which
        // ends before compress returns.
        cinfo.scan_info = script.data();
        cinfo.num_scans = int(script.size());
    });
}

QByteArray encodeWithManyScans()
{
    // The 504 extra scans give coefficients 0 to 55 nine steps each and the last eight
    // coefficients eight each.
    return encodeGreyProgressive(8, 8, 568);
}

QByteArray exifPayload(int orientation, bool bigEndian)
{
    // The explicit length keeps the two zero bytes, where a C string would end.
    QByteArray bytes("Exif\0\0", 6);
    bytes.append(bigEndian ? "MM" : "II");
    putWord(bytes, 42, bigEndian);
    putLong(bytes, 8, bigEndian); // IFD0 right after the header
    putWord(bytes, 2, bigEndian); // two entries
    putWord(bytes, 0x010F, bigEndian); // Make, ASCII, 4 bytes in place
    putWord(bytes, 2, bigEndian);
    putLong(bytes, 4, bigEndian);
    bytes.append("Cam", 4);
    putWord(bytes, 0x0112, bigEndian); // Orientation, SHORT, 1
    putWord(bytes, 3, bigEndian);
    putLong(bytes, 1, bigEndian);
    // A SHORT takes the first two bytes of the four-byte value field in both byte orders; the zero
    // word after it fills the rest.
    putWord(bytes, quint32(orientation), bigEndian);
    putWord(bytes, 0, bigEndian);
    putLong(bytes, 0, bigEndian); // no next IFD
    return bytes;
}

QImage quadrants(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // With an odd size the right and bottom parts get the extra pixel: a width of 5 splits
            // into columns 0 to 1 and 2 to 4.
            const bool right = x >= width / 2, bottom = y >= height / 2;
            image.setPixel(x, y, bottom ? (right ? qRgb(255, 255, 255) : qRgb(0, 0, 255))
                                        : (right ? qRgb(0, 255, 0) : qRgb(255, 0, 0)));
        }
    return image;
}

// Compares raw byte pairs without following segment lengths; the offset returned is that of the
// 0xFF.
qsizetype markerOffset(const QByteArray& jpeg, quint8 code)
{
    for (qsizetype i = 0; i + 1 < jpeg.size(); ++i)
        if (quint8(jpeg[i]) == 0xFF && quint8(jpeg[i + 1]) == code)
            return i;
    return -1;
}

QByteArray withDeclaredSize(QByteArray jpeg, int width, int height)
{
    qsizetype frame = -1;
    for (quint8 code : {0xC0, 0xC1, 0xC2, 0xC9, 0xCA})
        if (frame < 0)
            frame = markerOffset(jpeg, code);
    // FF Cn, length (2), precision (1), height (2), width (2)
    jpeg[frame + 5] = char(height >> 8);
    // Sizes are stored high byte first, so 1000 becomes 03 E8. The scan data stays as it was
    // encoded for the real size.
    jpeg[frame + 6] = char(height & 0xFF);
    jpeg[frame + 7] = char(width >> 8);
    jpeg[frame + 8] = char(width & 0xFF);
    return jpeg;
}

QImage photoLike(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The fixed start value makes the noise, and so the picture, repeatable.
    quint32 seed = 12345;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double light = 90 + 60 * std::sin(x * 0.0011) * std::cos(y * 0.0017);
            const double texture = 25 * std::sin(x * 0.05 + y * 0.03) * std::sin(y * 0.07);
            int channel[3];
            for (int c = 0; c < 3; ++c) {
                seed = seed * 1664525u + 1013904223u;
                // The top five bits give 0 to 31, so the noise runs from -16 to 15.
                const int noise = int(seed >> 27) - 16;
                // The texture counts half in red, fully in green and one and a half times in blue,
                // and c * 20 lifts green by 20 and blue by 40. The clamp keeps the sum within a
                // byte.
                channel[c] = std::clamp(int(light + texture * (c + 1) / 2) + noise + c * 20, 0, 255);
            }
            line[x] = qRgb(channel[0], channel[1], channel[2]);
        }
    }
    return image;
}

} // namespace fotarium::test
