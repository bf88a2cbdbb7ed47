// PNG reading through libpng over DataFile streams, with the options text
// of its text chunks and ".info" file, and the custom MIP layout.
#include "common/console.h"
#include "common/data_file.h"
#include "common/data_file_bounded.h"
#include "common/data_file_id.h"
#include "common/memory.h"
#include "media/image.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The room for held chunks grows in steps of this at first, and up to this
// much is kept from one chunk to the next, so a flood of small chunks
// costs no allocation each.
constexpr size_t PngHeldStep = 64 * 1024;

// What libpng is fed: the chunks after the signature, less those passed
// over. libpng allocates the length an ancillary chunk declares before it
// reads the data, and past its bound only warns, so every header is judged
// here first and an ancillary chunk reaches libpng only once it is read
// whole. The pixels' IDAT chunks stream, with no bound but the image's.
struct PngChunkFeed {
    png_byte header[8];
    int headerAt = 8;          // header bytes handed on; 8 between chunks
    uint64_t streamLeft = 0;   // data and CRC bytes handed straight from the file
    png_byte* held = nullptr;  // or an ancillary chunk's data and CRC, read ahead
    size_t heldRoom = 0, heldSize = 0, heldAt = 0;
    int stored = 0;            // chunks handed on that libpng keeps a copy of
    uint64_t unpackedText = 0; // what the compressed texts handed on unpack to
};

// A file that ends early must stop libpng, not leave it old bytes.
void PngFileRead(png_structp png, DataFile* file, png_bytep data, size_t length)
{
    while (length > 0) {
        int part = (int)std::min<size_t>(length, INT_MAX);
        if (DataFileRead(file, data, part) != part)
            png_error(png, "PNG data ends early");
        data += part;
        length -= (size_t)part;
    }
}

void PngFileSkip(png_structp png, DataFile* file, uint64_t length)
{
    png_byte block[4096];
    while (length > 0) {
        size_t part = (size_t)std::min<uint64_t>(length, sizeof block);
        PngFileRead(png, file, block, part);
        length -= part;
    }
}

// The room grows only with the bytes that came, so a length the file does
// not hold costs no more than the file.
void PngChunkHold(png_structp png, DataFile* file, PngChunkFeed* feed, size_t length)
{
    size_t have = 0;
    while (have < length) {
        size_t room = std::min(length, std::max(2 * have, PngHeldStep));
        if (room > feed->heldRoom) {
            feed->heldRoom = room;
            feed->held = (png_byte*)MustRealloc(feed->held, feed->heldRoom);
        }
        PngFileRead(png, file, feed->held + have, room - have);
        have = room;
    }
    feed->heldSize = length;
    feed->heldAt = 0;
}

void PngChunkRelease(PngChunkFeed* feed)
{
    if (feed->heldRoom > PngHeldStep) {
        free(feed->held);
        feed->held = nullptr;
        feed->heldRoom = 0;
    }
    feed->heldSize = feed->heldAt = 0;
}

// Bit 5 of the first letter marks an ancillary chunk; a type that is not
// four letters is left for libpng to refuse.
int PngAncillaryChunk(const png_byte* type)
{
    for (int i = 0; i < 4; i++)
        if ((type[i] | 0x20) < 'a' || (type[i] | 0x20) > 'z')
            return 0;
    return (type[0] & 0x20) != 0;
}

int PngTextChunk(const png_byte* type)
{
    return memcmp(type, "tEXt", 4) == 0 || memcmp(type, "zTXt", 4) == 0 || memcmp(type, "iTXt", 4) == 0;
}

// The chunks libpng keeps a copy of and counts in its chunk cache. It
// keeps no unknown chunk unless asked, and each other one it knows changes
// a single record, so those may come in any number.
int PngStoredChunk(const png_byte* type) { return PngTextChunk(type) || memcmp(type, "sPLT", 4) == 0; }

