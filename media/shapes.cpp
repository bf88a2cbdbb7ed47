// Collision shape sets: ".shp" files read, cached by name for the run,
// and their bounding radius.
#include "media/shapes.h"

#include "common/data_file.h"
#include "common/data_file_bounded.h"
#include "common/dyn_array.h"
#include "common/memory.h"
#include "media/failed_names.h"
#include "media/model.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

DynArray ShapeCache;  // of const ShapeSet*
// The sets live for the run; a failed name only until a new track load,
// which raises the model generation.
FailedNames ShapeFailures;

float ShapeSetBound(const ShapeSet* set)
{
    float bound = 0;
    for (int i = 0; i < set->sphereCount; ++i) {
        const ShapeSphere& s = set->spheres[i];
        float reach = sqrtf(s.centre[0] * s.centre[0] + s.centre[1] * s.centre[1] + s.centre[2] * s.centre[2]) +
                      s.radius;
        if (reach > bound)
            bound = reach;
    }
    return bound;
}

ShapeSet* ShapeBlockAlloc(int count, const char* name)
{
    size_t nameBytes = strlen(name) + 1;
    auto* set = (ShapeSet*)MustMalloc(sizeof(ShapeSet) + (size_t)count * sizeof(ShapeSphere) + nameBytes);
    set->spheres = (ShapeSphere*)(set + 1);
    set->name = (char*)(set->spheres + count);
    memcpy(set->name, name, nameBytes);
    set->sphereCount = count;
    set->source = nullptr;
    set->boundingRadius = 0;
    return set;
}

} // namespace

ShapeSet* ShapeParse(DataFile* file, const char* name)
{
    int count;
    if (DataFileScanf(file, "%d", &count) != 1 || count < 0 || count > ShapeSphereMax)
        return nullptr;
    ShapeSet* set = ShapeBlockAlloc(count, name);
    for (int i = 0; i < count; ++i) {
        ShapeSphere& s = set->spheres[i];
        if (DataFileScanf(file, "%f", &s.centre[0]) != 1 || DataFileScanf(file, "%f", &s.centre[1]) != 1 ||
            DataFileScanf(file, "%f", &s.centre[2]) != 1 ||
            DataFileScanf(file, "%f %f %f %f", &s.radius, &s.friction, &s.spring, &s.damping) != 4) {
            free(set);
            return nullptr;
        }
    }
    set->boundingRadius = ShapeSetBound(set);
    return set;
}

const ShapeSet* ShapeFileLoad(const char* name)
{
    if (!ShapeCache.data)
        DynArrayCreate(&ShapeCache, sizeof(const ShapeSet*));
    for (int i = 0; i < ShapeCache.count; ++i) {
        auto* cached = *(const ShapeSet**)DynArrayAt(&ShapeCache, i);
        if (strcmp(cached->name, name) == 0)
            return cached;
    }
    if (FailedNamesHas(&ShapeFailures, name, ModelCache.generation, 0))
        return nullptr;
    DataFileHolder file(DataFileOpenBounded(name, ShapeFileBytesMax));
    ShapeSet* set = file ? ShapeParse(file.get(), name) : nullptr;
    if (!set) {
        file.reset();
        FailedNamesAddWhenPresent(&ShapeFailures, name, ModelCache.generation);
        return nullptr;
    }
    const ShapeSet* entry = set;
    VoskArrayAppend(&ShapeCache, &entry);
    return set;
}

ShapeSet* ShapeInstanceCreate(const char* name)
{
    const ShapeSet* cached = ShapeFileLoad(name);
    if (!cached)
        return nullptr;
    ShapeSet* copy = ShapeBlockAlloc(cached->sphereCount, cached->name);
    memcpy(copy->spheres, cached->spheres, (size_t)cached->sphereCount * sizeof(ShapeSphere));
    copy->boundingRadius = cached->boundingRadius;
    copy->source = cached;
    return copy;
}

ShapeSet* ShapeSharedCreate(const char* name)
{
    const ShapeSet* cached = ShapeFileLoad(name);
    if (!cached)
        return nullptr;
    auto* shared = (ShapeSet*)MustMalloc(sizeof(ShapeSet));
    *shared = *cached;
    shared->source = cached;
    return shared;
}

const char* ShapeName(const ShapeSet* set) { return set->name; }

float ShapeBoundingRadius(const ShapeSet* set) { return set->boundingRadius; }
