// Reading "KW" model files into parts, and their tangents.
#include "media/model.h"
#include "media/model_draw.h"

#include "common/console.h"
#include "common/data_file.h"
#include "common/data_file_bounded.h"
#include "common/data_file_id.h"
#include "common/load_budget.h"
#include "common/memory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Tangents of triangles whose texture mapping has no area.
constexpr float ModelDegenerateUv = 1.0f / 1048576.0f;

// One block holds the struct, then the float arrays, the int arrays and the name, an order that
// keeps each aligned. Only the struct is zeroed: the arrays hold garbage until ModelReadBody and
// ModelTangents fill them. A skinned part's positions, normals and tangents are 2n long, so that a
// bind pose can stand beside the current one.
ModelPart* ModelPartAllocate(int n, int t, int bones, const char* name, const ModelBudget* chain)
{
    size_t halves = bones > 0 ? 2 : 1;
    // For 100 vertices a rigid part needs 100 * (9 + 2) = 1100 floats, a skinned one 100 * (18 + 2
    // + 4) = 2400. These sums must match the pointer steps below.
    size_t floats = (size_t)n * (3 * halves * 3 + 2 + (bones > 0 ? 4 : 0));
    size_t ints = (size_t)t * 3 + (bones > 0 ? (size_t)n * 4 : 0);
    size_t nameBytes = strlen(name) + 1;
    auto* part = (ModelPart*)MustMalloc(sizeof(ModelPart) + floats * sizeof(float) + ints * sizeof(int) + nameBytes);
    memset(part, 0, sizeof *part);
    float* f = (float*)(part + 1);
    part->positions = f;
    f += 3 * halves * n;
    part->normals = f;
    f += 3 * halves * n;
    part->tangents = f;
    f += 3 * halves * n;
    part->uv = f;
    f += 2 * (size_t)n;
    if (bones > 0) {
        part->weights = f;
        f += 4 * (size_t)n;
    }
    int* i = (int*)f;
    if (bones > 0) {
        part->boneIndices = i;
        i += 4 * (size_t)n;
    }
    part->triangles = i;
    i += 3 * (size_t)t;
    part->name = (char*)i;
    memcpy(part->name, name, nameBytes);
    part->vertexCount = n;
    part->triangleCount = t;
    part->boneCount = bones;
    // ModelPartsRelease later gives the charge back to this owner; without a chain it stays zero
    // and nothing was charged.
    if (chain)
        part->owner = chain->owner;
    return part;
}

int ModelScanFloats(DataFile* file, float* out, int count)
{
    for (int i = 0; i < count; ++i)
        if (DataFileScanf(file, "%f", &out[i]) != 1)
            return 0;
    return 1;
}

// Keeps the four strongest influences and normalises them.
int ModelReadWeights(DataFile* file, ModelPart* part, int v, int* warned)
{
    float* w = part->weights + 4 * v;
    int* b = part->boneIndices + 4 * v;
    // Weight 0 marks a free slot, and bone 0 keeps the index of an unused slot valid.
    for (int s = 0; s < 4; ++s) {
        w[s] = 0;
        b[s] = 0;
    }
    // The file lists a weight for every bone of the part, zeros included, so all must be scanned
    // to stay in step with the next vertex.
    for (int bone = 0; bone < part->boneCount; ++bone) {
        float weight;
        if (DataFileScanf(file, "%f", &weight) != 1)
            return 0;
        // Written as a negation so that NaN is dropped along with zero and negative weights.
        if (!(weight > 0))
            continue;
        int weakest = 0;
        for (int s = 1; s < 4; ++s)
            if (w[s] < w[weakest])
                weakest = s;
        // A weakest slot that is not 0 means all four are taken. The flag belongs to
        // ModelReadBody's call, so a part warns once at most.
        if (w[weakest] != 0 && !*warned) {
            ConsolePrintf("Warning: vertex with more than 4 bone influences in '%.900s'", part->name);
            *warned = 1;
        }
        // Weights 0.1, 0.4, 0.2, 0.2, 0.3 fill the slots with bones 0 to 3, then bone 4 displaces
        // bone 0. The sum is 1.1, so 0.4 ends as about 0.364. An equal weight displaces nothing.
        if (weight > w[weakest]) {
            w[weakest] = weight;
            b[weakest] = bone;
        }
    }
    float sum = w[0] + w[1] + w[2] + w[3];
    // With no influence at all the four slots still name bone 0, so quarter weights make the
    // vertex follow that bone and avoid dividing by zero.
    if (sum == 0) {
        for (int s = 0; s < 4; ++s)
            w[s] = 0.25f;
    } else {
        float scale = 1.0f / sum;
        for (int s = 0; s < 4; ++s)
            w[s] *= scale;
    }
    return 1;
}

