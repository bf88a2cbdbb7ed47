// Racing lines from a track's layout: lanes beside the centreline, each
// with a speed profile from its curvature, the grip, the rider's
// acceleration and braking, the take-off speed of every jump held over its
// approach, and slow whoops and landing faces, then a ballistic walk that
// marks where the bike flies and how high.
#include "tools/racing_lines.h"

#include "bike/physics_world.h"
#include "track/race_values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr float FrameHeight = 2.0f;   // the rider's frame above the ground
constexpr float PointSeconds = 0.25f; // of travel between points
constexpr float MinFlight = 16.0f;    // shorter hops are ridden as ground
// The robot neither brakes nor turns hard in the last seconds before a
// take-off: the line reaches its take-off speed before then and holds it.
constexpr float ApproachSeconds = 3.0f;
// Below the speed that reaches the landing: the robot rides into a take-off
// above its line, and the lip's kick carries it further.
constexpr float TakeoffMargin = 4.0f;
constexpr float RollSpeed = 15.0f;     // over the lip of a gap too long to clear
// A steep face met from below (slope over FaceSlope) is ridden into slowly.
constexpr float FaceSlope = 0.5f, FaceSpeed = 12.0f, FaceReach = 4.0f;
// Whoops are rolled with both wheels down, where steering still works:
// skimmed, the bike pitches and the bars kick until it falls.
constexpr float WhoopSpeed = 16.0f;
constexpr float WhoopSpacing = 24.0f;  // crests closer than this, three in a row, are whoops
constexpr float CrestRise = 0.6f;      // a crest stands this far above the ground beside it
constexpr float Lanes[] = {-5.0f, 0.0f, 5.0f};  // feet to the left of the centreline
constexpr int32_t TimeNone = 1000000;

// top is held where the track allows, above first gear's up-shift speed
// (about 53 ft/s on the 250s) so that the shifting uses the higher gears;
// jumps are taken only up to jump, a gap that needs more is rolled.
struct Skill {
    float grip, top, jump, accel, brake;  // friction used, ft/s, ft/s, ft/s^2, ft/s^2
};
constexpr Skill Skills[] = {{0.55f, 64, 38, 10, 12}, {0.65f, 68, 44, 10, 15}, {0.75f, 76, 50, 12, 18}};

struct Vec {
    float x, z;
};

Vec LeftOf(const LayoutPathPoint& p) { return {p.dirZ, -p.dirX}; }
Vec Beside(const LayoutPathPoint& p, float offset)
{
    Vec l = LeftOf(p);
    return {p.x + l.x * offset, p.z + l.z * offset};
}

// Signed curvature through three points, positive turning left.
float Curvature(Vec a, Vec b, Vec c)
{
    float ux = b.x - a.x, uz = b.z - a.z, vx = c.x - b.x, vz = c.z - b.z;
    float d = std::hypot(ux, uz) * std::hypot(vx, vz) * std::hypot(c.x - a.x, c.z - a.z);
    return d > 0 ? -2 * (ux * vz - uz * vx) / d : 0;
}

// One lane along a path: per path point its ground, curvature, speed, and
// whether the bike is in the air there.
struct Lane {
    std::vector<float> s, height, curvature, limit, speed;
    std::vector<bool> airborne;
    std::vector<float> clearance;  // of the flight above the ground, 0 where the wheels roll
};

float Slope(const Lane& lane, int a, int b)
{
    float ds = lane.s[(size_t)b] - lane.s[(size_t)a];
    return ds > 0 ? (lane.height[(size_t)b] - lane.height[(size_t)a]) / ds : 0;
}

// The landing behind a lip at i: past the high ground beyond a dip (a
// double), or past the end of a long top (a tabletop); -1 for none.
int Landing(const Lane& lane, int lip)
{
    int n = (int)lane.s.size();
    float top = lane.height[(size_t)lip];
    int j = lip + 1;
    while (j < n && lane.height[(size_t)j] >= top - 0.75f)
        j++;
    if (j >= n)
        return -1;
    if (lane.s[(size_t)j] - lane.s[(size_t)lip] >= 8)
        return std::min(j + 2, n - 1);
    for (; j < n && lane.s[(size_t)j] - lane.s[(size_t)lip] < 100; j++) {
        if (lane.height[(size_t)j] >= top - 0.75f) {
            while (j < n && lane.height[(size_t)j] >= top - 0.75f)
                j++;
            return std::min(j + 2, n - 1);
        }
    }
    return -1;
}

