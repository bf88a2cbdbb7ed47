// What the caches hold for the loads in use (the start-up set and one
// track), charged per kind to one budget each, so that no set of small
// files, each within its own bound, makes the game hold gigabytes. A cache
// charges a file when it keeps it and gives the charge back when it frees
// it (a purge before the next track). A file that does not fit takes its
// reader's usual failure path after one log line naming it and the budget.
#pragma once

#include <cstdint>

enum LoadBudgetKind : int {
    LoadBudgetImageBytes,      // GL textures, CPU images, animation frames, fonts
    LoadBudgetModelVertices,   // over every model and level
    LoadBudgetModelTriangles,  // likewise
    LoadBudgetSoundSamples,    // sample bytes over every sound table
    LoadBudgetDecalArea,       // square feet the decals of a terrain paint
    LoadBudgetKindCount,
};

struct LoadBudgetRow {
    const char* name;  // for the log line
    const char* unit;
    int64_t bound;
    int64_t gameOwn;  // the game's own data at its peak, for scale
};

// The bounds, in one place, each with the game's own figure beside it.
extern const LoadBudgetRow LoadBudgetRows[LoadBudgetKindCount];

// 1 when amount more still fits, charging nothing.
int LoadBudgetFits(LoadBudgetKind kind, int64_t amount);
// 1 with amount charged; 0, charging nothing, after a line naming the file
// and the budget when it would go past the bound.
int LoadBudgetCharge(LoadBudgetKind kind, int64_t amount, const char* fileName);
void LoadBudgetRelease(LoadBudgetKind kind, int64_t amount);
int64_t LoadBudgetUsed(LoadBudgetKind kind);
// Every budget back to nothing used, for tests.
void LoadBudgetReset();
