// Textures and CPU images cached by file name, stamped with generations
// and purged when a new race no longer asks for them.
#include "common/console.h"
#include "common/data_file.h"
#include "common/memory.h"
#include "media/failed_names.h"
#include "media/gl_caps.h"
#include "media/image.h"
#include "media/texture.h"
#include "media/texture_values.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

ImageTableState ImageTable;

namespace {

// Stamped from TextureTable, as the entries are.
FailedNames TextureFailures;
FailedNames ImageFailures;

int IsPowerOfTwo(int x) { return x > 0 && (x & (x - 1)) == 0; }

template <typename Entry> Entry* EntryAt(const DynArray& list, int i) { return *(Entry**)DynArrayAt(&list, i); }

template <typename Entry> void EntryRemove(DynArray* list, int i)
{
    Entry** entries = (Entry**)list->data;
    memmove(entries + i, entries + i + 1, sizeof(Entry*) * (size_t)(list->count - i - 1));
    list->count--;
}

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

// The first entry named key exactly or ignoring case, in creation order.
template <typename Entry> Entry* EntryFind(const DynArray& list, const char* key)
{
    for (int i = 0; i < list.count; i++) {
        Entry* entry = EntryAt<Entry>(list, i);
        if (strcmp(entry->name, key) == 0)
            return entry;
        if (strcasecmp(entry->name, key) == 0) {
            ConsolePrintf("Warning: case mismatch on '%.900s'", key);
            return entry;
        }
    }
    return nullptr;
}

int OldGeneration(int generation) { return generation != 0 && generation != TextureTable.generation; }

DataFile* OpenOrReport(const char* key)
{
    DataFile* file = DataFileOpen(key, "rb");
    if (!file && DebugLevel != 0)
        ConsolePrintf("Can't open texture \"%.900s\"", key);
    return file;
}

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

// *read becomes 1 when the frames read, whether or not the texture is made.
TextureId AnimationTexture(DataFile* file, int wrapFlags, int* read)
{
    AnimatedTexture* animation = AnimationRead(file);
    if (!animation)
        return 0;
    *read = 1;
    const AnimationFrame& frame = animation->frames[animation->frameShown];
    animation->texture = TextureCreate(frame.pixels, frame.width, frame.height, frame.channels, wrapFlags);
    TextureId texture = animation->texture;
    if (!texture || !ListAppend(&TextureTable.animations, &animation))
        AnimationFree(animation);
    return texture;
}

void TablesCreate()
{
    if (TextureTable.created)
        return;
    DynArrayCreate(&TextureTable.textures, sizeof(TextureEntry*));
    DynArrayCreate(&TextureTable.animations, sizeof(AnimatedTexture*));
    TextureTable.created = 1;
}

} // namespace

TextureId TextureLoad(const char* name)
{
    if (!name)
        return 0;
    TablesCreate();
    int detailLevels;
    const char* key = KeyOf(name, &detailLevels);
    if (TextureEntry* found = EntryFind<TextureEntry>(TextureTable.textures, key)) {
        if (OldGeneration(found->generation)) {
            TextureTable.byteCounter += found->bytes;
            found->generation = TextureTable.generation;
        }
        return found->texture;
    }
    if (FailedNamesHas(&TextureFailures, key, TextureTable.generation, 1))
        return 0;

    int bytesBefore = TextureTable.byteCounter;
    DataFileHolder file(OpenOrReport(key));
    if (!file)
        return 0;
    char token[16];
    if (DataFileScanf(file.get(), "%15s", token) != 1) {
        FailedNamesAdd(&TextureFailures, key, TextureTable.generation);
        return 0;
    }
    int wrapFlags = TextureWrapFlags(key);
    TextureId texture = 0;
    // Pixels that read but made no texture (no GL context, a driver's
    // refusal) say nothing against the file, so it is not remembered.
    int animated = 0, read = 0, width = 0, height = 0;
    uint8_t* pixels = nullptr;
    int channels = 0;
    if (ReadTokenImage(token, file.get(), &pixels, &width, &height, &channels)) {
        read = 1;
        texture = TextureCreateDetail(pixels, width, height, channels, detailLevels, wrapFlags);
        free(pixels);
    } else if (strcmp(token, "ANIM1") == 0) {
        texture = AnimationTexture(file.get(), wrapFlags, &read);
        animated = texture != 0;
    }
    file.reset();  // before PngRead opens it again

    char* options = nullptr;
    if (!texture) {
        if (!PngRead(key, &pixels, &width, &height, &channels, &options)) {
            if (!read)
                FailedNamesAdd(&TextureFailures, key, TextureTable.generation);
            return 0;
        }
        int flags = wrapFlags | (strstr(options, "[compress]") ? TextureCompress : 0);
        if (TextureCompressPolicy == 0)
            flags &= ~TextureCompress;
        else if (TextureCompressPolicy == 2)
            flags |= TextureCompress;
        texture = TextureCreateDetail(pixels, width, height, channels, detailLevels, flags);
        free(pixels);
        if (!texture) {
            free(options);
            return 0;
        }
    }
    if (!animated && (!IsPowerOfTwo(width) || !IsPowerOfTwo(height)))
        ConsolePrintf("Warning: Non power of 2 texture '%.950s'", key);

    TextureEntry* entry = EntryMake<TextureEntry>(key);
    entry->texture = texture;
    entry->generation = TextureTable.generation;
    entry->bytes = TextureTable.byteCounter - bytesBefore;
    entry->optionsText = options;
    if (!ListAppend(&TextureTable.textures, &entry)) {
        free(options);
        free(entry);
    }
    return texture;
}

