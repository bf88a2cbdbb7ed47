// Loading a track folder's terrain: heights, shading, tiles, tile map,
// low-detail textures, shadows, placeholder ground textures and decals,
// everything the first frame needs.
#include "terrain/terrain_files.h"

#include "common/console.h"
#include "common/data_file.h"
#include "common/little_endian.h"
#include "common/program_values.h"
#include "common/ripemd160.h"
#include "common/value_range.h"
#include "media/gl_caps.h"
#include "media/image.h"
#include "media/name_rule.h"
#include "media/texture.h"
#include "platform/vosk_base.h"
#include "platform/vosk_window.h"
#include "terrain/decals.h"
#include "terrain/ground_textures.h"
#include "terrain/ground_tiles.h"
#include "terrain/terrain.h"
#include "terrain/terrain_lod.h"
#include "terrain/terrain_ranges.h"
#include "terrain/terrain_values.h"
#include "terrain/track_file_bounds.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Room for the 1023 characters that the %1023s in ReadDecals can store and the zero after them;
// change the two together.
constexpr int DecalNameBytes = 1024;
constexpr int GroundTextureCopyMax = 256;  // methods 1 and 2

// The pixel buffers held here are given back with free, so the default delete of unique_ptr would
// be the wrong release.
struct PixelsFree {
    void operator()(void* pixels) const { free(pixels); }
};
using PixelsHolder = std::unique_ptr<uint8_t, PixelsFree>;

void LogTextureMemory(const char* when)
{
    if (DebugLevel >= 1)
        VoskLog("%lu bytes texture memory used %s\n", (unsigned long)TextureTable.byteCounter, when);
}

// The sample of a file value s.
float SampleHeight(const Terrain* terrain, unsigned s)
{
    // Maps 0 to minHeight and 65535 to maxHeight, so both must be in the record before a reader
    // runs. With heights from 10 to 110, a sample of 13107 gives 10 + 13107 * 100 / 65535 = 30.
    // When the minimum lies above the maximum the difference is negative and larger samples lie
    // lower.
    return terrain->minHeight + (float)s * (terrain->maxHeight - terrain->minHeight) / 65535.0f;
}

// The terrain's images are S x S, past the common image bound on the
// largest terrains.
int64_t TerrainImagePixelsMax(const Terrain* terrain) { return ImagePixelsMaxForSide(terrain->samplesPerSide); }

// Both readers feed digest (when not null) the samples as stored.
void ReadRawHeights(Terrain* terrain, DataFile* file, Ripemd160Context* digest)
{
    int s = terrain->samplesPerSide;
    std::unique_ptr<unsigned char[]> row(new unsigned char[(size_t)s * 2]);
    for (int j = 0; j < s; j++) {
        // A failed read may return a negative count; the max with 0 below turns it into an empty
        // row, which is then padded whole.
        int got = DataFileRead(file, row.get(), s * 2);
        // The end of the file reads as 0xFF bytes: the maximum height.
        memset(row.get() + std::max(got, 0), 0xFF, (size_t)(s * 2 - std::max(got, 0)));
        // Padding is hashed along with the bytes read, so the digest covers S * 2 bytes for each
        // row even when the file is short.
        if (digest)
            Ripemd160Update(digest, row.get(), (size_t)s * 2);
        // Samples are stored low byte first: the bytes 0x34 0x12 give 0x1234.
        for (int i = 0; i < s; i++)
            terrain->heights[(size_t)j * s + i] = SampleHeight(terrain, LittleEndianGet(row.get() + 2 * i, 2));
    }
}

