// Textures and CPU images cached by the file their names reach, stamped
// with generations, charged to the image budget and purged when a new race
// no longer asks for them.
#include "common/console.h"
#include "common/data_file.h"
#include "common/data_file_bounded.h"
#include "common/failed_files.h"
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
FailedFiles TextureFailures;
FailedFiles ImageFailures;
// The generation whose load has already freed what older loads held.
int PurgedEarlyGeneration;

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

// The key without "!", and the detail levels it asks for.
const char* KeyOf(const char* name, int* detailLevels)
{
    *detailLevels = std::clamp(TextureDetailLevels, 0, 4);
    if (name[0] == '!') {
        *detailLevels = 0;
        return name + 1;
    }
    return name;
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

// The entry of this name or of the file it reaches (the name becoming
// another spelling of it), else null with *id the file's identity; *id is
// left unset and *missing 1 when nothing opens.
template <typename Entry> Entry* EntryFind(CacheIndex* index, const char* key, DataFileId* id, int* missing)
{
    *missing = 0;
    if (void* found = CacheIndexFindName(index, key))
        return Restamp((Entry*)found);
    if (!DataFileIdOfName(key, id)) {
        *missing = 1;
        if (DebugLevel != 0)
            ConsolePrintf("Can't open texture \"%.900s\"", key);
        return nullptr;
    }
    Entry* same = (Entry*)CacheIndexFindFile(index, *id);
    if (same) {
        CacheIndexAddName(index, key, same);
        Restamp(same);
    }
    return same;
}

// 1 when the file failed before as it is now, after saying again what its
// read said.
int FailedBefore(FailedFiles* failed, const DataFileId& id)
{
    const FailedFile* known = FailedFilesFind(failed, id, TextureTable.generation);
    if (!known)
        return 0;
    ReadTranscriptSay(known->message);
    return 1;
}

// How a read ended: made, refused for the file's sake (remembered), or not
// made for another reason (no GL context, the budget), which is not.
enum class Read { Made, BadFile, NotMade };

// The predictive and PPM forms behind a token already read.
int ReadTokenImage(const char* token, DataFile* file, uint8_t** pixels, int* width, int* height, int* channels)
{
    if (strcmp(token, "R7") == 0 || strcmp(token, "R6") == 0) {
        *channels = token[1] == '7' ? 4 : 3;
        return PredImageRead(token, file, pixels, width, height, *channels);
    }
    if (strcmp(token, "P3") == 0 || strcmp(token, "P6") == 0) {
        *channels = 3;
        return PpmRead(token, file, pixels, width, height);
    }
    return 0;
}

struct Pixels {
    uint8_t* pixels;
    int width, height, channels;
};

// The decoded chain a file's header declares, held against the budget
// while the file is read, so a file the budget cannot hold is refused from
// its header alone. 0 after the budget's line.
int HeaderReserve(const char* key, int64_t* reserved)
{
    *reserved = 0;
    int width, height, channels = 3;
    char token[16];
    DataFileHolder file(DataFileOpen(key, "rb"));
    if (file && DataFileScanf(file.get(), "%15s", token) == 1 && ImageHeaderSize(token, file.get(), &width, &height))
        channels = strcmp(token, "R7") == 0 ? 4 : 3;
    else if (!PngReadSize(key, &width, &height))
        return 1;  // the read finds out on its own
    if (!TextureBudgetCharge(TextureChainBytes(width, height, channels), key))
        return 0;
    *reserved = TextureChainBytes(width, height, channels);
    return 1;
}

// A header's charge, held while its file is read.
struct Reservation {
    int64_t bytes = 0;
    ~Reservation() { Release(); }
    void Release()
    {
        TextureBudgetRelease(bytes);
        bytes = 0;
    }
};

Read PngReadAs(const char* key, Pixels* read, char** options)
{
    int ok = PngRead(key, &read->pixels, &read->width, &read->height, &read->channels, options);
    return ok ? Read::Made : Read::BadFile;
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

Read AnimationMake(DataFile* file, const char* key, int wrapFlags, TextureMade* made)
{
    int refused = 0;
    made->animation = AnimationRead(file, key, &refused);
    if (!made->animation)
        return refused ? Read::NotMade : Read::BadFile;
    const AnimationFrame& frame = made->animation->frames[made->animation->frameShown];
    Upload(made, Pixels{frame.pixels, frame.width, frame.height, frame.channels}, -1, wrapFlags);
    made->animation->texture = made->texture;
    return made->texture ? Read::Made : Read::NotMade;
}

Read TextureRead(const char* key, int detailLevels, TextureMade* made)
{
    DataFileHolder file(DataFileOpenBounded(key, ImageFileBytesMax));
    char token[16];
    if (!file || DataFileScanf(file.get(), "%15s", token) != 1)
        return Read::BadFile;
    int wrapFlags = TextureWrapFlags(key);
    Pixels read = {};
    if (ReadTokenImage(token, file.get(), &read.pixels, &read.width, &read.height, &read.channels)) {
        Upload(made, read, detailLevels, wrapFlags);
        free(read.pixels);
        return made->texture ? Read::Made : Read::NotMade;
    }
    if (strcmp(token, "ANIM1") == 0) {
        Read animated = AnimationMake(file.get(), key, wrapFlags, made);
        if (animated != Read::BadFile)
            return animated;
    }
    file.reset();  // before PngRead opens it again
    Read png = PngReadAs(key, &read, &made->options);
    if (png != Read::Made)
        return png;
    int flags = wrapFlags | (strstr(made->options, "[compress]") ? TextureCompress : 0);
    if (TextureCompressPolicy == 0)
        flags &= ~TextureCompress;
    else if (TextureCompressPolicy == 2)
        flags |= TextureCompress;
    Upload(made, read, detailLevels, flags);
    free(read.pixels);
    return made->texture ? Read::Made : Read::NotMade;
}

Read ImageRead(const char* key, Pixels* read)
{
    DataFileHolder file(DataFileOpenBounded(key, ImageFileBytesMax));
    char token[16];
    if (file && DataFileScanf(file.get(), "%15s", token) == 1 &&
        ReadTokenImage(token, file.get(), &read->pixels, &read->width, &read->height, &read->channels))
        return Read::Made;
    if (!file)
        return Read::BadFile;
    file.reset();  // before PngRead opens it again
    return PngReadAs(key, read, nullptr);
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
        TextureBudgetRelease(entry->bytes);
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
    int detailLevels, missing;
    const char* key = KeyOf(name, &detailLevels);
    DataFileId id;
    if (TextureEntry* found = EntryFind<TextureEntry>(&TextureFiles, key, &id, &missing))
        return found->texture;
    if (missing || FailedBefore(&TextureFailures, id))
        return 0;

    Reservation reserved;
    if (!HeaderReserve(key, &reserved.bytes))
        return 0;
    int64_t counterBefore = TextureTable.byteCounter;
    TextureMade made = {};
    ReadTranscript transcript;
    ReadTranscriptBegin(&transcript);
    Read read = TextureRead(key, detailLevels, &made);
    std::string said = ReadTranscriptEnd(&transcript);
    reserved.Release();
    if (read == Read::BadFile)
        FailedFilesAdd(&TextureFailures, id, TextureTable.generation, said.c_str());
    if (read == Read::Made && !TextureBudgetCharge(made.textureBytes, key))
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
    entry->optionsText = made.options;
    // Without an entry the texture is the caller's, and so is its charge.
    if (!ListAppend(&TextureTable.textures, &entry)) {
        TextureBudgetRelease(entry->charge);
        free(made.options);
        free(entry);
    } else {
        CacheIndexAdd(&TextureFiles, key, id, entry);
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
    int detailLevels, missing;
    const char* key = KeyOf(name, &detailLevels);
    DataFileId id;
    if (ImageEntry* found = EntryFind<ImageEntry>(&ImageFiles, key, &id, &missing)) {
        *pixels = found->pixels;
        *width = found->width;
        *height = found->height;
        return 1;
    }
    if (missing || FailedBefore(&ImageFailures, id))
        return 0;

    Reservation reserved;
    if (!HeaderReserve(key, &reserved.bytes))
        return 0;
    Pixels read = {};
    ReadTranscript transcript;
    ReadTranscriptBegin(&transcript);
    Read result = ImageRead(key, &read);
    std::string said = ReadTranscriptEnd(&transcript);
    if (result == Read::BadFile)
        FailedFilesAdd(&ImageFailures, id, TextureTable.generation, said.c_str());
    if (result != Read::Made)
        return 0;
    int w = read.width, h = read.height;
    uint8_t* image = ImageReduceDetail(read.pixels, &w, &h, read.channels, detailLevels);
    if (read.channels == 3) {
        uint8_t* rgba = MipChainRgbToRgba(image, w, h);
        free(image);
        image = rgba;
    }
    reserved.Release();
    int64_t bytes = TextureChainBytes(w, h, 4);
    if (!TextureBudgetCharge(bytes, key)) {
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
    // Without an entry the image is the caller's, and so is its charge.
    if (!ListAppend(&ImageTable.images, &entry)) {
        TextureBudgetRelease(bytes);
        free(entry);
    } else {
        CacheIndexAdd(&ImageFiles, key, id, entry);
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
            TextureBudgetRelease(entry->charge);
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

int TextureBudgetCharge(int64_t bytes, const char* fileName)
{
    if (!LoadBudgetFits(LoadBudgetImageBytes, bytes) && PurgedEarlyGeneration != TextureTable.generation) {
        PurgedEarlyGeneration = TextureTable.generation;
        // Images need no GL context; textures were made with one.
        if (VoskGlContextCurrent())
            TexturesPurge();
        else
            ImagesPurge();
    }
    return LoadBudgetCharge(LoadBudgetImageBytes, bytes, fileName);
}

void TextureBudgetRelease(int64_t bytes) { LoadBudgetRelease(LoadBudgetImageBytes, bytes); }

int64_t TextureChainBytes(int width, int height, int channels) { return MipChainPixels(width, height) * channels; }
