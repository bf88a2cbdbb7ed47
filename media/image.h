// Image files and pixel buffers. A buffer holds 8-bit interleaved channels
// (grey, RGB or RGBA), rows top to bottom, the base level followed by every
// smaller MIP level down to 1 x 1 in one MustMalloc block that the caller
// frees. Readers of PPM/PGM ("P6" "P3" "P5" "P2"), the predictive images
// "R6"/"R7" and PNG (through libpng, with its text chunks and the ".info"
// companion file as an options text), and two PNG writers.
#pragma once

#include <cstdint>

struct DataFile;

// One image of any format holds at most ImagePixelsMax pixels, 64 times
// the game's largest (513 x 513), with no side outside 1..ImageSideMax;
// every reader checks the size its header declares before a pixel is
// allocated, decoded or filled. A caller whose images are side x side by a
// rule of its own (a terrain's) gives the bound of that side instead,
// never below the common one.
constexpr int ImageSideMax = 16384;
constexpr int64_t ImagePixelsMax = int64_t(4096) * 4096;
constexpr int64_t ImagePixelsMaxForSide(int side)
{
    return (int64_t)side * side > ImagePixelsMax ? (int64_t)side * side : ImagePixelsMax;
}
int ImageSizeValid(int64_t width, int64_t height, int64_t pixelsMax = ImagePixelsMax);
// The bytes an image file may hold (decoded bytes for gzip), whatever its
// format: room for any image of pixelsMax pixels stored in binary, 8 bytes
// a pixel for 16-bit RGBA, and its chunks. ImageFileBytesMax is 129 MiB,
// 170 times the game's largest image file (the terrain shading, 770 KiB
// decoded).
constexpr int64_t ImageFileBytesFor(int64_t pixelsMax) { return pixelsMax * 8 + (int64_t(1) << 20); }
constexpr int64_t ImageFileBytesMax = ImageFileBytesFor(ImagePixelsMax);
// The frames of one "ANIM1" animation and the texture shown from them hold
// no more than AnimationPixelsMax pixels, 90 MiB as RGBA. Each is a MIP
// chain, as held: a frame keeps its chain, uploaded whole when it is
// shown. 256 frames of 256 x 256 with their texture hold 257 chains of
// 87,381 pixels, 85.7 MiB as RGBA, about a frame past the largest image's
// chain (85.3 MiB); the bound holds them, and leaves each owner's image
// budget room for the game's own beside it. Also one frame of 4096 x 2048,
// or 269 of 256 x 256; the game's own: 4 of 64 x 64.
constexpr int64_t AnimationPixelsMax = (int64_t(90) << 20) / 4;
// A PNG is refused when a critical chunk other than the pixels' IDAT holds
// more than PngChunkBytesMax bytes. Ancillary chunks, which a reader may
// ignore, are passed over instead: a text chunk (the options text) over
// PngTextChunkBytesMax bytes, any other over PngChunkBytesMax. Of the
// chunks that libpng keeps a copy of (texts and sPLT) the first
// PngStoredChunksMax are kept, the figure of libpng's own default limit;
// other ancillary chunks come in any number. PngChunkBytesMax is also the
// most a compressed text or profile unpacks to. The compressed texts of
// one PNG together unpack to no more than one plain text may hold: a
// compressed text that does not unpack within what is left of that total,
// or within PngChunkBytesMax, is passed over, and what it unpacked to
// counts, so the later ones may find nothing left.
constexpr int PngChunkBytesMax = 1 << 20;
constexpr int PngTextChunkBytesMax = 8 << 20;
constexpr int PngStoredChunksMax = 1000;
constexpr int PngUnpackedTextBytesMax = PngTextChunkBytesMax;
// The ".info" companion holds a few keys (the game's own: 16 bytes); one
// larger than this fails the read of its PNG.
constexpr int64_t PngInfoFileBytesMax = 64 << 10;

// Pixels of the whole chain: the sum of w*h over every level above 1 x 1,
// plus one (1 for a non-positive size).
int64_t MipChainPixels(int width, int height);
// A MustMalloc block with room for the chain.
uint8_t* MipChainAlloc(int width, int height, int channels);

enum MipFlags : int { MipKeepMaxAlpha = 1 };