// Vertices, weights and triangles of a part whose header has been read.
// 0 when a number is missing; *invalid set when an index is out of range.
int ModelReadBody(DataFile* file, ModelPart* part, int* invalid)
{
    int n = part->vertexCount;
    int bones = part->boneCount;
    int warned = 0;
    for (int v = 0; v < n; ++v) {
        float* p = part->positions + 3 * v;
        float* nm = part->normals + 3 * v;
        if (!ModelScanFloats(file, p, 3) || !ModelScanFloats(file, nm, 3))
            return 0;
        // Both halves start out equal: skinning rewrites the current pose and needs the bind pose
        // left intact.
        if (bones > 0) {
            memcpy(part->positions + 3 * ((size_t)n + v), p, 3 * sizeof(float));
            memcpy(part->normals + 3 * ((size_t)n + v), nm, 3 * sizeof(float));
        }
        float* t = part->uv + 2 * v;
        if (!ModelScanFloats(file, t, 2))
            return 0;
        // The file's v runs the other way: 0.25 is stored as 0.75. ModelTangents works from the
        // flipped values.
        t[1] = 1.0f - t[1];
        if (bones > 0 && !ModelReadWeights(file, part, v, &warned))
            return 0;
    }
    for (int i = 0; i < 3 * part->triangleCount; ++i) {
        int index;
        if (DataFileScanf(file, "%d", &index) != 1)
            return 0;
        // ModelTangents indexes the vertex arrays with these numbers unchecked, so a bad one must
        // not be stored. With no vertices every index is refused.
        if (index < 0 || index >= n) {
            *invalid = 1;
            return 0;
        }
        part->triangles[i] = index;
    }
    return 1;
}

// The first of parts, vertices and triangles that a part of n vertices and
// t triangles would take past what is left of whole, with its bound in
// *bound; null when the part fits.
const char* ModelBudgetPassed(const ModelBudget& left, const ModelBudget& whole, int n, int t, int* bound)
{
    const struct {
        int over;
        int bound;
        const char* what;
    } checks[] = {
        {left.parts == 0, whole.parts, "parts"},
        {n > left.vertices, whole.vertices, "vertices"},
        {t > left.triangles, whole.triangles, "triangles"},
    };
    for (const auto& check : checks)
        if (check.over) {
            *bound = check.bound;
            return check.what;
        }
    return nullptr;
}

// Takes a part of n vertices and t triangles from what its file, and the
// chain of levels when given, may still hold, and with a chain charges it
// to its owner's budgets, a skinned part's vertices at their weight; 0 when
// the counts are damaged or past any of them (with a console line).
int ModelBudgetTake(ModelBudget* file, ModelBudget* chain, const char* name, int n, int t, int bones)
{
    // Negative counts would pass the upper bounds below and become huge sizes in
    // ModelPartAllocate.
    if (n < 0 || t < 0)
        return 0;
    int bound;
    if (const char* what = ModelBudgetPassed(*file, ModelFileBudget, n, t, &bound)) {
        ConsolePrintf("Warning: '%.900s' holds more than %d %s; the model is not loaded", name, bound, what);
        return 0;
    }
    if (chain) {
        if (const char* what = ModelBudgetPassed(*chain, ModelChainBudget, n, t, &bound)) {
            ConsolePrintf("Warning: level '%.900s' would take its model past %d %s; the level is not loaded", name,
                          bound, what);
            return 0;
        }
        // The charge comes after every other test, so no later refusal has to give it back.
        if (!ModelLoadCharge(ModelVerticesCharged(n, bones), t, name, chain->gameOwn, chain->owner)) {
            // Tells the caller of ModelRead that the owner's load budget refused the level, not
            // the file's contents.
            chain->loadRefused = 1;
            return 0;
        }
    }
    // Both budgets shrink only once everything has passed, so a refused part leaves them as they
    // were.
    for (ModelBudget* budget : {file, chain})
        if (budget) {
            budget->parts--;
            budget->vertices -= n;
            budget->triangles -= t;
        }
    return 1;
}

