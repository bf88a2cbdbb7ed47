// Smooth paths through the layout's points: Catmull-Rom curves sampled by
// length.
#include "tools/ravorireve_layout.h"

#include <cmath>
#include <span>

namespace {

// The curve starts at p1 for t = 0 and reaches p2 at t = 1; p0 and p3 only bend it, so
// neighbouring segments meet at the shared point with the same tangent.
LayoutPoint CatmullRom(LayoutPoint p0, LayoutPoint p1, LayoutPoint p2, LayoutPoint p3, float t)
{
    float t2 = t * t, t3 = t2 * t;
    auto blend = [&](float a, float b, float c, float d) {
        return 0.5f * (2 * b + (c - a) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (3 * b - a - 3 * c + d) * t3);
    };
    return {blend(p0.x, p1.x, p2.x, p3.x), blend(p0.z, p1.z, p2.z, p3.z)};
}

// A fine polyline through the points, then resampled every step feet.
std::vector<LayoutPathPoint> PathThrough(std::span<const LayoutPoint> points, bool closed, float step)
{
    int count = (int)points.size();
    // A closed path wraps its indices, so -1 is the last point. An open one repeats its end
    // points, which gives the first and last segments the outer neighbours they need.
    auto at = [&](int i) {
        if (closed)
            return points[(size_t)((i % count + count) % count)];
        return points[(size_t)(i < 0 ? 0 : i >= count ? count - 1 : i)];
    };
    std::vector<LayoutPoint> fine;
    int segments = closed ? count : count - 1;
    constexpr int Steps = 64;
    for (int i = 0; i < segments; i++)
        for (int k = 0; k < Steps; k++)
            fine.push_back(CatmullRom(at(i - 1), at(i), at(i + 1), at(i + 2), (float)k / Steps));
    // t stops at 63/64 in each segment, so the final end point has to be added.
    fine.push_back(closed ? points[0] : points[(size_t)count - 1]);

    std::vector<LayoutPathPoint> path;
    float travelled = 0, nextAt = 0;
    for (size_t k = 0; k + 1 < fine.size(); k++) {
        LayoutPoint a = fine[k], b = fine[k + 1];
        float length = std::hypot(b.x - a.x, b.z - a.z);
        if (length <= 0)
            continue;
        // nextAt carries over from piece to piece, which keeps the spacing even along the
        // polyline. With step 1 and pieces 0.6 long, the second piece holds the point at 1, two
        // thirds along it. The step must be above zero or this loop would not end, and a remainder
        // shorter than a step gets no point.
        while (nextAt <= travelled + length) {
            float t = (nextAt - travelled) / length;
            path.push_back({a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t, nextAt, (b.x - a.x) / length,
                            (b.z - a.z) / length});
            nextAt += step;
        }
        travelled += length;
    }
    return path;
}

} // namespace

std::vector<LayoutPathPoint> RavorireveLapPath(float step) { return PathThrough(RavorireveLapPoints, true, step); }

std::vector<LayoutPathPoint> RavorireveChutePath(float step)
{
    return PathThrough(RavorireveChutePoints, false, step);
}

// Returns an index, the earliest on a tie. An empty path also gives 0, so the path must have
// points before the result is used to index it.
int LayoutNearest(const std::vector<LayoutPathPoint>& path, LayoutPoint p)
{
    int best = 0;
    float bestDistance = INFINITY;
    for (size_t k = 0; k < path.size(); k++) {
        float d = std::hypot(path[k].x - p.x, path[k].z - p.z);
        if (d < bestDistance) {
            bestDistance = d;
            best = (int)k;
        }
    }
    return best;
}
