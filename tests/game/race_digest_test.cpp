// Three races folded, every body of every bike at every tick, into one
// digest each: the same to the bit with the physics workers at 1, 2 and 8,
// and the same as recorded, so a change meant only to make the race tick
// faster shows whether it moved a single bit.
#include "tests/game/race_start_fixture.h"

#include "bike/physics_threads.h"
#include "game/demo_script.h"
#include "game/race_tick.h"

#include <cstring>
#include <string>
#include <tuple>

namespace {

struct RaceRun {
    uint64_t digest;
    int touchingTicks;  // ticks on which two bikes met
};

struct RaceDigestTest : RaceStartTest {
    uint64_t digest = 0;
    void Fold(const dReal* values, int count)
    {
        unsigned char bytes[4 * sizeof(dReal)];
        memcpy(bytes, values, (size_t)count * sizeof(dReal));
        for (size_t i = 0; i < (size_t)count * sizeof(dReal); i++) {
            digest ^= bytes[i];
            digest *= 1099511628211ull;
        }
    }
    // After race start on the chosen track: lineup raced for ticks, the
    // gate dropping after dropTicks; with scripted set, slot 0 is the
    // demo's scripted rider.
    RaceRun Race(int threads, const int32_t lineup[RaceSlotCount], int32_t dropTicks, int32_t ticks, bool scripted)
    {
        EXPECT_EQ(PhysicsThreadsStart(PhysicsWorld, threads), threads);
        RaceClock.tick = 0;
        RaceStart(lineup, 0, 0, 0, 3, 0);
        RaceClock.startTick = RaceClock.tick + dropTicks;
        digest = 14695981039346656037ull;
        RaceRun run = {};
        DemoScriptRider script = {0};
        for (int32_t t = 0; t < ticks; t++) {
            if (scripted)
                DemoScriptRide(&script, RaceSlots[0].bike);
            RaceTick();
            bool touched = false;
            for (const RaceSlot& slot : RaceSlots) {
                if (!slot.bike)
                    continue;
                touched = touched || slot.bike->lastBikeContactTick == RaceClock.tick - 1;
                for (dBodyID body : slot.bike->bodies) {
                    Fold(dBodyGetPosition(body), 3);
                    Fold(dBodyGetQuaternion(body), 4);
                    Fold(dBodyGetLinearVel(body), 3);
                    Fold(dBodyGetAngularVel(body), 3);
                }
            }
            run.touchingTicks += touched;
        }
        PhysicsThreadsStop();
        run.digest = digest;
        return run;
    }
};

struct DigestCase {
    const char* name;
    const char* track;
    int robots;
    bool scripted;
    int32_t dropTicks, ticks;
    bool touching;
    uint64_t expected;
};

// A full gate on "ravorireve" into the first turns, where bikes touch; the
// race the shipped demo records; a few robots on "testflat". A change
// that alters the race on purpose records the new digests here.
const DigestCase DigestCases[] = {
    {"FullGate", "ravorireve", 40, false, 64, 2500, true, 0xbb92c300349add45ull},
    {"ShippedDemo", "ravorireve", 3, true, 64, 1500, false, 0x1ddef1de31478854ull},
    {"FlatTrack", "testflat", 4, false, 64, 900, false, 0x04e6539872586d2eull},
};

struct RaceDigestCases : RaceDigestTest, testing::WithParamInterface<std::tuple<DigestCase, int>> {};

// Each race on each worker count in a process of its own: the recorded
// digest was taken with one worker.
TEST_P(RaceDigestCases, TheSameToTheBitOnAnyWorkerCount)
{
    const auto& [c, threads] = GetParam();
    ASSERT_TRUE(TrackChoose(c.track));
    int32_t lineup[RaceSlotCount] = {};
    if (c.scripted)
        DemoScriptLineup(lineup, c.robots);
    else
        for (int slot = 0; slot < c.robots; slot++)
            lineup[slot] = LineupRobot;
    RaceRun run = Race(threads, lineup, c.dropTicks, c.ticks, c.scripted);
    if (c.touching) {
        EXPECT_GT(run.touchingTicks, 0) << c.track;
    }
    EXPECT_EQ(run.digest, c.expected) << c.track << " with " << threads << " workers: now 0x" << std::hex
                                      << run.digest;
}

std::string DigestCaseName(const testing::TestParamInfo<std::tuple<DigestCase, int>>& param)
{
    return std::string(std::get<0>(param.param).name) + "_" + std::to_string(std::get<1>(param.param)) + "Workers";
}

INSTANTIATE_TEST_SUITE_P(Races, RaceDigestCases,
                         testing::Combine(testing::ValuesIn(DigestCases), testing::Values(1, 2, 8)), DigestCaseName);

} // namespace
