// The bikes' part of the race scene without a window: ghosts fading near
// the local rider, remote riders hidden online, the draw variants, and the
// alert at a fallen rider's next checkpoint.
#include "bike/bike_draw.h"
#include "bike/bike_scene.h"
#include "bike/bike_scene_reads.h"
#include "bike/net_connection.h"
#include "tests/bike/bike_fixture.h"
#include "tests/support/scene_settings_fixture.h"
#include "track/timing_gates.h"

#include <vector>

namespace {

struct BikeScene : PhysicsTest {
    std::vector<BikeHolder> bikes;
    void SetUp() override
    {
        PhysicsTest::SetUp();
        for (RaceSlot& s : RaceSlots)
            s = {nullptr, SlotRemote};
        Standings = {};
        RaceClock = {};
        NetConnection.socket = -1;
        NetConnection.ownSlot = 160;
        SceneSettingsFixture = {};
    }
    void TearDown() override
    {
        for (RaceSlot& s : RaceSlots)
            s = {nullptr, SlotRemote};
        TimingGates = {};
        bikes.clear();
        PhysicsTest::TearDown();
    }
    // A bike in slot with its frame at (x, 0, 0).
    Bike* Rider(int slot, int controller, float x)
    {
        bikes.push_back(BikeMake());
        Bike* b = bikes.back().get();
        BikeResetPose(b);
        const dReal* p = dBodyGetPosition(b->bodies[FrameBody]);
        BikeTranslate(b, x - (float)p[0], -(float)p[1], -(float)p[2]);
        RaceSlots[slot] = {b, controller};
        return b;
    }
    static std::vector<float> Opacities()
    {
        std::vector<float> a(RaceSlotCount);
        BikeSceneOpacities(a.data());
        return a;
    }
};

TEST_F(BikeScene, GhostsFadeNearTheLocalRider)
{
    Rider(3, SlotLocal, 0);
    struct Case {
        double fade;
        float distance;
        float opacity;
    };
    const Case cases[] = {
        {10, 10, 1}, {10, 20, 1}, {10, 7.5f, 0.5f}, {10, 5, 0}, {10, 1, 0}, {0, 1, 1}, {0, 0, 1},
    };
    int slot = 10;
    for (const Case& c : cases) {
        Rider(slot, SlotRemote, c.distance);
        SceneSettingsFixture.ghostFadeDistance = c.fade;
        EXPECT_NEAR(Opacities()[slot], c.opacity, 1e-5f) << "g " << c.fade << " at " << c.distance;
        RaceSlots[slot++].bike = nullptr;
    }
    // Robots and the local rider never fade; nor does anyone without a
    // local rider.
    SceneSettingsFixture.ghostFadeDistance = 10;
    Rider(20, SlotRobot, 1);
    Rider(21, SlotRemote, 1);
    std::vector<float> a = Opacities();
    EXPECT_EQ(a[20], 1);
    EXPECT_EQ(a[3], 1);
    EXPECT_EQ(a[21], 0);
    RaceSlots[3].bike = nullptr;
    EXPECT_EQ(Opacities()[21], 1);
}

TEST_F(BikeScene, OnlineRemoteRidersHideWhenStaleOrOffCourse)
{
    NetConnection.socket = 5;
    NetConnection.ownSlot = 0;
    Bike* own = Rider(0, SlotRemote, 0);  // online the own slot may be driven from afar too
    Bike* fresh = Rider(1, SlotRemote, 3);
    Rider(2, SlotRemote, 6);
    Bike* off = Rider(3, SlotRemote, 9);
    Rider(4, SlotRobot, 12);
    RaceClock.tick = 10000;
    RiderHistory[1].updateTick = 10000 - 127;
    RiderHistory[2].updateTick = 10000 - 128;
    RiderHistory[3].updateTick = 10000;
    RiderHistory[0].updateTick = 1;
    off->finished = 1;

    std::vector<float> a = Opacities();
    EXPECT_EQ(a[0], 1) << "the own slot is never hidden";
    EXPECT_EQ(a[1], 1);
    EXPECT_EQ(a[2], 0) << "a second without an update";
    EXPECT_EQ(a[3], 0) << "off course while the own rider is not";
    EXPECT_EQ(a[4], 1);

    own->finished = 1;  // off course too: the other stays
    a = Opacities();
    EXPECT_EQ(a[3], 1);
    EXPECT_EQ(a[2], 0);

    // Without an own bike nobody is hidden.
    NetConnection.ownSlot = 160;
    a = Opacities();
    EXPECT_EQ(a[2], 1);
    (void)fresh;
}

TEST_F(BikeScene, TheViewedSlotDrawsInFirstPerson)
{
    EXPECT_EQ(BikeSceneVariant(4, 7), RiderDrawFull);
    EXPECT_EQ(BikeSceneVariant(4, -1), RiderDrawFull);
    EXPECT_EQ(BikeSceneVariant(7, 7), RiderDrawFirstPerson);
    SceneSettingsFixture.hideFirstPersonRider = 1;
    EXPECT_EQ(BikeSceneVariant(7, 7), RiderDrawHidden);
}

TEST_F(BikeScene, AlertAtAFallenRidersNextCheckpoint)
{
    // Six checkpoints; the first lap crosses 0, 1, 2 (as a plain gate), 3;
    // later laps 4, 3, 5.
    std::vector<Checkpoint> checkpoints(6);
    int32_t lapList[] = {0, 1, 100002, 3, 4, 3, 5};
    TimingGates.checkpoints = checkpoints.data();
    TimingGates.checkpointCount = 6;
    TimingGates.lapList = lapList;
    TimingGates.firstLapCount = 4;
    TimingGates.normalLapCount = 3;
    struct Case {
        int gatesPassed;
        int checkpoint;
    };
    const Case cases[] = {{0, 0}, {2, 2}, {3, 3}, {4, 4}, {6, 5}, {7, 4}, {12, 5}};
    Bike* fallen = Rider(9, SlotRobot, 0);
    Rider(8, SlotRobot, 5);  // riding, passed one gate
    for (const Case& c : cases) {
        for (Checkpoint& k : checkpoints)
            k.alert = 1;  // last frame's words are cleared
        fallen->downLatch = 1;
        Standings.count = 2;
        Standings.rows[0] = {9, c.gatesPassed, 0};
        Standings.rows[1] = {8, 1, 0};
        BikeSceneAlerts();
        for (int k = 0; k < 6; k++)
            EXPECT_EQ(checkpoints[k].alert, k == c.checkpoint) << c.gatesPassed << " at " << k;
    }

    // Online a remote rider unheard for a second raises no alert.
    NetConnection.socket = 5;
    RaceSlots[9].controller = SlotRemote;
    RaceClock.tick = 1000;
    RiderHistory[9].updateTick = 1000 - 128;
    BikeSceneAlerts();
    for (const Checkpoint& k : checkpoints)
        EXPECT_EQ(k.alert, 0);
    RiderHistory[9].updateTick = 1000 - 100;
    BikeSceneAlerts();
    EXPECT_EQ(checkpoints[5].alert, 1);

    // Without lap lists the words stay as they are.
    TimingGates.firstLapCount = TimingGates.normalLapCount = 0;
    checkpoints[0].alert = 1;
    BikeSceneAlerts();
    EXPECT_EQ(checkpoints[0].alert, 1);
    EXPECT_EQ(checkpoints[5].alert, 1);
}

} // namespace