// Frees parts that did not make a model, and gives back their charge.
void ModelPartsDiscard(ModelPart* part, const ModelBudget* chain)
{
    // The release reads the counts, owner and links of the parts, so it must come before they are
    // freed. Without a chain nothing was charged.
    if (chain)
        ModelPartsRelease(part);
    ModelPartsFree(part);
}

// Tangents are computed before compiling because a display list keeps the vertex data of the
// moment it is built. For the same reason a skinned part gets no list here without shaders: its
// vertices change with each pose.
void ModelPartFinish(ModelPart* part, int alwaysList)
{
    ModelTangents(part);
    if (alwaysList || ModelShadersUsable() || (part->boneCount == 0 && part->shininess >= 0))
        ModelPartCompile(part);
}

// Reads one part: header, budget, allocation, body, then tangents and list. Null with *invalid
// still 0 means the numbers ran out, which is also how a file's list of parts ends. Null with
// *invalid set means refused counts or a bad index, and ModelReadFrom then drops the whole file.
ModelPart* ModelReadPartWithin(DataFile* file, const char* name, int boneCount, int* invalid, ModelBudget* budget,
                               ModelBudget* chain)
{
    float shininess, alpha, r, g, b;
    int n, t;
    if (DataFileScanf(file, "%f %f %f %f %f %d %d", &shininess, &alpha, &r, &g, &b, &n, &t) != 7)
        return nullptr;
    // Taken before the allocation, so counts past the budget never size a block.
    if (!ModelBudgetTake(budget, chain, name, n, t, boneCount)) {
        *invalid = 1;
        return nullptr;
    }
    ModelPart* part = ModelPartAllocate(n, t, boneCount, name, chain);
    // Exactly -1 marks a translucent part, and the file's alpha counts only for negative
    // shininess. With alpha 0.5, shininess -1 gives translucent at 0.5, -2 gives 0.5 without the
    // flag, and 32 gives alpha 1.
    part->translucent = shininess == -1.0f;
    part->alpha = shininess < 0 ? alpha : 1.0f;
    part->shininess = shininess;
    part->r = r;
    part->g = g;
    part->b = b;
    if (!ModelReadBody(file, part, invalid)) {
        ModelPartsDiscard(part, chain);
        return nullptr;
    }
    ModelPartFinish(part, 0);
    return part;
}

} // namespace

// Reads a single part against a fresh file budget and with no chain, so nothing is charged to an
// owner.
ModelPart* ModelReadPart(DataFile* file, const char* name, int boneCount, int* invalid)
{
    int ignored = 0;
    ModelBudget budget = ModelFileBudget;
    return ModelReadPartWithin(file, name, boneCount, invalid ? invalid : &ignored, &budget, nullptr);
}