// Has no result to report, because an unreadable picture does not stop the load: the field is
// filled with minHeight and the remaining files are still read.
void ReadPngHeights(Terrain* terrain, const char* folder, Ripemd160Context* digest)
{
    int s = terrain->samplesPerSide;
    std::string name = std::string(folder) + "/terrain.png";
    uint16_t* samples = nullptr;
    int width = 0, height = 0;
    if (!PngReadGray16(name.c_str(), &samples, &width, &height, TerrainImagePixelsMax(terrain))) {
        ConsolePrintf("Warning: can't read '%.900s': the ground is flat", name.c_str());
        for (size_t k = 0; k < (size_t)s * s; k++)
            terrain->heights[k] = terrain->minHeight;
        // Leaves before any digest update, so a digest logged after this is that of no data at
        // all.
        return;
    }
    PixelsHolder hold((uint8_t*)samples);
    std::unique_ptr<unsigned char[]> row(new unsigned char[(size_t)s * 2]);
    for (int j = 0; j < s; j++) {
        for (int i = 0; i < s; i++) {
            // A smaller image repeats its last column and row.
            uint16_t v = samples[(size_t)std::min(j, height - 1) * width + std::min(i, width - 1)];
            // Rebuilds the low-byte-first row that a raw file would hold, so the same S x S
            // samples give the same digest from either source.
            row[2 * i] = (unsigned char)(v & 0xFF);
            row[2 * i + 1] = (unsigned char)(v >> 8);
            terrain->heights[(size_t)j * s + i] = SampleHeight(terrain, v);
        }
        if (digest)
            Ripemd160Update(digest, row.get(), (size_t)s * 2);
    }
}

// The drawable's smaller side, or 0 when no window is current.
int DrawableSmallerSide()
{
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    if (!window)
        return 0;
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    return std::min(width, height);
}

// Settles the method and the texture size from what the context can do. Method 3 needs a
// framebuffer name other than 0; a request for 3 that gets none falls to method 1, not 2, since
// the second branch looks at the request itself. Only method 3 uses GroundTextureSize without the
// cap of 256.
void ChooseMethod(Terrain* terrain, int requested)
{
    GLuint framebuffer = 0;
    if (requested == 3 && GlCaps.framebufferObject && GlCaps.glGenFramebuffersEXT && VoskGlContextCurrent())
        GlCaps.glGenFramebuffersEXT(1, &framebuffer);
    if (framebuffer) {
        terrain->method = 3;
        terrain->framebuffer = framebuffer;
        terrain->groundTextureSize = GroundTextureSize;
    } else if (requested == 2) {
        terrain->method = 2;
        int size = std::min(GroundTextureSize, GroundTextureCopyMax);
        // The copy comes from the back buffer, which must hold it.
        int side = DrawableSmallerSide();
        // Halving keeps a power of two a power of two: 256 with a drawable side of 200 becomes
        // 128. A side of 0, meaning no window, leaves the size as it is.
        while (side > 0 && size > side && size > 1)
            size /= 2;
        terrain->groundTextureSize = size;
    } else {
        terrain->method = 1;
        terrain->groundTextureSize = std::min(GroundTextureSize, GroundTextureCopyMax);
    }
    // Indexed by method, so the empty first entry only fills the place of method 0, which is not
    // chosen above.
    static const char* const Messages[] = {"", "Terrain texture rendering with TexSubImage",
                                           "Terrain texture rendering with CopyTexSubImage",
                                           "Terrain texture rendering with framebuffer objects"};
    ConsolePrint(Messages[terrain->method]);
}

// 1 with the shading stored, 0 after its message.
int ReadShading(Terrain* terrain, const char* folder)
{
    int halve = 0;
    DataFileHolder file(TrackFileOpen(folder, "shadingx2.ppm", "rb", 0));
    if (!file) {
        file.reset(TrackFileOpen(folder, "shading.ppm", "rb", 1));
        if (!file)
            return 0;
        // "shading.ppm" is at full scale while the record keeps half scale, so each byte is
        // shifted down once on storing: 255 becomes 127. "shadingx2.ppm" is already at half scale
        // and is copied unchanged.
        halve = 1;
    }
    uint8_t* pixels = nullptr;
    int width = 0, height = 0;
    int read = ImageReadRgb(file.get(), &pixels, &width, &height, TerrainImagePixelsMax(terrain));
    if (!read) {
        ConsolePrint("Error reading shading");
        return 0;
    }
    PixelsHolder hold(pixels);
    // The copy below runs over the image's own size into an array of S * S * 3 bytes, so anything
    // but exactly S x S has to be refused here.
    if (width != terrain->samplesPerSide || height != width) {
        ConsolePrintf("Bad shading dimensions (%dx%d)", width, height);
        return 0;
    }
    size_t bytes = (size_t)width * (size_t)height * 3;
    for (size_t k = 0; k < bytes; k++)
        terrain->shading[k] = halve ? (unsigned char)(pixels[k] >> 1) : pixels[k];
    return 1;
}

