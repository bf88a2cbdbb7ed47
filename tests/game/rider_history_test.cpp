#include "bike/bike_scene_reads.h"
#include "game/rider_history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using State = std::array<uint8_t, BikeStateBytes>;

// A state whose every byte is the mark, so tests can tell entries apart.
State Marked(uint8_t mark)
{
    State s;
    s.fill(mark);
    return s;
}

State At(int slot, int32_t T)
{
    State out;
    out.fill(0xee);
    RiderHistoryStateAt(slot, out.data(), T);
    return out;
}

State Blend(const State& a, const State& b, float t)
{
    State out;
    InterpolatePackedState(out.data(), a.data(), b.data(), t);
    return out;
}

uint32_t Field(const State& s, int at, int count)
{
    uint32_t n = 0;
    for (int i = 0; i < count; i++)
        n |= (uint32_t)s[at + i] << (8 * i);
    return n;
}

void SetField(State& s, int at, int count, uint32_t n)
{
    for (int i = 0; i < count; i++)
        s[at + i] = (uint8_t)(n >> (8 * i));
}

// Quaternion (w, x, y, z) as four 16-bit values.
void SetQuaternion(State& s, int at, const double q[4])
{
    for (int i = 0; i < 4; i++)
        SetField(s, at + 2 * i, 2, (uint32_t)((q[i] + 1.0) * 0.5 * 65535.0));
}

double QuaternionValue(const State& s, int at, int i) { return Field(s, at + 2 * i, 2) / 65535.0 * 2.0 - 1.0; }

struct RiderHistoryTest : ::testing::Test {
    void SetUp() override
    {
        for (RaceSlot& slot : RaceSlots)
            slot = {nullptr, SlotRemote};
        RiderHistoryClear();
    }
    // Entries with marks 1, 2, 3 ... at these ticks, oldest first.
    void Fill(int slot, const std::vector<int32_t>& ticks)
    {
        for (size_t i = 0; i < ticks.size(); i++)
            RiderHistoryAppend(slot, ticks[i], Marked((uint8_t)(i + 1)).data());
    }
};

}  // namespace

TEST_F(RiderHistoryTest, AppendAndClear)
{
    Fill(7, {10, 11});
    EXPECT_EQ(RiderHistory[7].head, 2);
    EXPECT_EQ(RiderHistory[7].ticks[2], 11);
    EXPECT_EQ(RiderHistory[7].frames[1][38], 1);
    // The ring wraps after 128 appends.
    for (int i = 0; i < 127; i++)
        RiderHistoryAppend(7, 100 + i, Marked(9).data());
    EXPECT_EQ(RiderHistory[7].head, 1);
    RiderHistory[7].updateTick = 55;
    RiderHistoryClear();
    EXPECT_EQ(RiderHistory[7].head, 0);
    for (int32_t tick : RiderHistory[7].ticks)
        EXPECT_EQ(tick, -1);
    EXPECT_EQ(RiderHistory[7].frames[1][0], 9);
    EXPECT_EQ(RiderHistory[7].updateTick, 55u);
}

