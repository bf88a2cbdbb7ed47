// One race tick: remote riders posed, contacts made, the world stepped,
// bikes driven, the start gate and the standings moved on.
#include "game/race_tick.h"

#include "bike/bike.h"
#include "bike/bike_collide.h"
#include "bike/bike_scene_reads.h"
#include "bike/bike_setup.h"
#include "bike/bike_step.h"
#include "bike/contact_joint.h"
#include "bike/dirt_values.h"
#include "bike/net_connection.h"
#include "bike/object_grid_collide.h"
#include "bike/physics_threads.h"
#include "bike/physics_world.h"
#include "bike/roost.h"
#include "bike/ruts.h"
#include "common/console.h"
#include "common/heap_sort.h"
#include "common/unit_math.h"
#include "game/demo.h"
#include "game/race_results.h"
#include "game/race_state.h"
#include "game/rider_history.h"
#include "game/run_options.h"
#include "game/time_trial.h"
#include "robots/auto_pilot.h"
#include "robots/rider_gate.h"
#include "terrain/terrain.h"
#include "track/timing_gates.h"
#include "track/track_objects.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int ExtrapolateTicksMax = 64;        // a remote rider is carried on no further
constexpr double FalseStartMoveSquared = 9.0;  // 3 ft from the start spot
constexpr double FalseStartSeconds = 15.0;
constexpr double SlatSeconds = 10.0;           // the slats move until this long after the drop
constexpr double SlatFallPerSecond = 8.0;      // closed to flat in 1/8 s
constexpr float SlatClosedAngle = 3 * Pi / 16;
constexpr int32_t ResultsEveryTicks = 511;     // online the order is refreshed when tick & 511 is 511

bool WarmUp() { return NetConnection.ownRacePlace == NetWarmUpPlace; }

Bike* OwnBike()
{
    int own = NetConnection.ownSlot;
    return own >= 0 && own < RaceSlotCount ? RaceSlots[own].bike : nullptr;
}

bool Remote(int slot) { return RaceSlots[slot].bike && RaceSlots[slot].controller == SlotRemote; }

// Step 1: remote riders carried on from their latest state.
void RemoteRidersPose()
{
    for (int slot = 0; slot < RaceSlotCount; ++slot) {
        if (!Remote(slot))
            continue;
        if (WarmUp()) {
            uint8_t state[BikeStateBytes];
            RiderHistoryStateAt(slot, state, RaceClock.tick - RiderHistoryDelay);
            BikeStateApply(RaceSlots[slot].bike, state, DemoVersion, 1);
            continue;
        }
        int32_t n = RiderHistoryUpdateAge(slot);
        if (n > 0)
            BikeExtrapolate(RaceSlots[slot].bike, std::min(n, ExtrapolateTicksMax));
    }
}

float FrameSpeed(const Bike* bike)
{
    const dReal* v = dBodyGetLinearVel(bike->bodies[FrameBody]);
    float x = (float)v[0], y = (float)v[1], z = (float)v[2];
    return std::sqrt(x * x + y * y + z * z);
}

struct RiderSpeed {
    float speed;
    int index;  // into the tick's places
};

int CompareSpeed(const void* a, const void* b)
{
    float sa = ((const RiderSpeed*)a)->speed, sb = ((const RiderSpeed*)b)->speed;
    if (sa < sb)
        return 1;
    if (sb < sa)
        return -1;
    return 0;
}

int RaceBikes()
{
    int bikes = 0;
    for (const RaceSlot& slot : RaceSlots)
        bikes += slot.bike != nullptr;
    return bikes;
}

// A bike's contacts with the ground and the statues touch no other bike,
// so on the physics threads bikes find theirs at once. Each notes its
// joints, and they are made after, bike by bike, in the order one thread
// makes them.
struct ContactsOwnWork {
    BikePlaces places[RaceSlotCount];
    float reach[RaceSlotCount];
    ContactVec frame[RaceSlotCount];
    bool noting;
};
ContactBatch ContactsOwnBatches[RaceSlotCount];

void ContactsOwn(void* context, int a)
{
    ContactsOwnWork* work = (ContactsOwnWork*)context;
    if (work->noting)
        ContactBatchOpen(&ContactsOwnBatches[a]);
    work->reach[a] = ObjectGridCollideRiderPlaced(&work->places[a]);
    work->frame[a] = BikeFramePlaced(&work->places[a]);
    if (work->noting)
        ContactBatchClose();
}

