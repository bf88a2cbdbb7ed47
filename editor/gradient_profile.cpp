// A gradient's profile: straight and cubic Hermite segments between its
// points, and the heights it gives along its axis or round its start.
#include "editor/gradient.h"

#include "common/memory.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The slope of the segment from point a to point b; none over no length.
float SegmentSlope(const Gradient& g, int a, int b)
{
    float run = g.points[b].distance - g.points[a].distance;
    if (!(run != 0))
        return 0;
    float slope = (g.points[b].height - g.points[a].height) / run;
    // A tiny run can overflow the quotient; such a segment counts as level.
    return std::isfinite(slope) ? slope : 0;
}

void Reserve(Gradient* g, int32_t count)
{
    // The pointer is tested too, so a gradient without arrays gets them whatever its capacity
    // says.
    if (count <= g->capacity && g->points)
        return;
    int32_t capacity = g->capacity > 0 ? g->capacity : GradientRoom;
    while (capacity < count)
        capacity *= 2;
    g->points = (GradientPoint*)MustRealloc(g->points, (size_t)capacity * sizeof(GradientPoint));
    g->types = (uint8_t*)MustRealloc(g->types, (size_t)capacity);
    g->capacity = capacity;
}

} // namespace

// At an inner point a straight neighbour sets the slope, the one before first, so a curve leaves
// or meets a line without a kink. Between two curves it is the mean: slopes 2 and 0 give 1.
float GradientPointSlope(const Gradient& g, int i)
{
    int m = g.count - 1;
    if (m < 1)
        return 0;
    if (i <= 0)
        return SegmentSlope(g, 0, 1);
    if (i >= m)
        return SegmentSlope(g, m - 1, m);
    float before = SegmentSlope(g, i - 1, i);
    if (g.types[i - 1] == GradientLine)
        return before;
    float after = SegmentSlope(g, i, i + 1);
    if (g.types[i] == GradientLine)
        return after;
    return (before + after) / 2;
}

float GradientSegmentAt(const Gradient& g, int i, float t)
{
    if (g.count == 0)
        return 0;
    if (i < 0)
        i = 0;
    if (i >= g.count - 1)
        return g.points[g.count - 1].height;
    const GradientPoint& p = g.points[i];
    const GradientPoint& q = g.points[i + 1];
    float length = q.distance - p.distance;
    // The slopes are per unit of distance, but t runs from 0 to 1, so they are scaled by the
    // segment's length.
    float a = GradientPointSlope(g, i) * length;
    float b = GradientPointSlope(g, i + 1) * length;
    float delta = q.height - p.height;
    // Gives p's height at t = 0 and q's at t = 1. From height 0 to 10 with level ends, t = 0.5
    // gives 7.5 - 2.5 = 5.
    return p.height + a * t + (3 * delta - 2 * a - b) * t * t + (a + b - 2 * delta) * t * t * t;
}

// Before the first point and from the last one on, the profile stays at that point's height.
float GradientProfileAt(const Gradient& g, float d)
{
    if (g.count == 0)
        return 0;
    const GradientPoint* p = g.points;
    if (d < p[0].distance)
        return p[0].height;
    for (int i = 0; i + 1 < g.count; ++i) {
        // The upper bound is left out, so points at equal distances never match and run is above
        // 0. With points at 0, 10, 10 and 20, distance 10 takes the height of the third: a step in
        // the profile.
        if (!(p[i].distance <= d && d < p[i + 1].distance))
            continue;
        float run = p[i + 1].distance - p[i].distance;
        if (g.types[i] == GradientCurve)
            return GradientSegmentAt(g, i, (d - p[i].distance) / run);
        return p[i].height + (d - p[i].distance) * (p[i + 1].height - p[i].height) / run;
    }
    return p[g.count - 1].height;
}

float GradientLength(const Gradient& g) { return std::hypot(g.end[0] - g.start[0], g.end[1] - g.start[1]); }

float GradientLinearAt(const Gradient& g, float x, float z)
{
    // A start on its end has no direction: everything is at distance 0.
    float inverse = 1 / GradientLength(g);
    float d = 0;
    if (std::isfinite(inverse)) {
        float ux = (g.end[0] - g.start[0]) * inverse;
        float uz = (g.end[1] - g.start[1]) * inverse;
        // The projection onto the axis. From (0, 0) to (30, 40) the direction is (0.6, 0.8), so
        // the end is at 50 and a place behind the start has a negative distance.
        d = (x - g.start[0]) * ux + (z - g.start[1]) * uz;
    }
    return GradientProfileAt(g, d);
}

float GradientRadialAt(const Gradient& g, float x, float z)
{
    float rx = x - g.start[0], rz = z - g.start[1];
    float ax = g.end[0] - g.start[0], az = g.end[1] - g.start[1];
    float d = std::hypot(rx, rz);
    // Behind the start the part along the axis is taken off, leaving the distance from the axis
    // line. With an axis from (0, 0) to (50, 0), (3, 4) is at 5 and (-3, 4) at 4. Both rules agree
    // where the product is 0, so the ground has no seam there. Coinciding ends give 0 and never
    // reach the division.
    if (rx * ax + rz * az < 0) {
        float length = std::hypot(ax, az);
        float ux = ax / length, uz = az / length;
        float along = rx * ux + rz * uz;
        d = std::hypot(rx - ux * along, rz - uz * along);
    }
    return GradientProfileAt(g, d);
}

// Gradient Placement moves one end of a flat gradient freely and lays its points anew on release;
// one that isn't flat keeps its profile while it is moved or turned.
int GradientIsFlat(const Gradient& g)
{
    if (g.count > 2)
        return 0;
    for (int i = 0; i < g.count; ++i)
        if (g.points[i].height != 0)
            return 0;
    return 1;
}

void GradientPointInsert(Gradient* g, int at, GradientPoint point, uint8_t type)
{
    if (at < 0 || at > g->count)
        return;
    // Must come before the moves below: it may put the arrays elsewhere. An index equal to the
    // count appends.
    Reserve(g, g->count + 1);
    size_t moved = (size_t)(g->count - at);
    memmove(g->points + at + 1, g->points + at, moved * sizeof(GradientPoint));
    memmove(g->types + at + 1, g->types + at, moved);
    g->points[at] = point;
    g->types[at] = type;
    g->count++;
}

void GradientPointAppend(Gradient* g, GradientPoint point, uint8_t type) { GradientPointInsert(g, g->count, point, type); }

void GradientPointRemove(Gradient* g, int at)
{
    if (at < 0 || at >= g->count)
        return;
    size_t moved = (size_t)(g->count - at - 1);
    memmove(g->points + at, g->points + at + 1, moved * sizeof(GradientPoint));
    memmove(g->types + at, g->types + at + 1, moved);
    g->count--;
}

void GradientFree(Gradient* g)
{
    free(g->points);
    free(g->types);
    g->points = nullptr;
    g->types = nullptr;
    // With null pointers and no capacity, the next insert allocates afresh.
    g->count = g->capacity = 0;
}