// "tileinfo" wins when both files exist. Only a missing file makes this fail; once one has opened
// the result is 1, whatever the reader found in it.
int ReadTiles(Terrain* terrain, const char* folder)
{
    if (DataFileHolder file{TrackFileOpen(folder, "tileinfo", "rb", 0)}) {
        TileinfoRead(terrain, file.get());
        return 1;
    }
    DataFileHolder file(TrackFileOpen(folder, "texturelist", "rb", 1));
    if (!file)
        return 0;
    TexturelistRead(terrain, file.get());
    return 1;
}

// Has to run after ReadTiles, because cell values are limited by tileCount.
int ReadTileMap(Terrain* terrain, const char* folder)
{
    DataFileHolder file(TrackFileOpen(folder, "tilemap", "rb", 1));
    if (!file)
        return 0;
    int cells = TerrainCellsPerSideFor(terrain->sizeExponent);
    // Fits an int at the largest exponent: n = 12 gives 4096 * 4096 = 16777216 cells.
    int expected = cells * cells;
    int got = std::max(DataFileRead(file.get(), terrain->tileMap, expected), 0);
    if (got < expected) {
        ConsolePrintf("Warning: 'tilemap' holds %d of %d cells; the rest are tile 0", got, expected);
        memset(terrain->tileMap + got, 0, (size_t)(expected - got));
    }
    // Keeps each cell below tileCount, as the record promises: with 5 tiles a cell of 9 becomes 4.
    // With no tiles the limit is 0 and the whole map becomes tile 0.
    int last = std::max(terrain->tileCount - 1, 0);
    for (int k = 0; k < expected; k++)
        terrain->tileMap[k] = (unsigned char)std::min((int)terrain->tileMap[k], last);
    return 1;
}

// 1 when read or absent; 0 after its message.
int ReadShadows(Terrain* terrain, const char* folder)
{
    DataFileHolder file(TrackFileOpen(folder, "shadows.pgm", "rb", 0));
    // Without the file the shadows stay at the zeros set by TerrainAllocate, which means fully
    // lit.
    if (!file)
        return 1;
    uint8_t* pixels = nullptr;
    int width = 0, height = 0;
    int read = PgmRead(file.get(), &pixels, &width, &height, TerrainImagePixelsMax(terrain));
    if (!read) {
        ConsolePrint("Error reading shadows");
        return 0;
    }
    PixelsHolder hold(pixels);
    if (width != terrain->samplesPerSide || height != terrain->samplesPerSide) {
        VoskLog("Bad shadow dimensions (%dx%d)\n", width, height);
        return 0;
    }
    // The file is brightest where the ground is lit and the record counts the other way, so 255 is
    // stored as 0 and 0 as 255.
    size_t count = (size_t)width * (size_t)height;
    for (size_t k = 0; k < count; k++)
        terrain->shadows[k] = (unsigned char)(255 - pixels[k]);
    return 1;
}