// Step 3 offline: every simulated bike against the ground, the statues and
// every other, the fastest first in each pair.
void ContactsOffline(int bikes)
{
    // Contacts move no body, so each bike's places, placed shapes and
    // reach hold for the whole step.
    static ContactsOwnWork own;
    BikePlaces* places = own.places;
    const float* reach = own.reach;
    const ContactVec* frame = own.frame;
    int n = 0;
    for (RaceSlot& slot : RaceSlots)
        if (slot.bike && slot.controller != SlotRemote)
            BikePlacesStart(&places[n++], slot.bike);
    own.noting = PhysicsThreadsPay(PhysicsWorld, bikes);
    if (own.noting) {
        PhysicsThreadsFor(n, ContactsOwn, &own);
        for (int a = 0; a < n; ++a)
            ContactBatchMake(&ContactsOwnBatches[a]);
    } else {
        for (int a = 0; a < n; ++a)
            ContactsOwn(&own, a);
    }
    // Sorted with each speed measured once: the same comparisons, so the
    // same order, as CompareRiderSpeed over the bikes. Speeds all apart
    // have one order only, which any sort finds; ties (bikes at rest) and
    // NaN keep the heap sort's own order.
    RiderSpeed speeds[RaceSlotCount], sorted[RaceSlotCount];
    bool apart = true;
    for (int a = 0; a < n; ++a) {
        speeds[a] = {FrameSpeed(places[a].bike), a};
        sorted[a] = speeds[a];
        apart = apart && !std::isnan(speeds[a].speed);
    }
    if (apart) {
        std::sort(sorted, sorted + n, [](const RiderSpeed& x, const RiderSpeed& y) { return x.speed > y.speed; });
        for (int a = 1; a < n && apart; ++a)
            apart = sorted[a - 1].speed > sorted[a].speed;
    }
    if (apart)
        std::copy(sorted, sorted + n, speeds);
    else
        HeapSort(speeds, n, (int)sizeof speeds[0], CompareSpeed);
    // Frames and reaches in that order, a coordinate to an array: each
    // bike's frame tests against all after it run as one loop of their own
    // (the same expression for every pair), then its pairs that reach meet
    // in order.
    float sortedReach[RaceSlotCount], x[RaceSlotCount], y[RaceSlotCount], z[RaceSlotCount];
    for (int a = 0; a < n; ++a) {
        sortedReach[a] = reach[speeds[a].index];
        ContactVec f = frame[speeds[a].index];
        x[a] = f.x;
        y[a] = f.y;
        z[a] = f.z;
    }
    for (int a = 0; a < n; ++a) {
        bool reaches[RaceSlotCount];
        ContactVec f = {x[a], y[a], z[a]};
        for (int b = a + 1; b < n; ++b)
            reaches[b] = BikeFramesReach(f, {x[b], y[b], z[b]}, sortedReach[a], sortedReach[b]);
        for (int b = a + 1; b < n; ++b)
            if (reaches[b])
                BikeCollideBikePlaced(&places[speeds[a].index], &places[speeds[b].index], 0);
    }
}

// Step 3 online: only the own bike is tested, against the remote riders
// heard from in the last second, leaving out an off-course one unless the
// own rider is off course too. Without an own bike there is nothing to
// touch.
void ContactsOnline()
{
    Bike* own = OwnBike();
    if (!own)
        return;
    ObjectGridCollideRider(own);
    if (WarmUp())
        return;
    int ownOff = RiderOffCourse(own);
    Bike* list[RaceSlotCount];
    int n = 0;
    for (int slot = 0; slot < RaceSlotCount; ++slot) {
        if (!Remote(slot) || slot == NetConnection.ownSlot || (double)RiderHistoryUpdateAge(slot) * TickSeconds >= 1.0)
            continue;
        if (ownOff || !RiderOffCourse(RaceSlots[slot].bike))
            list[n++] = RaceSlots[slot].bike;
    }
    HeapSort(list, n, (int)sizeof list[0], CompareRiderSpeed);
    for (int i = 0; i < n; ++i)
        BikeCollideBike(own, list[i], 1);
}

// Step 4.
void RoostEmit()
{
    int order[RaceSlotCount];
    int n = RaceRoostOrder(RaceClock.tick, order);
    for (int k = 0; k < n; ++k)
        BikeRoost(RaceSlots[order[k]].bike, RaceSlots[order[k]].controller != SlotRemote);
}

// After a step on the workers: the next bike's lines are on their way
// while this thread works on the one before.
void FetchBikeAfter(int slot)
{
    for (int next = slot + 1; next < RaceSlotCount; ++next)
        if (RaceSlots[next].bike) {
            PhysicsBikeFetch(RaceSlots[next].bike);
            return;
        }
}

// Step 5: contacts push remote riders this step, but they move on as the
// server last said. Returns 1 when the workers stepped it.
bool WorldStep(bool online, int bikes)
{
    if (online)
        for (int slot = 0; slot < RaceSlotCount; ++slot)
            if (Remote(slot))
                BikeVelocitiesSave(RaceSlots[slot].bike);
    bool threaded = PhysicsStep(PhysicsWorld, TickSeconds, bikes);
    if (threaded)
        FetchBikeAfter(-1);
    dJointGroupEmpty(ContactGroup);
    if (online)
        for (int slot = 0; slot < RaceSlotCount; ++slot)
            if (Remote(slot))
                BikeVelocitiesRestore(RaceSlots[slot].bike);
    return threaded;
}

