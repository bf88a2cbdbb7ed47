#include "bike/bike_scene_reads.h"
#include "bike/bike_setup.h"
#include "bike/dirt_values.h"
#include "bike/net_connection.h"
#include "bike/object_grid_collide.h"
#include "bike/roost.h"
#include "common/console.h"
#include "common/heap_sort.h"
#include "game/race_state.h"
#include "game/race_tick.h"
#include "game/run_options.h"
#include "tests/bike/track_fixture.h"
#include "tests/game/race_fixture.h"
#include "track/track_objects.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

void SlotsEmpty()
{
    for (RaceSlot& slot : RaceSlots)
        slot = {nullptr, SlotRemote};
}

void Offline()
{
    NetConnection = {.noArcade = 0, .socket = -1, .ownSlot = 160, .ownRacePlace = NetWarmUpPlace,
                     .offCourseBias = 10.0f, .offCourseScale = 1.5f, .connectionId = 0, .serverAddress = {}};
}

// The game's bikes on "ravorireve", offline, the gate dropping at 1700.
struct RaceTickTest : RavorireveTest {
    std::vector<BikeHolder> bikes;
    void SetUp() override
    {
        RavorireveTest::SetUp();
        ObjectGridScratchCreate();
        RoostPoolReset();
        SlotsEmpty();
        Offline();
        RaceClock = {};
        RaceClock.tick = 1000;
        RaceClock.startTick = 1700;
        RaceClock.laps = 5;
        Standings.count = 0;
        ResultsFinal = 0;
        FalseStartPenalty = 0;
        ErodeStrength = 0;
    }
    void TearDown() override
    {
        SlotsEmpty();
        bikes.clear();
        Offline();
        ObjectGridScratchFree();
        RavorireveTest::TearDown();
    }
    // A bike at start place p standing on the ground.
    Bike* Rider(int slot, int controller, int place)
    {
        bikes.push_back(BikeMake());
        Bike* bike = bikes.back().get();
        BikeResetPose(bike);
        const StartPlace& at = StartingGate.places[place];
        BikeTranslate(bike, at.position[0], (float)TerrainHeightAt(ActiveTerrain, at.position[0], at.position[2]) + 0.25f,
                      at.position[2]);
        RaceSlots[slot] = {bike, controller};
        return bike;
    }
    static void StartSpotHere(const Bike* bike)
    {
        const dReal* p = dBodyGetPosition(bike->bodies[FrameBody]);
        for (int i = 0; i < 3; ++i)
            StartSpot[i] = (float)p[i];
    }
};

int ConsoleLines(const char* text)
{
    int found = 0;
    for (const auto& line : ConsoleRing.lines)
        found += strstr(line, text) != nullptr;
    return found;
}

} // namespace

// The first rider to throw roost moves on by one slot every tick.
TEST(RaceRoost, OrderRotatesWithTheTick)
{
    struct Case {
        std::vector<int> slots;
        int32_t tick;
        std::vector<int> order;
    };
    const Case cases[] = {
        {{0, 5, 9}, 7, {5, 9, 0}},
        {{0, 5, 9}, 0, {0, 5, 9}},
        {{0, 5, 9}, 8, {9, 0, 5}},
        {{0, 5, 9}, -1, {9, 0, 5}},  // online ticks may run below 0
        {{3}, 12345, {3}},
        {{}, 7, {}},
    };
    Bike record{};
    for (const Case& c : cases) {
        SlotsEmpty();
        for (int slot : c.slots)
            RaceSlots[slot].bike = &record;
        int order[RaceSlotCount];
        int n = RaceRoostOrder(c.tick, order);
        EXPECT_EQ(std::vector<int>(order, order + n), c.order) << "tick " << c.tick;
    }
    SlotsEmpty();
}

// A bike list sorted for the contacts has the fastest first.
TEST_F(PhysicsTest, ContactsPairTheFastestFirst)
{
    BikeHolder slow = BikeMake(), fast = BikeMake(), still = BikeMake();
    dBodySetLinearVel(slow->bodies[FrameBody], 0, -3, 4);
    dBodySetLinearVel(fast->bodies[FrameBody], 20, 0, 0);
    Bike* list[] = {still.get(), slow.get(), fast.get()};
    HeapSort(list, 3, (int)sizeof list[0], CompareRiderSpeed);
    EXPECT_EQ(list[0], fast.get());
    EXPECT_EQ(list[1], slow.get());
    EXPECT_EQ(list[2], still.get());
    EXPECT_EQ(CompareRiderSpeed(&list[2], &list[2]), 0);
}

