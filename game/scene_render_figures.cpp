// The starter, the lap-board holder and the marshals follow the race.
#include "game/scene_render.h"

#include "track/race_values.h"
#include "track/timing_gates.h"
#include "track/track_objects.h"

#include "media/texture.h"
#include "terrain/terrain.h"

#include <algorithm>
#include <cmath>

namespace {

// Race state becomes positions and pictures on the track's billboards; nothing is drawn here.
// Ticks turned into seconds place and pose the starter, the leader's gate count picks the lap
// board, and checkpoint alerts pick the marshals' textures. The two choice functions depend only
// on their arguments, while the update functions write to the shared billboards.
Billboard* FlaggerBillboard(int32_t index) { return BillboardAt(index); }

// Starts the animation of a new picture in place of the old one.
void PictureChange(Billboard* b, unsigned texture, int32_t tick)
{
    // Without this return, an unchanged picture would have its animation restarted on each update.
    if (b->texture == texture)
        return;
    AnimationStop(b->texture);
    b->texture = texture;
    AnimationStart(texture, tick);
}

void StarterUpdate(const SceneRaceView* race)
{
    Billboard* b = FlaggerBillboard(StartFlagger.billboard);
    if (!b)
        return;
    double t = race->tick / (double)TicksPerSecond;
    double t0 = std::floor(race->startSequenceTick / (double)TicksPerSecond);
    float f = 0;
    int pose = StartFlaggerPose(t, t0, StartFlagger.walkSeconds, &f);
    const float* a = StartFlagger.a;
    const float* to = StartFlagger.b;
    b->x = a[0] + (to[0] - a[0]) * f;
    b->y = a[1] + (to[1] - a[1]) * f;
    b->z = a[2] + (to[2] - a[2]) * f;
    // The heights in a and b are offsets above the ground, so the terrain is sampled only once x
    // and z are set.
    b->y += (float)TerrainHeightAt(ActiveTerrain, b->x, b->z);
    PictureChange(b, StartFlagger.poses[pose], race->tick);
}

void LapBoardUpdate(const SceneRaceView* race)
{
    Billboard* b = FlaggerBillboard(LapFlagger.billboard);
    if (!b || race->leaderGates < 0)
        return;
    int board = LapFlaggerBoard(race->leaderGates + 1, TimingGates.firstLapCount, TimingGates.normalLapCount,
                                race->laps, race->halfwayLap);
    PictureChange(b, LapFlagger.boards[board], race->tick);
}

int CheckpointAlert(int32_t checkpoint)
{
    if (checkpoint < 0 || checkpoint >= TimingGates.checkpointCount || !TimingGates.checkpoints)
        return 0;
    return TimingGates.checkpoints[checkpoint].alert != 0;
}

void MarshalsUpdate()
{
    for (int i = 0; i < Flaggers.count; ++i) {
        const Flagger* marshal = FlaggerAt(i);
        Billboard* b = FlaggerBillboard(marshal->billboard);
        if (!b)
            continue;
        int alert = 0;
        for (int c = 0; c < FlaggerCheckpoints; ++c)
            alert |= CheckpointAlert(marshal->checkpoints[c]);
        b->texture = alert ? marshal->alertTexture : marshal->idleTexture;
    }
}

}  // namespace

int StartFlaggerPose(double t, double t0, double walkSeconds, float* walk)
{
    // With t0 5 and walkSeconds 4, t 8 gives (8 - 6) / 4 = 0.5, halfway. With walkSeconds 0 he
    // jumps from a to b at t0 + 1, and pose 3 is skipped.
    double f = walkSeconds > 0 ? (t - (t0 + 1)) / walkSeconds : (t >= t0 + 1 ? 1.0 : 0.0);
    *walk = (float)std::clamp(f, 0.0, 1.0);
    if (t < t0 + 0.1)
        return 0;
    if (t < t0 + 0.4)
        return 1;
    if (t < t0 + 1.0)
        return 2;
    if (t < t0 + 1.0 + walkSeconds)
        return 3;
    return 4;
}

int LapFlaggerBoard(int g, int firstLap, int normalLap, int laps, int halfwayLap)
{
    int lap = 0;
    // With firstLap 10, normalLap 8 and laps 3, g 9 is lap 0, g 10 to 17 lap 1, g 18 lap 2 (board
    // 2) and g 26 lap 3 (board 3).
    if (g >= firstLap)
        lap = normalLap > 0 ? (g - firstLap) / normalLap + 1 : 1;
    if (lap >= laps)
        return 3;
    // Tested before the halfway lap, so board 2 wins when both fall on the same lap.
    if (lap == laps - 1)
        return 2;
    if (lap == halfwayLap)
        return 1;
    return 0;
}

void SceneFiguresUpdate(const SceneRaceView* race)
{
    if (TimingGates.firstLapCount == 0 && TimingGates.normalLapCount == 0)
        return;
    StarterUpdate(race);
    LapBoardUpdate(race);
    MarshalsUpdate();
}
