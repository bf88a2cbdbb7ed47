// Textures and CPU images cached by the file their names reach, stamped
// with generations, charged to the image budget and purged when a new race
// no longer asks for them.
#include "common/console.h"
#include "common/data_file.h"
#include "common/data_file_bounded.h"
#include "common/load_budget.h"
#include "common/memory.h"
#include "media/gl_caps.h"
#include "media/image.h"
#include "media/texture.h"
#include "media/cache_index.h"
#include "media/texture_values.h"
#include "platform/vosk_window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>

ImageTableState ImageTable;

namespace {

// Stamped from TextureTable, as the entries are.
CacheIndex TextureFiles;
CacheIndex ImageFiles;
// The generation whose load has already freed what older loads held, for
// each owner's budget.
int PurgedEarlyGeneration[LoadOwnerCount];

int IsPowerOfTwo(int x) { return x > 0 && (x & (x - 1)) == 0; }

template <typename Entry> Entry* EntryAt(const DynArray& list, int i) { return *(Entry**)DynArrayAt(&list, i); }

// A block holding the record and its name behind it.
template <typename Entry> Entry* EntryMake(const char* key)
{
    size_t length = strlen(key) + 1;
    Entry* entry = (Entry*)MustCalloc(1, sizeof(Entry) + length);
    char* name = (char*)(entry + 1);
    memcpy(name, key, length);
    entry->name = name;
    return entry;
}

// 1 when the list took the element.
int ListAppend(DynArray* list, const void* element)
{
    int before = list->count;
    DynArrayAppend(list, element);
    return list->count > before;
}

int OldGeneration(int generation) { return generation != 0 && generation != TextureTable.generation; }

// An entry asked for again by this load counts for it again.
template <typename Entry> Entry* Restamp(Entry* entry)
{
    if (OldGeneration(entry->generation)) {
        TextureTable.byteCounter += entry->bytes;
        entry->generation = TextureTable.generation;
    }
    return entry;
}

// One request for a file not yet cached: the name without "!" (with and
// without it a name shares one entry, at the first request's resolution),
// the detail it asks for, and the file, opened once: the header is weighed
// and the pixels read from that one stream, so a file is unpacked at most
// once.
struct Request {
    const char* key = nullptr;
    int detailLevels = 0;
    int variant = 0;  // the wrap flags the name asks for, a part of the entry's key
    CacheIndexLook look = {};
    DataFileHolder file;
    LoadBudgetOwner owner = LoadOwnerStartup;
    int64_t reserved = 0;  // the headers' charges, held while the file is read
    ImageWeigh weigh = {};