// Where the zlib stream of a compressed text starts in its data, as libpng
// finds it, or 0 for a plain text or one too short to hold a stream.
size_t PngCompressedTextAt(const png_byte* type, const png_byte* data, size_t size)
{
    const png_byte* end = data + size;
    const png_byte* at = (const png_byte*)memchr(data, 0, size);
    if (!at || memcmp(type, "tEXt", 4) == 0)
        return 0;
    at++;
    if (memcmp(type, "zTXt", 4) == 0)
        return end - at > 1 ? (size_t)(at + 1 - data) : 0;  // past the method
    // iTXt: the flag, the method, the language and the translated keyword.
    if (end - at < 2 || at[0] == 0)
        return 0;
    at += 2;
    for (int field = 0; field < 2 && at; field++) {
        at = (const png_byte*)memchr(at, 0, (size_t)(end - at));
        at = at ? at + 1 : nullptr;
    }
    return at && at < end ? (size_t)(at - data) : 0;
}

// Unpacks a zlib stream into nothing, at most limit + 1 bytes; 1 when it
// ended within limit. *unpacked gets the bytes it gave.
int PngUnpackCount(const png_byte* data, size_t size, uint64_t limit, uint64_t* unpacked)
{
    *unpacked = 0;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return 0;
    stream.next_in = (Bytef*)data;
    stream.avail_in = (uInt)size;
    png_byte block[16384];
    int result = Z_OK;
    while (result == Z_OK && *unpacked <= limit) {
        uInt room = (uInt)std::min<uint64_t>(sizeof block, limit + 1 - *unpacked);
        stream.next_out = block;
        stream.avail_out = room;
        result = inflate(&stream, Z_NO_FLUSH);
        *unpacked += room - stream.avail_out;
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END && *unpacked <= limit;
}

// 0 for a held compressed text that does not unpack whole within what is
// left of the texts' total, or within the bound of one (libpng would drop
// it); it is passed over. What it unpacked to counts either way, so the
// work of the count is bounded too.
int PngUnpackedTextFits(PngChunkFeed* feed, const png_byte* type)
{
    size_t size = feed->heldSize - 4;
    size_t at = PngTextChunk(type) ? PngCompressedTextAt(type, feed->held, size) : 0;
    if (at == 0)
        return 1;
    uint64_t left = (uint64_t)PngUnpackedTextBytesMax - feed->unpackedText;
    uint64_t unpacked;
    int whole = PngUnpackCount(feed->held + at, size - at, std::min<uint64_t>(left, PngChunkBytesMax), &unpacked);
    feed->unpackedText += std::min(unpacked, left);
    return whole;
}

// Reads headers up to the next chunk libpng is to see. An ancillary chunk
// past the bounds is skipped, as any reader may, and so is a stored one
// past the count, as libpng itself would, and a compressed text past the
// texts' total; one that claims more than the file holds so ends the file
// early.
void PngChunkNext(png_structp png, DataFile* file, PngChunkFeed* feed)
{
    for (;;) {
        PngFileRead(png, file, feed->header, 8);
        uint64_t size = png_get_uint_32(feed->header);
        const png_byte* type = feed->header + 4;
        feed->headerAt = 0;
        if (!PngAncillaryChunk(type)) {
            if (size > (uint64_t)PngChunkBytesMax && memcmp(type, "IDAT", 4) != 0)
                png_error(png, "chunk too large");
            feed->streamLeft = size + 4;
            return;
        }
        uint64_t bound = (uint64_t)(PngTextChunk(type) ? PngTextChunkBytesMax : PngChunkBytesMax);
        int stored = PngStoredChunk(type);
        if (size <= bound && (!stored || feed->stored < PngStoredChunksMax)) {
            PngChunkHold(png, file, feed, (size_t)size + 4);
            if (PngUnpackedTextFits(feed, type)) {
                feed->stored += stored;
                return;
            }
            PngChunkRelease(feed);
            continue;
        }
        PngFileSkip(png, file, size + 4);
    }
}

[[noreturn]] void PngErrorCallback(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarningCallback(png_structp, png_const_charp) {}

// Appends text to a growing malloc string.
void OptionsAppend(char** options, size_t* length, const char* text, size_t count)
{
    *options = (char*)MustRealloc(*options, *length + count + 1);
    memcpy(*options + *length, text, count);
    *length += count;
    (*options)[*length] = 0;
}

void OptionsAppendChunks(png_structp png, png_infop info, char** options, size_t* length)
{
    png_textp text = nullptr;
    int count = 0;
    if (png_get_text(png, info, &text, &count) <= 0)
        return;
    // Room for all of them at once, not a copy of the options per text.
    size_t total = *length;
    for (int i = 0; i < count; i++)
        total += text[i].text ? strlen(text[i].text) : 0;
    *options = (char*)MustRealloc(*options, total + 1);
    for (int i = 0; i < count; i++) {
        if (!text[i].text)
            continue;
        size_t size = strlen(text[i].text);
        memcpy(*options + *length, text[i].text, size);
        *length += size;
    }
    (*options)[*length] = 0;
}

// The ".info" companion; 0 when it is larger than any options text needs.
int OptionsAppendInfoFile(const char* name, char** options, size_t* length)
{
    std::string infoName = std::string(name) + ".info";
    DataFileHolder file(DataFileOpenBounded(infoName.c_str(), PngInfoFileBytesMax));
    if (!file) {
        // Missing adds nothing; refused (the open said so) fails.
        DataFileId id;
        return !DataFileIdOfName(infoName.c_str(), &id);
    }
    char block[4096];
    for (;;) {
        int got = DataFileRead(file.get(), block, sizeof block);
        if (got <= 0)
            return 1;
        OptionsAppend(options, length, block, (size_t)got);
    }
}

// Everything a PNG read owns, kept outside the function that calls setjmp
// so that a longjmp finds every field as it was last stored.
struct PngJob {
    const char* name;
    DataFile* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop endInfo = nullptr;
    uint8_t* pixels = nullptr;
    png_bytep* rows = nullptr;
    char* options = nullptr;
    size_t optionsLength = 0;
    int width = 0, height = 0, channels = 0;
    int gray16 = 0;
    int64_t pixelsMax = ImagePixelsMax;
    ImageWeigh* weigh = nullptr;
    int fileKept = 0;  // the caller's, left open
    PngChunkFeed feed;

    ~PngJob()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, endInfo ? &endInfo : nullptr);
        free(rows);
        free(pixels);
        free(options);
        free(feed.held);
        if (file && !fileKept)
            DataFileClose(file);
    }
};

