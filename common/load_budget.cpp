#include "common/load_budget.h"

#include "common/console.h"

#include <atomic>

// Each owner's bound is at least 20 times what the game's own data
// charges that owner at its peak, and admits at least one file at that
// kind's own bound. Beside the bounds, everything the owners can hold
// stays under 1 GB: images and models are what memory goes on. With every
// budget full at once the game peaks at 769 MB on the default track.
constexpr int64_t Ki = 1 << 10, Mi = 1 << 20;
const char* const LoadBudgetOwnerNames[LoadOwnerCount] = {"start-up", "track's", "riders'"};
const LoadBudgetRow LoadBudgetRows[LoadBudgetKindCount] = {
    // The shipped demo's load holds 6.0 MiB of textures, images, frames
    // and fonts: 2.2 MiB for the start-up set, 3.3 MiB for the track and
    // 0.5 MiB for the bikes. One image at its bound holds 85.3 MiB as a
    // texture of 4096 x 4096 RGBA with its chain, one animation at its
    // bound 90 MiB with its texture. The riders' budget also holds the
    // demo race's six skins (three bikes, the wheels, the rider's body and
    // head) redrawn at 2048 x 2048, at full texture detail: six RGB chains
    // of 16 MiB beside the shipped maps, 101,187,576 bytes (96.5 MiB),
    // with 15.5 MiB to spare.
    {"image", "bytes", {96 * Mi, 96 * Mi, 112 * Mi}, {2359303, 3418782, 524280}},
    // The shipped track's models, and every model of all twenty bikes and
    // the rider (a full field may bring them all), levels included: 3,048
    // and 149,928 vertices (a skinned vertex weighs as three,
    // ModelVerticesCharged), 3,004 and 161,998 triangles. A model with its
    // levels holds at most 512 Ki vertices, skinned 1.5 Mi as weighed, and
    // 1 Mi triangles. Nothing of the start-up set is a model.
    {"model vertex", "vertices", {1536 * Ki, 1536 * Ki, 2944 * Ki}, {0, 3048, 149928}},
    {"model triangle", "triangles", {1 * Mi, 1 * Mi, 3328 * Ki}, {0, 3004, 161998}},
    // The shipped tables' ten samples hold 25,600 floats; one sample file
    // at its bound holds 4 Mi, 16 MiB: two of them fit beside the game's
    // own.
    {"sample", "bytes", {33 * Mi, 33 * Mi, 33 * Mi}, {0, 0, 100 * Ki}},
    // The shipped track's three decals paint 336; one decal may have both
    // edges at DecalEdgeMax (2048 feet).
    {"decal area", "square feet", {4 * Mi, 4 * Mi, 4 * Mi}, {0, 336, 0}},
};

namespace {

std::atomic<int64_t> LoadBudgetUsage[LoadBudgetKindCount][LoadOwnerCount];
LoadBudgetOwner LoadBudgetCurrent = LoadOwnerStartup;

} // namespace

LoadBudgetOwner LoadBudgetOwnerNow() { return LoadBudgetCurrent; }

LoadBudgetOwnerScope::LoadBudgetOwnerScope(LoadBudgetOwner owner) : saved(LoadBudgetCurrent)
{
    LoadBudgetCurrent = owner;
}

LoadBudgetOwnerScope::~LoadBudgetOwnerScope() { LoadBudgetCurrent = saved; }

int LoadBudgetFits(LoadBudgetKind kind, LoadBudgetOwner owner, int64_t amount)
{
    return amount == 0 || (amount > 0 && amount <= LoadBudgetBound(kind, owner) - LoadBudgetUsage[kind][owner].load());
}

int LoadBudgetCharge(LoadBudgetKind kind, LoadBudgetOwner owner, int64_t amount, const char* fileName, int gameOwn)
{
    const LoadBudgetRow& row = LoadBudgetRows[kind];
    const int64_t bound = row.bound[owner];
    std::atomic<int64_t>& usage = LoadBudgetUsage[kind][owner];
    if (amount < 0)
        return 0;
    // Nothing to hold fits even where the game's own files took the budget
    // past its bound.
    if (gameOwn || amount == 0) {
        usage += amount;
        return 1;
    }
    int64_t used = usage.load();
    do {
        if (amount > bound - used) {
            ConsolePrintf("'%.900s' would take the %s %s budget past %lld %s; not loaded", fileName ? fileName : "?",
                          LoadBudgetOwnerNames[owner], row.name, (long long)bound, row.unit);
            return 0;
        }
    } while (!usage.compare_exchange_weak(used, used + amount));
    return 1;
}

void LoadBudgetRelease(LoadBudgetKind kind, LoadBudgetOwner owner, int64_t amount)
{
    LoadBudgetUsage[kind][owner] -= amount;
}

int64_t LoadBudgetUsed(LoadBudgetKind kind, LoadBudgetOwner owner) { return LoadBudgetUsage[kind][owner].load(); }

void LoadBudgetReset()
{
    for (auto& kind : LoadBudgetUsage)
        for (auto& used : kind)
            used = 0;
    LoadBudgetCurrent = LoadOwnerStartup;
}
