// The model cache: one entry per file whatever the spelling of its name,
// levels of detail found beside a model, the owners' model budgets, and the
// purge of models a new race no longer asks for.
#include "media/model.h"
#include "media/model_values.h"

#include "common/console.h"
#include "common/data_file_id.h"
#include "common/data_names.h"
#include "common/load_budget.h"
#include "common/memory.h"
#include "common/program_values.h"
#include "media/cache_index.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <vector>

// Hands out models by name, reading a file on the first request and answering later ones from an
// index. ModelLoad stamps what it returns with the current generation, then hangs the coarser
// levels found in the data names on the base model. ModelPurge uses the stamps to decide what to
// free, and a load that finds its budget full may start that purge early. The array owns the
// models while the index only points at them, so both have to be updated together.
ModelCacheState ModelCache;

namespace {

CacheIndex ModelIndex;  // of ModelPart*
int ModelPurgedEarly = -1;  // the generation whose load freed what earlier loads held

ModelPart* ModelCacheAt(int i) { return *(ModelPart**)DynArrayAt(&ModelCache.models, i); }

// The floating-point number after "_lod": optional sign, digits, optional
// fraction, optional exponent.
int ModelLodNumber(const char* text, float* number)
{
    // Scanned by hand because strtof alone would also take forms such as "inf" or hexadecimal.
    // Text after the number is ignored: "1.5.gz" gives 1.5.
    const char* p = text;
    if (*p == '+' || *p == '-')
        ++p;
    int digits = 0;
    while (*p >= '0' && *p <= '9')
        ++p, ++digits;
    if (*p == '.') {
        ++p;
        while (*p >= '0' && *p <= '9')
            ++p, ++digits;
    }
    if (!digits)
        return 0;
    if (*p == 'e' || *p == 'E') {
        const char* exponent = p + 1;
        // An e without digits after it is left out of the number, so "2e.kw" reads as 2.
        if (*exponent == '+' || *exponent == '-')
            ++exponent;
        if (*exponent >= '0' && *exponent <= '9') {
            p = exponent;
            while (*p >= '0' && *p <= '9')
                ++p;
        }
    }
    char buffer[64];
    size_t length = (size_t)(p - text);
    if (length >= sizeof buffer)
        return 0;
    memcpy(buffer, text, length);
    buffer[length] = 0;
    *number = strtof(buffer, nullptr);
    return 1;
}

// Keeps the levels in ascending threshold order, which ModelLodChoose relies on to stop early.
// Inserting 4 into 2, 8 gives 2, 4, 8; the base itself is not compared and stays first.
void ModelLodInsert(ModelPart* base, ModelPart* level)
{
    ModelPart* before = base;
    while (before->nextLod && before->nextLod->lodThreshold < level->lodThreshold)
        before = before->nextLod;
    level->nextLod = before->nextLod;
    before->nextLod = level;
}

// Levels are data names, so one file may stand under two (with and
// without ".gz", or through a link): it is read once.
void ModelFindLevels(ModelPart* model, const char* name, const DataFileId& baseId, ModelBudget* chain)
{
    if (name[0] != '@')
        return;
    const char* base = name + 1;
    const char* dot = strrchr(base, '.');
    if (!dot)
        return;
    size_t stem = (size_t)(dot - base);
    const char* const* names = DataNameList();
    if (!names)
        return;
    // Starts with the base file, so that a level name leading back to it does not make the model
    // its own coarser level.
    std::vector<DataFileId> read = {baseId};
    for (; *names; ++names) {
        const char* candidate = *names;
        if (strncmp(candidate, base, stem) != 0 || strncmp(candidate + stem, "_lod", 4) != 0)
            continue;
        float number;
        if (!ModelLodNumber(candidate + stem + 4, &number))
            continue;
        size_t length = strlen(candidate);
        if (length >= 3 && strcmp(candidate + length - 3, ".gz") == 0)
            length -= 3;
        char* levelName = (char*)MustMalloc(length + 2);
        levelName[0] = '@';
        memcpy(levelName + 1, candidate, length);
        levelName[length + 1] = 0;
        DataFileId id;
        ModelPart* level = nullptr;
        if (DataFileIdOfName(levelName, &id) &&
            std::none_of(read.begin(), read.end(), [&](const DataFileId& known) { return DataFileIdSame(known, id); })) {
            // Noted before the read, so a file that is refused or damaged is not tried again under
            // its second name.
            read.push_back(id);
            level = ModelRead(levelName, chain);
        }
        free(levelName);
        if (!level)
            continue;
        // The number in the name is an exponent: "_lod3" gives a threshold of 8 and "_lod-1" gives
        // 0.5.
        level->lodThreshold = powf(2.0f, number);
        ModelLodInsert(model, level);
    }
}

ModelPart* ModelTaken(ModelPart* cached)
{
    cached->generation = ModelCache.generation;
    return cached;
}

} // namespace