void PngReadCallback(png_structp png, png_bytep data, size_t length)
{
    PngJob* job = (PngJob*)png_get_io_ptr(png);
    PngChunkFeed* feed = &job->feed;
    while (length > 0) {
        size_t part;
        if (feed->headerAt < 8) {
            part = std::min<size_t>(length, (size_t)(8 - feed->headerAt));
            memcpy(data, feed->header + feed->headerAt, part);
            feed->headerAt += (int)part;
        } else if (feed->heldAt < feed->heldSize) {
            part = std::min(length, feed->heldSize - feed->heldAt);
            memcpy(data, feed->held + feed->heldAt, part);
            feed->heldAt += part;
            if (feed->heldAt == feed->heldSize)
                PngChunkRelease(feed);
        } else if (feed->streamLeft > 0) {
            part = (size_t)std::min<uint64_t>(length, feed->streamLeft);
            PngFileRead(png, job->file, data, part);
            feed->streamLeft -= part;
        } else {
            PngChunkNext(png, job->file, feed);
            continue;
        }
        data += part;
        length -= part;
    }
}

// The libpng structures over job->file, which stands at the signature.
int PngBegin(PngJob* job)
{
    png_byte signature[8];
    if (DataFileRead(job->file, signature, 8) != 8 || png_sig_cmp(signature, 0, 8) != 0)
        return 0;
    job->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorCallback, PngWarningCallback);
    if (!job->png)
        return 0;
    job->info = png_create_info_struct(job->png);
    job->endInfo = png_create_info_struct(job->png);
    if (!job->info || !job->endInfo)
        return 0;
    png_set_user_limits(job->png, ImageSideMax, ImageSideMax);
    // The most a compressed text or profile may unpack to; a longer text
    // chunk, which the feed read whole, only draws a warning.
    png_set_chunk_malloc_max(job->png, PngChunkBytesMax);
    // Room for every stored chunk the feed hands on; libpng's chunk cache
    // counts two chunks fewer than the number given.
    png_set_chunk_cache_max(job->png, PngStoredChunksMax + 2);
    return 1;
}