// Cannot fail the load: a bad record is skipped or ends the reading, and the decals taken so far
// are kept.
void ReadDecals(Terrain* terrain, const char* folder)
{
    DataFileHolder file(TrackFileOpen(folder, "decals", "rb", 0));
    if (!file)
        return;
    // Set as soon as the file opens, so a file with no usable record still counts as read for the
    // save.
    terrain->decalsRead = 1;
    std::string path = std::string(folder) + "/decals";
    char name[DecalNameBytes];
    Decal decal{};
    int record = 0;
    // The trailing blank in the format eats the line end before the next record. The loop ends
    // without a message at the first record that does not give all six fields, whether at the end
    // of the file or at malformed text.
    while (DataFileScanf(file.get(), "[ %f %f ] %f %f %f %1023s ", &decal.x, &decal.z, &decal.angle, &decal.size,
                         &decal.aspect, name) == 6) {
        // Tested only once a further record has been read, so a file with exactly DecalFileMax
        // usable records gives no warning.
        if (terrain->decals.count == DecalFileMax) {
            ConsolePrintf("Warning: 'decals' holds more than %d decals; the rest is not read", DecalFileMax);
            break;
        }
        // Counts skipped records too, so the number in a warning is the record's place in the
        // file, starting at 1.
        ++record;
        const float fields[5] = {decal.x, decal.z, decal.angle, decal.size, decal.aspect};
        if (!std::all_of(fields, fields + 5, [](float v) {
                return ValueWithin(v, -TrackCoordinateLimit, TrackCoordinateLimit);
            })) {
            ConsolePrintf("Warning: 'decals' record %d out of range; skipped", record);
            continue;
        }
        if (!DecalEdgesWithin(decal)) {
            ConsolePrintf("Warning: 'decals' record %d: an edge longer than %g feet; skipped", record,
                          (double)DecalEdgeMax);
            continue;
        }
        // Past the area the decals may paint in all, the rest is not read.
        if (!DecalCharge(terrain, decal, path.c_str()))
            break;
        // The same Decal serves every pass of the loop, so the previous record's picture must be
        // cleared or a failed load would inherit it.
        decal.pixels = nullptr;
        decal.width = decal.height = 0;
        decal.texture = 0;
        // A picture that does not load keeps its record and its name, so
        // a save writes it back.
        if (MediaNameLoadable(name)) {
            // Method 1 keeps the decal's pixels in memory; the other methods keep a texture
            // instead. Exactly one of the two is tried, hence the joint test below.
            if (terrain->method == 1) {
                uint8_t* pixels = nullptr;
                if (ImageLoad(name, &pixels, &decal.width, &decal.height))
                    decal.pixels = pixels;
            } else {
                decal.texture = TextureLoad(name);
            }
            if (!decal.pixels && !decal.texture)
                ConsolePrintf("Warning: 'decals' record %d: can't load '%.900s'", record, name);
        }
        DecalAppend(terrain, decal, name);
    }
    DecalsRebuild(terrain);
}

// 1 when the header's numbers lie in their ranges; else 0 after a line
// naming the field.
int HeaderUsable(int n, float spacing, float minimum, float maximum)
{
    const char* field = nullptr;
    if (n < TerrainSizeExponentMin || n > TerrainSizeExponentMax)
        field = "size";
    else if (!ValueWithin(spacing, TerrainSpacingMin, TerrainSpacingMax))
        field = "spacing";
    else if (!ValueWithin(minimum, -TerrainHeightLimit, TerrainHeightLimit))
        field = "minimum height";
    else if (!ValueWithin(maximum, -TerrainHeightLimit, TerrainHeightLimit))
        field = "maximum height";
    // One field at most is named, the first in header order that is out of range.
    if (field)
        ConsolePrintf("'terrain.hf': %s out of range", field);
    return !field;
}

} // namespace

DataFile* TrackFileOpen(const char* folder, const char* name, const char* mode, int required)
{
    std::string path = std::string(folder) + "/" + name;
    // Only modes starting with 'r' go through TrackFileRead; writing goes straight to
    // DataFileOpen.
    DataFile* file = mode[0] == 'r' ? TrackFileRead(path.c_str()) : DataFileOpen(path.c_str(), mode);
    if (!file && required)
        ConsolePrintf("Can't open '%.950s'", path.c_str());
    return file;
}

