#include "tests/game/demo_frame_checks.h"
#include "tests/game/race_start_fixture.h"

#include "game/demo.h"
#include "game/demo_script.h"
#include "game/race_tick.h"
#include "game/run_options.h"
#include "tests/support/temp_dir.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int Riders = 3;
constexpr int32_t Ticks = 3000;

// Every body's position and orientation of the three slots at one tick.
struct Bodies {
    dReal values[Riders][BikeBodyCount][7];
    bool operator==(const Bodies& other) const { return memcmp(values, other.values, sizeof values) == 0; }
};

Bodies BodiesNow()
{
    Bodies now;
    for (int slot = 0; slot < Riders; slot++) {
        for (int b = 0; b < BikeBodyCount; b++) {
            dBodyID body = RaceSlots[slot].bike->bodies[b];
            memcpy(now.values[slot][b], dBodyGetPosition(body), 3 * sizeof(dReal));
            memcpy(now.values[slot][b] + 3, dBodyGetQuaternion(body), 4 * sizeof(dReal));
        }
    }
    return now;
}

struct DemoPlaybackTest : RaceStartTest {
    void TearDown() override
    {
        DemoRecordClose();
        DemoPlaybackClose();
        PlayDemoName = nullptr;
        RaceStartTest::TearDown();
    }
    // A playback of "@demos/default.zqdemo" from race start on, each
    // tick's bodies kept; check runs after each tick.
    template <typename Check> std::vector<Bodies> Play(Check check)
    {
        int32_t empty[RaceSlotCount] = {};
        PlayDemoName = "@demos/default.zqdemo";
        RaceStart(empty, 1, 0, 0, 1000, 0);
        std::vector<Bodies> seen;
        for (int32_t tick = 0; tick <= Ticks; tick++) {
            if (tick > 0)
                RaceTick();
            if (!RaceSlots[Riders - 1].bike)
                break;
            check(tick);
            seen.push_back(BodiesNow());
        }
        return seen;
    }
};

}  // namespace

// The scripted rider and two robots on "ravorireve": recorded, every frame
// the live packed state of its slot at its tick; replayed, every frame
// body within two steps of where it was live; replayed again, every body
// the same to the bit.
TEST_F(DemoPlaybackTest, RecordedRacePlaysBackExactly)
{
    ASSERT_TRUE(TrackChoose("ravorireve"));
    int32_t lineup[RaceSlotCount];
    DemoScriptLineup(lineup, Riders - 1);
    RaceClock.tick = 0;
    RaceStart(lineup, 0, 1, 0, 3, 0);
    ASSERT_NE(DemoState.recording, nullptr);
    std::vector<DemoFrame> live;
    std::vector<std::array<double, 3 * Riders>> positions;
    DemoScriptRider script = {0};
    for (int32_t tick = 0; tick <= Ticks; tick++) {
        if (tick > 0) {
            DemoScriptRide(&script, RaceSlots[0].bike);
            RaceTick();
        }
        std::array<double, 3 * Riders> at;
        for (int slot = 0; slot < Riders; slot++) {
            live.push_back(Packed(RaceSlots[slot].bike));
            const dReal* p = dBodyGetPosition(RaceSlots[slot].bike->bodies[FrameBody]);
            for (int k = 0; k < 3; k++)
                at[(size_t)(3 * slot + k)] = p[k];
        }
        positions.push_back(at);
    }
    EXPECT_GT(script.entry, 1);  // he got somewhere
    DemoRecordClose();

    std::string file = ReadWholeFile(user / "Trelmo/demos/default.zqdemo");
    size_t frames = (size_t)(Ticks + 1) * Riders * 39;
    ASSERT_GT(file.size(), frames);
    size_t header = file.size() - frames;
    EXPECT_EQ(file.compare(0, 7, "ZQ05 3 "), 0);
    EXPECT_EQ(std::count(file.begin(), file.begin() + (long)header, '\n'), 2 + 2 * Riders);
    for (size_t i = 0; i < live.size(); i++)
        ASSERT_EQ(0, memcmp(file.data() + header + 39 * i, live[i].data(), 39)) << "frame " << i / Riders;

    // Two steps of a 24-bit fraction of the field, per axis.
    const double step = 2.0 * ActiveTerrain->extent / 16777216.0;
    std::vector<Bodies> first = Play([&](int32_t tick) {
        for (int slot = 0; slot < Riders; slot++) {
            ASSERT_EQ(RaceSlots[slot].controller, SlotRemote);
            const dReal* p = dBodyGetPosition(RaceSlots[slot].bike->bodies[FrameBody]);
            for (int k = 0; k < 3; k++)
                ASSERT_NEAR(p[k], positions[(size_t)tick][(size_t)(3 * slot + k)], step)
                    << "tick " << tick << " slot " << slot << " axis " << k;
        }
    });
    ASSERT_EQ(first.size(), (size_t)Ticks + 1);
    std::vector<Bodies> second = Play([](int32_t) {});
    ASSERT_EQ(second.size(), first.size());
    for (size_t tick = 0; tick < first.size(); tick++)
        ASSERT_TRUE(first[tick] == second[tick]) << "tick " << tick;
}
