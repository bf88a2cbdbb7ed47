// PPM and PGM (binary and text), the predictive "R6"/"R7" images, and the
// choice of reader for an RGB image.
#include "common/data_file.h"
#include "common/memory.h"
#include "media/image.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

// Decodes netpbm pixmaps and greymaps, and row-predicted R6/R7 images, into 8-bit pixel blocks
// that are released with free. The work runs forward through one DataFile: the magic word, the
// header numbers, then the samples, so a step relies on the stream standing exactly where the one
// before it stopped. Sizes are checked before memory is taken for them. A holder owns the block
// while it is being filled, and *pixels is set only once decoding has succeeded. Some failures
// leave a text in ImageErrorText, others just return 0.
char ImageErrorText[1024];

namespace {

// The held blocks come from C-style allocation, so unique_ptr must return them with free rather
// than delete.
struct FreeDeleter {
    void operator()(void* block) const { free(block); }
};
using PixelHolder = std::unique_ptr<uint8_t, FreeDeleter>;

int ReadFailed(const char* text)
{
    snprintf(ImageErrorText, sizeof ImageErrorText, "%s", text);
    return 0;
}

// Comment lines may stand before every number. 1 with *value read, 0 when
// no number stands there, -1 when the data ends first.
int ScanCommented(DataFile* file, int* value)
{
    // Room for one character and its terminator. The scan skips blanks, takes one # and drops the
    // rest of that line. A bare # still matches, because the dropped part is not in the returned
    // total.
    char hash[2];
    while (DataFileScanf(file, " %1[#]%*[^\n]", hash) == 1) {
    }
    int got = DataFileScanf(file, "%d", value);
    return got == 1 ? 1 : got < 0 ? -1 : 0;
}

// -1 when no number is there.
int ScanCommentedInt(DataFile* file)
{
    int value;
    return ScanCommented(file, &value) == 1 ? value : -1;
}

struct PnmHeader {
    int width, height, maxval;
};

// The three numbers must be read in this order. A missing maxval arrives as -1 and fails the lower
// bound; 65535 is the most a two-byte sample can hold.
int PnmHeaderRead(DataFile* file, PnmHeader* header, int64_t pixelsMax)
{
    header->width = ScanCommentedInt(file);
    header->height = ScanCommentedInt(file);
    header->maxval = ScanCommentedInt(file);
    return ImageSizeValid(header->width, header->height, pixelsMax) && header->maxval >= 1 &&
           header->maxval <= 65535;
}

// One sample per byte, or two bytes big-endian above maxval 255 (as netpbm
// writes them); rescaled to 0..255 unless maxval is 255.
int PnmBinaryRead(DataFile* file, uint8_t* out, int64_t samples, int maxval)
{
    // Takes the single whitespace byte that ends the header. Without this every sample would be
    // read one byte early.
    DataFileGetc(file);
    int bytesPerSample = maxval > 255 ? 2 : 1;
    int64_t total = samples * bytesPerSample;
    uint8_t* raw = out;
    PixelHolder wide;
    // Wide samples need twice the room of out, so they are read into a block of their own; narrow
    // ones go straight into out and are rescaled in place.
    if (bytesPerSample == 2) {
        wide.reset((uint8_t*)MustMalloc((size_t)total));
        raw = wide.get();
    }
    if (DataFileRead(file, raw, (int)total) != total)
        return 0;
    if (bytesPerSample == 2) {
        // The high byte comes first: bytes 128 and 0 make 32768, which at maxval 65535 becomes
        // 32768 * 255 / 65535 = 127.
        for (int64_t i = 0; i < samples; i++)
            out[i] = (uint8_t)(((unsigned)raw[2 * i] << 8 | raw[2 * i + 1]) * 255u / (unsigned)maxval);
    } else if (maxval != 255) {
        for (int64_t i = 0; i < samples; i++)
            out[i] = (uint8_t)(out[i] * 255u / (unsigned)maxval);
    }
    return 1;
}

// A sample that is no number reads as -1, as does every one past the end
// of the data.
void PnmTextRead(DataFile* file, uint8_t* out, int64_t samples, int maxval)
{
    // The formula for a good sample applied to -1: maxval 255 gives -1, stored as 255, and maxval
    // 100 gives -2, stored as 254.
    const uint8_t unreadable = (uint8_t)(-255 / maxval);
    int32_t stuckTell = -1;
    int stuckByte = -1;
    for (int64_t i = 0; i < samples; i++) {
        int value;
        int got = ScanCommented(file, &value);
        if (got == 1) {
            // Widened before multiplying, since the text may hold any int and value * 255 could
            // overflow one.
            out[i] = (uint8_t)((int64_t)value * 255 / maxval);
            stuckTell = -1;
            continue;
        }
        // The end of the data, or a failed scan that leaves the stream as
        // the one before it did, leaves every later scan failing too: the
        // rest read as -1 at once rather than one scan each.
        int next = DataFilePeekc(file);
        int32_t tell = DataFileTell(file);
        // With "12 x" the first sample is 12, the second fails at the x and notes the place, and
        // the third fails at the same place, so it and the rest are filled here.
        if (got < 0 || (next >= 0 && tell == stuckTell && next == stuckByte)) {
            memset(out + i, unreadable, (size_t)(samples - i));
            return;
        }
        out[i] = unreadable;
        stuckTell = tell;
        stuckByte = next;
    }
}

} // namespace

