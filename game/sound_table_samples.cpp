// The sample files the sound tables name: one entry for each file, found
// by any spelling of its name, read once and charged to the sound sample
// budget of the owner loading it as it is decoded.
#include "game/sound_table.h"

#include "common/console.h"
#include "common/data_file.h"
#include "common/data_file_id.h"
#include "common/little_endian.h"
#include "common/load_budget.h"
#include "common/memory.h"
#include "media/cache_index.h"
#include "media/model.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

const float SampleSilence[1] = {0.0f};

namespace {

struct SampleEntry {
    DataFileId id;
    float* samples;  // null: the budget had no room for them
    int32_t count;
    int64_t bytes;          // charged; for a refused file what did not fit
    LoadBudgetOwner owner;  // charged to
};

struct SampleCacheState {
    CacheIndex index;  // of SampleEntry*, stamped from the model cache
    // Every entry, with those of files changed since: tables still play them.
    std::vector<SampleEntry*> entries;
};
// Never destroyed: tables may play its samples until the very end.
SampleCacheState& SampleCache = *new SampleCacheState;

constexpr int SampleReadPiece = 65536;

enum SampleOutcome { SampleWhole, SampleOverBudget, SampleDamaged, SampleNoMemory };

int SampleEntryGrow(SampleEntry* entry, int64_t* capacity, int64_t needed)
{
    if (needed <= *capacity)
        return 1;
    int64_t grown = *capacity ? *capacity * 2 : SampleReadPiece / 2;
    grown = grown < needed ? needed : (grown > SampleFileMaxSamples ? SampleFileMaxSamples : grown);
    auto* samples = static_cast<float*>(realloc(entry->samples, (size_t)grown * sizeof(float)));
    if (!samples)
        return 0;
    entry->samples = samples;
    *capacity = grown;
    return 1;
}

void SampleEntryUndo(SampleEntry* entry)
{
    LoadBudgetRelease(LoadBudgetSoundSamples, entry->owner, entry->bytes);
    free(entry->samples);
    *entry = {entry->id, nullptr, 0, 0, entry->owner};
}

// The stream's samples into entry, each piece charged as it is decoded, so
// that a gzip member is decoded no further than its file's bound or what
// the budget has left. Whatever fails gives its charge back; *said gets
// the line said for a damaged file.
SampleOutcome SampleStreamRead(DataFile* stream, const char* name, SampleEntry* entry, std::string* said)
{
    unsigned char piece[SampleReadPiece];
    int64_t bytes = 0, capacity = 0;
    int held = 0;  // an odd byte left from the piece before
    for (int got; (got = DataFileRead(stream, piece + held, SampleReadPiece - held)) > 0;) {
        bytes += got;
        if (bytes > SampleFileBytesMax) {
            char line[1024];
            snprintf(line, sizeof line, "'%.900s' is larger than %lld bytes", name, (long long)SampleFileBytesMax);
            ConsolePrint(line);
            *said = line;
            SampleEntryUndo(entry);
            return SampleDamaged;
        }
        int total = held + got;
        int32_t n = total / 2;
        int64_t charge = (int64_t)n * (int64_t)sizeof(float);
        if (!LoadBudgetCharge(LoadBudgetSoundSamples, entry->owner, charge, name, entry->id.gameOwn)) {
            int64_t needed = entry->bytes + charge;
            SampleEntryUndo(entry);
            entry->bytes = needed;
            return SampleOverBudget;
        }
        entry->bytes += charge;
        if (!SampleEntryGrow(entry, &capacity, (int64_t)entry->count + n)) {
            SampleEntryUndo(entry);
            return SampleNoMemory;
        }
        for (int32_t i = 0; i < n; ++i) {
            auto value = (int16_t)(uint16_t)LittleEndianGet(piece + 2 * i, 2);
            entry->samples[entry->count + i] = (float)value * (1.0f / 32768.0f);
        }
        entry->count += n;
        held = total & 1;
        piece[0] = piece[total - 1];
    }
    if (entry->count == 0) {
        SampleEntryUndo(entry);
        return SampleDamaged;
    }
    if (auto* fitted = static_cast<float*>(realloc(entry->samples, (size_t)entry->count * sizeof(float))))
        entry->samples = fitted;
    return SampleWhole;
}

// A refused entry about to be read again goes, with every name of it.
void SampleEntryForget(SampleEntry* entry)
{
    CacheIndexDrop(&SampleCache.index, [&](void* dropped) { return dropped == entry; });
    std::erase(SampleCache.entries, entry);
    free(entry);
}

// The entry's samples; for one the budget refused, silence after the
// budget's line while it still does not fit, else null, the entry
// forgotten to be read again.
const float* SampleEntryGive(SampleEntry* entry, const char* name, int32_t* count)
{
    if (!entry->samples) {
        const LoadBudgetOwner owner = LoadBudgetOwnerNow();
        if (LoadBudgetCharge(LoadBudgetSoundSamples, owner, entry->bytes, name, entry->id.gameOwn)) {
            LoadBudgetRelease(LoadBudgetSoundSamples, owner, entry->bytes);
            SampleEntryForget(entry);
            return nullptr;
        }
        *count = 1;
        return SampleSilence;
    }
    *count = entry->count;
    return entry->samples;
}

} // namespace

const float* SampleCacheGet(const char* name, int32_t* count)
{
    CacheIndex* index = &SampleCache.index;
    if (auto* named = (SampleEntry*)CacheIndexFindName(index, name))
        if (const float* samples = SampleEntryGive(named, name, count))
            return samples;
    DataFileHolder stream(DataFileOpen(name, "rb"));
    CacheIndexLook look = {};
    if (!stream || !DataFileIdOf(stream.get(), &look.id))
        return nullptr;
    // A changed file is read again; a refused one also when the budget has
    // room now.
    const int generation = ModelCache.generation;
    if (auto* known = (SampleEntry*)CacheIndexLookupFile(index, name, 0, generation, &look))
        if (const float* samples = SampleEntryGive(known, name, count))
            return samples;
    if (look.failed)
        return nullptr;
    auto* entry = (SampleEntry*)MustCalloc(1, sizeof(SampleEntry));
    *entry = {look.id, nullptr, 0, 0, LoadBudgetOwnerNow()};
    std::string said;
    SampleOutcome outcome = SampleStreamRead(stream.get(), name, entry, &said);
    if (outcome == SampleDamaged)
        CacheIndexFail(index, look.id, generation, said);
    if (outcome != SampleWhole && outcome != SampleOverBudget) {
        free(entry);
        return nullptr;
    }
    SampleCache.entries.push_back(entry);
    CacheIndexAdd(index, name, 0, look.id, entry);
    if (outcome == SampleOverBudget) {
        *count = 1;
        return SampleSilence;
    }
    *count = entry->count;
    return entry->samples;
}

void SampleCacheFree()
{
    for (SampleEntry* entry : SampleCache.entries) {
        if (entry->samples)
            SampleEntryUndo(entry);
        free(entry);
    }
    SampleCache.entries.clear();
    CacheIndexClear(&SampleCache.index);
}
