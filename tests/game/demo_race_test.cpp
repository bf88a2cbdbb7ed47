#include "tests/game/race_start_fixture.h"
#include "tests/game/demo_frame_checks.h"

#include "bike/bike_state.h"
#include "game/demo.h"
#include "game/race_leave.h"
#include "game/race_outcome.h"
#include "game/run_options.h"
#include "tests/support/temp_dir.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Frame = DemoFrame;

struct DemoRaceTest : RaceStartTest {
    void TearDown() override
    {
        DemoRecordClose();
        DemoPlaybackClose();
        PlayDemoName = nullptr;
        RaceStartTest::TearDown();
    }
    std::string Recorded() { return ReadWholeFile(user / "Trelmo/demos/default.zqdemo"); }
};

}  // namespace

// A race started with "Record Demo" writes the header and frame set 0; a
// race started to play it back puts the recorded riders into the empty
// places, on the demo's track, with its length and gate drop, posed at
// frame 0.
TEST_F(DemoRaceTest, RecordedAtRaceStartAndPlayedBack)
{
    ASSERT_TRUE(TrackChoose("ravorireve"));
    int32_t lineup[RaceSlotCount] = {LineupRobot, LineupEmpty, LineupRobot};
    RaceStart(lineup, 0, 1, 0, 3, 0);
    ASSERT_NE(DemoState.recording, nullptr);
    int32_t drop = RaceClock.startTick;
    std::vector<Frame> written = {Packed(RaceSlots[0].bike), Packed(RaceSlots[2].bike)};
    std::string numbers[2] = {RaceSlots[0].bike->number, RaceSlots[2].bike->number};
    RaceLeave();
    EXPECT_EQ(DemoState.recording, nullptr);
    std::string file = Recorded();
    std::string header = "ZQ05 2 0 3 " + std::to_string(drop) + "\nravorireve\n";
    ASSERT_EQ(file.compare(0, header.size(), header), 0) << file;
    ASSERT_GT(file.size(), 2u * 39u);
    EXPECT_EQ(file.substr(file.size() - 78), std::string((const char*)written[0].data(), 39) +
                                                 std::string((const char*)written[1].data(), 39));

    // The next race on another track, played back without asking for it:
    // the demo's track and its riders come with it.
    ASSERT_TRUE(TrackChoose("testflat"));
    int32_t empty[RaceSlotCount] = {};
    PlayDemoName = "@demos/default.zqdemo";
    RaceClock.tick = 77;
    RaceStart(empty, 1, 0, 0, 1000, 0);
    ASSERT_STREQ(TrackName.folder, "ravorireve");
    ASSERT_NE(DemoState.playback, nullptr);
    EXPECT_EQ(DemoState.riderCount, 2);
    EXPECT_EQ(RaceLength.extraLaps, 3);
    EXPECT_EQ(RaceClock.startTick, drop);
    EXPECT_EQ(ViewedSlot, 0);
    for (int slot = 0; slot < 2; slot++) {
        Bike* bike = RaceSlots[slot].bike;
        ASSERT_NE(bike, nullptr) << slot;
        EXPECT_EQ(RaceSlots[slot].controller, SlotRemote);
        EXPECT_EQ(bike->number, numbers[slot]);
        SCOPED_TRACE(slot);
        ExpectPosedAt(bike, written[slot].data());
    }
    EXPECT_EQ(RaceSlots[2].bike, nullptr);

    // A demo that will not open: the chosen track, nobody recorded.
    PlayDemoName = "@demos/missing.zqdemo";
    RaceStart(empty, 1, 0, 0, 1000, 0);
    EXPECT_STREQ(TrackName.folder, "testflat");
    EXPECT_EQ(DemoState.playback, nullptr);
    EXPECT_EQ(DemoState.riderCount, 0);
}
