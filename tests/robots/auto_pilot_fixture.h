// A robot on the riding fixture's flat field, with a track of the test's
// own: lap lists of real gates only and a line store the test fills with
// straight lines, the race clock and the standings at their start.
#pragma once

#include "bike/bike_laps.h"
#include "robots/auto_pilot.h"
#include "tests/bike/riding_fixture.h"

#include <cmath>
#include <vector>

struct PilotTest : GroundRide {
    static constexpr int Sections = 4;
    int32_t lapList[Sections] = {0, 1, 2, 3};  // first lap 0, 1; normal lap 2, 3
    std::vector<LineSlot> slots;
    std::vector<int32_t> chosen;
    std::vector<std::vector<LinePoint>> lines;
    void SetUp() override
    {
        GroundRide::SetUp();
        TimingGates.lapList = lapList;
        TimingGates.firstLapCount = TimingGates.firstLapGates = 2;
        TimingGates.normalLapCount = TimingGates.normalLapGates = 2;
        slots.assign(Sections * LineSlotsPerSection, LineSlot{});
        chosen.assign(3 * Sections, 0);
        TimingGates.lines.slots = slots.data();
        TimingGates.lines.chosenIds = chosen.data();
        lines.reserve(64);
        Standings = {};
        RaceClock.startSequenceTick = 640;
        RaceClock.startTick = 1700;
        bike->personality = 1;
    }
    void TearDown() override
    {
        TimingGates = {};
        Standings = {};
        for (RaceSlot& slot : RaceSlots)
            slot = {};
        GroundRide::TearDown();
    }
    // A line of count points 7.5 ft apart (0.25 s at 30 ft/s) from (x, z)
    // along the heading (radians from -z towards -x), at speed.
    LineSlot& Learn(int section, int k, float x, float z, int count, float heading = 0.0f, float speed = 30.0f)
    {
        std::vector<LinePoint>& points = lines.emplace_back();
        for (int i = 0; i < count; i++) {
            float d = 7.5f * (float)i;
            points.push_back({x - d * std::sin(heading), 0.0f, z - d * std::cos(heading), speed, 0.0f});
        }
        LineSlot& slot = slots[(size_t)(section * LineSlotsPerSection + k)];
        slot.points = points.data();
        slot.count = count;
        slot.learnTime = slot.learnTime2 = LineTimeNone;
        slot.bestTime = slot.bestTime2 = LineTimeNone;
        slot.id = ++TimingGates.lines.idCounter;
        return slot;
    }
    // As race start places a robot: the pose resets its working state.
    void PlaceRobot(Bike* b, float x, float z, int personality = 1)
    {
        Place(b, x, z);
        b->personality = personality;
    }
    void At(double seconds) { RaceClock.tick = (int32_t)std::lround(seconds / TickSeconds); }
    // A bike's frame at (x, y, z), upright facing -z, moving at v along -z.
    static void Pose(Bike* b, float x, float y, float z, float v = 0.0f)
    {
        BikeBodiesToStart(b);
        const dReal* p = dBodyGetPosition(b->bodies[FrameBody]);
        BikeTranslate(b, x - (float)p[0], y - (float)p[1], z - (float)p[2]);
        for (dBodyID body : b->bodies)
            dBodySetLinearVel(body, 0, 0, -v);
    }
    void PathOf(Bike* b, std::initializer_list<LinePoint> points)
    {
        b->path.count = 0;
        for (const LinePoint& p : points)
            DynArrayAppend(&b->path, &p);
    }
    static const LinePoint& PathPoint(const Bike* b, int k) { return ((const LinePoint*)b->path.data)[k]; }
    static bool ControlsFinite(const Bike* b)
    {
        for (float c : {b->throttle, b->clutch, b->frontBrake, b->rearBrake, b->steer, b->sitDab})
            if (!std::isfinite(c))
                return false;
        return true;
    }
};