// The IHDR chunk read ahead and handed to libpng from the feed, so the
// size it declares is weighed before anything else of the file is read:
// as three channels, as a texture's transparency is known only later.
int PngWeighHeader(PngJob* job, ImageWeigh* weigh)
{
    if (!weigh)
        return 1;
    PngChunkFeed* feed = &job->feed;
    if (DataFileRead(job->file, feed->header, 8) != 8)
        return 0;
    feed->headerAt = 0;
    if (png_get_uint_32(feed->header) != 13 || memcmp(feed->header + 4, "IHDR", 4) != 0) {
        feed->streamLeft = png_get_uint_32(feed->header) + (uint64_t)4;
        return 1;  // libpng refuses it
    }
    feed->heldRoom = PngHeldStep;
    feed->held = (png_byte*)MustMalloc(feed->heldRoom);
    feed->heldSize = 17;  // the data and its CRC
    feed->heldAt = 0;
    if (DataFileRead(job->file, feed->held, 17) != 17)
        return 0;
    png_uint_32 w = png_get_uint_32(feed->held), h = png_get_uint_32(feed->held + 4);
    return !ImageSizeValid(w, h, job->pixelsMax) || ImageWeighFits(weigh, (int)w, (int)h, 3);
}

int PngOpen(PngJob* job)
{
    job->file = DataFileOpenBounded(job->name, ImageFileBytesFor(job->pixelsMax));
    return job->file && PngBegin(job);
}

void PngSetRows(PngJob* job, size_t stride)
{
    job->rows = (png_bytep*)MustMalloc(sizeof(png_bytep) * (size_t)job->height);
    for (int y = 0; y < job->height; y++)
        job->rows[y] = job->pixels + (size_t)y * stride;
}

