// The furniture of "ravorireve", placed from its layout: the start places
// behind the gate, the checkpoints and both lap lists, hay bales round the
// outside of the turns, tyre stacks on their insides, the timing tower by
// the finish line, banners along the start chute, trees across the field,
// and the flaggers. The track's own writers write the files, so what the
// game reads is what its editor would save.
#include "tools/content.h"
#include "tools/canvas.h"
#include "tools/ravorireve_ground.h"
#include "tools/ravorireve_layout.h"
#include "tools/racing_lines.h"

#include "common/strings.h"
#include "track/timing_gates.h"
#include "track/track_objects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int StartPlaces = 12;
constexpr float StartPlaceSpacing = 4.2f;
constexpr float LapStep = 2.0f;  // feet between the placing paths' points
constexpr float GateRadius = RavorireveTrackHalfWidth + 6;
constexpr float Clearance = RavorireveTrackHalfWidth + 3;  // centreline to the nearest object

struct Checkpoints {
    std::vector<Checkpoint> gates;
    std::vector<int32_t> firstLap, normalLap;
};

struct Placed {
    const std::vector<LayoutPathPoint>& lap;
    const std::vector<LayoutPathPoint>& chute;
    const RavorireveGround& ground;

    const LayoutPathPoint& LapAt(LayoutPoint p) const { return lap[(size_t)LayoutNearest(lap, p)]; }
    const LayoutPathPoint& LapAt(int index) const
    {
        int n = (int)lap.size();
        return lap[(size_t)(((index % n) + n) % n)];
    }
    float GroundAt(float x, float z) const
    {
        int s = ground.samples;
        int i = std::clamp((int)lroundf(x / RavorireveSpacing), 0, s - 1);
        int j = std::clamp((int)lroundf(z / RavorireveSpacing), 0, s - 1);
        return ground.heights[(size_t)j * (size_t)s + (size_t)i];
    }
    // Feet from the nearest centreline, the start chute's included.
    float TrackDistance(float x, float z) const
    {
        float best = INFINITY;
        for (const auto* path : {&lap, &chute})
            for (const LayoutPathPoint& p : *path)
                best = std::min(best, std::hypot(p.x - x, p.z - z));
        return best;
    }
};

// +1 when the lap turns left (towards (-dirZ, dirX)) round index, -1 right.
float TurnSide(const Placed& at, int index)
{
    const LayoutPathPoint &a = at.LapAt(index - 4), &b = at.LapAt(index + 4);
    return a.dirX * b.dirZ - a.dirZ * b.dirX >= 0 ? 1.0f : -1.0f;
}

Checkpoint GateAt(const Placed& at, const LayoutPathPoint& p, float radius)
{
    Checkpoint c{};
    c.point[0] = p.x, c.point[1] = at.GroundAt(p.x, p.z), c.point[2] = p.z;
    c.direction[0] = p.dirX, c.direction[2] = p.dirZ;
    c.radius = radius;
    return c;
}

// Gate 0 closes the start chute; 1 to 10 follow the lap from the start
// straight to the bottom berm, the finish line being 9. The tabletop and
// the bottom berm are gates without sections of their own.
Checkpoints CheckpointsMake(const Placed& at)
{
    Checkpoints c;
    const LayoutPathPoint& chuteEnd = at.chute[(size_t)LayoutNearest(at.chute, {318, 670})];
    c.gates.push_back(GateAt(at, chuteEnd, RavorireveChuteHalfWidth + 4));
    // A gate of its own starts a section, where a robot may switch to
    // another line: never in the air. The double's and the rhythm's gates
    // stand on the ground past their last landing.
    const struct {
        LayoutPoint place;
        float after;  // feet along the lap
    } lapGates[] = {{{300, 500}, 0},         {RavorireveFirstTurn, 0},  {RavorireveTabletop, 0},
                    {RavorireveDouble, 50},  {RavorireveEastBerm, 0},   {RavorireveRhythm, 120},
                    {RavorireveWestTurn, 0}, {RavorireveWhoopsEnd, 0},  {RavorireveFinishLine, 0},
                    {RavorireveBottomBerm, 0}};
    for (const auto& g : lapGates) {
        int i = LayoutNearest(at.lap, g.place) + (int)(g.after / LapStep);
        c.gates.push_back(GateAt(at, at.LapAt(i), GateRadius));
    }
    c.firstLap = {0, 1, 2, LapNoSection + 3, 4, 5, 6, 7, 8, 9};
    c.normalLap = {LapNoSection + 10, 1, 2, LapNoSection + 3, 4, 5, 6, 7, 8, 9};
    return c;
}