// Caps the speed at each lip, and over the approach to it, to the one that
// carries the bike to its landing. The scan goes on past the landing: the
// landing's own top is ridden over, not jumped from. Returns where the
// bike is over a gap it clears.
std::vector<bool> TakeoffLimits(Lane& lane, float top)
{
    int n = (int)lane.s.size();
    std::vector<bool> flown((size_t)n, false);
    for (int i = 30; i + 1 < n; i++) {
        float before = Slope(lane, i - 1, i), after = Slope(lane, i, i + 1);
        float base = *std::min_element(lane.height.begin() + (i - 30), lane.height.begin() + i);
        if (before < 0.15f || after > before - 0.15f || lane.height[(size_t)i] - base < 2.5f)
            continue;
        int land = Landing(lane, i);
        if (land < 0)
            continue;
        float m = Slope(lane, i - 3, i);
        float d = lane.s[(size_t)land] - lane.s[(size_t)i];
        float rise = lane.height[(size_t)land] - lane.height[(size_t)i];
        float denominator = 2 * (m * d - rise);
        if (denominator <= 0)
            continue;
        float v = std::max(std::sqrt(PhysicsGravity * (1 + m * m) * d * d / denominator) - TakeoffMargin, 15.0f);
        // A gap too long to clear is rolled: over the lip slowly, across
        // the gap and up the landing's face.
        if (v > top)
            v = RollSpeed;
        else
            for (int k = i + 1; k <= land; k++)
                flown[(size_t)k] = true;
        float from = lane.s[(size_t)i] - ApproachSeconds * v;
        for (int k = i; k >= 0 && lane.s[(size_t)k] >= from; k--)
            lane.limit[(size_t)k] = std::min(lane.limit[(size_t)k], v);
        i = land;
    }
    return flown;
}

// The foot of a steep face (a landing ridden into from its gap) is met
// slowly: at speed the bike is thrown off it.
void FaceLimits(Lane& lane, const std::vector<bool>& flown)
{
    int n = (int)lane.s.size();
    for (int i = 3; i + 3 < n; i++) {
        if (flown[(size_t)i] || Slope(lane, i, i + 3) < FaceSlope || Slope(lane, i - 3, i) > FaceSlope / 2)
            continue;
        for (int k = i; k >= 0 && lane.s[(size_t)i] - lane.s[(size_t)k] < FaceReach; k--)
            lane.limit[(size_t)k] = std::min(lane.limit[(size_t)k], FaceSpeed);
        for (int k = i; k < n && lane.s[(size_t)k] - lane.s[(size_t)i] < FaceReach; k++)
            lane.limit[(size_t)k] = std::min(lane.limit[(size_t)k], FaceSpeed);
    }
}

// Three or more crests in a row, each within WhoopSpacing of the last,
// from a little before the first to the last.
void WhoopLimits(Lane& lane)
{
    int n = (int)lane.s.size();
    std::vector<int> crests;
    for (int i = 1; i + 1 < n; i++) {
        if (lane.height[(size_t)i] < lane.height[(size_t)i - 1] || lane.height[(size_t)i] < lane.height[(size_t)i + 1])
            continue;
        float low = lane.height[(size_t)i];
        for (int k = i; k >= 0 && lane.s[(size_t)i] - lane.s[(size_t)k] < WhoopSpacing / 2; k--)
            low = std::min(low, lane.height[(size_t)k]);
        for (int k = i; k < n && lane.s[(size_t)k] - lane.s[(size_t)i] < WhoopSpacing / 2; k++)
            low = std::min(low, lane.height[(size_t)k]);
        if (lane.height[(size_t)i] - low >= CrestRise && (crests.empty() || lane.s[(size_t)i] > lane.s[(size_t)crests.back()] + 2))
            crests.push_back(i);
    }
    for (size_t a = 0; a < crests.size();) {
        size_t b = a;
        while (b + 1 < crests.size() && lane.s[(size_t)crests[b + 1]] - lane.s[(size_t)crests[b]] < WhoopSpacing)
            b++;
        if (b - a >= 2) {
            float from = lane.s[(size_t)crests[a]] - WhoopSpacing;
            for (int k = 0; k <= crests[b]; k++)
                if (lane.s[(size_t)k] >= from)
                    lane.limit[(size_t)k] = std::min(lane.limit[(size_t)k], WhoopSpeed);
        }
        a = b + 1;
    }
}