// Step 7, one slot.
void RiderStep(int slot, bool online)
{
    Bike* bike = RaceSlots[slot].bike;
    int32_t controller = RaceSlots[slot].controller;
    if (controller == SlotRobot)
        AutoPilotDrive(bike);
    if (online && controller == SlotRemote)
        BikeDisable(bike);
    if (online && controller == SlotLocal)
        RaceFalseStartRule(bike);
    BikeStep(bike, controller != SlotRemote);
    if ((!online || controller == SlotLocal) && RiderGateUpdate(bike))
        UpdateRaceResults();
    AutoPilotRiderStepped(slot);
}

} // namespace

int CompareRiderSpeed(const void* a, const void* b)
{
    float sa = FrameSpeed(*(Bike* const*)a);
    float sb = FrameSpeed(*(Bike* const*)b);
    if (sa < sb)
        return 1;
    if (sb < sa)
        return -1;
    return 0;
}

int RaceRoostOrder(int32_t tick, int order[RaceSlotCount])
{
    int occupied[RaceSlotCount];
    int n = 0;
    for (int slot = 0; slot < RaceSlotCount; ++slot)
        if (RaceSlots[slot].bike)
            occupied[n++] = slot;
    for (int k = 0; k < n; ++k) {
        int64_t position = ((int64_t)tick + k) % n;
        order[k] = occupied[position < 0 ? position + n : position];
    }
    return n;
}

void RaceFalseStartRule(Bike* bike)
{
    if (FalseStartPenalty > 0) {
        FalseStartPenalty--;
        BikeSetFrontBrake(bike, 1.0f);
        BikeSetRearBrake(bike, 1.0f);
        BikeSetBackUp(bike, 0.0f);
        BikeSetClutch(bike, 0.0f);
        BikeSetThrottle(bike, 0.0f);
        BikeSetSitDab(bike, 1.0f);
        return;
    }
    if (RaceClock.tick > RaceClock.startTick)
        return;
    const dReal* p = dBodyGetPosition(bike->bodies[FrameBody]);
    double d = 0.0;
    for (int i = 0; i < 3; ++i)
        d += (p[i] - StartSpot[i]) * (p[i] - StartSpot[i]);
    if (d < FalseStartMoveSquared)
        return;
    FalseStartPenalty = (int32_t)(FalseStartSeconds / TickSeconds) + (RaceClock.startTick - RaceClock.tick);
    ConsolePrint("15 second false start penalty");
}

void StartGateSlatsUpdate()
{
    if ((double)RaceClock.tick * TickSeconds > (double)RaceClock.startTick * TickSeconds + SlatSeconds)
        return;
    for (int p = 0; p < StartingGate.count && p < RaceSlotCount; ++p) {
        StartPlace& place = StartingGate.places[p];
        Statue* statue = StatueAt(place.statue);
        if (!statue || !(place.slat > 0.0f))
            continue;
        // A slat a bike leans on stays put while it does.
        if (RaceClock.tick > RaceClock.startTick && statue->lastHitTick != RaceClock.tick)
            place.slat = (float)std::max(0.0, place.slat - SlatFallPerSecond * TickSeconds);
        float theta = place.slat * SlatClosedAngle;
        float c = std::cos(theta), s = std::sin(theta);
        const float tilt[9] = {1, 0, 0, 0, c, s, 0, -s, c};
        float aligned[9];
        TerrainAlignedFrame(aligned, statue->x, statue->z, statue->heading);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                statue->frame[i * 3 + j] = aligned[i * 3] * tilt[j] + aligned[i * 3 + 1] * tilt[3 + j] +
                                           aligned[i * 3 + 2] * tilt[6 + j];
    }
}

void RaceTick()
{
    bool online = NetOnline();
    // Counted once: no bike joins or leaves before the riders have stepped.
    int bikes = RaceBikes();
    if (online)
        RemoteRidersPose();
    TimeTrialNotedLaps notedLaps = TimeTrialNoteLaps();
    if (online)
        ContactsOnline();
    else
        ContactsOffline(bikes);
    RoostEmit();
    bool fetch = WorldStep(online, bikes);
    if (ErodeStrength > 0.0f)
        for (RaceSlot& slot : RaceSlots)
            if (slot.bike && slot.controller != SlotRemote)
                BikeRuts(slot.bike);
    AutoPilotRidersStepOpen();
    for (int slot = 0; slot < RaceSlotCount; ++slot)
        if (RaceSlots[slot].bike) {
            if (fetch)
                FetchBikeAfter(slot);
            RiderStep(slot, online);
        }
    // The next tick's contacts want the workers, and ticks come in runs
    // between frames.
    if (!online)
        PhysicsThreadsWakeAhead(PhysicsWorld, bikes);
    AutoPilotRidersStepClose();
    RoostUpdate();
    StartGateSlatsUpdate();
    RaceClock.tick++;
    if (online && (RaceClock.tick & ResultsEveryTicks) == ResultsEveryTicks)
        UpdateRaceResults();
    DemoRecordTick();
    DemoPlaybackTick();
    if (TimeTrial.active)
        TimeTrialLapChange(notedLaps);
}
