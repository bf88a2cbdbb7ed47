// The editor's gradients of "ravorireve": one along the start straight as
// it lies, and one over the finish jump's take-off, a straight run-up into
// a curved lip, so the gradient tools open on something worth shaping.
#include "tools/content.h"
#include "tools/ravorireve_ground.h"
#include "tools/ravorireve_layout.h"

#include "editor/editor.h"
#include "editor/gradient.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Feet along the lap before the finish jump's gap: the run-up's start, the
// foot of the take-off face, the lip and the bottom of its back.
constexpr int RunUp = -62, Face = -52, Lip = -30, Back = -20;

struct Along {
    const std::vector<LayoutPathPoint>& lap;
    const RavorireveGround& ground;

    const LayoutPathPoint& At(int index) const
    {
        int n = (int)lap.size();
        return lap[(size_t)(((index % n) + n) % n)];
    }
    float Height(const LayoutPathPoint& p) const
    {
        int s = ground.samples;
        int i = std::clamp((int)std::lround(p.x / RavorireveSpacing), 0, s - 1);
        int j = std::clamp((int)std::lround(p.z / RavorireveSpacing), 0, s - 1);
        return ground.heights[(size_t)j * (size_t)s + (size_t)i];
    }
};

// A gradient from lap point first to lap point last, its profile the ground
// at the given lap points (as distances from first) with their segment types.
void Add(const Along& along, int first, int last, std::initializer_list<std::pair<int, uint8_t>> points)
{
    GradientAdd();
    Gradient* g = GradientSelected();
    const LayoutPathPoint& a = along.At(first);
    const LayoutPathPoint& b = along.At(last);
    g->start[0] = a.x, g->start[1] = a.z;
    g->end[0] = b.x, g->end[1] = b.z;
    g->count = 0;
    for (auto [index, type] : points)
        GradientPointAppend(g, {std::hypot(along.At(index).x - a.x, along.At(index).z - a.z), along.Height(along.At(index))},
                            type);
}

} // namespace

void ContentRavorireveEdinfo(DataArchive& archive)
{
    const float sun[3] = {1, 1, 1};
    RavorireveGround ground = RavorireveGroundMake(sun);
    std::vector<LayoutPathPoint> lap = RavorireveLapPath(1);
    Along along{lap, ground};
    Editor.gradients = {};
    int straight = LayoutNearest(lap, RavorireveLapPoints[1]);
    int straightEnd = LayoutNearest(lap, RavorireveLapPoints[2]);
    Add(along, straight, straightEnd, {{straight, GradientLine}, {straightEnd, GradientLine}});
    int jump = LayoutNearest(lap, RavorireveFinishJump);
    Add(along, jump + RunUp, jump + Back,
        {{jump + RunUp, GradientLine}, {jump + Face, GradientCurve}, {jump + Lip, GradientCurve},
         {jump + Back, GradientCurve}});
    ArchiveAdd(archive, "ravorireve/edinfo", TrackFileBytes(EdinfoWriteFolder, "edinfo"));
    for (int i = 0; i < Editor.gradients.count; ++i)
        GradientFree(&Editor.gradients.items[i]);
    free(Editor.gradients.items);
    Editor.gradients = {};
}