// Which entry a tick gives; 0 is the live state (no bike: zeros).
TEST_F(RiderHistoryTest, StateAtPicksEntries)
{
    struct Case {
        const char* what;
        std::vector<int32_t> ticks;
        int32_t T;
        uint8_t mark;
    };
    const Case cases[] = {
        {"on a stored tick", {100, 104, 108}, 104, 2},
        {"on the newest tick", {100, 104, 108}, 108, 3},
        {"after the newest", {100, 104, 108}, 500, 3},
        {"before all, ring not full: the oldest", {100, 104, 108}, 50, 1},
        {"negative T walks past the empty entries", {100, 104}, -20, 0},
        {"nothing stored", {}, 5, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        Fill(3, c.ticks);
        EXPECT_EQ(At(3, c.T), Marked(c.mark)) << c.what;
    }
}

TEST_F(RiderHistoryTest, FullRingNewerThanT)
{
    std::vector<int32_t> ticks;
    for (int i = 0; i < RiderHistoryLength; i++)
        ticks.push_back(1000 + i);
    Fill(0, ticks);
    EXPECT_EQ(At(0, 999), Marked(0));
    // Even T on the oldest tick: every entry walked, none older.
    EXPECT_EQ(At(0, 1000), Marked(0));
    EXPECT_EQ(At(0, 1001), Marked(2));
}

TEST_F(RiderHistoryTest, StateAtBlendsBetweenTicks)
{
    State a = Marked(0), b = Marked(0);
    SetField(a, 0, 3, 1000);
    SetField(b, 0, 3, 1400);
    a[36] = b[36] = 0x32;
    RiderHistoryAppend(5, 100, a.data());
    RiderHistoryAppend(5, 104, b.data());
    State at = At(5, 101);
    EXPECT_EQ(at, Blend(a, b, 0.25f));
    EXPECT_NEAR(Field(at, 0, 3), 1100.0, 1.0);
}

TEST_F(RiderHistoryTest, BlendFields)
{
    const State a = Marked(40), b = Marked(200);
    EXPECT_EQ(Blend(a, b, 0.0f), a);

    State from = Marked(0), to = Marked(0);
    SetField(to, 0, 3, 16777215);  // frame x the whole extent
    SetField(to, 17, 1, 255);      // steering
    SetField(to, 20, 2, 65535);    // rider x
    SetField(to, 37, 2, 65535);    // rpm
    State q = Blend(from, to, 0.25f);
    EXPECT_EQ(Field(q, 0, 3), 4194303u);
    EXPECT_EQ(Field(q, 3, 3), 0u);
    EXPECT_EQ(q[17], 63);
    EXPECT_EQ(Field(q, 20, 2), 16383u);
    EXPECT_EQ(Field(q, 37, 2), 16383u);
}

TEST_F(RiderHistoryTest, WheelWraps)
{
    struct Case {
        uint8_t a, b;
        float t;
        int near;  // the result lies within a step of this, 0 and 255 being one
    };
    const Case cases[] = {
        {250, 5, 0.5f, 0},     // forwards through the full turn
        {5, 250, 0.5f, 0},     // a little way back through zero
        {10, 20, 0.5f, 15},    // forwards
        {20, 10, 0.5f, 15},    // back by less than an eighth
        {100, 60, 0.5f, 207},  // back by more: taken as forwards, wrapped
        {240, 250, 0.5f, 245},
    };
    for (const Case& c : cases) {
        State a = Marked(0), b = Marked(0);
        a[34] = a[35] = c.a;
        b[34] = b[35] = c.b;
        State q = Blend(a, b, c.t);
        int off = std::abs(q[34] - c.near);
        EXPECT_LE(std::min(off, 255 - off), 1) << int(c.a) << " to " << int(c.b) << " gave " << int(q[34]);
        EXPECT_EQ(q[35], q[34]);
    }
}

// q and -q are one rotation: the blend stays at it, where a plain
// per-component blend would pass through zero.
TEST_F(RiderHistoryTest, OppositeSignOrientations)
{
    const double q[4] = {0.8, 0.6, 0.0, 0.0};
    const double minus[4] = {-0.8, -0.6, 0.0, 0.0};
    for (int at : {9, 26}) {
        State a = Marked(0), b = Marked(0);
        SetQuaternion(a, 9, q);
        SetQuaternion(a, 26, q);
        SetQuaternion(b, 9, q);
        SetQuaternion(b, 26, q);
        SetQuaternion(b, at, minus);
        State blend = Blend(a, b, 0.5f);
        double dot = 0.0;
        for (int i = 0; i < 4; i++)
            dot += QuaternionValue(blend, at, i) * minus[i];
        EXPECT_NEAR(dot, 1.0, 1e-3) << "bytes from " << at;
    }
}

TEST_F(RiderHistoryTest, StateByte)
{
    struct Case {
        const char* what;
        uint8_t a, b;
        float t;
        uint8_t out;
    };
    const Case cases[] = {
        {"high nibble from the older state", 0x31, 0xf3, 0.5f, 0x32},
        {"gear truncated", 0x02, 0x05, 0.9f, 0x04},
        {"both feet down: gears blend", 0x09, 0x0b, 0.5f, 0x0a},
        {"foot goes down: gear 1 kept, never 7", 0x01, 0x09, 0.75f, 0x01},
        {"foot comes up", 0x4c, 0x04, 0.5f, 0x4c},
        {"the crash mark blends as a gear does", 0x57, 0x02, 0.9f, 0x52},
    };
    for (const Case& c : cases) {
        State a = Marked(0), b = Marked(0);
        a[36] = c.a;
        b[36] = c.b;
        EXPECT_EQ(Blend(a, b, c.t)[36], c.out) << c.what;
    }
}
