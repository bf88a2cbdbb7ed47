// "KW" models: text files of parts (a material, vertices with normals,
// texture coordinates and up to four bone weights, triangles), with their
// coarser levels of detail, kept in a cache stamped by race generation.
// Drawing is model_draw.h.
#pragma once

#include "common/dyn_array.h"
#include "common/load_budget.h"

#include <cstdint>

struct DataFile;

// One allocation per part: this record, its arrays and its name.
struct ModelPart {
    char* name;             // the name the model was loaded by
    ModelPart* next;        // next part of this level
    int generation;         // cache stamp, on the first part of a cached model
    LoadBudgetOwner owner;  // read for the cache: whose model budgets hold its counts
    int translucent;        // shininess -1; on the first part: any part is
    unsigned displayList;   // 0: drawn from the arrays
    int vertexCount;        // N
    int triangleCount;      // T
    int boneCount;          // 0 for rigid parts
    float r, g, b;
    float alpha;            // the file's alpha for negative shininess, else 1
    float shininess;        // -1 translucent, -2 emissive
    float* positions;       // 3N; skinned parts 6N: current, then bind pose
    float* normals;         // as positions
    float* tangents;        // as positions
    float* uv;              // 2N, v already flipped to 1 - v
    float* weights;         // 4N, skinned parts only
    int* boneIndices;       // 4N, skinned parts only
    int* triangles;         // 3T, every index below N
    float lodThreshold;     // first part of a level; 0 for the base model
    ModelPart* nextLod;     // first part of the next coarser level
};

// Bounds past which a file is refused, far above the game's own models (at
// most 3 parts, 2,618 vertices, 3,264 triangles, 200 KB unpacked): vertices
// and triangles count over all parts of a file, so what one file holds is
// fixed; each part costs a display list; the bytes (unpacked, for a gzip
// member) bound the time a file takes. The bone limit is what the skinning
// shaders hold.
constexpr int ModelVertexMax = 1 << 18;
constexpr int ModelTriangleMax = 1 << 19;
constexpr int ModelPartMax = 256;
constexpr int64_t ModelFileBytesMax = 64 << 20;
constexpr int ModelBoneMax = 10;
// A model with all its levels of detail holds at most what this many files
// at the bounds hold, and reads no more bytes than one file may (a refused
// level's count too), however many level files lie beside it; the game's
// own models have at most five levels, each coarser than its base.
constexpr int ModelChainFiles = 2;

// A skinned part's vertex holds its rest pose, weights and bones beside what
// a rigid one holds (112 bytes to 44): the model budgets count it as this
// many, so that what they admit is bounded in memory.
constexpr int ModelSkinnedVertexWeight = 3;
constexpr int ModelVerticesCharged(int vertices, int bones)
{
    return bones > 0 ? vertices * ModelSkinnedVertexWeight : vertices;
}

// What the rest of a file, or of a model with its levels, may still hold.
struct ModelBudget {
    int parts;
    int vertices;
    int triangles;
    int64_t bytes;
    int loadRefused;        // a chain's file did not fit its owner's model budgets
    LoadBudgetOwner owner;  // a chain's: whose model budgets its files are charged to
    int gameOwn;            // a chain's: the file being read is the game's own, always admitted
};
constexpr ModelBudget ModelFileBudget = {ModelPartMax, ModelVertexMax, ModelTriangleMax, ModelFileBytesMax, 0,
                                         LoadOwnerStartup, 0};
constexpr ModelBudget ModelChainBudget = {ModelChainFiles * ModelPartMax, ModelChainFiles * ModelVertexMax,
                                          ModelChainFiles * ModelTriangleMax, ModelFileBytesMax, 0,
                                          LoadOwnerStartup, 0};

struct ModelCacheState {
    DynArray models;  // of ModelPart*, in creation order
    int generation;   // race start raises it when it loads a new track
};
extern ModelCacheState ModelCache;

// The cached model of the file that name reaches (any spelling of it: a
// name asked for before, one ignoring case with a warning), else read,
// cached and given its levels of detail. Null on failure; the caller
// reports it. A file that is there but does not read is not read again
// while it is unchanged, until the generation is raised; asked for again,
// what its reading said is said again.
ModelPart* ModelLoad(const char* name);
// One model read without the cache, or null. With a chain (the cache's
// reads): the base model or a level of detail, refused with a console line
// when it would pass what is left of the chain or of the chain owner's
// model budgets (then chain->loadRefused is set), else taken from the chain
// and charged to the budgets; its bytes are taken either way.
ModelPart* ModelRead(const char* name, ModelBudget* chain = nullptr);
// Charges a part read for the cache to the owner's model budgets, always
// admitted for a file of the game's own; when the owner's budgets are full,
// the models earlier loads held and this one has not asked for are freed
// first (once a generation), as the purge after the load would. 0 after
// the budget's line.
int ModelLoadCharge(int vertices, int triangles, const char* name, int gameOwn, LoadBudgetOwner owner);
// Gives back the charge of parts read for the cache to the owner each was
// charged to: this part and the parts after it.
void ModelPartsRelease(const ModelPart* part);
// One part with B bones (0 rigid), or null. *invalid (when given) becomes 1
// when the part was refused as damaged rather than simply ending the file.
ModelPart* ModelReadPart(DataFile* file, const char* name, int boneCount, int* invalid = nullptr);
void ModelTangents(ModelPart* part);
const char* ModelName(const ModelPart* model);
// 1 when a part is translucent and reflections are enabled.
int ModelIsTranslucent(const ModelPart* model);
// Frees the coarser levels, the parts and their display lists.
void ModelFree(ModelPart* model);
void ModelPartsFree(ModelPart* part);
// Frees every cached model not requested since the generation was raised,
// giving back its charge.
void ModelPurge();
// Frees every cached model, generation 0's too, and forgets every file and
// failure: for tests, which load many sets in one process.
void ModelCacheReset();