    // The headers' charges back, once what they held for is made or gone.
    void Unreserve()
    {
        TextureBudgetRelease(reserved, owner);
        reserved = 0;
    }
    ~Request() { Unreserve(); }
};

int RequestWeigh(void* context, int width, int height, int channels)
{
    auto* request = (Request*)context;
    int64_t bytes = TextureChainBytes(width, height, channels);
    if (!TextureBudgetCharge(bytes, request->key, request->owner, request->look.id.gameOwn))
        return 0;
    request->reserved += bytes;
    return 1;
}

// The entry of this name or of the file it reaches (the name becoming
// another spelling of it); else null with the request's file open to be
// read, or closed when nothing is to be read (missing, too large, or
// failed before as it is now, after saying again what its read said).
template <typename Entry> Entry* EntryFind(CacheIndex* index, const char* name, Request* request, int wrapFlags)
{
    request->detailLevels = std::clamp(TextureDetailLevels, 0, 4);
    request->key = name;
    int fullResolution = name[0] == '!';
    if (fullResolution) {
        request->detailLevels = 0;
        request->key = name + 1;
    }
    request->variant = wrapFlags;
    request->owner = LoadBudgetOwnerNow();
    request->weigh = ImageWeigh{RequestWeigh, request, 0};
    if (void* found = CacheIndexFindName(index, request->key))
        return Restamp((Entry*)found);
    int tooLarge;
    request->look = {};
    request->file.reset(DataFileOpenCapped<ImageFileBytesMax>(request->key, &request->look.id, &tooLarge));
    if (!request->file) {
        if (!tooLarge && DebugLevel != 0)
            ConsolePrintf("Can't open texture \"%.900s\"", request->key);
        return nullptr;
    }
    Entry* same =
        (Entry*)CacheIndexLookupFile(index, request->key, request->variant, TextureTable.generation, &request->look);
    if (same || request->look.failed)
        request->file.reset();
    return same ? Restamp(same) : nullptr;
}

// How a read ended: made, refused for the file's sake (remembered), or not
// made for another reason (no GL context, the budget), which is not.
enum class Read { Made, BadFile, NotMade };

struct Pixels {
    uint8_t* pixels;
    int width, height, channels;
};

// The predictive and PPM forms behind a token already read, weighed from
// their headers.
int ReadTokenImage(const char* token, Request* request, Pixels* read)
{
    DataFile* file = request->file.get();
    if (strcmp(token, "R7") == 0 || strcmp(token, "R6") == 0) {
        read->channels = token[1] == '7' ? 4 : 3;
        return PredImageRead(token, file, &read->pixels, &read->width, &read->height, read->channels, ImagePixelsMax,
                             &request->weigh);
    }
    if (strcmp(token, "P3") == 0 || strcmp(token, "P6") == 0) {
        read->channels = 3;
        return PpmRead(token, file, &read->pixels, &read->width, &read->height, ImagePixelsMax, &request->weigh);
    }
    return 0;
}

// Reads any image form from the request's stream; a PNG's first byte
// starts no token form. *options gets a PNG's options text.
Read PixelsRead(Request* request, Pixels* read, char** options, int* animated)
{
    DataFile* file = request->file.get();
    int made = 0;
    *animated = 0;
    if (DataFilePeekc(file) == 0x89) {
        made = PngReadStream(file, request->key, &request->weigh, &read->pixels, &read->width, &read->height,
                             &read->channels, options);
    } else {
        char token[16];
        if (DataFileScanf(file, "%15s", token) == 1) {
            made = ReadTokenImage(token, request, read);
            *animated = !made && strcmp(token, "ANIM1") == 0;
        }
    }
    if (request->weigh.refused)
        return Read::NotMade;
    if (*animated)
        return Read::BadFile;  // the caller reads it on
    return made ? Read::Made : Read::BadFile;
}

// A read that did not end for the budget's sake is the file's as a whole:
// one that held more than an image file may is refused after the line,
// whether or not its reader stopped early.
Read RequestWithin(Request* request, Read read)
{
    if (read == Read::NotMade || DataFileCappedWithin(request->file.get(), request->key, ImageFileBytesMax))
        return read;
    return Read::BadFile;
}

struct TextureMade {
    TextureId texture;
    int64_t textureBytes;  // counted for the texture alone
    AnimatedTexture* animation;
    char* options;
    int width, height;
};

// detailLevels -1: as the pixels are, no resampling (animation frames).
void Upload(TextureMade* made, const Pixels& read, int detailLevels, int flags)
{
    int64_t before = TextureTable.byteCounter;
    made->texture = detailLevels < 0 ? TextureCreate(read.pixels, read.width, read.height, read.channels, flags)
                                     : TextureCreateDetail(read.pixels, read.width, read.height, read.channels,
                                                           detailLevels, flags);
    made->textureBytes = TextureTable.byteCounter - before;
    made->width = read.width;
    made->height = read.height;
}

Read AnimationMake(Request* request, int wrapFlags, TextureMade* made)
{
    int refused = 0;
    made->animation = AnimationRead(request->file.get(), request->key, &refused);
    Read read = RequestWithin(request, made->animation ? Read::Made : refused ? Read::NotMade : Read::BadFile);
    if (read != Read::Made)
        return read;
    const AnimationFrame& frame = made->animation->frames[made->animation->frameShown];
    Upload(made, Pixels{frame.pixels, frame.width, frame.height, frame.channels}, -1, wrapFlags);
    made->animation->texture = made->texture;
    return made->texture ? Read::Made : Read::NotMade;
}

Read TextureRead(Request* request, int wrapFlags, TextureMade* made)
{
    Pixels read = {};
    int animated;
    Read result = PixelsRead(request, &read, &made->options, &animated);
    if (animated)
        return AnimationMake(request, wrapFlags, made);
    result = RequestWithin(request, result);
    if (result != Read::Made) {
        free(read.pixels);
        return result;
    }
    int flags = wrapFlags;
    if (made->options) {
        if (strstr(made->options, "[compress]"))
            flags |= TextureCompress;
        if (TextureCompressPolicy == 0)
            flags &= ~TextureCompress;
        else if (TextureCompressPolicy == 2)
            flags |= TextureCompress;
    }
    Upload(made, read, request->detailLevels, flags);
    free(read.pixels);
    return made->texture ? Read::Made : Read::NotMade;
}

// A read that says nothing against the file leaves nothing behind.
void Unmade(TextureMade* made, int64_t counterBefore)
{
    if (made->texture)
        glDeleteTextures(1, &made->texture);
    AnimationFree(made->animation);
    free(made->options);
    TextureTable.byteCounter = counterBefore;
}

void TablesCreate()
{
    if (TextureTable.created)
        return;
    DynArrayCreate(&TextureTable.textures, sizeof(TextureEntry*));
    DynArrayCreate(&TextureTable.animations, sizeof(AnimatedTexture*));
    TextureTable.created = 1;
}

// Frees each entry gone says, from the last to the first, keeping the order
// of the rest.
template <typename Entry, typename Gone> void ListPurge(DynArray* list, Gone gone)
{
    Entry** entries = (Entry**)list->data;
    int kept = list->count;
    for (int i = list->count - 1; i >= 0; i--) {
        if (gone(entries[i], i)) {
            entries[i] = nullptr;
            kept--;
        }
    }
    std::stable_partition(entries, entries + list->count, [](Entry* entry) { return entry != nullptr; });
    list->count = kept;
}

void ImagesPurge()
{
    if (!ImageTable.created)
        return;
    CacheIndexDrop(&ImageFiles, [](void* entry) { return OldGeneration(((ImageEntry*)entry)->generation); });
    ListPurge<ImageEntry>(&ImageTable.images, [](ImageEntry* entry, int) {
        if (!OldGeneration(entry->generation))
            return false;
        if (DebugLevel != 0)
            ConsolePrintf("deleting image %.900s", entry->name);
        TextureBudgetRelease(entry->bytes, entry->owner);
        free(entry->pixels);
        free(entry);
        return true;
    });
}

} // namespace