// Writes the next level of a width x height level directly behind it.
// RGBA levels weight colours by alpha.
void MipReduce(uint8_t* pixels, int width, int height, int channels, int flags);
// The RGBA case of a one-pixel-wide or one-pixel-high level of count pixels.
void MipReduceLine(uint8_t* pixels, int count, int flags);
// Builds every level after the base.
void MipChainBuild(uint8_t* pixels, int width, int height, int channels, int flags);
void MipChainBuildRgb(uint8_t* pixels, int width, int height);
void MipChainBuildRgba(uint8_t* pixels, int width, int height);
// A new RGBA chain of an RGB chain (every level, alpha 255); frees nothing.
uint8_t* MipChainRgbToRgba(const uint8_t* rgb, int width, int height);

// The failure text of the last failed PpmRead or PgmRead.
extern char ImageErrorText[1024];

// pixelsMax, where a reader takes it, is its size bound (ImageSizeValid).

// A cache's weighing of an image by its header: told the size and channels
// of the chain the read is to hold before a pixel of it is allocated. A 0
// from fits ends the read with refused 1, which says nothing against the
// file.
struct ImageWeigh {
    int (*fits)(void* context, int width, int height, int channels);
    void* context;
    int refused;
};
// 1 when there is no weigh or it fits.
int ImageWeighFits(ImageWeigh* weigh, int width, int height, int channels);

// magic is the token already read ("P6" or "P3"); the stream stands after
// it. On success *pixels is an RGB chain. 1 or 0.
int PpmRead(const char* magic, DataFile* file, uint8_t** pixels, int* width, int* height,
            int64_t pixelsMax = ImagePixelsMax, ImageWeigh* weigh = nullptr);
// Reads its own magic ("P5" or "P2"); the base level only, one grey byte
// per pixel.
int PgmRead(DataFile* file, uint8_t** pixels, int* width, int* height, int64_t pixelsMax = ImagePixelsMax);
// "R6" (RGB) or "R7" (RGBA) data decoded into a chain of channels 3 or 4.
int PredImageRead(const char* magic, DataFile* file, uint8_t** pixels, int* width, int* height, int channels,
                  int64_t pixelsMax = ImagePixelsMax, ImageWeigh* weigh = nullptr);
// The size a "P3"/"P6"/"R6"/"R7" header declares, scanned after its magic
// as the readers scan it before they hand it to an ImageWeigh; 0 when it
// declares no size within the image bounds.
int ImageHeaderSize(const char* magic, DataFile* file, int* width, int* height);
// The pixel data behind an "R6"/"R7" header of that size, the stream
// standing after it (ImageHeaderSize), decoded as PredImageRead does.
int PredImageDecode(const char* magic, DataFile* file, int width, int height, uint8_t** pixels, int channels);

// The PNG readers and ImageReadRgba open their file within
// ImageFileBytesFor of their bound: a larger one (decoded bytes for gzip)
// fails after a console line naming it.

// A PNG of any type as an RGB or RGBA chain; *options (when not null) gets
// the text of its chunks before and after the image and of name + ".info",
// a malloc block for free(). "[mip_max_alpha]" and "[mip_custom]" in it
// steer the chain.
int PngRead(const char* name, uint8_t** pixels, int* width, int* height, int* channels, char** options);
// PngRead of a stream standing at the PNG's signature, left open for the
// caller; name is for the ".info" companion and the messages.
int PngReadStream(DataFile* file, const char* name, ImageWeigh* weigh, uint8_t** pixels, int* width, int* height,
                  int* channels, char** options);
// The size a PNG's header declares, its pixels unread; 0 when the file
// does not begin as a PNG of a valid size.
int PngReadSize(const char* name, int* width, int* height);
// A PNG as 16-bit grey samples in host byte order, base level only; 8-bit
// samples v become v * 257, colour is reduced to grey.
int PngReadGray16(const char* name, uint16_t** samples, int* width, int* height,
                  int64_t pixelsMax = ImagePixelsMax);

// Write a complete file under a temporary name beside the target and rename
// it over the target only when every byte is on disk, so a failed write
// keeps the old file. Data names go to the first search folder that takes
// the file. 1 on success.
int PngWriteGray16(const char* name, const uint16_t* samples, int width, int height);
// rgb holds the bottom row first (as read back from GL).
int PngWriteRgb(const char* name, const uint8_t* rgb, int width, int height);

// "P3"/"P6"/"R6"/"R7" from the start of an open stream, as an RGB chain.
int ImageReadRgb(DataFile* file, uint8_t** pixels, int* width, int* height, int64_t pixelsMax = ImagePixelsMax);
// A PNG, or else an "R6"/"R7" file, as an RGBA chain; *gameOwn (when
// given) tells whether the file is the game's own (DataFileId).
int ImageReadRgba(const char* name, uint8_t** pixels, int* width, int* height, int* gameOwn = nullptr);
