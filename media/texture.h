// The texture manager: GL textures made from pixel buffers with their MIP
// chains, a cache of textures and CPU images by the file a name reaches,
// stamped with generations and charged to the image budget, number-plate
// textures and "ANIM1" animated textures.
// Texture ids are GL texture names; 0 means failure.
#pragma once

#include <cstdint>

#include "common/dyn_array.h"
#include "common/load_budget.h"

struct DataFile;

using TextureId = unsigned int;

enum TextureFlags : int {
    TextureRepeatS = 1,
    TextureRepeatT = 2,
    TextureCompress = 4,  // only when the GL major version is above 1
    TextureBaseOnly = 8,  // no MIP levels, no MIP filtering
};

struct TextureEntry {
    TextureId texture;
    int generation;
    int64_t bytes;      // counted for it: its texture and the frames it read
    int64_t charge;     // of the image budget: its texture's bytes
    LoadBudgetOwner owner;  // whose budget holds the charge
    char* optionsText;  // PNG only; owned
    const char* name;   // the name first requested without "!", in the same block
};

struct ImageEntry {
    int width;
    int height;
    int channels;  // always 4
    uint8_t* pixels;
    int generation;
    int64_t bytes;     // the whole chain, counted and charged
    LoadBudgetOwner owner;
    const char* name;  // without "!", in the same block
};

struct AnimationFrameFile;

struct AnimationFrame {
    int width;
    int height;
    int channels;  // 3 or 4
    uint8_t* pixels;
    AnimationFrameFile* file;  // a PNG's pixels shared by every frame naming it, or null (its own)
    int64_t bytes;             // charged for pixels of its own
    LoadBudgetOwner owner;     // whose budget holds the charge
};

struct AnimatedTexture {
    TextureId texture;
    int stepCount;
    int frameShown;
    int frameDuration;
    int loop;
    int startTime;
    int stopped;
    int frameCount;
    AnimationFrame* frames;  // frameCount, in the same block
    int* steps;              // stepCount, in the same block
};

struct TextureTableState {
    DynArray textures;    // TextureEntry*, creation order
    DynArray animations;  // AnimatedTexture*, creation order
    int64_t byteCounter;  // bytes of every image the caches hold for this load
    int generation;
    int created;
};
extern TextureTableState TextureTable;

struct ImageTableState {
    DynArray images;  // ImageEntry*
    int created;
};
extern ImageTableState ImageTable;

// GL side; the context must be current. The pixels stay the caller's.
TextureId TextureCreate(const uint8_t* pixels, int width, int height, int channels, int flags);
TextureId TextureCreateMipmapped(const uint8_t* pixels, int width, int height, int channels);
TextureId TextureCreateNoMip(const uint8_t* pixels, int width, int height, int channels);
// Drops up to detailLevels top levels (never below 129 pixels a side), or
// first resamples a non-power-of-two image to powers of two.
TextureId TextureCreateDetail(const uint8_t* pixels, int width, int height, int channels, int detailLevels,
                              int flags);
// An RGBA texture of the digits painted with the number fonts, background
// and foreground RGB colours, its outer pixels transparent on every level.
TextureId TextureCreateNumbered(const char* text, int width, int height, const uint8_t background[3],
                                const uint8_t foreground[3]);

// A file name or data name, optionally with a leading "!" (full
// resolution); cached by the name without "!" and by the file it reaches
// with the wrap flags the name asks for, so every spelling of one file
// ("@x", "@./x", "@X") with the same wrap shares one entry. The file
// is opened once a request: its header is weighed and its pixels read from
// that stream. A file that is there but does not read fails again at once,
// saying again what its read said, while it is the same unchanged file in
// the same generation; changed, it is read again. What an entry holds is
// charged to the image budget of the owner loading it
// (common/load_budget.h); a file past it fails, after the budget's line,
// and is read again when asked for again.
TextureId TextureLoad(const char* name);
// 1 with an RGBA image owned by ImageTable; cached, remembered and charged
// as by TextureLoad.
int ImageLoad(const char* name, uint8_t** pixels, int* width, int* height);
const char* TextureName(TextureId texture);
const char* TextureInfoText(TextureId texture);
const char* ImageName(const uint8_t* pixels);

// Charges the owner's image budget; when it is full, what earlier loads
// held and this one has not asked for is freed first (once a generation),
// as the purge after the load would. 0 after the budget's line; the game's
// own files always fit.
int TextureBudgetCharge(int64_t bytes, const char* fileName, LoadBudgetOwner owner, int gameOwn);
void TextureBudgetRelease(int64_t bytes, LoadBudgetOwner owner);
// The bytes a decoded chain of that size holds.
int64_t TextureChainBytes(int width, int height, int channels);

// Names that come from outside (a server, a demo): 1 only for a data name
// ("@" + a name that stays inside its folder), with or without "!".
int TextureNameIsAcceptable(const char* name);

// Uploads the current frame of every running animation; time is in the
// caller's unit (race ticks).
void AnimationsUpdate(int time);
void AnimationStart(TextureId texture, int time);
void AnimationStop(TextureId texture);
// Frees textures, images and animations of old generations and gives
// their charges back.
void TexturesPurge();
// Frees every one of them, generation 0's too, and forgets every file and
// failure, with the GL context they were made in still current: for tests,
// which open many windows in one process.
void TexturesReset();

// The rules behind the above, without GL.

// 1, 2 or 3 from "-hrepeat.", "-vrepeat." and "-repeat." in the name.
int TextureWrapFlags(const char* key);
// RGBA (0, 0, 0, 0); RGB the most frequent colour of the base level's
// edges in an 8 x 8 x 8 histogram, alpha 0.
void TextureBorderColour(const uint8_t* pixels, int width, int height, int channels, float colour[4]);
// Skips up to levels top levels of a power-of-two chain while both sides
// are at least 129; returns the level reached and updates the size.
const uint8_t* TextureSkipLevels(const uint8_t* pixels, int* width, int* height, int channels, int levels);
// The smallest powers of two at least as large (kept within the image
// limits); 1 when they differ from the size given.
int TexturePowerOfTwoSize(int width, int height, int* powerWidth, int* powerHeight);
// A new chain of the base level resampled nearest to powerWidth x
// powerHeight, its levels built with flags 0.
uint8_t* ImageResample(const uint8_t* pixels, int width, int height, int channels, int powerWidth, int powerHeight);
// CPU detail reduction: the same buffer when nothing changes, else a new
// one (the old one is freed). Drops levels first, then resamples.
uint8_t* ImageReduceDetail(uint8_t* pixels, int* width, int* height, int channels, int detailLevels);
// The pixels of a number plate: a new RGBA chain.
uint8_t* NumberPlatePixels(const char* text, int width, int height, const uint8_t background[3],
                           const uint8_t foreground[3]);

// "ANIM1" after its token in the file name: the animation with every
// frame read (texture 0) and charged, or null after the message the
// reading stopped with; *refused (when given) becomes 1 when that was the
// image budget, which says nothing against the file. Frames naming one PNG
// file, in any animation, share its pixels, read once.
AnimatedTexture* AnimationRead(DataFile* file, const char* name, int* refused = nullptr);
// Frees the frames, giving their charges back.
void AnimationFree(AnimatedTexture* animation);
// The frame index shown at time, or -1 when nothing changes (t < 0).
int AnimationFrameAt(const AnimatedTexture* animation, int time);