namespace {

// One gate slat in front of its place on level ground, the gate dropping
// at tick 100.
struct SlatTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_EQ(DynArrayCreate(&Statues, sizeof(Statue)), 1);
        Statue statue{};
        DynArrayAppend(&Statues, &statue);
        StartingGate.count = 1;
        StartingGate.places[0] = {{0, 0, 0}, 0.0f, 1.0f, 0};
        RaceClock = {};
        RaceClock.startTick = 100;
    }
    void TearDown() override
    {
        DynArrayFree(&Statues);
        StartingGate = {};
    }
    float Slat() const { return StartingGate.places[0].slat; }
    Statue* Gate() const { return StatueAt(0); }
    void At(int32_t tick, bool touched = false)
    {
        RaceClock.tick = tick;
        Gate()->lastHitTick = touched ? tick : -1;
        StartGateSlatsUpdate();
    }
    void ExpectTilt(float angle) const
    {
        const float expected[9] = {1, 0, 0, 0, std::cos(angle), std::sin(angle), 0, -std::sin(angle), std::cos(angle)};
        for (int k = 0; k < 9; ++k)
            EXPECT_NEAR(Gate()->frame[k], expected[k], 1e-6f) << "element " << k;
    }
};

} // namespace

// Closed at 3 pi / 16 until the drop, then flat after 16 untouched ticks;
// a tick in which a bike leans on it does not count.
TEST_F(SlatTest, ClosedThenFallingUnlessTouched)
{
    At(99);
    EXPECT_EQ(Slat(), 1.0f);
    ExpectTilt(3.14159265f * 3 / 16);
    At(100);
    EXPECT_EQ(Slat(), 1.0f);
    for (int32_t tick = 101; tick <= 108; ++tick)
        At(tick);
    EXPECT_EQ(Slat(), 0.5f);
    ExpectTilt(0.5f * 3.14159265f * 3 / 16);
    At(109, true);
    At(110, true);
    EXPECT_EQ(Slat(), 0.5f);
    ExpectTilt(0.5f * 3.14159265f * 3 / 16);
    for (int32_t tick = 111; tick <= 117; ++tick)
        At(tick);
    EXPECT_EQ(Slat(), 0.0625f);
    At(118);
    EXPECT_EQ(Slat(), 0.0f);
    ExpectTilt(0.0f);
    // Flat slats are left alone from then on.
    Gate()->frame[0] = 7;
    At(119);
    EXPECT_EQ(Gate()->frame[0], 7);
}

// From 10 s after the drop no slat moves; a place without a slat statue,
// or with an open slat, is passed over.
TEST_F(SlatTest, LeftAloneWhereTheyDoNotApply)
{
    struct Case {
        const char* what;
        int32_t tick;
        int32_t statue;
        float slat;
        float after;
        int framed;
    };
    const Case cases[] = {
        {"10 s after the drop", 100 + 1280, 0, 1.0f, 0.9375f, 1},
        {"one tick later", 100 + 1281, 0, 1.0f, 1.0f, 0},
        {"no statue", 101, -1, 1.0f, 1.0f, 0},
        {"beyond the statues", 101, 1, 1.0f, 1.0f, 0},
        {"open", 101, 0, 0.0f, 0.0f, 0},
    };
    for (const Case& c : cases) {
        StartingGate.places[0].statue = c.statue;
        StartingGate.places[0].slat = c.slat;
        Gate()->frame[0] = 7;
        At(c.tick);
        EXPECT_EQ(Slat(), c.after) << c.what;
        EXPECT_EQ(Gate()->frame[0], c.framed ? 1.0f : 7.0f) << c.what;
    }
}

