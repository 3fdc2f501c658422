#include "picture/JpegDecoder.h"

#include "picture/ExifOrientation.h"
#include "picture/JpegWork.h"
#include "picture/LoadError.h"

#include <QIODevice>
#include <QSysInfo>

#include <atomic>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstring>
#include <memory>

#include <jerror.h>
#include <jpeglib.h>

namespace fotarium {

namespace {

// libjpeg reports errors through error_exit, which must not return and must
// never reach exit(). Ours jumps back to the setjmp of the step that called
// libjpeg; only libjpeg's C frames lie in between, so nothing of C++ is skipped.
// The exception is thrown after that step has returned.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char reason[JMSG_LENGTH_MAX];
};

constexpr std::size_t InputChunk = 64 * 1024;

// Feeds libjpeg from a QIODevice, so that any file or buffer can be decoded
// without reading it whole first.
struct DeviceSource {
    jpeg_source_mgr pub;
    QIODevice* device;
    JOCTET buffer[InputChunk];
};

// Called by libjpeg as it decodes (for each row of blocks of each scan it
// reads, and for each row it hands out): notes each scan it begins, and hears
// of a cancel.
struct ProgressWatch {
    jpeg_progress_mgr pub;
    int scansBegun;
    const std::atomic<bool>* cancelled;
};

std::atomic<qint64> scansBegunInProcess{0};

struct Job {
    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    DeviceSource source;
    ProgressWatch progress;
    bool created;
};

[[noreturn]] void jumpBack(j_common_ptr cinfo)
{
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->reason);
    std::longjmp(errors->jump, 1);
}

void keepQuiet(j_common_ptr) {} // warnings are counted, never printed

void startSource(j_decompress_ptr) {}
void endSource(j_decompress_ptr) {}

boolean fillInput(j_decompress_ptr cinfo)
{
    auto* source = reinterpret_cast<DeviceSource*>(cinfo->src);
    qint64 got = source->device->read(reinterpret_cast<char*>(source->buffer), InputChunk);
    if (got <= 0) {
        // Out of data: an inserted end-of-image marker lets a truncated
        // picture show what it has, the rest grey, as libjpeg's own sources do.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        got = 2;
    }
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = std::size_t(got);
    return TRUE;
}

void skipInput(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    auto* source = reinterpret_cast<DeviceSource*>(cinfo->src);
    if (std::size_t(count) <= source->pub.bytes_in_buffer) {
        source->pub.next_input_byte += count;
        source->pub.bytes_in_buffer -= std::size_t(count);
        return;
    }
    count -= long(source->pub.bytes_in_buffer);
    source->pub.bytes_in_buffer = 0;
    source->device->skip(count); // past the end, the next fill reports the end
}

// A progressive picture can hold any number of scans, each one a pass over
// the whole picture; a hostile file could keep us busy for minutes.
void watchScans(j_common_ptr cinfo)
{
    auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
    auto* watch = reinterpret_cast<ProgressWatch*>(cinfo->progress);
    // A picture being decoded when its search is cancelled (the window
    // closes) ends now, through libjpeg's own way out, not in seconds.
    if (watch->cancelled && watch->cancelled->load(std::memory_order_relaxed)) {
        auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::snprintf(errors->reason, sizeof errors->reason, "its decoding was cancelled");
        errors->pub.msg_code = JMSG_NOMESSAGE;
        std::longjmp(errors->jump, 1);
    }
    if (dinfo->input_scan_number > watch->scansBegun) {
        scansBegunInProcess += dinfo->input_scan_number - watch->scansBegun;
        watch->scansBegun = dinfo->input_scan_number;
    }
    if (dinfo->progressive_mode && dinfo->input_scan_number > JpegScanLimit) {
        auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::snprintf(errors->reason, sizeof errors->reason,
                      "it has more than %d progressive scans", JpegScanLimit);
        errors->pub.msg_code = JMSG_NOMESSAGE;
        std::longjmp(errors->jump, 1);
    }
}

// The libjpeg steps. Each one has its own setjmp and no C++ objects, so that a
// jump back from libjpeg skips no destructor; each returns false on an error.

bool readHeader(Job& job)
{
    if (setjmp(job.errors.jump))
        return false;
    jpeg_create_decompress(&job.cinfo);
    job.created = true;
    job.cinfo.mem->max_memory_to_use = JpegMemoryLimit;
    job.cinfo.src = &job.source.pub;
    job.cinfo.progress = &job.progress.pub;
    jpeg_save_markers(&job.cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&job.cinfo, TRUE);
    return true;
}

bool startDecompress(Job& job)
{
    if (setjmp(job.errors.jump))
        return false;
    jpeg_start_decompress(&job.cinfo);
    return true;
}