// The order of steps matters: heights need the header's range, the tile map needs the tile count,
// and low-detail textures and decals need the chosen method. A failure once the arrays exist calls
// TerrainFree before returning 0; earlier ones can return directly, because the record was emptied
// at the start.
int TerrainLoad(Terrain* terrain, const char* folder, int method)
{
    TerrainFree(terrain);
    DataFileHolder file(TrackFileOpen(folder, "terrain.hf", "rb", 1));
    if (!file)
        return 0;
    int n = 0;
    float spacing = 0, minimum = 0, maximum = 0;
    if (DataFileScanf(file.get(), "%d %f %f %f ", &n, &spacing, &minimum, &maximum) != 4) {
        ConsolePrint("Bad height field parameters");
        ConsolePrint("Error reading heights");
        return 0;
    }
    // The header is checked first so that TerrainAllocate is not reached with numbers out of
    // range.
    if (!HeaderUsable(n, spacing, minimum, maximum) || !TerrainAllocate(terrain, n, spacing)) {
        ConsolePrint("Bad height field parameters");
        return 0;
    }
    // Taken as written: the samples then run from the top down.
    if (minimum > maximum)
        ConsolePrintf("Warning: 'terrain.hf': minimum height %g lies above maximum %g", minimum, maximum);
    // The blank ending the format above has skipped any white space, so this reads the marker
    // itself. A ':' means the samples follow in this same file; anything else, the end of the file
    // included, sends the reader to "terrain.png".
    int raw = DataFileGetc(file.get()) == ':';
    // A slot left marked as filled would make TerrainGroundLevel pick a window texture that was
    // not rendered for this terrain.
    memset(terrain->windowFilled, 0, sizeof terrain->windowFilled);
    memset(terrain->windowStamps, 0, sizeof terrain->windowStamps);
    terrain->lodThreshold = TerrainLodThreshold;
    terrain->maxHeight = maximum;
    terrain->minHeight = minimum;
    terrain->loadedMinHeight = minimum;

    // The digest of the samples is only ever logged.
    Ripemd160Context digest;
    Ripemd160Init(&digest);
    // Both readers skip hashing on a null pointer, so the work is done at debug level 2 alone.
    Ripemd160Context* logged = DebugLevel == 2 ? &digest : nullptr;
    if (raw)
        ReadRawHeights(terrain, file.get(), logged);
    else
        ReadPngHeights(terrain, folder, logged);
    if (logged) {
        Ripemd160Final(&digest);
        // 20 digest bytes make 40 hex digits, plus the terminating zero.
        char hex[41];
        DigestToHex(digest.digest, hex);
        VoskLog("%s\n", hex);
    }
    file.reset();  // before the other files open

    ChooseMethod(terrain, method);
    if (!ReadShading(terrain, folder)) {
        TerrainFree(terrain);
        return 0;
    }
    LogTextureMemory("before ground tiles loaded");
    if (!ReadTiles(terrain, folder)) {
        TerrainFree(terrain);
        return 0;
    }
    LogTextureMemory("after ground tiles loaded");
    if (!ReadTileMap(terrain, folder)) {
        TerrainFree(terrain);
        return 0;
    }
    // With method 1 the low-detail texture array stays null and lowDetailPerSide stays 0.
    if (terrain->method != 1)
        LowDetailTexturesCreate(terrain);
    LogTextureMemory("after low detail ground textures");
    if (!ReadShadows(terrain, folder)) {
        TerrainFree(terrain);
        return 0;
    }
    // A loaded terrain starts with complete errors. They take longer than
    // any file, so they wait until every file has read: a damaged one
    // fails in the time its bytes take.
    TerrainUpdateErrors(terrain, TerrainErrorBudgetAll);
    PlaceholderTexturesCreate(terrain);
    // Must come before ReadDecals, which appends to these lists.
    DecalListsCreate(terrain);
    ReadDecals(terrain, folder);
    return 1;
}