// The libpng part of a read; 0 after any libpng error.
int PngDecode(PngJob* job)
{
    if (setjmp(png_jmpbuf(job->png)))
        return 0;
    png_set_read_fn(job->png, job, PngReadCallback);
    png_set_sig_bytes(job->png, 8);
    png_read_info(job->png, job->info);
    png_uint_32 w, h;
    int depth, colour, interlace;
    png_get_IHDR(job->png, job->info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
    if (!ImageSizeValid(w, h, job->pixelsMax))
        return 0;
    job->width = (int)w;
    job->height = (int)h;
    int hasTrns = png_get_valid(job->png, job->info, PNG_INFO_tRNS) != 0;
    size_t stride;
    if (!job->gray16) {
        job->channels = (colour & PNG_COLOR_MASK_ALPHA) || hasTrns ? 4 : 3;
        if (colour == PNG_COLOR_TYPE_PALETTE)
            png_set_palette_to_rgb(job->png);
        if (colour == PNG_COLOR_TYPE_GRAY && depth < 8)
            png_set_expand_gray_1_2_4_to_8(job->png);
        if (hasTrns)
            png_set_tRNS_to_alpha(job->png);
        if (depth == 16)
            png_set_strip_16(job->png);
        if (!(colour & PNG_COLOR_MASK_COLOR))
            png_set_gray_to_rgb(job->png);
        stride = (size_t)job->width * (size_t)job->channels;
    } else {
        if (colour == PNG_COLOR_TYPE_PALETTE)
            png_set_palette_to_rgb(job->png);
        if (colour == PNG_COLOR_TYPE_GRAY && depth < 8)
            png_set_expand_gray_1_2_4_to_8(job->png);
        if (depth == 16 && std::endian::native == std::endian::little)
            png_set_swap(job->png);
        png_set_strip_alpha(job->png);
        if (colour & PNG_COLOR_MASK_COLOR)
            png_set_rgb_to_gray(job->png, PNG_ERROR_ACTION_NONE, -1, -1);
        stride = (size_t)job->width * 2;
    }
    png_set_interlace_handling(job->png);
    png_read_update_info(job->png, job->info);
    size_t rowBytes = png_get_rowbytes(job->png, job->info);
    if (job->gray16 ? (png_get_channels(job->png, job->info) != 1 || rowBytes > stride) : rowBytes != stride)
        png_error(job->png, "unexpected row size");
    if (job->gray16)
        job->pixels = (uint8_t*)MustMalloc(stride * (size_t)job->height);
    else
        job->pixels = MipChainAlloc(job->width, job->height, job->channels);
    PngSetRows(job, stride);
    png_read_image(job->png, job->rows);
    png_read_end(job->png, job->endInfo);
    if (!job->gray16) {
        OptionsAppend(&job->options, &job->optionsLength, "", 0);
        OptionsAppendChunks(job->png, job->info, &job->options, &job->optionsLength);
        OptionsAppendChunks(job->png, job->endInfo, &job->options, &job->optionsLength);
    }
    // Below 16 bits each row is widened in place, last sample first.
    if (job->gray16 && png_get_bit_depth(job->png, job->info) < 16) {
        for (int y = 0; y < job->height; y++) {
            uint8_t* row = job->rows[y];
            uint16_t* wide = (uint16_t*)row;
            for (int x = job->width - 1; x >= 0; x--)
                wide[x] = (uint16_t)(row[x] * 257);
        }
    }
    return 1;
}

// The image holds its own levels: the base on top, level 1 below its left
// half, every later one below the previous in the column from x = W/2.
// Calls visit(x, y, w, h) for each level's place in a custom layout, the
// base level first; stops and gives 0 as soon as visit does.
template <typename Visit>
int CustomMipWalk(int width, int height, int baseHeight, Visit visit)
{
    int w = width, h = baseHeight, x = 0, y = 0;
    for (;;) {
        if (!visit(x, y, w, h))
            return 0;
        if (y + h < height)
            y += h;
        else
            x += w;
        if (w == 1 && h == 1)
            return 1;
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
}

// Null when the layout does not fit the image.
uint8_t* CustomMipLayout(const uint8_t* image, int width, int height, int channels)
{
    int baseHeight = 2 * height / 3;
    if (2 * height != 3 * baseHeight || baseHeight < 1)
        return nullptr;
    // Every level must lie inside the image before anything is copied.
    auto inside = [&](int x, int y, int w, int h) { return x + w <= width && y + h <= height; };
    if (!CustomMipWalk(width, height, baseHeight, inside))
        return nullptr;
    uint8_t* chain = MipChainAlloc(width, baseHeight, channels);
    uint8_t* out = chain;
    size_t stride = (size_t)width * (size_t)channels;
    CustomMipWalk(width, height, baseHeight, [&](int x, int y, int w, int h) {
        for (int row = 0; row < h; row++) {
            memcpy(out, image + (size_t)(y + row) * stride + (size_t)x * channels, (size_t)w * channels);
            out += (size_t)w * channels;
        }
        return true;
    });
    return chain;
}

// PngRead from a job begun on its file.
int PngReadBegun(PngJob& job, uint8_t** pixels, int* width, int* height, int* channels, char** options)
{
    const char* name = job.name;
    if (!PngDecode(&job) || !OptionsAppendInfoFile(name, &job.options, &job.optionsLength))
        return 0;
    png_destroy_read_struct(&job.png, &job.info, &job.endInfo);
    job.png = nullptr;
    free(job.rows);
    job.rows = nullptr;
    if (!job.fileKept)
        DataFileClose(job.file);
    job.file = nullptr;

    int flags = strstr(job.options, "[mip_max_alpha]") ? MipKeepMaxAlpha : 0;
    int custom = strstr(job.options, "[mip_custom]") != nullptr;
    uint8_t* result = job.pixels;
    int h = job.height;
    if (custom) {
        uint8_t* chain = CustomMipLayout(job.pixels, job.width, job.height, job.channels);
        if (chain) {
            free(job.pixels);
            result = chain;
            h = 2 * job.height / 3;
        } else {
            ConsolePrintf("Warning: Invalid height for custom MIP map in '%.950s'", name);
            MipChainBuild(result, job.width, h, job.channels, flags);
        }
    } else {
        MipChainBuild(result, job.width, h, job.channels, flags);
    }
    job.pixels = nullptr;
    *pixels = result;
    *width = job.width;
    *height = h;
    *channels = job.channels;
    if (options)
        *options = job.options;
    else
        free(job.options);
    job.options = nullptr;
    return 1;
}

} // namespace

int PngRead(const char* name, uint8_t** pixels, int* width, int* height, int* channels, char** options)
{
    PngJob job;
    job.name = name;
    return PngOpen(&job) && PngReadBegun(job, pixels, width, height, channels, options);
}

int PngReadStream(DataFile* file, const char* name, ImageWeigh* weigh, uint8_t** pixels, int* width, int* height,
                  int* channels, char** options)
{
    PngJob job;
    job.name = name;
    job.file = file;
    job.fileKept = 1;
    return PngBegin(&job) && PngWeighHeader(&job, weigh) && PngReadBegun(job, pixels, width, height, channels, options);
}

int PngReadSize(const char* name, int* width, int* height)
{
    DataFileHolder file(DataFileOpenBounded(name, ImageFileBytesMax));
    png_byte start[24];  // the signature, then the IHDR chunk's length, type, width and height
    if (!file || DataFileRead(file.get(), start, sizeof start) != (int)sizeof start)
        return 0;
    if (png_sig_cmp(start, 0, 8) != 0 || memcmp(start + 12, "IHDR", 4) != 0)
        return 0;
    png_uint_32 w = png_get_uint_32(start + 16), h = png_get_uint_32(start + 20);
    if (!ImageSizeValid(w, h))
        return 0;
    *width = (int)w;
    *height = (int)h;
    return 1;
}

int PngReadGray16(const char* name, uint16_t** samples, int* width, int* height, int64_t pixelsMax)
{
    PngJob job;
    job.name = name;
    job.gray16 = 1;
    job.pixelsMax = pixelsMax;
    if (!PngOpen(&job) || !PngDecode(&job))
        return 0;
    *samples = (uint16_t*)job.pixels;
    job.pixels = nullptr;
    *width = job.width;
    *height = job.height;
    return 1;
}

int ImageReadRgba(const char* name, uint8_t** pixels, int* width, int* height, int* gameOwn)
{
    // One open for both forms, so a file past the bound is refused once. A
    // PNG's first byte starts no predictive magic, so a file that begins
    // with it is a PNG or nothing.
    PngJob job;
    job.name = name;
    job.file = DataFileOpenBounded(name, ImageFileBytesMax);
    if (!job.file)
        return 0;
    DataFileId id = {};
    if (gameOwn)
        *gameOwn = DataFileIdOf(job.file, &id) && id.gameOwn;
    if (DataFilePeekc(job.file) == 0x89) {
        uint8_t* read;
        int w, h, channels;
        if (!PngBegin(&job) || !PngReadBegun(job, &read, &w, &h, &channels, nullptr))
            return 0;
        if (channels == 3) {
            uint8_t* rgba = MipChainRgbToRgba(read, w, h);
            free(read);
            read = rgba;
        }
        *pixels = read;
        *width = w;
        *height = h;
        return 1;
    }
    char magic[16];
    if (DataFileScanf(job.file, "%15s", magic) != 1)
        return 0;
    if (strcmp(magic, "R6") != 0 && strcmp(magic, "R7") != 0)
        return 0;
    return PredImageRead(magic, job.file, pixels, width, height, 4);
}
