#include "common/load_budget.h"

#include "common/console.h"

#include <atomic>

// Each bound is at least 20 times what the game's own data needs at its
// peak and admits at least one file at that kind's own bound.
const LoadBudgetRow LoadBudgetRows[LoadBudgetKindCount] = {
    // The shipped demo's load holds 6.0 MiB of textures, images, frames
    // and fonts; one animation at its frame bound holds 179 MB (its frames
    // and its texture of 4096 x 4096 RGBA with their chains).
    {"image", "bytes", int64_t(256) << 20, 6302365},
    // Every model of the shipped track and of all twenty bikes (a full
    // field may bring them all), levels included: 143,094 vertices and
    // 165,002 triangles. A model with its levels holds at most 512 Ki
    // vertices and 1 Mi triangles.
    {"model vertex", "vertices", int64_t(1) << 22, 143094},
    {"model triangle", "triangles", int64_t(1) << 22, 165002},
    // The shipped tables' ten samples hold 25,600 floats; one sample file
    // at its bound holds 4 Mi, 16 MiB.
    {"sound sample", "bytes", int64_t(32) << 20, 100 << 10},
    // The shipped track's three decals paint 336; one decal may have both
    // edges at DecalEdgeMax (2048 feet).
    {"decal area", "square feet", int64_t(1) << 22, 336},
};

namespace {

std::atomic<int64_t> LoadBudgetUsage[LoadBudgetKindCount];

} // namespace

int LoadBudgetFits(LoadBudgetKind kind, int64_t amount)
{
    return amount >= 0 && amount <= LoadBudgetRows[kind].bound - LoadBudgetUsage[kind].load();
}

int LoadBudgetCharge(LoadBudgetKind kind, int64_t amount, const char* fileName)
{
    const LoadBudgetRow& row = LoadBudgetRows[kind];
    int64_t used = LoadBudgetUsage[kind].load();
    do {
        if (amount < 0 || amount > row.bound - used) {
            ConsolePrintf("'%.900s' would take the %s budget past %lld %s; not loaded", fileName ? fileName : "?",
                          row.name, (long long)row.bound, row.unit);
            return 0;
        }
    } while (!LoadBudgetUsage[kind].compare_exchange_weak(used, used + amount));
    return 1;
}

void LoadBudgetRelease(LoadBudgetKind kind, int64_t amount) { LoadBudgetUsage[kind] -= amount; }

int64_t LoadBudgetUsed(LoadBudgetKind kind) { return LoadBudgetUsage[kind].load(); }

void LoadBudgetReset()
{
    for (auto& used : LoadBudgetUsage)
        used = 0;
}