// The rule alone: moved 3 ft before the drop, held until 1920 ticks after
// it, told once; never started after the drop or while it runs.
TEST_F(PhysicsTest, FalseStartHoldsUntil15SecondsAfterTheDrop)
{
    BikeHolder bike = BikeMake();
    BikeResetPose(bike.get());
    const dReal* p = dBodyGetPosition(bike->bodies[FrameBody]);
    struct Case {
        const char* what;
        int32_t tick;
        float moved;
        int32_t penalty;
    };
    const Case cases[] = {
        {"short of 3 ft", 1000, 2.99f, 0},
        {"3 ft, 700 ticks before the drop", 1000, 3.01f, 1920 + 700},
        {"at the drop", 1700, 3.01f, 1920},
        {"after the drop", 1701, 50.0f, 0},
    };
    RaceClock.startTick = 1700;
    ConsoleClear();  // the lines of earlier tests
    for (const Case& c : cases) {
        FalseStartPenalty = 0;
        for (int i = 0; i < 3; ++i)
            StartSpot[i] = (float)p[i];
        StartSpot[2] -= c.moved;
        RaceClock.tick = c.tick;
        RaceFalseStartRule(bike.get());
        EXPECT_EQ(FalseStartPenalty, c.penalty) << c.what;
    }
    EXPECT_EQ(ConsoleLines("15 second false start penalty"), 2);

    // Held from the next tick on, through tick 1700 + 1920.
    ConsoleClear();
    FalseStartPenalty = 0;
    RaceClock.tick = 1000;
    RaceFalseStartRule(bike.get());
    int32_t lastHeld = 0;
    for (RaceClock.tick = 1001; RaceClock.tick < 4000; ++RaceClock.tick) {
        BikeSetThrottle(bike.get(), 1.0f);
        RaceFalseStartRule(bike.get());
        if (bike->throttle == 0.0f) {
            lastHeld = RaceClock.tick;
            EXPECT_EQ(bike->frontBrake, 1.0f);
            EXPECT_EQ(bike->rearBrake, 1.0f);
            EXPECT_EQ(bike->sitDab, 1.0f);
            EXPECT_EQ(bike->clutch, 0.0f);
        }
    }
    EXPECT_EQ(lastHeld, 1700 + 1920);
    EXPECT_EQ(FalseStartPenalty, 0);
    EXPECT_EQ(ConsoleLines("15 second false start penalty"), 1);
}

// Offline nobody is held; online the local rider is.
TEST_F(RaceTickTest, FalseStartOnlyOnline)
{
    for (int online : {0, 1}) {
        Bike* bike = Rider(3, SlotLocal, 0);
        StartSpotHere(bike);
        StartSpot[0] += 3.5f;
        FalseStartPenalty = 0;
        NetConnection.socket = online ? 5 : -1;
        NetConnection.ownSlot = online ? 3 : 160;
        RaceClock.tick = 1000;
        RaceTick();
        EXPECT_EQ(RaceClock.tick, 1001);
        EXPECT_EQ(FalseStartPenalty, online ? 1920 + 700 : 0) << "online " << online;
    }
}

// A remote rider is carried on by his velocity for the ticks since his
// last update, 64 at most, and not at all for an update stamped ahead.
// Without an own bike nobody collides with anybody.
TEST_F(RaceTickTest, OnlineRemoteRidersExtrapolated)
{
    struct Case {
        const char* what;
        int32_t ticksSince;
        int ownBike;
        float ahead;
    };
    const Case cases[] = {
        {"300 ticks", 300, 1, 64 * 10.0f / 128},
        {"10 ticks", 10, 1, 10 * 10.0f / 128},
        {"just updated", 0, 1, 0.0f},
        {"stamped ahead", -5, 1, 0.0f},
        {"no own bike", 300, 0, 64 * 10.0f / 128},
    };
    NetConnection.socket = 5;
    NetConnection.ownRacePlace = 0;
    for (const Case& c : cases) {
        SlotsEmpty();
        NetConnection.ownSlot = c.ownBike ? 0 : 160;
        if (c.ownBike)
            Rider(0, SlotLocal, 0);
        // Two remote riders on one spot, as out of step as the network
        // leaves them.
        Bike* remote[2] = {Rider(1, SlotRemote, 6), Rider(2, SlotRemote, 6)};
        for (Bike* bike : remote) {
            BikeDisable(bike);
            dBodySetLinearVel(bike->bodies[FrameBody], 10, 0, 0);
        }
        RaceClock.tick = 2000;
        RiderHistory[1].updateTick = (uint32_t)(RaceClock.tick - c.ticksSince);
        RiderHistory[2].updateTick = RiderHistory[1].updateTick;
        RaceTick();
        const dReal* at = dBodyGetPosition(remote[0]->bodies[FrameBody]);
        EXPECT_NEAR(at[0], remote[0]->lastAppliedPositions[FrameBody][0] + c.ahead, 1e-4) << c.what;
        EXPECT_NEAR(at[2], remote[0]->lastAppliedPositions[FrameBody][2], 1e-4) << c.what;
        EXPECT_EQ(dBodyGetLinearVel(remote[0]->bodies[FrameBody])[0], 10) << c.what;
    }
}