void Speeds(Lane& lane, const Skill& skill, bool fromRest)
{
    size_t n = lane.s.size();
    std::vector<float> most(n);
    for (size_t i = 0; i < n; i++) {
        float k = std::fabs(lane.curvature[i]);
        float hold = k > 1e-6f ? std::sqrt(skill.grip * PhysicsGravity / k) : skill.top;
        most[i] = std::min({skill.top, hold, lane.limit[i]});
    }
    lane.speed = most;
    if (fromRest)
        lane.speed[0] = 0;
    for (size_t i = 1; i < n; i++) {
        float ds = lane.s[i] - lane.s[i - 1];
        lane.speed[i] = std::min(lane.speed[i], std::sqrt(lane.speed[i - 1] * lane.speed[i - 1] + 2 * skill.accel * ds));
    }
    for (size_t i = n - 1; i-- > 0;) {
        float ds = lane.s[i + 1] - lane.s[i];
        lane.speed[i] = std::min(lane.speed[i], std::sqrt(lane.speed[i + 1] * lane.speed[i + 1] + 2 * skill.brake * ds));
    }
}

// Where the ground falls away faster than the bike can follow it at its
// speed, the bike flies on a parabola until it meets the ground again.
void Flights(Lane& lane)
{
    int n = (int)lane.s.size();
    lane.airborne.assign((size_t)n, false);
    lane.clearance.assign((size_t)n, 0.0f);
    for (int i = 1; i + 1 < n; i++) {
        float v = std::max(lane.speed[(size_t)i], 3.0f), m = Slope(lane, i - 1, i);
        auto flight = [&](int j) {
            float d = lane.s[(size_t)j] - lane.s[(size_t)i];
            return lane.height[(size_t)i] + m * d - PhysicsGravity * (1 + m * m) * d * d / (2 * v * v);
        };
        if (lane.height[(size_t)i + 1] >= flight(i + 1))
            continue;
        int j = i + 1;
        while (j < n && flight(j) > lane.height[(size_t)j])
            j++;
        if (lane.s[(size_t)std::min(j, n - 1)] - lane.s[(size_t)i] >= MinFlight)
            for (int k = i + 1; k < j; k++) {
                lane.airborne[(size_t)k] = true;
                lane.clearance[(size_t)k] = flight(k) - lane.height[(size_t)k];
            }
        i = j - 1;
    }
}

Lane LaneMake(const LinesTrack& track, const std::vector<LayoutPathPoint>& path, float offset, const Skill& skill,
              bool fromRest)
{
    Lane lane;
    size_t n = path.size();
    std::vector<Vec> at(n);
    for (size_t i = 0; i < n; i++) {
        at[i] = Beside(path[i], offset);
        lane.s.push_back(path[i].s);
        lane.height.push_back(track.ground(at[i].x, at[i].z));
    }
    constexpr size_t Chord = 4;
    for (size_t i = 0; i < n; i++) {
        size_t a = i >= Chord ? i - Chord : 0, c = std::min(i + Chord, n - 1);
        lane.curvature.push_back(a < i && i < c ? Curvature(at[a], at[i], at[c]) : 0);
    }
    lane.limit.assign(n, INFINITY);
    std::vector<bool> flown = TakeoffLimits(lane, skill.jump);
    WhoopLimits(lane);
    FaceLimits(lane, flown);
    Speeds(lane, skill, fromRest);
    Flights(lane);
    return lane;
}

// Ticks from path point a to path point b.
int32_t LaneTicks(const Lane& lane, int a, int b)
{
    double seconds = 0;
    for (int i = a; i < b; i++) {
        float v = std::max(0.5f * (lane.speed[(size_t)i] + lane.speed[(size_t)i + 1]), 3.0f);
        seconds += (lane.s[(size_t)i + 1] - lane.s[(size_t)i]) / v;
    }
    return (int32_t)std::lround(seconds * (float)TicksPerSecond);
}

struct Line {
    std::vector<LinePoint> points;
    int32_t ticks;
};