int ImageLoad(const char* name, uint8_t** pixels, int* width, int* height)
{
    if (!name)
        return 0;
    if (!ImageTable.created) {
        DynArrayCreate(&ImageTable.images, sizeof(ImageEntry*));
        ImageTable.created = 1;
    }
    int detailLevels;
    const char* key = KeyOf(name, &detailLevels);
    if (ImageEntry* found = EntryFind<ImageEntry>(ImageTable.images, key)) {
        if (OldGeneration(found->generation))
            found->generation = TextureTable.generation;
        *pixels = found->pixels;
        *width = found->width;
        *height = found->height;
        return 1;
    }
    if (FailedNamesHas(&ImageFailures, key, TextureTable.generation, 1))
        return 0;

    DataFileHolder file(OpenOrReport(key));
    if (!file)
        return 0;
    uint8_t* read = nullptr;
    int w = 0, h = 0, channels = 0;
    char token[16];
    int ok = DataFileScanf(file.get(), "%15s", token) == 1 && ReadTokenImage(token, file.get(), &read, &w, &h, &channels);
    file.reset();  // before PngRead opens it again
    if (!ok && !PngRead(key, &read, &w, &h, &channels, nullptr)) {
        FailedNamesAdd(&ImageFailures, key, TextureTable.generation);
        return 0;
    }
    read = ImageReduceDetail(read, &w, &h, channels, detailLevels);
    if (channels == 3) {
        uint8_t* rgba = MipChainRgbToRgba(read, w, h);
        free(read);
        read = rgba;
    }
    ImageEntry* entry = EntryMake<ImageEntry>(key);
    entry->width = w;
    entry->height = h;
    entry->channels = 4;
    entry->pixels = read;
    entry->generation = TextureTable.generation;
    entry->bytes = w * h * 4;
    // Without an entry the image is the caller's.
    if (!ListAppend(&ImageTable.images, &entry))
        free(entry);
    *pixels = read;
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
    for (int i = TextureTable.created ? TextureTable.textures.count - 1 : -1; i >= 0; i--) {
        TextureEntry* entry = EntryAt<TextureEntry>(TextureTable.textures, i);
        if (!OldGeneration(entry->generation))
            continue;
        if (DebugLevel != 0)
            ConsolePrintf("deleting tid %d (%.900s)", (int)entry->texture, entry->name);
        glDeleteTextures(1, &entry->texture);
        free(entry->optionsText);
        free(entry);
        EntryRemove<TextureEntry>(&TextureTable.textures, i);
    }
    for (int i = ImageTable.created ? ImageTable.images.count - 1 : -1; i >= 0; i--) {
        ImageEntry* entry = EntryAt<ImageEntry>(ImageTable.images, i);
        if (!OldGeneration(entry->generation))
            continue;
        if (DebugLevel != 0)
            ConsolePrintf("deleting image %.900s", entry->name);
        free(entry->pixels);
        free(entry);
        EntryRemove<ImageEntry>(&ImageTable.images, i);
    }
    for (int i = TextureTable.created ? TextureTable.animations.count - 1 : -1; i >= 0; i--) {
        AnimatedTexture* animation = EntryAt<AnimatedTexture>(TextureTable.animations, i);
        if (TextureName(animation->texture))
            continue;
        if (DebugLevel != 0)
            ConsolePrintf("deleting anim %d for tid %d", i, (int)animation->texture);
        AnimationFree(animation);
        EntryRemove<AnimatedTexture>(&TextureTable.animations, i);
    }
}
