// The flat track's ridden loop: straights joined by quarter circles.
#include "tools/flat_track_layout.h"

#include "common/unit_math.h"

#include <cmath>

namespace {

struct Piece {
    float x0, z0, x1, z1;    // a straight from (x0, z0) to (x1, z1)
    float cx, cz, a0, a1;    // or, when a0 != a1, an arc round (cx, cz)
};

void PieceSample(const Piece& p, std::vector<LayoutPathPoint>& out)
{
    const float r = FlatTrackCornerRadius;
    bool arc = p.a0 != p.a1;
    float length = arc ? r * std::fabs(p.a1 - p.a0) : std::hypot(p.x1 - p.x0, p.z1 - p.z0);
    int steps = (int)std::ceil(length);
    for (int k = 0; k < steps; ++k) {
        float t = (float)k / (float)steps;
        if (arc) {
            float a = p.a0 + (p.a1 - p.a0) * t, turn = p.a1 > p.a0 ? 1.0f : -1.0f;
            out.push_back({p.cx + r * std::cos(a), p.cz + r * std::sin(a), 0, -std::sin(a) * turn, std::cos(a) * turn});
        } else {
            float dx = (p.x1 - p.x0) / length, dz = (p.z1 - p.z0) / length;
            out.push_back({p.x0 + (p.x1 - p.x0) * t, p.z0 + (p.z1 - p.z0) * t, 0, dx, dz});
        }
    }
}

} // namespace

std::vector<LayoutPathPoint> FlatTrackLapPath(int rounds)
{
    const float r = FlatTrackCornerRadius;
    const float w = FlatTrackLoopMin.x, e = FlatTrackLoopMax.x, n = FlatTrackLoopMin.z, s = FlatTrackLoopMax.z;
    const float sx = FlatTrackStart.x, sz = FlatTrackStart.z;
    // North up the west side, east along the north side, south, west, and
    // north again to the start line.
    const Piece pieces[] = {
        {sx, sz, w, n + r, 0, 0, 0, 0},          {0, 0, 0, 0, w + r, n + r, Pi, 1.5f * Pi},
        {w + r, n, e - r, n, 0, 0, 0, 0},        {0, 0, 0, 0, e - r, n + r, 1.5f * Pi, 2 * Pi},
        {e, n + r, e, s - r, 0, 0, 0, 0},        {0, 0, 0, 0, e - r, s - r, 0, 0.5f * Pi},
        {e - r, s, w + r, s, 0, 0, 0, 0},        {0, 0, 0, 0, w + r, s - r, 0.5f * Pi, Pi},
        {w, s - r, sx, sz, 0, 0, 0, 0},
    };
    std::vector<LayoutPathPoint> path;
    for (int round = 0; round < rounds; ++round)
        for (const Piece& p : pieces)
            PieceSample(p, path);
    path.push_back({sx, sz, 0, 0, -1});
    float along = 0;
    for (size_t k = 0; k < path.size(); ++k) {
        if (k > 0)
            along += std::hypot(path[k].x - path[k - 1].x, path[k].z - path[k - 1].z);
        path[k].s = along;
    }
    return path;
}