// The line from path point a to path point b; offset(u) for u from 0 to 1
// the feet beside the centreline. Points a quarter second apart, with two
// close points at each end so that the curve a line ends on is the curve
// the next one starts on.
Line LineAlong(const LinesTrack& track, const std::vector<LayoutPathPoint>& path, const Lane& lane, int a, int b,
               const std::function<float(float u)>& offset)
{
    float s0 = lane.s[(size_t)a], s1 = lane.s[(size_t)b];
    std::vector<float> stations = {s0};
    auto index = [&](float s) {
        auto it = std::lower_bound(lane.s.begin() + a, lane.s.begin() + b + 1, s);
        return std::clamp((int)(it - lane.s.begin()), a, b);
    };
    if (s1 - s0 > 6) {
        for (float s = s0 + 1.5f; s < s1 - 3; s += PointSeconds * std::max(lane.speed[(size_t)index(s)], 4.0f))
            stations.push_back(s);
        stations.push_back(s1 - 1.5f);
    }
    stations.push_back(s1);
    Line line;
    for (float s : stations) {
        int k = index(s);
        int j = std::max(k - 1, a);
        float span = lane.s[(size_t)k] - lane.s[(size_t)j];
        float t = span > 0 ? (s - lane.s[(size_t)j]) / span : 1;
        auto mix = [&](float p, float q) { return p + (q - p) * t; };
        float u = s1 > s0 ? (s - s0) / (s1 - s0) : 1;
        float o = offset(u);
        Vec p = Beside(path[(size_t)j], o), q = Beside(path[(size_t)k], o);
        float x = mix(p.x, q.x), z = mix(p.z, q.z);
        float v = mix(lane.speed[(size_t)j], lane.speed[(size_t)k]);
        float lean = std::atan(v * v * lane.curvature[(size_t)k] / PhysicsGravity);
        // In the air the frame is where the flight has carried it, above
        // the gap or the whoop's trough.
        float y = track.ground(x, z) + FrameHeight;
        if (lane.airborne[(size_t)k]) {
            v = -v;
            y += mix(lane.clearance[(size_t)j], lane.clearance[(size_t)k]);
        }
        line.points.push_back({x, y, z, v, lean});
    }
    line.ticks = LaneTicks(lane, a, b);
    return line;
}

// The path point at a gate: the nearest one where the path first comes
// within the gate's radius after from.
int GateIndex(const std::vector<LayoutPathPoint>& path, const Checkpoint& gate, int from)
{
    auto distance = [&](size_t i) { return std::hypot(path[i].x - gate.point[0], path[i].z - gate.point[2]); };
    for (size_t i = (size_t)from; i < path.size(); i++) {
        if (distance(i) > gate.radius)
            continue;
        while (i + 1 < path.size() && distance(i + 1) < distance(i))
            i++;
        return (int)i;
    }
    GeneratorFail("a racing-line path misses a gate");
}

std::vector<Checkpoint> RealGates(const LinesTrack& track, const std::vector<int32_t>& lap)
{
    std::vector<Checkpoint> gates;
    for (int32_t e : lap)
        if (e < LapNoSection)
            gates.push_back(track.gates[(size_t)e]);
    return gates;
}

struct Section {
    std::vector<Line> lines;
    std::vector<int> lanes;  // the lane each line rides into the next section on
};

void AppendSlot(std::string& text, const Line& line, int32_t ticks2)
{
    char buffer[160];
    snprintf(buffer, sizeof buffer, "%d %d %d 0 %d %d 0 0 0\n", (int)line.points.size(), line.ticks, ticks2, TimeNone,
             TimeNone);
    text += buffer;
    for (const LinePoint& p : line.points) {
        snprintf(buffer, sizeof buffer, "[%f %f %f] %f %f\n", (double)p.x, (double)p.y, (double)p.z, (double)p.speed,
                 (double)p.lean);
        text += buffer;
    }
}