// A null weigh admits every size. The refused flag lets the caller tell a refusal for size from a
// damaged file, as no error text is set.
int ImageWeighFits(ImageWeigh* weigh, int width, int height, int channels)
{
    if (!weigh || weigh->fits(weigh->context, width, height, channels))
        return 1;
    weigh->refused = 1;
    return 0;
}

int PpmRead(const char* magic, DataFile* file, uint8_t** pixels, int* width, int* height, int64_t pixelsMax,
            ImageWeigh* weigh)
{
    int binary = strcmp(magic, "P6") == 0;
    if (!binary && strcmp(magic, "P3") != 0)
        return ReadFailed("Can't parse PPM header");
    PnmHeader header;
    if (!PnmHeaderRead(file, &header, pixelsMax))
        return ReadFailed("Can't get PPM dimensions");
    if (!ImageWeighFits(weigh, header.width, header.height, 3))
        return 0;
    // The samples fill the front of this block, and the mip build afterwards works on the same
    // block, so it has to wait until they are all there.
    PixelHolder buffer(MipChainAlloc(header.width, header.height, 3));
    int64_t samples = (int64_t)header.width * header.height * 3;
    if (binary) {
        if (!PnmBinaryRead(file, buffer.get(), samples, header.maxval))
            return ReadFailed("Can't read PPM pixels: the file is too short");
    } else {
        PnmTextRead(file, buffer.get(), samples, header.maxval);
    }
    MipChainBuildRgb(buffer.get(), header.width, header.height);
    *pixels = buffer.release();
    *width = header.width;
    *height = header.height;
    return 1;
}

// Unlike PpmRead this takes the magic word from the stream itself, and it returns one byte per
// pixel with no mip levels.
int PgmRead(DataFile* file, uint8_t** pixels, int* width, int* height, int64_t pixelsMax)
{
    char magic[16];
    if (DataFileScanf(file, "%15s", magic) != 1)
        return 0;
    int binary = strcmp(magic, "P5") == 0;
    if (!binary && strcmp(magic, "P2") != 0)
        return ReadFailed("Can't parse PGM header");
    PnmHeader header;
    if (!PnmHeaderRead(file, &header, pixelsMax))
        return ReadFailed("Can't get PGM dimensions");
    int64_t samples = (int64_t)header.width * header.height;
    PixelHolder buffer((uint8_t*)MustMalloc((size_t)samples));
    if (binary) {
        if (!PnmBinaryRead(file, buffer.get(), samples, header.maxval))
            return ReadFailed("Can't read PGM pixels: the file is too short");
    } else {
        PnmTextRead(file, buffer.get(), samples, header.maxval);
    }
    *pixels = buffer.release();
    *width = header.width;
    *height = header.height;
    return 1;
}