// Records that only name their parts: the generator loads nothing.
void StatuePut(float x, float z, float heading, const char* model, const char* texture, const char* shape)
{
    Statue s{};
    s.x = x, s.z = z, s.heading = heading;
    s.modelName = InternString(model), s.textureName = InternString(texture), s.shapeName = InternString(shape);
    StatueAppend(&s);
}

void BillboardPut(float x, float z, float size, float size2, const char* texture, const unsigned char tint[3])
{
    Billboard b{};
    b.x = x, b.z = z, b.size = size, b.size2 = size2;
    b.tint[0] = tint[0], b.tint[1] = tint[1], b.tint[2] = tint[2], b.tint[3] = 255;
    b.textureName = InternString(texture);
    BillboardAppend(&b);
}

constexpr unsigned char White[3] = {255, 255, 255}, Orange[3] = {255, 128, 0};

// The model's x axis along the direction (dx, dz).
float HeadingAlong(float dx, float dz) { return atan2f(-dz, dx); }

// Objects along the lap from first to last (path indices), beside it at
// offset feet on side (+1 the left of the riding direction).
template <typename Put> void AlongLap(const Placed& at, int first, int last, int step, float side, float offset, Put put)
{
    for (int k = first; k <= last; k += step) {
        const LayoutPathPoint& p = at.LapAt(k);
        float x = p.x - p.dirZ * side * offset, z = p.z + p.dirX * side * offset;
        if (at.TrackDistance(x, z) >= Clearance)
            put(x, z, p);
    }
}

void StatuesPlace(const Placed& at)
{
    // Hay bales round the outside of the four big turns, all of one model.
    for (LayoutPoint turn : {RavorireveFirstTurn, RavorireveEastBerm, RavorireveWestTurn, RavorireveBottomBerm}) {
        int i = LayoutNearest(at.lap, turn);
        float outside = -TurnSide(at, i);
        AlongLap(at, i - 12, i + 12, 3, outside, Clearance + 1.5f, [](float x, float z, const LayoutPathPoint& p) {
            StatuePut(x, z, HeadingAlong(p.dirX, p.dirZ), "@hay_bale.kw", "@hay_bale.png", "@hay_bale.shp");
        });
    }
    // Tyre stacks on the insides of the first turn and the bottom berm; the
    // middle one of the first turn turns to face the viewer.
    for (LayoutPoint turn : {RavorireveFirstTurn, RavorireveBottomBerm}) {
        int i = LayoutNearest(at.lap, turn);
        AlongLap(at, i - 4, i + 4, 4, TurnSide(at, i), Clearance + 1.5f,
                 [&](float x, float z, const LayoutPathPoint& p) {
                     bool facing = turn.x == RavorireveFirstTurn.x && &p == &at.LapAt(i);
                     StatuePut(x, z, facing ? 4.0f : 0.0f, "@tyre_stack.kw", "@tyre_stack.ppm", "@tyre_stack.shp");
                 });
    }
    // The timing tower beside the finish line, facing the track.
    int finish = LayoutNearest(at.lap, RavorireveFinishLine);
    float outside = -TurnSide(at, finish);
    AlongLap(at, finish, finish, 1, outside, Clearance + 16, [](float x, float z, const LayoutPathPoint& p) {
        StatuePut(x, z, HeadingAlong(p.dirX, p.dirZ), "@tower.kw", "@tower.ppm", "@tower.shp");
    });
}