void cmykToRgb(const JSAMPLE* in, uchar* out, JDIMENSION width, bool inverted)
{
    auto* pixel = reinterpret_cast<QRgb*>(out);
    for (JDIMENSION x = 0; x < width; ++x, in += 4) {
        // Adobe's CMYK is stored inverted: 255 means no ink.
        const int c = inverted ? in[0] : 255 - in[0];
        const int m = inverted ? in[1] : 255 - in[1];
        const int y = inverted ? in[2] : 255 - in[2];
        const int k = inverted ? in[3] : 255 - in[3];
        pixel[x] = qRgb(c * k / 255, m * k / 255, y * k / 255);
    }
}

bool readRows(Job& job, uchar* bits, qsizetype bytesPerLine)
{
    if (setjmp(job.errors.jump))
        return false;
    jpeg_decompress_struct& cinfo = job.cinfo;
    const bool cmyk = cinfo.out_color_space == JCS_CMYK;
    JSAMPARRAY cmykRow = cmyk ? (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                           cinfo.output_width * 4, 1)
                              : nullptr;
    while (cinfo.output_scanline < cinfo.output_height) {
        uchar* line = bits + qsizetype(cinfo.output_scanline) * bytesPerLine;
        if (cmyk) {
            jpeg_read_scanlines(&cinfo, cmykRow, 1);
            cmykToRgb(cmykRow[0], line, cinfo.output_width, cinfo.saw_Adobe_marker);
        } else {
            JSAMPROW row = line;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
    }
    return true;
}

struct JobDeleter {
    void operator()(Job* job) const
    {
        if (job->created)
            jpeg_destroy_decompress(&job->cinfo);
        delete job;
    }
};

int orientationOf(const jpeg_decompress_struct& cinfo)
{
    for (jpeg_saved_marker_ptr marker = cinfo.marker_list; marker; marker = marker->next) {
        const QByteArrayView payload(reinterpret_cast<const char*>(marker->data), marker->data_length);
        if (marker->marker == JPEG_APP0 + 1 && payload.startsWith(QByteArrayView("Exif\0\0", 6)))
            return exifOrientation(payload);
    }
    return 1;
}

[[noreturn]] void failFromLibjpeg(const Job& job, const QString& fileName)
{
    const int code = job.errors.pub.msg_code;
    if (code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY)
        throwLoadError(fileName, QStringLiteral("decoding it would take more than %1 MB of memory").arg(JpegMemoryLimit >> 20));
    throwLoadError(fileName, QString::fromLocal8Bit(job.errors.reason));
}

} // namespace

qint64 jpegScansBegun()
{
    return scansBegunInProcess.load();
}

DecodedPicture decodeJpeg(QIODevice& device, const QString& fileName, const QSize& bound,
                          const std::atomic<bool>* cancelled)
{
    std::unique_ptr<Job, JobDeleter> job(new Job{});
    job->cinfo.err = jpeg_std_error(&job->errors.pub);
    job->errors.pub.error_exit = jumpBack;
    job->errors.pub.output_message = keepQuiet;
    job->source.device = &device;
    job->source.pub.init_source = startSource;
    job->source.pub.fill_input_buffer = fillInput;
    job->source.pub.skip_input_data = skipInput;
    job->source.pub.resync_to_restart = jpeg_resync_to_restart;
    job->source.pub.term_source = endSource;
    job->progress.pub.progress_monitor = watchScans;
    job->progress.cancelled = cancelled;

    if (!readHeader(*job))
        failFromLibjpeg(*job, fileName);
    jpeg_decompress_struct& cinfo = job->cinfo;

    DecodedPicture result;
    result.orientation = orientationOf(cinfo);
    const QSize stored(int(cinfo.image_width), int(cinfo.image_height));
    result.fullSize = uprightSize(stored, result.orientation);
    checkPixelBudget(fileName, stored, PixelBudget);
    // Refused before any decoding, so that a refusal costs one read of the file.
    checkJpegWork(countJpegWork(device), fileName);

    cinfo.scale_num = 1;
    cinfo.scale_denom = unsigned(jpegScaleDenominator(result.fullSize, bound));
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    // Straight into QImage's 32-bit layout, 0xffRRGGBB in native byte order.
    cinfo.out_color_space = cmyk ? JCS_CMYK
                                 : QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    if (!startDecompress(*job))
        failFromLibjpeg(*job, fileName);

    QImage image(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGB32);
    if (image.isNull())
        throwLoadError(fileName, QStringLiteral("there is not enough memory for %1 x %2 pixels")
                           .arg(cinfo.output_width).arg(cinfo.output_height));
    if (!readRows(*job, image.bits(), image.bytesPerLine()))
        failFromLibjpeg(*job, fileName);

    result.image = turnUpright(image, result.orientation);
    result.damaged = job->errors.pub.num_warnings > 0;
    return result;
}

} // namespace fotarium
