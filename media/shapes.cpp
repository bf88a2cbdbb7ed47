// Collision shape sets: ".shp" files read, cached for the run by the file
// any spelling of their name reaches, and their bounding radius.
#include "media/shapes.h"

#include "common/data_file.h"
#include "common/data_file_bounded.h"
#include "common/dyn_array.h"
#include "common/memory.h"
#include "media/model.h"
#include "media/cache_index.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The sets live for the run, found by every name asked for and by their
// file; a failed file only until a new track load, which raises the model
// generation.
DynArray ShapeCache;    // of const ShapeSet*, which it owns
// Refers to the sets without owning them; ShapeFileLoad enters a set here only once ShapeCache has
// taken it.
CacheIndex ShapeIndex;  // of ShapeSet*

// Radius of a sphere about the body's origin that encloses all the others: centre (3, 4, 0) with
// radius 2 reaches 5 + 2 = 7.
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

// One allocation holds everything, so a single free() releases header, spheres and name. The name
// comes last because chars need no alignment. The spheres are left unset for the caller to fill.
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

// Reads a count, then seven numbers per sphere. A count of 0 is valid and gives a set with bound
// 0.
ShapeSet* ShapeParse(DataFile* file, const char* name)
{
    int count;
    // The range test comes before the allocation, so a bad count never sizes a block.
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

// Looks in the index first and parses only a file that is neither missing nor marked as failed.
const ShapeSet* ShapeFileLoad(const char* name)
{
    CacheIndexLook look;
    if (auto* cached = (const ShapeSet*)CacheIndexLookup(&ShapeIndex, name, 0, ModelCache.generation, &look))
        return cached;
    if (look.missing || look.failed)
        return nullptr;
    // Records what is said while reading, so that a failure can be stored together with its
    // messages.
    ReadTranscript transcript;
    ReadTranscriptBegin(&transcript);
    DataFileHolder file(DataFileOpenBounded(name, ShapeFileBytesMax));
    ShapeSet* set = file ? ShapeParse(file.get(), name) : nullptr;
    file.reset();
    std::string said = ReadTranscriptEnd(&transcript);
    if (!set) {
        CacheIndexFail(&ShapeIndex, look.id, ModelCache.generation, said);
        return nullptr;
    }
    if (!ShapeCache.data)
        DynArrayCreate(&ShapeCache, sizeof(const ShapeSet*));
    const ShapeSet* entry = set;
    if (VoskArrayAppend(&ShapeCache, &entry))
        CacheIndexAdd(&ShapeIndex, name, 0, look.id, set);
    return set;
}

// The spheres are duplicated, so writing to the copy's centres leaves the cached set unchanged.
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
    // Copies the pointers along with the rest: name and spheres still lie in the cached block, so
    // free() on this header releases neither.
    auto* shared = (ShapeSet*)MustMalloc(sizeof(ShapeSet));
    *shared = *cached;
    shared->source = cached;
    return shared;
}

const char* ShapeName(const ShapeSet* set) { return set->name; }

float ShapeBoundingRadius(const ShapeSet* set) { return set->boundingRadius; }
