// The prune against its plain first form, kept here as the reference:
// every segment of a line against every segment of every other, then the
// store's own tie rules and worst line. On seeded lines of every kind
// (tangles, lanes, lines along one straight far from the origin where
// rounding decides, repeated points, NaN, infinities and huge
// coordinates) the crossing counts and the slots the prune empties must
// be the reference's to the last one.
#include "tests/robots/line_fixture.h"

#include <cmath>
#include <limits>
#include <random>

namespace {

bool ReferenceLinesCross(const LineSlot& a, const LineSlot& b)
{
    for (int m = 0; m + 1 < a.count; ++m)
        for (int k = 0; k + 1 < b.count; ++k) {
            const float *p = &a.points[m].x, *q = &a.points[m + 1].x;
            const float *r = &b.points[k].x, *s = &b.points[k + 1].x;
            if (SegmentsCross(p, q, r, s) && SegmentsCross(r, s, p, q))
                return true;
        }
    return false;
}

void ReferenceCounts(const LineSlot* slots, int crossings[LineSlotsPerSection])
{
    for (int i = 0; i < LineSlotsPerSection; ++i) {
        crossings[i] = 0;
        for (int j = 0; j < LineSlotsPerSection; ++j)
            if (j != i && slots[i].count >= 2 && slots[j].count >= 2 && ReferenceLinesCross(slots[i], slots[j]))
                crossings[i]++;
    }
}

int ReferenceMostCrossing(const LineSlot* slots)
{
    int crossings[LineSlotsPerSection];
    ReferenceCounts(slots, crossings);
    return LineCrossingPick(slots, crossings);
}

// The slots the plain prune empties, in order.
std::vector<int> ReferencePrune(int sections)
{
    std::vector<int> emptied;
    for (int s = 0; s < sections; ++s) {
        LineSlot* slots = LineSectionSlots(s);
        int used = 0;
        for (int i = 0; i < LineSlotsPerSection; ++i)
            used += slots[i].count > 0;
        auto empty = [&](int pick) {
            if (pick >= 0) {
                emptied.push_back(s * LineSlotsPerSection + pick);
                LineSlotReset(&slots[pick]);
            }
        };
        // The worst is picked once the most crossing line is gone.
        for (; used > 43; used -= 2) {
            empty(ReferenceMostCrossing(slots));
            empty(LineSlotPickWorst(s));
        }
    }
    return emptied;
}

enum LineKind : int { KindTangle, KindLane, KindStraight, KindOffset, KindRepeated, KindHostile, KindFarTangle };

// One section's lines share a straight far from the origin, and a lane
// direction.
struct SectionShape {
    float ox, oz, dx, dz;
};

SectionShape ShapeOf(std::mt19937& random)
{
    std::uniform_real_distribution<float> far(-1e5f, 1e5f), angle(0, 6.2831853f);
    float a = angle(random);
    return {far(random), far(random), std::cos(a), std::sin(a)};
}

// Lines of points from counts.first up to counts.second - 1.
struct PointCounts {
    int first = 0, second = 24;
};

std::vector<LinePoint> SeededLine(std::mt19937& random, const SectionShape& shape, int kind, int lane,
                                  PointCounts counts)
{
    std::uniform_real_distribution<float> unit(-1, 1);
    int count = counts.first + (int)(random() % (unsigned)(counts.second - counts.first));
    std::vector<LinePoint> points;
    float x = 50 * unit(random), z = 50 * unit(random);
    static const float hostile[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity(), 3e38f, -1e20f, 2e15f, 1e15f,
                                    -0.0f, 1e-40f, 0};
    // Tiny steps off the straight: at, near and past the rounding of
    // coordinates of this size.
    float off = std::ldexp(1.0f, (int)(random() % 30) - 20);
    for (int k = 0; k < count; ++k) {
        float t = 400 * unit(random);
        switch (kind) {
        case KindTangle:
            x += 8 * unit(random), z += 8 * unit(random);
            points.push_back({x, 0, z, 30, 0});
            break;
        case KindLane:
            points.push_back({4.0f * (float)lane + 0.5f * unit(random), 1, 10.0f * (float)k, 30, 0});
            break;
        case KindStraight:
            points.push_back({shape.ox + t * shape.dx, 0, shape.oz + t * shape.dz, 30, 0});
            break;
        case KindOffset:
            points.push_back({shape.ox + t * shape.dx - off * shape.dz, 0, shape.oz + t * shape.dz + off * shape.dx,
                              30, 0});
            break;
        case KindRepeated:
            if (k == 0 || random() % 3 == 0)
                x = 20 * unit(random), z = 20 * unit(random);
            points.push_back({x, 0, z, 30, 0});
            break;
        case KindHostile:
            x += 8 * unit(random), z += 8 * unit(random);
            points.push_back({random() % 4 ? x : hostile[random() % std::size(hostile)], 0,
                              random() % 4 ? z : hostile[random() % std::size(hostile)], 30, 0});
            break;
        default:
            x += 8 * unit(random), z += 8 * unit(random);
            points.push_back({shape.ox + x, 0, shape.oz + z, 30, 0});
            break;
        }
    }
    return points;
}

// Sections 0 .. sections - 1 with full or nearly full slots of lines of
// the given kinds, and statistics that leave ties to the tie rules.
void SeededSections(LineStoreTest& store, unsigned seed, int sections, const std::vector<int>& choice,
                    PointCounts counts = {})
{
    std::mt19937 random(seed);
    for (int s = 0; s < sections; ++s) {
        SectionShape shape = ShapeOf(random);
        int used = 40 + (int)(random() % 6);
        for (int i = 0; i < LineSlotsPerSection; ++i) {
            LineSlot& slot = store.Slot(s, i);
            LineSlotReset(&slot);
            if (i >= used)
                continue;
            std::vector<LinePoint> points;
            while (points.empty())
                points = SeededLine(random, shape, choice[random() % choice.size()], i, counts);
            LineStoreTest::Points(slot, points);
            slot.id = s * LineSlotsPerSection + i + 1;
            slot.learnTime2 = 400 + (int)(random() % 4) * 10;
            if (random() % 3 == 0) {
                slot.runs = 1 + (int)(random() % 3);
                slot.sumTime2 = slot.runs * (300 + (int)(random() % 3) * 50);
                slot.failures = (int)(random() % 3);
            }
        }
    }
}

std::vector<int32_t> IdsOf(LineStoreTest& store, int sections)
{
    std::vector<int32_t> ids;
    for (int s = 0; s < sections; ++s)
        for (int i = 0; i < LineSlotsPerSection; ++i)
            ids.push_back(store.Slot(s, i).count > 0 ? store.Slot(s, i).id : 0);
    return ids;
}

struct Outcomes {
    int crossed = 0, clear = 0;  // lines of two points or more
};

// The crossing counts of one section for seeds 0 .. seeds - 1, each with
// the next mix of kinds, against the reference's.
void CountsAsTheReference(LineStoreTest& store, unsigned seeds, const std::vector<std::vector<int>>& mixes,
                          PointCounts counts, Outcomes* outcomes)
{
    for (unsigned seed = 0; seed < seeds; ++seed) {
        SeededSections(store, seed, 1, mixes[seed % mixes.size()], counts);
        int expected[LineSlotsPerSection], got[LineSlotsPerSection];
        ReferenceCounts(LineSectionSlots(0), expected);
        LineCrossingCounts(LineSectionSlots(0), got);
        for (int i = 0; i < LineSlotsPerSection; ++i) {
            ASSERT_EQ(got[i], expected[i]) << "seed " << seed << " slot " << i;
            outcomes->crossed += expected[i] > 0;
            outcomes->clear += expected[i] == 0 && store.Slot(0, i).count >= 2;
        }
    }
}

TEST_F(LineStoreTest, CrossingCountsAreThePlainTestsOnSeededLines)
{
    Make(1, 1);
    Outcomes outcomes;
    CountsAsTheReference(*this, 96,
                         {
                             {KindTangle, KindLane},
                             {KindLane},
                             {KindStraight, KindOffset},
                             {KindStraight, KindOffset, KindTangle},
                             {KindRepeated, KindLane, KindOffset},
                             {KindHostile, KindTangle, KindLane},
                             {KindFarTangle, KindStraight},
                             {KindTangle, KindLane, KindStraight, KindOffset, KindRepeated, KindHostile, KindFarTangle},
                         },
                         {}, &outcomes);
    // Both outcomes came up often enough to mean something.
    EXPECT_GT(outcomes.crossed, 500);
    EXPECT_GT(outcomes.clear, 500);
}

// Lines of more than one run of boxes, so that the runs after the first
// are skipped, tested and crossed too.
TEST_F(LineStoreTest, CrossingCountsAreThePlainTestsOnLongLines)
{
    Make(1, 1);
    Outcomes outcomes;
    CountsAsTheReference(*this, 6,
                         {
                             {KindTangle, KindLane},
                             {KindStraight, KindOffset},
                             {KindTangle, KindLane, KindStraight, KindOffset, KindFarTangle},
                         },
                         {100, 201}, &outcomes);
    EXPECT_GT(outcomes.crossed, 20);
    EXPECT_GT(outcomes.clear, 20);
}

TEST_F(LineStoreTest, PruneEmptiesTheSlotsThePlainPruneEmpties)
{
    Make(3, 1);
    int changed = 0;
    for (unsigned seed = 0; seed < 24; ++seed) {
        std::vector<int> kinds = {KindTangle,   KindLane,    KindStraight, KindOffset,
                                  KindRepeated, KindHostile, KindFarTangle};
        SeededSections(*this, seed, 3, kinds);
        std::vector<int32_t> before = IdsOf(*this, 3);
        std::vector<int> emptied = ReferencePrune(3);
        std::vector<int32_t> expected = IdsOf(*this, 3);
        SeededSections(*this, seed, 3, kinds);
        ASSERT_EQ(IdsOf(*this, 3), before);
        LineMemoryPrune();
        EXPECT_EQ(IdsOf(*this, 3), expected) << "seed " << seed;
        changed += (int)emptied.size();
    }
    EXPECT_GT(changed, 24);
}

} // namespace