std::string SkillText(const LinesTrack& track, const Skill& skill)
{
    constexpr int LaneCount = (int)std::size(Lanes);
    std::vector<Checkpoint> first = RealGates(track, track.firstLap), normal = RealGates(track, track.normalLap);
    if (first.empty() || normal.empty())
        GeneratorFail("racing lines need real gates on both laps");
    std::vector<Section> sections(first.size() + normal.size());
    for (int lane = 0; lane < LaneCount; lane++) {
        float offset = Lanes[lane];
        auto constant = [offset](float) { return offset; };
        Lane along = LaneMake(track, track.firstPath, offset, skill, true);
        int from = 0;
        for (size_t t = 0; t < first.size(); t++) {
            int to = GateIndex(track.firstPath, first[t], from);
            if (t == 0) {
                // From each start place that rides this lane, sliding onto it.
                for (LayoutPoint place : track.starts) {
                    int k = 0;
                    float best = INFINITY;
                    for (int i = 0; i < to; i++) {
                        float d = std::hypot(track.firstPath[(size_t)i].x - place.x, track.firstPath[(size_t)i].z - place.z);
                        if (d < best)
                            best = d, k = i;
                    }
                    const LayoutPathPoint& p = track.firstPath[(size_t)k];
                    Vec l = LeftOf(p);
                    float side = (place.x - p.x) * l.x + (place.z - p.z) * l.z;
                    int nearest = 0;
                    for (int m = 1; m < LaneCount; m++)
                        if (std::fabs(Lanes[m] - side) < std::fabs(Lanes[nearest] - side))
                            nearest = m;
                    if (nearest != lane)
                        continue;
                    auto slide = [side, offset](float u) {
                        float e = std::clamp(u / 0.8f, 0.0f, 1.0f);
                        return side + (offset - side) * e * e * (3 - 2 * e);
                    };
                    sections[0].lines.push_back(LineAlong(track, track.firstPath, along, k, to, slide));
                    sections[0].lanes.push_back(lane);
                }
                if (track.starts.empty()) {
                    sections[0].lines.push_back(LineAlong(track, track.firstPath, along, 0, to, constant));
                    sections[0].lanes.push_back(lane);
                }
            } else {
                sections[t].lines.push_back(LineAlong(track, track.firstPath, along, from, to, constant));
                sections[t].lanes.push_back(lane);
            }
            from = to;
        }
        Lane round = LaneMake(track, track.normalPath, offset, skill, false);
        from = GateIndex(track.normalPath, normal.back(), 0);
        for (size_t t = 0; t < normal.size(); t++) {
            int to = GateIndex(track.normalPath, normal[t], from + 1);
            Section& section = sections[first.size() + t];
            section.lines.push_back(LineAlong(track, track.normalPath, round, from, to, constant));
            section.lanes.push_back(lane);
            from = to;
        }
    }
    // Each line's time through its own section and the next one on its lane.
    size_t count = sections.size(), rf = first.size();
    std::string text = "ct03 " + std::to_string(count) + "\n";
    for (size_t s = 0; s < count; s++) {
        const Section& next = sections[s + 1 < count ? s + 1 : rf];
        text += std::to_string(sections[s].lines.size()) + "\n";
        for (size_t i = 0; i < sections[s].lines.size(); i++) {
            const Line& line = sections[s].lines[i];
            int32_t after = next.lines[(size_t)sections[s].lanes[i]].ticks;
            AppendSlot(text, line, line.ticks + after);
        }
    }
    return text;
}

} // namespace

std::vector<std::string> RacingLinesTexts(const LinesTrack& track)
{
    std::vector<std::string> texts;
    for (const Skill& skill : Skills)
        texts.push_back(SkillText(track, skill));
    return texts;
}

void ArchiveAddRacingLines(DataArchive& archive, const std::string& folder, const LinesTrack& track)
{
    static const char* const Names[] = {"lines_novice", "lines_amateur", "lines_expert"};
    std::vector<std::string> texts = RacingLinesTexts(track);
    for (size_t k = 0; k < texts.size(); k++)
        ArchiveAddText(archive, folder + "/" + Names[k], texts[k]);
}

float LinesGridHeight(const std::vector<float>& heights, int samples, float spacing, float x, float z)
{
    float u = std::clamp(x / spacing, 0.0f, (float)(samples - 1)), v = std::clamp(z / spacing, 0.0f, (float)(samples - 1));
    int i = std::min((int)u, samples - 2), j = std::min((int)v, samples - 2);
    float fu = u - (float)i, fv = v - (float)j;
    auto h = [&](int a, int b) { return heights[(size_t)b * (size_t)samples + (size_t)a]; };
    return (h(i, j) * (1 - fu) + h(i + 1, j) * fu) * (1 - fv) + (h(i, j + 1) * (1 - fu) + h(i + 1, j + 1) * fu) * fv;
}

void LinesPathMeasure(std::vector<LayoutPathPoint>& path)
{
    float s = 0;
    for (size_t i = 0; i < path.size(); i++) {
        if (i > 0)
            s += std::hypot(path[i].x - path[i - 1].x, path[i].z - path[i - 1].z);
        path[i].s = s;
    }
}
