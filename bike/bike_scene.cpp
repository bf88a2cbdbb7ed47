// Fallen riders' alerts, ghost fading, hidden remote riders and the bike
// passes of the race scene.
#include "bike/bike_scene.h"

#include "bike/bike.h"
#include "bike/bike_draw.h"
#include "bike/bike_scene_reads.h"
#include "bike/bike_setup.h"
#include "bike/net_connection.h"
#include "common/program_values.h"
#include "media/scene_values.h"
#include "media/view_projection.h"
#include "track/scene_settings.h"
#include "track/timing_gates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double StaleSeconds = 1.0;  // a remote rider unheard for this long is not shown

bool SlotHasBike(int slot) { return slot >= 0 && slot < RaceSlotCount && RaceSlots[slot].bike; }

// A remote rider online whose last state is a second old or more.
bool Stale(int slot)
{
    int64_t age = (int64_t)RaceClock.tick - (int64_t)RiderHistory[slot].updateTick;
    return (double)age * (1.0 / TicksPerSecond) >= StaleSeconds;
}

bool RemoteOther(int slot) { return RaceSlots[slot].controller == SlotRemote && slot != NetConnection.ownSlot; }

// The checkpoint of the lap-list entry a rider who has passed g gates
// crosses next; -1 when there is none.
int NextCheckpoint(int g)
{
    int first = TimingGates.firstLapCount, normal = TimingGates.normalLapCount;
    int position = g;
    if (g >= first) {
        if (normal <= 0)
            return -1;
        position = first + (g - first) % normal;
    }
    if (position < 0 || !TimingGates.lapList)
        return -1;
    int entry = TimingGates.lapList[position];
    if (entry > 99999)
        entry -= 100000;
    return entry >= 0 && entry < TimingGates.checkpointCount ? entry : -1;
}

float Distance(dBodyID a, dBodyID b)
{
    const dReal* p = dBodyGetPosition(a);
    const dReal* q = dBodyGetPosition(b);
    return (float)std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                            (p[2] - q[2]) * (p[2] - q[2]));
}

// Farther than this from its body's origin no part of a bike or its rider
// reaches, even with the limbs stretched out.
constexpr float PartReach = 5.0f;

// Whether a sphere round every body of the bike meets the view's frustum
// as the scene's camera and projection have it; a bike outside it would
// draw no pixel. The robot line's markers draw away from the bike, so
// with them everything is drawn.
bool InSight(const Bike* bike)
{
    if (DebugLevel == 2 || !(ScreenHalfWidth > 0) || !(ScreenHalfHeight > 0))
        return true;
    const dReal* centre = dBodyGetPosition(bike->bodies[FrameBody]);
    float radius = 0;
    for (dBodyID body : bike->bodies)
        radius = std::max(radius, Distance(bike->bodies[FrameBody], body));
    radius += PartReach;
    const float at[3] = {(float)centre[0], (float)centre[1], (float)centre[2]};
    float camera[3];
    ViewCameraPoint(SceneCamera.eye, SceneCamera.rotation, at, camera);
    return ViewSphereVisible(camera, radius, ScreenHalfWidth, ScreenHalfHeight);
}

} // namespace

void BikeSceneAlerts()
{
    if (TimingGates.firstLapCount == 0 && TimingGates.normalLapCount == 0)
        return;
    for (int c = 0; c < TimingGates.checkpointCount; c++)
        TimingGates.checkpoints[c].alert = 0;
    for (int r = 0; r < std::min(Standings.count, RaceSlotCount); r++) {
        const StandingsRow& row = Standings.rows[r];
        if (!SlotHasBike(row.slot) || !BikeIsDown(RaceSlots[row.slot].bike))
            continue;
        if (NetOnline() && RemoteOther(row.slot) && Stale(row.slot))
            continue;
        int checkpoint = NextCheckpoint(row.gatesPassed);
        if (checkpoint >= 0)
            TimingGates.checkpoints[checkpoint].alert = 1;
    }
}

void BikeSceneOpacities(float opacity[RaceSlotCount])
{
    std::fill(opacity, opacity + RaceSlotCount, 1.0f);
    if (!NetOnline()) {
        const Bike* local = nullptr;
        for (int s = 0; s < RaceSlotCount && !local; s++)
            if (RaceSlots[s].controller == SlotLocal && RaceSlots[s].bike)
                local = RaceSlots[s].bike;
        float g = (float)SettingGhostFadeDistance;
        if (!local || !(g != 0))
            return;
        for (int s = 0; s < RaceSlotCount; s++)
            if (RaceSlots[s].bike && RaceSlots[s].controller == SlotRemote) {
                float apart = Distance(RaceSlots[s].bike->bodies[FrameBody], local->bodies[FrameBody]);
                opacity[s] = std::clamp((apart - g / 2) / (g - g / 2), 0.0f, 1.0f);
            }
        return;
    }
    int own = NetConnection.ownSlot;
    if (!SlotHasBike(own))
        return;
    bool ownOff = RiderOffCourse(RaceSlots[own].bike) != 0;
    for (int s = 0; s < RaceSlotCount; s++) {
        if (!RaceSlots[s].bike || !RemoteOther(s))
            continue;
        if (Stale(s) || (!ownOff && RiderOffCourse(RaceSlots[s].bike)))
            opacity[s] = 0;
    }
}

int BikeSceneVariant(int slot, int viewedSlot)
{
    if (slot != viewedSlot)
        return RiderDrawFull;
    return SettingHideFirstPersonRider ? RiderDrawHidden : RiderDrawFirstPerson;
}

void BikeScenePass(const float opacity[RaceSlotCount], const float eye[3], int viewedSlot, int faded)
{
    for (int s = 0; s < RaceSlotCount; s++) {
        Bike* bike = RaceSlots[s].bike;
        if (!bike || (opacity[s] >= 1) == (faded != 0) || !InSight(bike))
            continue;
        if (faded)
            BikeAlpha = opacity[s];
        BikeDraw(bike, BikeSceneVariant(s, viewedSlot), eye);
        BikeAlpha = 1.0f;
    }
}