int PredImageRead(const char* magic, DataFile* file, uint8_t** pixels, int* width, int* height, int channels,
                  int64_t pixelsMax, ImageWeigh* weigh)
{
    if (magic[0] != 'R' || (magic[1] != '6' && magic[1] != '7'))
        return 0;
    int w = ScanCommentedInt(file);
    int h = ScanCommentedInt(file);
    // The order of these tests matters: decoding allocates by w and h, so both checks have to pass
    // first.
    if (!ImageSizeValid(w, h, pixelsMax) || !ImageWeighFits(weigh, w, h, channels) ||
        !PredImageDecode(magic, file, w, h, pixels, channels))
        return 0;
    *width = w;
    *height = h;
    return 1;
}

int PredImageDecode(const char* magic, DataFile* file, int w, int h, uint8_t** pixels, int channels)
{
    if (channels != 3 && channels != 4)
        return 0;
    int stored = magic[1] == '7' ? 4 : 3;
    DataFileGetc(file);
    PixelHolder buffer(MipChainAlloc(w, h, channels));
    // Two rows of decoded values of every stored channel: above and current.
    size_t rowBytes = (size_t)w * (size_t)stored;
    // The third row holds the raw bytes of the file. They stay apart from the decoded rows because
    // the prediction needs decoded neighbours.
    PixelHolder rows((uint8_t*)MustMalloc(rowBytes * 3));
    uint8_t* above = rows.get();
    uint8_t* current = above + rowBytes;
    uint8_t* data = current + rowBytes;
    for (int y = 0; y < h; y++) {
        // Bytes past the end of the file count as 255.
        int got = DataFileRead(file, data, (int)rowBytes);
        if (got < 0)
            got = 0;
        memset(data + got, 255, rowBytes - (size_t)got);
        for (int x = 0; x < w; x++) {
            for (int c = 0; c < stored; c++) {
                size_t i = (size_t)x * stored + c;
                int prediction;
                if (x == 0)
                    prediction = y == 0 ? 0 : above[i];
                else if (y == 0)
                    prediction = current[i - stored];
                else
                    prediction = std::clamp(current[i - stored] + above[i] - above[i - stored], 0, 255);
                // The stored byte is a difference modulo 256. With left 100, above 120 and
                // above-left 110 the prediction is 110; a byte of 250 gives 360, which wraps to
                // 104, that is 110 - 6.
                current[i] = (uint8_t)(prediction + data[i]);
            }
            uint8_t* out = buffer.get() + ((size_t)y * (size_t)w + (size_t)x) * channels;
            // An R7 image read as three channels drops its fourth; an R6 image read as four gets
            // 255 there.
            for (int c = 0; c < channels; c++)
                out[c] = c < stored ? current[(size_t)x * stored + c] : 255;
        }
        // The finished row becomes the one above, and the older buffer is overwritten next. On row
        // 0 the row above is not yet filled, which is why the y == 0 cases do not read it.
        std::swap(above, current);
    }
    MipChainBuild(buffer.get(), w, h, channels, 0);
    *pixels = buffer.release();
    return 1;
}

// Expects the magic word to be read already and stops before maxval. Both outputs are written even
// when the size is then refused.
int ImageHeaderSize(const char* magic, DataFile* file, int* width, int* height)
{
    if (strcmp(magic, "P3") != 0 && strcmp(magic, "P6") != 0 && strcmp(magic, "R6") != 0 && strcmp(magic, "R7") != 0)
        return 0;
    *width = ScanCommentedInt(file);
    *height = ScanCommentedInt(file);
    return ImageSizeValid(*width, *height);
}

int ImageReadRgb(DataFile* file, uint8_t** pixels, int* width, int* height, int64_t pixelsMax)
{
    char magic[16];
    if (DataFileScanf(file, "%15s", magic) != 1)
        return 0;
    if (strcmp(magic, "P3") == 0 || strcmp(magic, "P6") == 0)
        return PpmRead(magic, file, pixels, width, height, pixelsMax);
    if (strcmp(magic, "R6") == 0 || strcmp(magic, "R7") == 0)
        return PredImageRead(magic, file, pixels, width, height, 3, pixelsMax);
    return 0;
}