namespace {

// Accepts three layouts: version 1 with rigid parts, version 2 with a bone count and skeleton name
// first, and a bare one with a single part and no material. The bare layout is tried when the "KW"
// scan fails, which relies on that scan leaving the leading numbers unread.
ModelPart* ModelReadFrom(DataFile* file, const char* name, ModelBudget* chain)
{
    int version;
    if (DataFileScanf(file, "KW%d", &version) == 1) {
        int bones = 0;
        if (version == 2) {
            char skeleton[1024];
            // The skeleton name is read only to get past it; 1023 characters leave room for the
            // terminator. The bone count is checked here because it sizes the weights of every
            // vertex.
            if (DataFileScanf(file, "%d %1023s", &bones, skeleton) != 2 || bones < 0 || bones > ModelBoneMax)
                return nullptr;
        } else if (version != 1) {
            return nullptr;
        }
        int invalid = 0;
        // One budget serves all parts of the file, so many small parts count together.
        ModelBudget budget = ModelFileBudget;
        ModelPart* first = ModelReadPartWithin(file, name, bones, &invalid, &budget, chain);
        if (!first)
            return nullptr;
        ModelPart* last = first;
        while (ModelPart* part = ModelReadPartWithin(file, name, bones, &invalid, &budget, chain)) {
            // Appending keeps the file's order, on which the split between opaque and translucent
            // passes depends.
            last->next = part;
            last = part;
            // The first part's flag speaks for the whole list from here on, not for that part
            // alone.
            if (part->translucent)
                first->translucent = 1;
        }
        if (invalid) {
            // A damaged part makes the whole file suspect.
            ModelPartsDiscard(first, chain);
            return nullptr;
        }
        return first;
    }
    int n, t;
    ModelBudget budget = ModelFileBudget;
    if (DataFileScanf(file, "%d %d", &n, &t) != 2 || !ModelBudgetTake(&budget, chain, name, n, t, 0))
        return nullptr;
    // The bare layout has no material line, so the part becomes white and opaque with shininess
    // 32.
    ModelPart* part = ModelPartAllocate(n, t, 0, name, chain);
    part->r = part->g = part->b = 1.0f;
    part->alpha = 1.0f;
    part->shininess = 32.0f;
    int invalid = 0;
    if (!ModelReadBody(file, part, &invalid)) {
        ModelPartsDiscard(part, chain);
        return nullptr;
    }
    ModelPartFinish(part, 1);
    return part;
}

ModelPart* ModelReadWithin(const char* name, ModelBudget* chain)
{
    // A level may use no more than the chain has left, even when a single file could be larger.
    int64_t bound = chain ? std::min(ModelFileBytesMax, chain->bytes) : ModelFileBytesMax;
    int64_t bytes = 0;
    DataFileHolder file(bound > 0 ? DataFileOpenBounded(name, bound, &bytes) : nullptr);
    if (!file) {
        // A level past what is left costs the rest: measuring it may have.
        // A level that does not open never gets here: the cache reads only
        // the levels whose files it found.
        if (bound < ModelFileBytesMax) {
            // Only a chain can push the bound below the file maximum, so chain is not null here.
            // With 0 left, later levels of the chain are refused without opening their files.
            chain->bytes = 0;
            ConsolePrintf("Warning: level '%.900s' would take its model past %lld bytes; the level is not loaded",
                          name, (long long)ModelChainBudget.bytes);
        }
        return nullptr;
    }
    if (chain) {
        DataFileId id;
        // Must be set before reading, since ModelBudgetTake passes it on with each charge. A file
        // that cannot be identified counts as not the game's own.
        chain->gameOwn = DataFileIdOf(file.get(), &id) && id.gameOwn;
    }
    ModelPart* model = ModelReadFrom(file.get(), name, chain);
    if (chain)
        chain->bytes -= bytes;
    return model;
}

} // namespace

ModelPart* ModelRead(const char* name, ModelBudget* chain)
{
    if (!chain)
        return ModelReadWithin(name, nullptr);
    // A refused level takes nothing from the chain but the bytes it cost.
    ModelBudget left = *chain;
    // Works on a copy so that a failed level can be undone. With 5 parts and 900 bytes left, a bad
    // 200-byte file that had taken 2 parts leaves 5 parts and 700 bytes.
    ModelPart* model = ModelReadWithin(name, &left);
    if (model) {
        *chain = left;
    } else {
        chain->bytes = left.bytes;
        chain->loadRefused = left.loadRefused;
    }
    return model;
}

// Gives back the charges of a list without freeing it. The vertex amount must come from the same
// formula as in ModelBudgetTake, or the owner's budget drifts. Only for parts read with a chain,
// and once.
void ModelPartsRelease(const ModelPart* part)
{
    for (; part; part = part->next) {
        LoadBudgetRelease(LoadBudgetModelVertices, part->owner, ModelVerticesCharged(part->vertexCount, part->boneCount));
        LoadBudgetRelease(LoadBudgetModelTriangles, part->owner, part->triangleCount);
    }
}