void BillboardsPlace(const Placed& at)
{
    // Banners down both sides of the start chute, every third one orange.
    int banner = 0;
    int gate = LayoutNearest(at.chute, RavorireveStartGate);
    for (int k = gate + 15; k < gate + 95 && k < (int)at.chute.size(); k += 13)
        for (float side : {-1.0f, 1.0f}) {
            const LayoutPathPoint& p = at.chute[(size_t)k];
            float offset = side * (RavorireveChuteHalfWidth + 6);
            float x = p.x - p.dirZ * offset, z = p.z + p.dirX * offset;
            if (at.TrackDistance(x, z) >= RavorireveChuteHalfWidth + 4)
                BillboardPut(x, z, 4, 4, "@banner.png", banner++ % 3 == 2 ? Orange : White);
        }
    // Trees scattered over the field, clear of the track.
    for (float z = 40; z < RavorireveExtent - 40; z += 46)
        for (float x = 40; x < RavorireveExtent - 40; x += 46) {
            int ix = (int)x, iz = (int)z;
            if (HashNoise(ix, iz, 91) > 0.4f)
                continue;
            float tx = x + (HashNoise(ix, iz, 92) - 0.5f) * 30, tz = z + (HashNoise(ix, iz, 93) - 0.5f) * 30;
            if (at.TrackDistance(tx, tz) < RavorireveChuteHalfWidth + 20)
                continue;
            BillboardPut(tx, tz, 20 + 10 * HashNoise(ix, iz, 94), 0.5f, "@tree.png", White);
        }
}

// "flaggers" has no writer in the game: the starter in front of the gate
// walking off to its side, the lap-board holder by the finish line, then
// a marshal at each place that riders fall at, watching its gates.
std::string FlaggersText(const Placed& at)
{
    char line[512];
    std::string text;
    const float gx = RavorireveStartGate.x, gz = RavorireveStartGate.z;
    snprintf(line, sizeof line, "[ %g 0 %g ] [ %g 0 %g ] 6 0.5 1.5\n", gx, gz - 14, gx + RavorireveChuteHalfWidth + 4,
             gz - 10);
    text += line;
    text += "@starter1.png @starter2.png @starter3.png @starter4.png @starter5.png\n";
    int finish = LayoutNearest(at.lap, RavorireveFinishLine);
    AlongLap(at, finish + 2, finish + 2, 1, TurnSide(at, finish), Clearance + 3,
             [&](float x, float z, const LayoutPathPoint&) {
                 snprintf(line, sizeof line, "[ %g 0 %g ] 6 0.5\n", x, z);
                 text += line;
             });
    text += "@lapboard1.png @lapboard2.png @lapboard3.png @lapboard4.png\n";
    const struct {
        LayoutPoint place;
        int gates[4];
    } marshals[] = {
        {RavorireveFirstTurn, {1, 2, -1, -1}}, {RavorireveDouble, {4, 3, -1, -1}},
        {RavorireveEastBerm, {5, -1, -1, -1}}, {RavorireveRhythm, {6, -1, -1, -1}},
        {RavorireveMud, {7, -1, -1, -1}},      {RavorireveWhoopsEnd, {8, -1, -1, -1}},
        {RavorireveFinishJump, {9, 8, -1, -1}},
    };
    for (const auto& m : marshals) {
        int i = LayoutNearest(at.lap, m.place);
        AlongLap(at, i, i, 1, -TurnSide(at, i), Clearance + 4, [&](float x, float z, const LayoutPathPoint&) {
            snprintf(line, sizeof line, "[ %g 0 %g ] 6 0.5 %d %d %d %d @marshal_idle.png @marshal_alert.png\n", x, z,
                     m.gates[0], m.gates[1], m.gates[2], m.gates[3]);
            text += line;
        });
    }
    return text;
}

