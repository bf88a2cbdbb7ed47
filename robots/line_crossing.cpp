// The crossings of a section's lines, the prune's costly step. Each pair
// of lines is tested once (the test is symmetric); a segment of one line
// skips the runs of the other whose box lies wholly on one side of its
// line, and the rest go through a loop of every segment of a run with no
// way out, which the compiler widens. The sides are the same float sums
// SegmentsCross makes, in the same order, so the counts are its own.
#include "robots/line_memory.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Segments under one box.
constexpr int CrossRun = 64;
// Coordinates no larger keep every product of the side sums finite.
constexpr float CrossTameMax = 1e15f;
// The relative rounding error of one float operation.
constexpr double FloatRounding = 0x1p-24;
// Above what float products that underflow can lose.
constexpr double CrossUnderflowRoom = 1e-30;

struct CrossBox {
    double x0, x1, z0, z1;
};

// One line in columns: its points' x and z, each segment's span, the box
// of each run of CrossRun segments and of the whole line.
struct CrossLine {
    int count = 0;
    std::vector<float> x, z, spanX, spanZ;
    std::vector<CrossBox> runs;
    CrossBox all{};
    bool tame = false;  // every x and z finite and within CrossTameMax
};

CrossBox BoxOf(const std::vector<float>& x, const std::vector<float>& z, int first, int last)
{
    auto [x0, x1] = std::minmax_element(x.begin() + first, x.begin() + last + 1);
    auto [z0, z1] = std::minmax_element(z.begin() + first, z.begin() + last + 1);
    return {*x0, *x1, *z0, *z1};
}

void CrossLineFill(CrossLine* line, const LineSlot& slot)
{
    int n = slot.count;
    line->count = n;
    line->tame = true;
    for (int k = 0; k < n; ++k) {
        const LinePoint& p = slot.points[k];
        line->x.push_back(p.x);
        line->z.push_back(p.z);
        line->tame = line->tame && std::fabs(p.x) <= CrossTameMax && std::fabs(p.z) <= CrossTameMax;
    }
    for (int k = 0; k + 1 < n; ++k) {
        line->spanX.push_back(line->x[k + 1] - line->x[k]);
        line->spanZ.push_back(line->z[k + 1] - line->z[k]);
    }
    if (!line->tame)
        return;
    for (int first = 0; first + 1 < n; first += CrossRun)
        line->runs.push_back(BoxOf(line->x, line->z, first, std::min(first + CrossRun, n - 1)));
    line->all = BoxOf(line->x, line->z, 0, n - 1);
}

// 1 when every point of the box lies on one side of the line through a
// and b by more than the rounding of the side sums can reach: then both
// ends of every segment inside get that side, from a as from b, and none
// crosses. The bound is three roundings of the sums' products, taken as
// four for the double sums here; the tame bound keeps them finite.
bool SideClearOfBox(float ax, float az, float bx, float bz, const CrossBox& box)
{
    double ex = (double)bx - ax, ez = (double)bz - az;
    double reachX = std::max({std::fabs(box.x0 - ax), std::fabs(box.x1 - ax), std::fabs(box.x0 - bx),
                              std::fabs(box.x1 - bx)});
    double reachZ = std::max({std::fabs(box.z0 - az), std::fabs(box.z1 - az), std::fabs(box.z0 - bz),
                              std::fabs(box.z1 - bz)});
    double margin = 4 * FloatRounding * (std::fabs(ex) * reachZ + std::fabs(ez) * reachX) + CrossUnderflowRoom;
    double corners[4] = {ex * (box.z0 - az) - ez * (box.x0 - ax), ex * (box.z1 - az) - ez * (box.x0 - ax),
                         ex * (box.z0 - az) - ez * (box.x1 - ax), ex * (box.z1 - az) - ez * (box.x1 - ax)};
    auto [low, high] = std::minmax_element(corners, corners + 4);
    return *low > margin || *high < -margin;
}

// 1 when segment a-b crosses one of the line's segments first .. last - 1
// by both SegmentsCross tests. Twice as wide where the processor has
// AVX2, which brings no fused multiply-add: the same sums either way.
__attribute__((target_clones("avx2", "default"))) int SegmentCrossesRun(float ax, float az, float bx, float bz,
                                                                        const CrossLine& line, int first, int last)
{
    const float *x = line.x.data(), *z = line.z.data(), *spanX = line.spanX.data(), *spanZ = line.spanZ.data();
    float ex = bx - ax, ez = bz - az;
    int any = 0;
    for (int k = first; k < last; ++k) {
        float sideC = ex * (z[k] - az) - ez * (x[k] - ax);
        float sideD = ex * (z[k + 1] - bz) - ez * (x[k + 1] - bx);
        float sideA = spanX[k] * (az - z[k]) - spanZ[k] * (ax - x[k]);
        float sideB = spanX[k] * (bz - z[k + 1]) - spanZ[k] * (bx - x[k + 1]);
        any |= ((sideC >= 0) != (sideD >= 0)) & ((sideA >= 0) != (sideB >= 0));
    }
    return any;
}

bool LinesCross(const CrossLine& a, const CrossLine& b)
{
    // The boxes and the still segment hold for finite sums only.
    bool boxes = a.tame && b.tame;
    for (int m = 0; m + 1 < a.count; ++m) {
        float ax = a.x[m], az = a.z[m], bx = a.x[m + 1], bz = a.z[m + 1];
        // A segment of no length puts every point on the positive side.
        if (boxes && ((ax == bx && az == bz) || SideClearOfBox(ax, az, bx, bz, b.all)))
            continue;
        for (int first = 0, run = 0; first + 1 < b.count; first += CrossRun, ++run) {
            if (boxes && SideClearOfBox(ax, az, bx, bz, b.runs[(size_t)run]))
                continue;
            if (SegmentCrossesRun(ax, az, bx, bz, b, first, std::min(first + CrossRun, b.count - 1)))
                return true;
        }
    }
    return false;
}

} // namespace

void LineCrossingCounts(const LineSlot* slots, int crossings[LineSlotsPerSection])
{
    std::vector<CrossLine> lines(LineSlotsPerSection);
    for (int i = 0; i < LineSlotsPerSection; ++i) {
        crossings[i] = 0;
        if (slots[i].count >= 2)
            CrossLineFill(&lines[(size_t)i], slots[i]);
    }
    for (int i = 0; i < LineSlotsPerSection; ++i)
        for (int j = i + 1; j < LineSlotsPerSection; ++j)
            if (lines[(size_t)i].count >= 2 && lines[(size_t)j].count >= 2 &&
                LinesCross(lines[(size_t)i], lines[(size_t)j])) {
                crossings[i]++;
                crossings[j]++;
            }
}