TextureId TextureLoad(const char* name)
{
    if (!name)
        return 0;
    TablesCreate();
    Request request;
    if (TextureEntry* found = EntryFind<TextureEntry>(&TextureFiles, name, &request, TextureWrapFlags(name)))
        return found->texture;
    if (!request.file)
        return 0;
    const char* key = request.key;
    int64_t counterBefore = TextureTable.byteCounter;
    TextureMade made = {};
    ReadTranscript transcript;
    ReadTranscriptBegin(&transcript);
    Read read = TextureRead(&request, request.variant & 3, &made);
    std::string said = ReadTranscriptEnd(&transcript);
    request.file.reset();
    request.Unreserve();
    if (read == Read::BadFile)
        CacheIndexFail(&TextureFiles, request.look.id, TextureTable.generation, said);
    if (read == Read::Made && !TextureBudgetCharge(made.textureBytes, key, request.owner, request.look.id.gameOwn))
        read = Read::NotMade;
    if (read != Read::Made) {
        Unmade(&made, counterBefore);
        return 0;
    }
    if (!made.animation && (!IsPowerOfTwo(made.width) || !IsPowerOfTwo(made.height)))
        ConsolePrintf("Warning: Non power of 2 texture '%.950s'", key);

    TextureEntry* entry = EntryMake<TextureEntry>(key);
    entry->texture = made.texture;
    entry->generation = TextureTable.generation;
    entry->bytes = TextureTable.byteCounter - counterBefore;
    entry->charge = made.textureBytes;
    entry->owner = request.owner;
    entry->optionsText = made.options;
    // Without an entry the texture is the caller's, and so is its charge.
    if (!ListAppend(&TextureTable.textures, &entry)) {
        TextureBudgetRelease(entry->charge, entry->owner);
        free(made.options);
        free(entry);
    } else {
        CacheIndexAdd(&TextureFiles, key, request.variant, request.look.id, entry);
    }
    if (made.animation && !ListAppend(&TextureTable.animations, &made.animation))
        AnimationFree(made.animation);
    return made.texture;
}

int ImageLoad(const char* name, uint8_t** pixels, int* width, int* height)
{
    if (!name)
        return 0;
    if (!ImageTable.created) {
        DynArrayCreate(&ImageTable.images, sizeof(ImageEntry*));
        ImageTable.created = 1;
    }
    Request request;
    if (ImageEntry* found = EntryFind<ImageEntry>(&ImageFiles, name, &request, 0)) {
        *pixels = found->pixels;
        *width = found->width;
        *height = found->height;
        return 1;
    }
    if (!request.file)
        return 0;
    const char* key = request.key;
    Pixels read = {};
    ReadTranscript transcript;
    ReadTranscriptBegin(&transcript);
    int animated;
    Read result = RequestWithin(&request, PixelsRead(&request, &read, nullptr, &animated));
    std::string said = ReadTranscriptEnd(&transcript);
    request.file.reset();
    if (result == Read::BadFile)
        CacheIndexFail(&ImageFiles, request.look.id, TextureTable.generation, said);
    if (result != Read::Made) {
        free(read.pixels);
        return 0;
    }
    int w = read.width, h = read.height;
    uint8_t* image = ImageReduceDetail(read.pixels, &w, &h, read.channels, request.detailLevels);
    if (read.channels == 3) {
        uint8_t* rgba = MipChainRgbToRgba(image, w, h);
        free(image);
        image = rgba;
    }
    request.Unreserve();
    int64_t bytes = TextureChainBytes(w, h, 4);
    if (!TextureBudgetCharge(bytes, key, request.owner, request.look.id.gameOwn)) {
        free(image);
        return 0;
    }
    ImageEntry* entry = EntryMake<ImageEntry>(key);
    entry->width = w;
    entry->height = h;
    entry->channels = 4;
    entry->pixels = image;
    entry->generation = TextureTable.generation;
    entry->bytes = bytes;
    entry->owner = request.owner;
    // Without an entry the image is the caller's, and so is its charge.
    if (!ListAppend(&ImageTable.images, &entry)) {
        TextureBudgetRelease(bytes, entry->owner);
        free(entry);
    } else {
        CacheIndexAdd(&ImageFiles, key, request.variant, request.look.id, entry);
        TextureTable.byteCounter += bytes;
    }
    *pixels = image;
    *width = w;
    *height = h;
    return 1;
}

