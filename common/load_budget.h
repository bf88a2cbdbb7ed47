// What the caches hold for the loads in use, charged per kind and per
// owner (the start-up set, the track, the race's bikes and riders) to one
// budget each, so that no set of small files, each within its own bound,
// makes the game hold gigabytes, and the files of one owner never refuse
// another's. A cache charges a file to the owner that loaded it when it
// keeps it and gives the charge back to that owner when it frees it (a
// purge before the next track). A file that does not fit takes its
// reader's usual failure path after one log line naming it and the budget.
// The game's own data is charged but always admitted: its total is fixed
// and small, and a player's files must not take it away.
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

enum LoadBudgetOwner : int {
    LoadOwnerStartup,  // loaded before the first track, kept for the run
    LoadOwnerTrack,    // terrain, tiles, decals, sky, billboards, statues
    LoadOwnerRiders,   // the race's bikes and riders, their sounds
    LoadOwnerCount,
};

// Each owner's name in a budget line: "the track's image budget".
extern const char* const LoadBudgetOwnerNames[LoadOwnerCount];

struct LoadBudgetRow {
    const char* name;  // for the log line
    const char* unit;
    int64_t bound[LoadOwnerCount];    // of each owner's budget
    int64_t gameOwn[LoadOwnerCount];  // what the game's own data charges each owner at its peak, for scale
};

// The bounds, in one place, each with the game's own figures beside it.
extern const LoadBudgetRow LoadBudgetRows[LoadBudgetKindCount];
inline int64_t LoadBudgetBound(LoadBudgetKind kind, LoadBudgetOwner owner) { return LoadBudgetRows[kind].bound[owner]; }

// The owner loads are charged to now: the start-up set unless a scope
// says otherwise.
LoadBudgetOwner LoadBudgetOwnerNow();
struct LoadBudgetOwnerScope {
    LoadBudgetOwner saved;
    explicit LoadBudgetOwnerScope(LoadBudgetOwner owner);
    ~LoadBudgetOwnerScope();
    LoadBudgetOwnerScope(const LoadBudgetOwnerScope&) = delete;
    LoadBudgetOwnerScope& operator=(const LoadBudgetOwnerScope&) = delete;
};

// 1 when amount more still fits the owner's budget, charging nothing.
int LoadBudgetFits(LoadBudgetKind kind, LoadBudgetOwner owner, int64_t amount);
// 1 with amount charged to the owner; 0, charging nothing, after a line
// naming the file and the owner's budget when it would go past the bound,
// unless the file is the game's own (gameOwn 1), which always fits.
int LoadBudgetCharge(LoadBudgetKind kind, LoadBudgetOwner owner, int64_t amount, const char* fileName,
                     int gameOwn);
void LoadBudgetRelease(LoadBudgetKind kind, LoadBudgetOwner owner, int64_t amount);
int64_t LoadBudgetUsed(LoadBudgetKind kind, LoadBudgetOwner owner);
// Every budget back to nothing used and the owner to the start-up set,
// for tests.
void LoadBudgetReset();
