// The model cache: lookup by name, levels of detail found beside a model,
// and the purge of models a new race no longer asks for.
#include "media/model.h"
#include "media/model_values.h"

#include "common/console.h"
#include "common/data_names.h"
#include "common/memory.h"
#include "common/program_values.h"
#include "media/failed_names.h"

#include <GL/gl.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

ModelCacheState ModelCache;

namespace {

FailedNames ModelFailures;

ModelPart* ModelCacheAt(int i) { return *(ModelPart**)DynArrayAt(&ModelCache.models, i); }

// The floating-point number after "_lod": optional sign, digits, optional
// fraction, optional exponent.
int ModelLodNumber(const char* text, float* number)
{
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

void ModelLodInsert(ModelPart* base, ModelPart* level)
{
    ModelPart* before = base;
    while (before->nextLod && before->nextLod->lodThreshold < level->lodThreshold)
        before = before->nextLod;
    level->nextLod = before->nextLod;
    before->nextLod = level;
}

void ModelFindLevels(ModelPart* model, const char* name, ModelBudget* chain)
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
        ModelPart* level = ModelRead(levelName, chain);
        free(levelName);
        if (!level)
            continue;
        level->lodThreshold = powf(2.0f, number);
        ModelLodInsert(model, level);
    }
}

} // namespace

ModelPart* ModelLoad(const char* name)
{
    if (!ModelCache.models.data)
        DynArrayCreate(&ModelCache.models, sizeof(ModelPart*));
    for (int i = 0; i < ModelCache.models.count; ++i) {
        ModelPart* cached = ModelCacheAt(i);
        if (strcmp(cached->name, name) == 0) {
            cached->generation = ModelCache.generation;
            return cached;
        }
        if (strcasecmp(cached->name, name) == 0) {
            ConsolePrintf("Warning: case mismatch on '%.900s'", name);
            cached->generation = ModelCache.generation;
            return cached;
        }
    }
    if (FailedNamesHas(&ModelFailures, name, ModelCache.generation, 1))
        return nullptr;
    ModelBudget chain = ModelChainBudget;
    ModelPart* model = ModelRead(name, &chain);
    if (!model) {
        FailedNamesAddWhenPresent(&ModelFailures, name, ModelCache.generation);
        return nullptr;
    }
    model->lodThreshold = 0;
    model->nextLod = nullptr;
    model->generation = ModelCache.generation;
    VoskArrayAppend(&ModelCache.models, &model);
    ModelFindLevels(model, name, &chain);
    return model;
}

const char* ModelName(const ModelPart* model) { return model->name; }

int ModelIsTranslucent(const ModelPart* model) { return model && model->translucent && ReflectionsEnabled; }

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
    for (int i = ModelCache.models.count - 1; i >= 0; --i) {
        ModelPart* model = ModelCacheAt(i);
        if (model->generation == 0 || model->generation == ModelCache.generation)
            continue;
        if (DebugLevel)
            ConsolePrintf("deleting model %.900s", model->name);
        ModelFree(model);
        auto** slots = (ModelPart**)ModelCache.models.data;
        memmove(slots + i, slots + i + 1, (size_t)(ModelCache.models.count - i - 1) * sizeof(ModelPart*));
        ModelCache.models.count--;
    }
}