const char* TextureName(TextureId texture)
{
    for (int i = 0; TextureTable.created && i < TextureTable.textures.count; i++) {
        TextureEntry* entry = EntryAt<TextureEntry>(TextureTable.textures, i);
        if (entry->texture == texture)
            return entry->name;
    }
    return nullptr;
}

const char* TextureInfoText(TextureId texture)
{
    for (int i = 0; TextureTable.created && i < TextureTable.textures.count; i++) {
        TextureEntry* entry = EntryAt<TextureEntry>(TextureTable.textures, i);
        if (entry->texture == texture)
            return entry->optionsText;
    }
    return nullptr;
}

const char* ImageName(const uint8_t* pixels)
{
    for (int i = 0; ImageTable.created && i < ImageTable.images.count; i++) {
        ImageEntry* entry = EntryAt<ImageEntry>(ImageTable.images, i);
        if (entry->pixels == pixels)
            return entry->name;
    }
    return nullptr;
}

void TexturesPurge()
{
    if (TextureTable.created) {
        CacheIndexDrop(&TextureFiles, [](void* entry) { return OldGeneration(((TextureEntry*)entry)->generation); });
        ListPurge<TextureEntry>(&TextureTable.textures, [](TextureEntry* entry, int) {
            if (!OldGeneration(entry->generation))
                return false;
            if (DebugLevel != 0)
                ConsolePrintf("deleting tid %d (%.900s)", (int)entry->texture, entry->name);
            glDeleteTextures(1, &entry->texture);
            TextureBudgetRelease(entry->charge, entry->owner);
            free(entry->optionsText);
            free(entry);
            return true;
        });
    }
    ImagesPurge();
    if (!TextureTable.created)
        return;
    std::unordered_set<TextureId> kept;
    for (int i = 0; i < TextureTable.textures.count; i++)
        kept.insert(EntryAt<TextureEntry>(TextureTable.textures, i)->texture);
    ListPurge<AnimatedTexture>(&TextureTable.animations, [&](AnimatedTexture* animation, int i) {
        if (kept.count(animation->texture))
            return false;
        if (DebugLevel != 0)
            ConsolePrintf("deleting anim %d for tid %d", i, (int)animation->texture);
        AnimationFree(animation);
        return true;
    });
}

void TexturesReset()
{
    // Every entry is of an old generation, those of generation 0 too.
    for (int i = 0; TextureTable.created && i < TextureTable.textures.count; i++)
        EntryAt<TextureEntry>(TextureTable.textures, i)->generation = -1;
    for (int i = 0; ImageTable.created && i < ImageTable.images.count; i++)
        EntryAt<ImageEntry>(ImageTable.images, i)->generation = -1;
    TextureTable.generation = 0;
    TexturesPurge();
    CacheIndexClear(&TextureFiles);
    CacheIndexClear(&ImageFiles);
    TextureTable.byteCounter = 0;
    std::fill(std::begin(PurgedEarlyGeneration), std::end(PurgedEarlyGeneration), 0);
}

int TextureBudgetCharge(int64_t bytes, const char* fileName, LoadBudgetOwner owner, int gameOwn)
{
    if (!gameOwn && !LoadBudgetFits(LoadBudgetImageBytes, owner, bytes) &&
        PurgedEarlyGeneration[owner] != TextureTable.generation) {
        PurgedEarlyGeneration[owner] = TextureTable.generation;
        // Images need no GL context; textures were made with one.
        if (VoskGlContextCurrent())
            TexturesPurge();
        else
            ImagesPurge();
    }
    return LoadBudgetCharge(LoadBudgetImageBytes, owner, bytes, fileName, gameOwn);
}

void TextureBudgetRelease(int64_t bytes, LoadBudgetOwner owner) { LoadBudgetRelease(LoadBudgetImageBytes, owner, bytes); }

int64_t TextureChainBytes(int width, int height, int channels) { return MipChainPixels(width, height) * channels; }