// Online the order is refreshed when the new tick ends in nine 1 bits.
TEST_F(RaceTickTest, OnlineResultsEvery512Ticks)
{
    struct Case {
        int online;
        int32_t tick;
        int refreshed;
    };
    const Case cases[] = {{1, 510, 1}, {1, 1022, 1}, {1, 511, 0}, {0, 510, 0}};
    Rider(0, SlotLocal, 0);
    for (const Case& c : cases) {
        NetConnection.socket = c.online ? 5 : -1;
        NetConnection.ownSlot = 0;
        NetConnection.ownRacePlace = 0;  // racing: the results stay open
        RaceClock.tick = c.tick;
        Standings.count = 0;
        RaceTick();
        EXPECT_EQ(Standings.count, c.refreshed) << "tick " << c.tick;
    }
}

namespace {

// Riders' gate logs on the race fixture's lap list, the gate dropping at
// 1000; the tested rider passed his gates at these ticks.
struct OffCourseTest : RaceFixture {
    void SetUp() override
    {
        RaceFixture::SetUp();
        Offline();
        RaceClock.startTick = 1000;
    }
    void TearDown() override
    {
        Offline();
        RaceFixture::TearDown();
    }
};

} // namespace

// Off course once the next gate is not reached within 10 s plus 1.5 times
// the stretch of the best-placed rider who has both its ends.
TEST_F(OffCourseTest, NextGateOverdue)
{
    struct Case {
        const char* what;
        std::vector<int32_t> rider;
        std::vector<std::vector<int32_t>> others;
        int32_t tick;
        int offCourse;
        float bias = 10.0f, scale = 1.5f;
        int finished = 0;
    };
    // The leader rode gate 0 to gate 1 in 500 ticks: 1280 + 750 allowed.
    const std::vector<int32_t> leader = {1400, 1900, 2400};
    const Case cases[] = {
        {"stretch timed, just in time", {1500}, {leader}, 1500 + 2029, 0},
        {"stretch timed, overdue", {1500}, {leader}, 1500 + 2030, 1},
        {"within the bias", {1500}, {leader}, 1500 + 1279, 0},
        {"a missing tick passes the row over", {1500}, {{1400, -1, 2500}, {1450, 1750}}, 1500 + 1280 + 450, 1},
        {"the first row not ahead ends the walk", {1500}, {{1400, -1, 2500}, {1400}}, 100000, 0},
        {"no gate since the drop: no row has gate -1", {}, {leader}, 100000, 0},
        {"one row only", {1500}, {}, 100000, 0},
        {"finished", {1500}, {}, 1500 + 1280, 1, 10.0f, 1.5f, 1},
        {"finished, within the bias", {1500}, {}, 1500 + 1279, 0, 10.0f, 1.5f, 1},
        {"the server's 5 s and 1 times", {1500}, {leader}, 1500 + 640 + 500, 1, 5.0f, 1.0f},
        {"the server's 5 s and 1 times, in time", {1500}, {leader}, 1500 + 640 + 499, 0, 5.0f, 1.0f},
    };
    for (const Case& c : cases) {
        TearDown();
        bikes.clear();
        SetUp();
        NetConnection.offCourseBias = c.bias;
        NetConnection.offCourseScale = c.scale;
        Bike* rider = Rider(9, c.rider);
        rider->finished = c.finished;
        for (size_t r = 0; r < c.others.size(); ++r)
            Rider((int)r, c.others[r]);
        UpdateRaceResults();
        RaceClock.tick = c.tick;
        EXPECT_EQ(RiderOffCourse(rider), c.offCourse) << c.what;
    }
}
