// Shaping "ravorireve": a gently rolling field ringed by banks that rise
// ever steeper towards its edge; the lap and the start chute levelled into
// it; jumps, whoops and a mud hollow laid along the
// lap by distance travelled; berms on the outside of the turns; tiles from
// where the track's edge runs through each cell; shadows by marching
// towards the sun.
#include "tools/ravorireve_ground.h"

#include "common/unit_math.h"
#include "tools/canvas.h"
#include "tools/ground_tile_set.h"
#include "tools/ravorireve_layout.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float PathStep = 1.0f;
constexpr float GridCell = 16.0f;  // feet per cell of the nearest-point grid
constexpr int GridSearch = 5;      // cells searched each way: 80 feet
constexpr float Far = 1.0e9f;

float Smooth(float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Where a world point lies against a path.
struct PathPlace {
    float distance = Far;  // to the nearest centreline point
    float lateral = 0;     // signed, positive to the rider's left
    int index = -1;
};

// Path points bucketed on a coarse grid for nearest-point queries, the
// buckets back to back.
struct PathGrid {
    const LayoutPathPoint* points;
    int side;
    std::vector<int> cellStart;  // side * side + 1
    std::vector<int> cellPoints;

    explicit PathGrid(const std::vector<LayoutPathPoint>& p) : points(p.data())
    {
        side = (int)std::ceil(RavorireveExtent / GridCell) + 1;
        std::vector<int> cellOf(p.size());
        cellStart.assign((size_t)side * side + 1, 0);
        for (size_t k = 0; k < p.size(); k++) {
            cellOf[k] = Cell(p[k].z) * side + Cell(p[k].x);
            cellStart[(size_t)cellOf[k] + 1]++;
        }
        for (size_t c = 1; c < cellStart.size(); c++)
            cellStart[c] += cellStart[c - 1];
        std::vector<int> fill(cellStart.begin(), cellStart.end() - 1);
        cellPoints.resize(p.size());
        for (size_t k = 0; k < p.size(); k++)
            cellPoints[(size_t)fill[(size_t)cellOf[k]]++] = (int)k;
    }
    int Cell(float v) const { return std::clamp((int)(v / GridCell), 0, side - 1); }
    void Scan(int i, int j, float x, float z, PathPlace& place) const
    {
        if (i < 0 || i >= side)
            return;
        const int* start = cellStart.data() + j * side + i;
        const int* members = cellPoints.data();
        for (int n = start[0]; n < start[1]; n++) {
            const LayoutPathPoint& q = points[members[n]];
            float d = (x - q.x) * (x - q.x) + (z - q.z) * (z - q.z);
            if (d < place.distance) {
                place.distance = d;
                place.index = members[n];
            }
        }
    }
    // Ring by ring outward, until no nearer point can lie farther out.
    PathPlace Find(float x, float z) const
    {
        PathPlace place;
        int cx = Cell(x), cz = Cell(z);
        for (int ring = 0; ring <= GridSearch; ring++) {
            for (int j = cz - ring; j <= cz + ring; j++) {
                if (j < 0 || j >= side)
                    continue;
                if (j == cz - ring || j == cz + ring) {
                    for (int i = cx - ring; i <= cx + ring; i++)
                        Scan(i, j, x, z, place);
                } else {
                    Scan(cx - ring, j, x, z, place);
                    Scan(cx + ring, j, x, z, place);
                }
            }
            float reach = (float)ring * GridCell;
            if (place.index >= 0 && place.distance < reach * reach)
                break;
        }
        if (place.index >= 0) {
            const LayoutPathPoint& q = points[place.index];
            place.distance = std::sqrt(place.distance);
            place.lateral = (x - q.x) * q.dirZ - (z - q.z) * q.dirX;
        }
        return place;
    }
};

// The level the track is built at, from a very gentle swell.
float TrackBase(float x, float z) { return 10.0f + 8.0f * (ValueNoise(x / 350.0f, z / 350.0f, 71) - 0.5f); }

float Hills(float x, float z)
{
    return 9.0f * (ValueNoise(x / 160.0f, z / 160.0f, 91) - 0.5f) + 3.0f * (ValueNoise(x / 55.0f, z / 55.0f, 92) - 0.5f);
}

// A double (or a single jump with no landing) along ds, the distance from
// the middle of its gap: a concave take-off face, its back, the gap, the
// landing's face and its long down slope.
struct DoubleShape {
    float height, takeoff, back, gap, landUp, landDown;
};

float DoubleProfile(const DoubleShape& d, float ds)
{
    float lip = -d.gap / 2 - d.back;  // top of the take-off
    if (ds < lip - d.takeoff || ds > d.gap / 2 + d.landUp + d.landDown)
        return 0;
    if (ds < lip)
        return d.height * std::pow((ds - (lip - d.takeoff)) / d.takeoff, 1.6f);
    if (ds < -d.gap / 2)
        return d.height * (1 - Smooth((ds - lip) / d.back));
    if (ds < d.gap / 2)
        return 0;
    if (ds < d.gap / 2 + d.landUp)
        return d.height * Smooth((ds - d.gap / 2) / d.landUp);
    return d.height * (1 - Smooth((ds - d.gap / 2 - d.landUp) / d.landDown));
}

// A tabletop along ds from the middle of its top.
float TabletopProfile(float ds)
{
    constexpr float Height = 5, Face = 20, Half = 17, Down = 24;
    if (ds < -Half - Face || ds > Half + Down)
        return 0;
    if (ds < -Half)
        return Height * std::pow((ds + Half + Face) / Face, 1.4f);
    if (ds <= Half)
        return Height;
    return Height * (1 - Smooth((ds - Half) / Down));
}

// The lap's features by distance along it.
struct LapFeatures {
    float lapLength;
    float firstTurn;
    float tabletop, doubleJump, rhythm, whoopsStart, whoopsEnd, finishJump, mud;
    std::vector<float> berm;  // per path point, height of the outside wall
    std::vector<float> turn;  // per path point, +1 left turn, -1 right turn
};

float Along(const LapFeatures& f, float s, float at)
{
    float ds = s - at;
    // The lap closes: take the nearer way round.
    if (ds > f.lapLength / 2)
        ds -= f.lapLength;
    if (ds < -f.lapLength / 2)
        ds += f.lapLength;
    return ds;
}

LapFeatures FeaturesOf(const std::vector<LayoutPathPoint>& lap)
{
    LapFeatures f;
    f.lapLength = lap.back().s + PathStep;
    auto sOf = [&](LayoutPoint p) { return lap[(size_t)LayoutNearest(lap, p)].s; };
    f.firstTurn = sOf(RavorireveFirstTurn);
    f.tabletop = sOf(RavorireveTabletop);
    f.doubleJump = sOf(RavorireveDouble);
    f.rhythm = sOf(RavorireveRhythm);
    f.whoopsStart = sOf(RavorireveWhoopsStart);
    f.whoopsEnd = sOf(RavorireveWhoopsEnd);
    f.finishJump = sOf(RavorireveFinishJump);
    f.mud = sOf(RavorireveMud);

    // Turn rate over 20 feet, smoothed over 50, makes the berms.
    int count = (int)lap.size();
    std::vector<float> rate((size_t)count);
    constexpr int Reach = 10;
    for (int k = 0; k < count; k++) {
        const LayoutPathPoint& a = lap[(size_t)((k - Reach + count) % count)];
        const LayoutPathPoint& b = lap[(size_t)((k + Reach) % count)];
        float cross = a.dirX * b.dirZ - a.dirZ * b.dirX;
        float dot = a.dirX * b.dirX + a.dirZ * b.dirZ;
        rate[(size_t)k] = -std::atan2(cross, dot) / (2 * Reach * PathStep);  // + turning left
    }
    f.berm.resize((size_t)count);
    f.turn.resize((size_t)count);
    constexpr int Blur = 25;
    for (int k = 0; k < count; k++) {
        float sum = 0;
        for (int j = -Blur; j <= Blur; j++)
            sum += rate[(size_t)((k + j + count) % count)];
        float r = sum / (2 * Blur + 1);
        f.turn[(size_t)k] = r >= 0 ? 1.0f : -1.0f;
        // A 40-foot radius gets the full wall.
        f.berm[(size_t)k] = 4.5f * Smooth((std::fabs(r) * 40.0f - 0.25f) / 0.75f);
    }
    return f;
}

float FeatureHeight(const LapFeatures& f, float s)
{
    static constexpr DoubleShape Double = {5, 16, 6, 18, 6, 24};
    static constexpr DoubleShape Rhythm = {3, 10, 5, 12, 5, 14};
    // The finish jump's landing face is long enough for a slow rider to
    // climb out of the gap from a stop.
    static constexpr DoubleShape Finish = {6, 22, 10, 40, 14, 30};
    float h = TabletopProfile(Along(f, s, f.tabletop)) + DoubleProfile(Double, Along(f, s, f.doubleJump)) +
              DoubleProfile(Finish, Along(f, s, f.finishJump));
    for (float offset : {-48.0f, 0.0f, 48.0f})
        h += DoubleProfile(Rhythm, Along(f, s, f.rhythm + offset));
    if (s > f.whoopsStart && s < f.whoopsEnd) {
        constexpr float Period = 14;
        float into = s - f.whoopsStart, left = f.whoopsEnd - s;
        float fade = Smooth(std::min(into, left) / Period);
        h += fade * 0.8f * (1 - std::cos(2 * Pi * into / Period));
    }
    float mud = std::fabs(Along(f, s, f.mud));
    h -= 0.8f * (1 - Smooth(mud / 22.0f));
    return h;
}

// The outside wall of a turn across the track: uOut is the distance to
// the outside from the centreline.
float BermProfile(float uOut, float halfWidth)
{
    float foot = -0.2f * halfWidth, top = halfWidth + 3;
    if (uOut <= foot)
        return 0;
    if (uOut <= top)
        return std::pow((uOut - foot) / (top - foot), 1.5f);
    return 1 - Smooth((uOut - top) / 10.0f);
}

// The lap's half-width: wide on the start straight, narrowing into the
// first turn.
float LapHalfWidth(const LapFeatures& f, float s)
{
    if (s > f.firstTurn)
        return RavorireveTrackHalfWidth;
    return RavorireveTrackHalfWidth + 8.0f * (1 - Smooth(s / f.firstTurn));
}

// The bank round the field: nothing beyond RimWidth from the edge, then a
// slope that steepens to RimSlope over RimEase feet, a rise a rider turns
// back on, and holds it to the edge, higher than a bike at full speed
// carries up it, so the clamped ground past the edge is never reached. The
// slope stays below a wall's, where a fast wheel would sink deep into the
// ground in one tick.
constexpr float RimWidth = 110.0f, RimEase = 25.0f, RimSlope = 2.0f;

float RimHeight(float x, float z)
{
    float edge = std::min({x, z, RavorireveExtent - x, RavorireveExtent - z});
    float in = RimWidth - edge;
    if (in <= 0)
        return 0;
    if (in < RimEase)
        return 0.5f * RimSlope * in * in / RimEase;
    return RimSlope * (in - 0.5f * RimEase);
}

int Hash(int x, int z) { return (int)(HashNoise(x, z, 777) * 100); }

} // namespace

