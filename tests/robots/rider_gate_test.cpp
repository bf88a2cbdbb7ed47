// Gate crossings with a bike the test poses each tick: the gate log,
// skipped gates and lap lines, the finish; then a rider carried round the
// small track three times teaching the line store its sections.
#include "robots/rider_gate.h"

#include "bike/bike_laps.h"
#include "game/race_outcome.h"
#include "game/race_results.h"
#include "game/race_state.h"
#include "tests/bike/bike_fixture.h"
#include "tests/robots/line_fixture.h"
#include "tools/flat_track_layout.h"
#include "track/race_values.h"

#include <cmath>
#include <filesystem>

namespace {

struct GateRide : PhysicsTest {
    BikeHolder bike;
    TempDir logs;
    std::string logName = logs / "log.txt";
    std::optional<TestLog> logging;
    char folder[16] = "testflat";

    void SetUp() override
    {
        PhysicsTest::SetUp();
        logging.emplace(logName);
        RaceClock = {};
        RaceClock.laps = 1000;
        Standings = {};
        ResultsFinal = 0;
        bike = BikeMake();
        RaceSlots[0] = {bike.get(), SlotLocal};
        TrackName.folder = folder;
    }
    void TearDown() override
    {
        RaceSlots[0] = {};
        bike.reset();
        TimingGatesFree();
        TrackName.folder = nullptr;
        RunOptions.learn = 0;
        DebugLevel = 0;
        logging.reset();
        PhysicsTest::TearDown();
    }
    // The frame at (x, z) heading h (0 faces -z), moving forward at speed
    // with both wheels on the ground.
    void PoseFrame(float x, float y, float z, float heading, float speed)
    {
        BikeBodiesToStart(bike.get());
        BikeRotate(bike.get(), 0, 1, 0, heading);
        const dReal* p = dBodyGetPosition(bike->bodies[FrameBody]);
        BikeTranslate(bike.get(), x - (float)p[0], y - (float)p[1], z - (float)p[2]);
        for (dBodyID body : bike->bodies)
            dBodySetLinearVel(body, -std::sin(heading) * speed, 0, -std::cos(heading) * speed);
        bike->frontWheel.contactDepth = bike->rearWheel.contactDepth = 0.05f;
    }
    // The front wheel at (x, 0, z), facing -z.
    void PoseWheel(float x, float z)
    {
        BikeBodiesToStart(bike.get());
        const dReal* p = dBodyGetPosition(bike->bodies[FrontWheelBody]);
        BikeTranslate(bike.get(), x - (float)p[0], -(float)p[1], z - (float)p[2]);
    }
    // Identical laps of the small track, 97 recordings each, ridden from
    // tick 0 until the gate count reaches gates.
    static constexpr int LapTicks = 97 * 32;
    void RideLaps(int gates)
    {
        std::vector<LayoutPathPoint> path = FlatTrackLapPath(1);
        const float lapLength = path.back().s;
        auto frameAt = [&](int tick) {
            float s = (float)(tick % LapTicks) * lapLength / LapTicks;
            size_t k = 0;
            while (k + 1 < path.size() && path[k + 1].s <= s)
                k++;
            const LayoutPathPoint& p = path[k];
            PoseFrame(p.x + p.dirX * (s - p.s), FlatTrackHeight + 2, p.z + p.dirZ * (s - p.s),
                      std::atan2(-p.dirX, -p.dirZ), lapLength / LapTicks * 128);
        };
        for (RaceClock.tick = 0; bike->gateCount < gates; RaceClock.tick++) {
            ASSERT_LT(RaceClock.tick, (gates / 4 + 1) * LapTicks);
            frameAt(RaceClock.tick);
            RiderGateUpdate(bike.get());
        }
    }
    // The auto pilot's lines of the log, after "auto pilot: "; the log is
    // closed for good.
    std::vector<std::string> AutoPilotLines()
    {
        std::vector<std::string> lines;
        VoskLogClose();
        std::istringstream in(ReadWholeFile(logName));
        for (std::string line; std::getline(in, line);)
            if (line.find("auto pilot: ") != std::string::npos)
                lines.push_back(line.substr(line.find("auto pilot: ") + 12));
        return lines;
    }
    std::vector<int32_t> Log()
    {
        std::vector<int32_t> log;
        for (int i = 0; i < bike->gateLog.count; ++i)
            log.push_back(BikeGateTick(bike.get(), i));
        return log;
    }
};

// Checkpoints along -z, each facing -z with radius 6, and the lap lists.
void GatesOnALine(const std::vector<float>& z, const std::vector<int32_t>& first, const std::vector<int32_t>& normal)
{
    TimingGatesFree();
    TimingGatesBlock& g = TimingGates;
    g.checkpointCount = (int32_t)z.size();
    g.checkpoints = (Checkpoint*)MustCalloc(z.size(), sizeof(Checkpoint));
    for (size_t i = 0; i < z.size(); ++i) {
        g.checkpoints[i].point[2] = z[i];
        g.checkpoints[i].direction[2] = -1;
        g.checkpoints[i].radius = 6;
    }
    g.lapList = (int32_t*)MustMalloc(sizeof(int32_t) * (first.size() + normal.size()));
    std::copy(first.begin(), first.end(), g.lapList);
    std::copy(normal.begin(), normal.end(), g.lapList + first.size());
    g.firstLapCount = (int32_t)first.size(), g.normalLapCount = (int32_t)normal.size();
    for (int32_t e : first)
        g.firstLapGates += e < LapNoSection;
    for (int32_t e : normal)
        g.normalLapGates += e < LapNoSection;
}

TEST_F(GateRide, CrossingsSkipsLapLinesAndTheFinish)
{
    const std::vector<float> line = {0, -20, -40, -60, -80, -100, -120, -140, -160};
    struct Case {
        const char* what;
        std::vector<float> gates;
        std::vector<int32_t> first, normal;
        int laps;
        std::vector<float> wheel;  // z of the front wheel, one a tick
        int gateCount;
        std::vector<int32_t> log;
        int finished;
        int leaderGates = 0;  // the standings' leader, when set
    } cases[] = {
        {"two gates in one tick: one a tick", {0, -2, -40}, {0, 1, 2}, {0, 1, 2}, 1000, {-3, -3}, 2, {0, 1}, 0},
        {"a gate ridden past", line, {0, 1, 2}, {0, 1, 2}, 1000, {-22}, 2, {-1, 0}, 0},
        {"an unpassed lap line stops the rest", line, {0}, {1, 2}, 1000, {-22, -42, -2, -22}, 2, {2, 3}, 0},
        {"a gap behind is filled", line, {0, 1, 2}, {0, 1, 2}, 1000, {-22, -2, -22}, 2, {1, 2}, 0},
        {"no gap: a gate behind is not taken again", line, {0, 1, 2}, {0, 1, 2}, 1000, {-2, -22, -2}, 2, {0, 1}, 0},
        {"switch points are gates too", line, {0, LapNoSection + 1, 2}, {0, 1, 2}, 1000, {-2, -22, -42}, 3, {0, 1, 2}, 0},
        {"laps 3, F 5, L 4: not at the second lap line", line, {0, 1, 2, 3, 4}, {5, 6, 7, 8}, 3,
         {-2, -22, -42, -62, -82, -102, -122, -142, -162}, 9, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 0},
        {"laps 3, F 5, L 4: the third lap line finishes", line, {0, 1, 2, 3, 4}, {5, 6, 7, 8}, 3,
         {-2, -22, -42, -62, -82, -102, -122, -142, -162, -102, -122, -142, -162, -102},
         13, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 1},
        {"a leader past 12 finishes us at the first lap line", line, {0, 1, 2, 3, 4}, {5, 6, 7, 8}, 3,
         {-2, -22, -42, -62, -82, -102}, 5, {0, 1, 2, 3, 4}, 1, 13},
    };
    for (const Case& k : cases) {
        GatesOnALine(k.gates, k.first, k.normal);
        BikeSetGateCount(bike.get(), 0);
        bike->finished = 0;
        RaceClock.laps = k.laps;
        ResultsFinal = k.leaderGates > 0;  // the standings stay as set
        Standings = {};
        if (k.leaderGates > 0)
            Standings.count = 1, Standings.rows[0] = {0, k.leaderGates, 0};
        for (size_t t = 0; t < k.wheel.size(); ++t) {
            RaceClock.tick = (int32_t)t;
            PoseWheel(0, k.wheel[t]);
            RiderGateUpdate(bike.get());
        }
        EXPECT_EQ(bike->gateCount, k.gateCount) << k.what;
        EXPECT_EQ(Log(), k.log) << k.what;
        EXPECT_EQ(bike->finished, k.finished) << k.what;
    }
    // A finished bike is left alone.
    RaceClock.tick = 99;
    PoseWheel(0, -2);
    RiderGateUpdate(bike.get());
    EXPECT_EQ(bike->gateCount, 5);
}

// Three identical laps of the small track, each 97 recordings long.
TEST_F(GateRide, ThreeLapsTeachEachSectionOnceAndTheFileKeepsThem)
{
    TimingGatesRead("@testflat/timing_gates");
    ASSERT_EQ(TimingGates.firstLapGates, 4);
    ASSERT_EQ(TimingGates.normalLapGates, 4);
    LineMemoryLoad(0);
    ASSERT_GT(LineSectionSlots(0)[0].count, 0);  // the generated lines
    int generated[8];
    for (int s = 0; s < 8; ++s) {
        generated[s] = 0;
        while (LineSectionSlots(s)[generated[s]].count > 0)
            generated[s]++;
    }
    RunOptions.learn = 1;
    DebugLevel = 1;

    RideLaps(12);
    // Entries 4 .. 11 of the lap sequence came a lap apart.
    std::vector<int32_t> log = Log();
    for (int e = 4; e < 12; ++e)
        EXPECT_EQ(log[(size_t)e] - log[(size_t)e - 4], LapTicks) << e;

    std::vector<std::string> lines = AutoPilotLines();
    // The first lap teaches sections 0 to 3 (one gate late each), the
    // second the normal lap's; the third lap's are the second's again.
    ASSERT_EQ(lines.size(), 11u);
    for (int s = 0; s < 8; ++s)
        EXPECT_EQ(lines[(size_t)s].rfind("evicting " + std::to_string(s) + " (times: 7812.50 7812.50", 0), 0u)
            << lines[(size_t)s];
    for (int s = 4; s < 7; ++s)
        EXPECT_EQ(lines[(size_t)s + 4], std::to_string(s) + " rejected (duplicate)");
    // Section 0 ran from tick 0 to the first gate.
    const LineSlot& start = LineSectionSlots(0)[generated[0]];
    EXPECT_EQ(start.learnTime, log[0]);
    EXPECT_EQ(start.learnTime2, log[1]);
    EXPECT_EQ(start.runs, 0);

    // Written with --learn, read back: the learnt lines are in the file.
    LineMemorySave(RunOptions.learn);
    std::vector<LineSlot> learnt;
    for (int s = 0; s < 8; ++s) {
        LineSlot copy = LineSectionSlots(s)[generated[s]];
        ASSERT_GT(copy.count, 0) << s;
        learnt.push_back(copy);
        learnt.back().points = (LinePoint*)malloc(sizeof(LinePoint) * (size_t)copy.count);
        memcpy(learnt.back().points, copy.points, sizeof(LinePoint) * (size_t)copy.count);
    }
    LineMemoryClear();
    LineMemoryLoad(0);
    for (int s = 0; s < 8; ++s) {
        const LineSlot& a = LineSectionSlots(s)[generated[s]];
        const LineSlot& b = learnt[(size_t)s];
        ASSERT_EQ(a.count, b.count) << s;
        EXPECT_EQ(a.learnTime, b.learnTime) << s;
        EXPECT_EQ(a.learnTime2, b.learnTime2) << s;
        for (int i = 0; i < a.count; ++i) {
            EXPECT_NEAR(a.points[i].x, b.points[i].x, 1e-5) << s;
            EXPECT_NEAR(a.points[i].z, b.points[i].z, 1e-5) << s;
            EXPECT_NEAR(a.points[i].speed, b.points[i].speed, 1e-5) << s;
        }
        EXPECT_EQ(LineSectionSlots(s)[generated[s] + 1].count, 0) << s;
        free(b.points);
    }
}

// Section 0 filled towards its bound, the first lap's run offered to it:
// learnt while the section stays within the bound, else refused, and the
// file written after reads back whole.
TEST_F(GateRide, ARunTakingItsSectionPastTheBoundIsNotLearnt)
{
    TimingGatesRead("@testflat/timing_gates");
    RunOptions.learn = 1;
    DebugLevel = 1;
    RideLaps(2);
    int run = 0;
    for (int i = 0; i < LineSlotsPerSection; ++i)
        run = std::max(run, LineSectionSlots(0)[i].count);
    ASSERT_GT(run, 1);
    struct Case {
        int room;  // points the section may still take
        const char* said;
    } cases[] = {{run, "evicting 0 "}, {run - 1, "0 rejected (too long)"}};
    for (const Case& k : cases) {
        TimingGatesRead("@testflat/timing_gates");
        BikeSetGateCount(bike.get(), 0);
        for (DynArray& recording : bike->recordings)
            recording.count = 0;
        bike->spoiledBits = 0;
        for (int i = 0, left = LinePointsPerSectionMax - k.room; left > 0; ++i, left -= LinePointsPerSlotMax) {
            LineSlot& slot = LineSectionSlots(0)[i];
            slot.count = std::min(left, LinePointsPerSlotMax);
            slot.points = (LinePoint*)MustCalloc((size_t)slot.count, sizeof(LinePoint));
            slot.learnTime = slot.learnTime2 = 1;
        }
        int64_t held = LinePointsHeld(0).section;
        RideLaps(2);
        EXPECT_EQ(LinePointsHeld(0).section, k.room == run ? LinePointsPerSectionMax : held) << k.room;
        LineLoadedSkill = 0;
        LineMemorySave(RunOptions.learn);
        int64_t store = LinePointsHeld(0).store;
        LineMemoryClear();
        LineMemoryLoad(0);
        EXPECT_EQ(LinePointsHeld(0).store, store) << k.room;
    }
    // The log: the first ride's line, then the cases'.
    std::vector<std::string> lines = AutoPilotLines();
    ASSERT_EQ(lines.size(), 1 + std::size(cases));
    for (size_t c = 0; c < std::size(cases); ++c)
        EXPECT_EQ(lines[c + 1].rfind(cases[c].said, 0), 0u) << lines[c + 1];
}

// A robot on a straight path along x = 0 through gates 20 ft apart, the
// lines it picked for sections 0, 1 and 2 in a store of six sections.
struct RobotGates : GateRide {
    void SetUp() override
    {
        GateRide::SetUp();
        GatesOnALine({0, -20, -40, -60}, {0, 1, 2}, {0, 1, 2});
        int sections = 6;
        TimingGates.lines.slots = (LineSlot*)MustCalloc((size_t)sections * LineSlotsPerSection, sizeof(LineSlot));
        TimingGates.lines.chosenIds = (int32_t*)MustCalloc((size_t)sections * LineSkillCount, sizeof(int32_t));
        for (int i = 0; i < sections * LineSlotsPerSection; ++i)
            LineSlotReset(&TimingGates.lines.slots[i]);
        for (int s = 0; s < sections; ++s) {
            LineSlot& slot = LineSectionSlots(s)[2];
            slot.points = (LinePoint*)MustMalloc(sizeof(LinePoint) * 2);
            slot.points[0] = {0, 0, 0, 30, 0};
            slot.points[1] = {0, 0, -10, 30, 0};
            slot.count = 2;
            slot.id = 11 + s;
        }
        bike->personality = 1;
        RaceSlots[0].controller = SlotRobot;
        for (int k = 0; k < 30; ++k) {
            LinePoint p = {0, 0, 20 - 10.0f * (float)k, 30, 0};
            DynArrayAppend(&bike->path, &p);
        }
        Picked();
    }
    void Picked() { bike->pickedIds[0] = 11, bike->pickedIds[1] = 12, bike->pickedIds[2] = 13, bike->pickedIds[3] = 0; }
    // The front wheel at (x, z) at tick, the robot aiming past the path
    // point ahead of its frame.
    void At(int32_t tick, float x, float z)
    {
        RaceClock.tick = tick;
        PoseWheel(x, z);
        const dReal* frame = dBodyGetPosition(bike->bodies[FrameBody]);
        bike->pathIndex = (int)std::floor((20 - (float)frame[2]) / 10) + 1;
        RiderGateUpdate(bike.get());
    }
    const LineSlot& Line(int section) { return LineSectionSlots(section)[2]; }
};

TEST_F(RobotGates, CleanSectionsAreCreditedOneGateLate)
{
    At(100, 0, -2);
    At(300, 0, -22);
    EXPECT_EQ(Line(0).runs, 1);
    EXPECT_EQ(Line(0).bestTime, 100);  // timed from tick 0
    EXPECT_EQ(Line(0).bestTime2, 300);
    EXPECT_EQ(Line(0).sumTime, 100);
    EXPECT_EQ(Line(0).sumTime2, 300);
    At(600, 0, -42);
    EXPECT_EQ(Line(1).runs, 1);
    EXPECT_EQ(Line(1).sumTime, 200);
    EXPECT_EQ(Line(1).sumTime2, 500);
    EXPECT_EQ(Line(1).failures, 0);
    EXPECT_EQ(Line(2).runs, 0);  // credited at the next gate
}

TEST_F(RobotGates, AGateCrossedBesideThePathChargesTheSectionJustEnded)
{
    At(100, 0, -2);
    At(300, 0, -22);
    At(600, 5, -42);  // 5 ft beside the path
    EXPECT_EQ(Line(2).failures, 1);
    EXPECT_EQ(Line(1).runs, 0);  // the section before is not credited either
    EXPECT_EQ(Line(1).failures, 0);
    for (int32_t id : bike->pickedIds)
        EXPECT_EQ(id, 0);
}

TEST_F(RobotGates, ACrashWithinASecondOfAGateChargesBothLines)
{
    At(100, 0, -2);
    At(300, 0, -22);
    bike->downLatch = 1;
    At(350, 0, -30);
    EXPECT_EQ(bike->downLatch, 2);
    EXPECT_EQ(Line(2).failures, 1);  // the line ridden now
    EXPECT_EQ(Line(1).failures, 1);  // and the one ridden into the gate
    for (int32_t id : bike->pickedIds)
        EXPECT_EQ(id, 0);

    Picked();
    bike->downLatch = 1;
    At(600, 0, -30);  // long after the gate
    EXPECT_EQ(Line(2).failures, 2);
    EXPECT_EQ(Line(1).failures, 1);
    // At gate count 0 there is no gate behind to charge.
    BikeSetGateCount(bike.get(), 0);
    Picked();
    bike->downLatch = 1;
    At(20, 0, 10);
    EXPECT_EQ(Line(0).failures, 1);
}

} // namespace