// The robots' first lines: the chute onto the lap for the first lap, the
// lap from its finish line round for the others.
LinesTrack LinesOf(const Checkpoints& c, const RavorireveGround& ground)
{
    LinesTrack lines;
    lines.gates = c.gates;
    lines.firstLap = c.firstLap;
    lines.normalLap = c.normalLap;
    std::vector<LayoutPathPoint> lap = RavorireveLapPath(1);
    size_t n = lap.size();
    lines.firstPath = RavorireveChutePath(1);
    const LayoutPathPoint& end = lines.firstPath.back();
    size_t join = (size_t)LayoutNearest(lap, {end.x, end.z}) + 10;
    for (size_t k = 0; k < n + 300; k++)
        lines.firstPath.push_back(lap[(join + k) % n]);
    const Checkpoint& finish = c.gates[(size_t)c.normalLap.back()];
    size_t from = (size_t)LayoutNearest(lap, {finish.point[0], finish.point[2]}) + n - 5;
    for (size_t k = 0; k < n + 300; k++)
        lines.normalPath.push_back(lap[(from + k) % n]);
    LinesPathMeasure(lines.firstPath);
    LinesPathMeasure(lines.normalPath);
    for (int k = 0; k < StartingGate.count; ++k)
        lines.starts.push_back({StartingGate.places[k].position[0], StartingGate.places[k].position[2]});
    lines.ground = [&ground](float x, float z) {
        return LinesGridHeight(ground.heights, ground.samples, RavorireveSpacing, x, z);
    };
    return lines;
}

} // namespace

void ContentRavorireveObjects(DataArchive& archive)
{
    const float sun[3] = {1, 1, 1};
    RavorireveGround ground = RavorireveGroundMake(sun);
    std::vector<LayoutPathPoint> lap = RavorireveLapPath(LapStep), chute = RavorireveChutePath(LapStep);
    Placed at{lap, chute, ground};

    // Nothing is loaded: the records keep their names for the writers.
    TrackObjectsFree();
    FirstTrackStatue = FirstTrackBillboard = 0;

    StartingGate.count = StartPlaces;
    for (int k = 0; k < StartPlaces; ++k) {
        float x = RavorireveStartGate.x + ((float)k - (StartPlaces - 1) / 2.0f) * StartPlaceSpacing;
        StartingGate.places[k] = StartPlace{{x, 0, RavorireveStartGate.z + 3}, RavorireveStartHeading, 0, -1};
    }
    Checkpoints c = CheckpointsMake(at);
    TimingGatesBlock& g = TimingGates;
    g = TimingGatesBlock{};
    g.checkpoints = c.gates.data(), g.checkpointCount = (int32_t)c.gates.size();
    std::vector<int32_t> laps = c.firstLap;
    laps.insert(laps.end(), c.normalLap.begin(), c.normalLap.end());
    g.lapList = laps.data();
    g.firstLapCount = (int32_t)c.firstLap.size(), g.normalLapCount = (int32_t)c.normalLap.size();
    ArchiveAdd(archive, "ravorireve/timing_gates", TrackFileBytes(TimingGatesWriteFolder, "timing_gates"));
    g = TimingGatesBlock{};
    ArchiveAddRacingLines(archive, "ravorireve", LinesOf(c, ground));
    StartingGate.count = 0;

    StatuesPlace(at);
    ArchiveAdd(archive, "ravorireve/statues", TrackFileBytes(StatuesWriteFolder, "statues"));
    BillboardsPlace(at);
    ArchiveAdd(archive, "ravorireve/billboards", TrackFileBytes(BillboardsWriteFolder, "billboards"));
    ArchiveAddText(archive, "ravorireve/flaggers", FlaggersText(at));
    TrackObjectsFree();
}