RavorireveGround RavorireveGroundMake(const float sunDirection[3])
{
    RavorireveGround g;
    g.samples = (2 << RavorireveSizeExponent) + 1;
    g.cells = 1 << RavorireveSizeExponent;
    int s = g.samples;
    std::vector<LayoutPathPoint> lap = RavorireveLapPath(PathStep);
    std::vector<LayoutPathPoint> chute = RavorireveChutePath(PathStep);
    PathGrid lapGrid(lap), chuteGrid(chute);
    LapFeatures features = FeaturesOf(lap);
    float gateLevel = TrackBase(RavorireveStartGate.x, RavorireveStartGate.z);
    float levelTo = chute[(size_t)LayoutNearest(chute, RavorireveChutePoints[2])].s;

    g.heights.resize((size_t)s * s);
    g.trackDistance.resize((size_t)s * s);
    for (int j = 0; j < s; j++)
        for (int i = 0; i < s; i++) {
            float x = (float)i * RavorireveSpacing, z = (float)j * RavorireveSpacing;
            float off = TrackBase(x, z) + Hills(x, z);
            float h = off;
            float beyond = Far;

            PathPlace onLap = lapGrid.Find(x, z);
            if (onLap.index >= 0) {
                const LayoutPathPoint& c = lap[(size_t)onLap.index];
                float half = LapHalfWidth(features, c.s);
                float u = std::fabs(onLap.lateral);
                float level = TrackBase(c.x, c.z);
                float keep = 1 - Smooth((u - half - 4) / 36.0f);
                float across = 1 - Smooth((u - half) / 8.0f);
                float lapHeight = level + across * FeatureHeight(features, c.s);
                float uOut = -onLap.lateral * features.turn[(size_t)onLap.index];
                lapHeight += features.berm[(size_t)onLap.index] * BermProfile(uOut, half);
                h = off + (lapHeight - off) * std::max(keep, 0.0f);
                beyond = u - half;
            }
            PathPlace onChute = chuteGrid.Find(x, z);
            if (onChute.index >= 0) {
                const LayoutPathPoint& c = chute[(size_t)onChute.index];
                float u = std::fabs(onChute.lateral);
                // Past its ends the chute rounds off.
                float pastEnd = 0;
                if (onChute.index == 0 || onChute.index == (int)chute.size() - 1)
                    pastEnd = std::fabs((x - c.x) * c.dirX + (z - c.z) * c.dirZ);
                float edge = std::max(u - RavorireveChuteHalfWidth, pastEnd);
                float keep = 1 - Smooth((edge - 4) / 30.0f);
                // Nearer the lap the lap's shape wins.
                if (onChute.index == (int)chute.size() - 1)
                    keep *= 1 - Smooth(1 - beyond / 30.0f);
                // Level from the pad to past the gate, then easing into the lap.
                float level = gateLevel + (TrackBase(c.x, c.z) - gateLevel) * Smooth((c.s - levelTo) / (chute.back().s - levelTo));
                h = h + (level - h) * keep;
                beyond = std::min(beyond, edge);
            }
            g.heights[(size_t)j * s + i] = h + RimHeight(x, z);
            g.trackDistance[(size_t)j * s + i] = beyond;
        }

    // Tiles: a cell corner is grass when it lies off the track.
    auto offTrack = [&](int i, int j) {
        i = std::clamp(i, 0, s - 1);
        j = std::clamp(j, 0, s - 1);
        return g.trackDistance[(size_t)j * s + i] > 0;
    };
    g.tiles.resize((size_t)g.cells * g.cells);
    for (int r = 0; r < g.cells; r++)
        for (int c = 0; c < g.cells; c++) {
            int mask = (offTrack(2 * c, 2 * r) ? 8 : 0) | (offTrack(2 * c + 2, 2 * r) ? 4 : 0) |
                       (offTrack(2 * c, 2 * r + 2) ? 2 : 0) | (offTrack(2 * c + 2, 2 * r + 2) ? 1 : 0);
            int tile = GroundTransitionTile(mask);
            float x = ((float)c + 0.5f) * 2 * RavorireveSpacing, z = ((float)r + 0.5f) * 2 * RavorireveSpacing;
            if (mask == 0) {
                PathPlace onLap = lapGrid.Find(x, z);
                PathPlace onChute = chuteGrid.Find(x, z);
                float sHere = onLap.index >= 0 ? lap[(size_t)onLap.index].s : 0;
                if (std::hypot(x - RavorireveMud.x, z - RavorireveMud.z) < 16)
                    tile = GroundMud;
                else if (std::hypot(x - RavorireveEastBerm.x, z - RavorireveEastBerm.z) < 70)
                    tile = GroundSand;
                else if (onChute.distance < RavorireveChuteHalfWidth + 2 || sHere < features.firstTurn - 20)
                    tile = GroundHardpack;
                else if (Hash(c, r) < 25)
                    tile = GroundDirtAlt;
            } else if (mask == 15 && Hash(c, r) < 30) {
                tile = GroundGrassAlt;
            }
            g.tiles[(size_t)r * g.cells + c] = (uint8_t)tile;
        }

    // Shadows: march towards the sun; a softened edge where the ground
    // rises just above the ray.
    float horizontal = std::hypot(sunDirection[0], sunDirection[2]);
    g.shadows.assign((size_t)s * s, 0);
    if (horizontal > 0 && sunDirection[1] > 0) {
        float dx = sunDirection[0] / horizontal, dz = sunDirection[2] / horizontal;
        float rise = sunDirection[1] / horizontal;
        float highest = *std::max_element(g.heights.begin(), g.heights.end());
        const float* heights = g.heights.data();
        auto heightAt = [&](float x, float z) {
            int i = (int)(x / RavorireveSpacing + 0.5f), j = (int)(z / RavorireveSpacing + 0.5f);
            i = i < 0 ? 0 : i >= s ? s - 1 : i;
            j = j < 0 ? 0 : j >= s ? s - 1 : j;
            return heights[j * s + i];
        };
        for (int j = 0; j < s; j++)
            for (int i = 0; i < s; i++) {
                float x = (float)i * RavorireveSpacing, z = (float)j * RavorireveSpacing;
                float h0 = g.heights[(size_t)j * s + i];
                float worst = 0;
                // Up to where the ray clears the highest ground.
                for (float t = RavorireveSpacing; t < 120 && h0 + rise * t < highest; t += RavorireveSpacing) {
                    float above = heightAt(x + dx * t, z + dz * t) - (h0 + rise * t);
                    worst = std::max(worst, above);
                }
                g.shadows[(size_t)j * s + i] = (uint8_t)(255 * Smooth(worst / 0.6f));
            }
    }
    return g;
}
