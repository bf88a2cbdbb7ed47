// The two PNG writers. The file is encoded in memory, then saved whole or
// not at all, so a failed write never destroys the old file.
#include "common/data_file.h"
#include "common/memory.h"
#include "media/image.h"

#include <png.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Encodes rows through libpng into a growing memory buffer, then writes that buffer to a file in
// one call. PngWrite checks the size, points the row table into the caller's pixels and calls
// PngEncode, whose output PngWriteCallback appends to the sink; WriteFileReplacing runs only after
// the encoding succeeded. A libpng error jumps back into PngEncode, and the destructors free
// whatever was built by then.
struct PngSink {
    uint8_t* data = nullptr;
    size_t size = 0, capacity = 0;
    ~PngSink() { free(data); }
};

void PngWriteCallback(png_structp png, png_bytep bytes, size_t length)
{
    PngSink* sink = (PngSink*)png_get_io_ptr(png);
    if (sink->size + length > sink->capacity) {
        // Doubling keeps reallocations few, and the other term covers a first or large piece: 8
        // bytes into an empty sink give a capacity of 4104.
        sink->capacity = std::max(sink->capacity * 2, sink->size + length + 4096);
        sink->data = (uint8_t*)MustRealloc(sink->data, sink->capacity);
    }
    memcpy(sink->data + sink->size, bytes, length);
    sink->size += length;
}

// Memory needs no flush, but without a callback libpng would use its default, which takes the io
// pointer for a FILE.
void PngFlushCallback(png_structp) {}

[[noreturn]] void PngErrorCallback(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarningCallback(png_structp, png_const_charp) {}

// Lives in PngWrite, outside the function that calls setjmp, so after a longjmp its fields are
// intact and its destructor still runs.
struct PngWriteJob {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep* rows = nullptr;
    PngSink sink;
    ~PngWriteJob()
    {
        if (png)
            png_destroy_write_struct(&png, info ? &info : nullptr);
        free(rows);
    }
};

// rows[] are set by the caller; gray16 selects 16-bit grey, else 8-bit RGB.
int PngEncode(PngWriteJob* job, int width, int height, int gray16)
{
    if (setjmp(png_jmpbuf(job->png)))
        return 0;
    png_set_write_fn(job->png, &job->sink, PngWriteCallback, PngFlushCallback);
    png_set_IHDR(job->png, job->info, (png_uint_32)width, (png_uint_32)height, gray16 ? 16 : 8,
                 gray16 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(job->png, job->info);
    // PNG stores 16-bit samples high byte first, so little-endian samples are swapped as the rows
    // are written.
    if (gray16 && std::endian::native == std::endian::little)
        png_set_swap(job->png);
    png_write_image(job->png, job->rows);
    png_write_end(job->png, nullptr);
    return 1;
}

int WriteFileReplacing(const char* name, const uint8_t* bytes, size_t count)
{
    // DataFileWrite is given an int count, which a larger size would not fit.
    if (count > (size_t)INT32_MAX)
        return 0;
    DataFile* file = DataFileCreateReplacing(name);
    if (!file)
        return 0;
    if (DataFileWrite(file, bytes, (int)count) != (int)count) {
        DataFileAbandon(file);
        return 0;
    }
    return DataFileCommit(file);
}

int PngWrite(const char* name, const uint8_t* pixels, int width, int height, int gray16)
{
    // The caller already holds the pixels: only the sides are bounded, so
    // the largest terrain's heights (4097 x 4097) are written too.
    if (!name || !pixels || !ImageSizeValid(width, height, ImagePixelsMaxForSide(std::max(width, height))))
        return 0;
    PngWriteJob job;
    job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorCallback, PngWarningCallback);
    if (!job.png)
        return 0;
    job.info = png_create_info_struct(job.png);
    if (!job.info)
        return 0;
    job.rows = (png_bytep*)MustMalloc(sizeof(png_bytep) * (size_t)height);
    size_t stride = (size_t)width * (gray16 ? 2 : 3);
    for (int i = 0; i < height; i++) {
        // The RGB buffer holds the bottom row first.
        size_t row = gray16 ? (size_t)i : (size_t)(height - 1 - i);
        // Rows are not copied, so the pixels must stay valid until the encoding ends. With 3 RGB
        // rows, i = 0 points at row 2, the top one.
        job.rows[i] = (png_bytep)(pixels + row * stride);
    }
    if (!PngEncode(&job, width, height, gray16))
        return 0;
    return WriteFileReplacing(name, job.sink.data, job.sink.size);
}

} // namespace

int PngWriteGray16(const char* name, const uint16_t* samples, int width, int height)
{
    return PngWrite(name, (const uint8_t*)samples, width, height, 1);
}

int PngWriteRgb(const char* name, const uint8_t* rgb, int width, int height)
{
    return PngWrite(name, rgb, width, height, 0);
}