// Sums a tangent per triangle into its three corners, then normalises each vertex, so shared
// vertices blend their triangles. Needs positions, texture coordinates and checked indices in
// place.
void ModelTangents(ModelPart* part)
{
    int n = part->vertexCount;
    float* tangents = part->tangents;
    const float* p = part->positions;
    const float* uv = part->uv;
    memset(tangents, 0, 3 * (size_t)n * sizeof(float));
    for (int k = 0; k < part->triangleCount; ++k) {
        const int* tri = part->triangles + 3 * k;
        const float* p0 = p + 3 * tri[0];
        const float* p1 = p + 3 * tri[1];
        const float* p2 = p + 3 * tri[2];
        const float* t0 = uv + 2 * tri[0];
        const float* t1 = uv + 2 * tri[1];
        const float* t2 = uv + 2 * tri[2];
        float e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
        float e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
        float du1 = t1[0] - t0[0], dv1 = t1[1] - t0[1];
        float du2 = t2[0] - t0[0], dv2 = t2[1] - t0[1];
        // Twice the signed area in texture space. Sides of 0.0005 by 0.0005 give 0.00000025, below
        // the limit of about 0.00000095, and count as having no area.
        float det = du1 * dv2 - du2 * dv1;
        float c[3];
        if (fabsf(det) < ModelDegenerateUv) {
            float l1 = e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2];
            float l2 = e2[0] * e2[0] + e2[1] * e2[1] + e2[2] * e2[2];
            // The longer edge stands in for the tangent, at a tiny length: real neighbours
            // outweigh it, yet alone it still normalises to a unit vector. A triangle shrunk to a
            // point falls back to the x axis.
            if (l1 > l2) {
                float s = ModelDegenerateUv / sqrtf(l1);
                c[0] = e1[0] * s, c[1] = e1[1] * s, c[2] = e1[2] * s;
            } else if (l2 > 0) {
                float s = ModelDegenerateUv / sqrtf(l2);
                c[0] = e2[0] * s, c[1] = e2[1] * s, c[2] = e2[2] * s;
            } else {
                c[0] = ModelDegenerateUv, c[1] = 0, c[2] = 0;
            }
        } else {
            float tg[3], bt[3];
            for (int i = 0; i < 3; ++i) {
                // Solves e1 = du1 * tg + dv1 * bt and e2 = du2 * tg + dv2 * bt. Edges (2,0,0) and
                // (0,2,0) mapped to (1,0) and (0,1) give det 1 and tg (2,0,0).
                tg[i] = (e1[i] * dv2 - e2[i] * dv1) / det;
                bt[i] = (e2[i] * du1 - e1[i] * du2) / det;
            }
            float tb[3] = {tg[1] * bt[2] - tg[2] * bt[1], tg[2] * bt[0] - tg[0] * bt[2], tg[0] * bt[1] - tg[1] * bt[0]};
            float en[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
            // Negative when the texture is mirrored against the triangle's winding. Mapping e1 to
            // (-1,0) instead gives tg (-2,0,0), which the sign turns back to (2,0,0).
            float sign = tb[0] * en[0] + tb[1] * en[1] + tb[2] * en[2] > 0 ? 1.0f : -1.0f;
            for (int i = 0; i < 3; ++i)
                c[i] = tg[i] * sign;
        }
        for (int corner = 0; corner < 3; ++corner) {
            float* t = tangents + 3 * tri[corner];
            t[0] += c[0], t[1] += c[1], t[2] += c[2];
        }
    }
    for (int v = 0; v < n; ++v) {
        float* t = tangents + 3 * v;
        float length = sqrtf(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
        // A vertex no triangle uses keeps a zero tangent rather than NaN.
        if (length > 0) {
            float s = 1.0f / length;
            t[0] *= s, t[1] *= s, t[2] *= s;
        }
    }
    // The bind-pose half needs the same tangents, as with positions and normals.
    if (part->boneCount > 0)
        memcpy(tangents + 3 * (size_t)n, tangents, 3 * (size_t)n * sizeof(float));
}