ModelPart* ModelLoad(const char* name)
{
    if (!ModelCache.models.data)
        DynArrayCreate(&ModelCache.models, sizeof(ModelPart*));
    CacheIndexLook look;
    if (auto* cached = (ModelPart*)CacheIndexLookup(&ModelIndex, name, 0, ModelCache.generation, &look))
        return ModelTaken(cached);
    if (look.missing || look.failed)
        return nullptr;
    // A fresh copy for each load; the base and its levels all draw on this one allowance.
    ModelBudget chain = ModelChainBudget;
    chain.owner = LoadBudgetOwnerNow();
    ReadTranscript transcript;
    // Records what the read prints, so that a failure can be stored in the index along with its
    // messages.
    ReadTranscriptBegin(&transcript);
    ModelPart* model = ModelRead(name, &chain);
    std::string said = ReadTranscriptEnd(&transcript);
    if (!model) {
        // A full budget says nothing against the file.
        if (!chain.loadRefused)
            CacheIndexFail(&ModelIndex, look.id, ModelCache.generation, said);
        return nullptr;
    }
    model->lodThreshold = 0;
    model->nextLod = nullptr;
    // Must be set before the levels are looked for: charging a level can start a purge, which
    // would free this model if it bore an old stamp.
    model->generation = ModelCache.generation;
    if (VoskArrayAppend(&ModelCache.models, &model))
        CacheIndexAdd(&ModelIndex, name, 0, look.id, model);
    ModelFindLevels(model, name, look.id, &chain);
    return model;
}

int ModelLoadCharge(int vertices, int triangles, const char* name, int gameOwn, LoadBudgetOwner owner)
{
    // Both budgets are tested before anything is charged. The generation mark is set before
    // purging, so later loads that do not fit go straight to the charge.
    if (!(LoadBudgetFits(LoadBudgetModelVertices, owner, vertices) &&
          LoadBudgetFits(LoadBudgetModelTriangles, owner, triangles)) &&
        ModelPurgedEarly != ModelCache.generation) {
        ModelPurgedEarly = ModelCache.generation;
        ModelPurge();
    }
    if (!LoadBudgetCharge(LoadBudgetModelVertices, owner, vertices, name, gameOwn))
        return 0;
    if (!LoadBudgetCharge(LoadBudgetModelTriangles, owner, triangles, name, gameOwn)) {
        // Vertices and triangles are charged together or not at all, so the vertex charge is
        // undone here.
        LoadBudgetRelease(LoadBudgetModelVertices, owner, vertices);
        return 0;
    }
    return 1;
}

const char* ModelName(const ModelPart* model) { return model->name; }

int ModelIsTranslucent(const ModelPart* model) { return model && model->translucent && ReflectionsEnabled; }

// The link is read before the part is freed. One free is enough, since a part's arrays and name
// share its allocation.
void ModelPartsFree(ModelPart* part)
{
    while (part) {
        ModelPart* next = part->next;
        if (part->displayList)
            glDeleteLists(part->displayList, 1);
        free(part);
        part = next;
    }
}

// The link to the coarser level sits in the first part, so it is fetched before the parts go.
// Budget charges are not given back here; ModelPurge does that beforehand.
void ModelFree(ModelPart* model)
{
    while (model) {
        ModelPart* coarser = model->nextLod;
        ModelPartsFree(model);
        model = coarser;
    }
}

void ModelPurge()
{
    std::unordered_set<const void*> freed;
    // Runs backwards, so closing the gap moves only entries already visited.
    for (int i = ModelCache.models.count - 1; i >= 0; --i) {
        ModelPart* model = ModelCacheAt(i);
        if (model->generation == 0 || model->generation == ModelCache.generation)
            continue;
        if (DebugLevel)
            ConsolePrintf("deleting model %.900s", model->name);
        // The release follows the parts of one level, so this loop has to visit each level, and do
        // so before the memory is freed.
        for (const ModelPart* level = model; level; level = level->nextLod)
            ModelPartsRelease(level);
        freed.insert(model);
        ModelFree(model);
        auto** slots = (ModelPart**)ModelCache.models.data;
        memmove(slots + i, slots + i + 1, (size_t)(ModelCache.models.count - i - 1) * sizeof(ModelPart*));
        ModelCache.models.count--;
    }
    // The addresses serve only as keys and are not followed. One sweep at the end drops the index
    // entries of all freed models.
    if (!freed.empty())
        CacheIndexDrop(&ModelIndex, [&](const void* entry) { return freed.count(entry) != 0; });
}

void ModelCacheReset()
{
    // Every model is of an old generation, those of generation 0 too.
    for (int i = 0; i < ModelCache.models.count; ++i)
        ModelCacheAt(i)->generation = -1;
    // With the stamps at -1 and the generation at 0, neither exemption in ModelPurge applies, so
    // the cache is emptied.
    ModelCache.generation = 0;
    ModelPurge();
    CacheIndexClear(&ModelIndex);
    ModelPurgedEarly = -1;
}
