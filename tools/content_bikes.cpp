// Bike models, textures and shapes for every asset stem of the bike table.
// Everything is laid out in the start pose's world coordinates (feet, y up,
// minus z forward) from the table's geometry, then moved into the body's
// own frame, so the parts meet wherever the table puts the bodies.
#include "tools/canvas.h"
#include "common/unit_math.h"
#include "tools/content.h"
#include "tools/content_models.h"
#include "tools/content_textures.h"
#include "tools/shp_writer.h"

#include "bike/bike_info.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

namespace {

// Texture cells of the bike atlas, 4 x 4.
enum BikeCell {
    // The order is the layout: a cell's column is its number % 4 and its row is number / 4, so
    // CellSeat (7) is column 3, row 1. BikeUv, the three map painters and the shine table rely on
    // it.
    CellPlastic, CellGraphics, CellWhite, CellBlack,
    CellFrame, CellEngine, CellEngineCover, CellSeat,
    CellForkOuter, CellChrome, CellExhaust, CellMuffler,
    CellRadiator, CellRubber, CellDisc, CellChain,
};
UvRect BikeUv(BikeCell cell) { return UvCell(cell % 4, cell / 4, 4, 4); }

// The part functions return empty parts that differ only in finish. Meshes are then appended to
// them, so everything put in one part shares its shininess and r, g, b, while the paint comes from
// the atlas cell passed with each mesh.
MeshPart PlasticPart()
{
    MeshPart p;
    p.shininess = 40, p.r = p.g = p.b = 0.35f;
    return p;
}
MeshPart MetalPart()
{
    MeshPart p;
    p.shininess = 70, p.r = p.g = p.b = 0.7f;
    return p;
}
MeshPart MattePart()
{
    MeshPart p;
    p.shininess = 6, p.r = p.g = p.b = 0.06f;
    return p;
}

// A unit vector up the fork, from the lower body to the steering head. Adding a multiple of it
// moves up the legs and subtracting moves down. The two positions must differ, or there is no
// direction to normalise.
Vec3 ForkAxis(const BikeInfo& info) { return Normalise(V3(info.steeringHead) - V3(info.forkLowerPosition)); }

// A flat panel facing outward on one side (+1 right, -1 left): outline
// points are (z, y) in the world, made counter-clockwise for the side.
void SidePanel(MeshPart& part, float side, float x, std::vector<std::array<float, 2>> zy, float depth, UvRect uv)
{
    // X runs along -side in z and the outline is multiplied by -side as well, so the two signs
    // cancel and world z is kept: side 1 and z 2 give outline -2, which X carries back to 2. The
    // flip makes X, Y and the outward Z a right-handed frame on both sides.
    MeshFrame f;
    f.origin = {x * side, 0, 0};
    f.Z = {side, 0, 0};
    f.X = {0, 0, -side};
    f.Y = {0, 1, 0};
    std::vector<std::array<float, 2>> outline;
    for (const auto& p : zy)
        outline.push_back({-side * p[0], p[1]});
    // Sums twice the signed area of the outline; only the sign is used, and a negative one means
    // clockwise. The same points turn opposite ways on the two sides, so a caller can pass one
    // list for both.
    float area = 0;
    for (size_t i = 0; i < outline.size(); ++i) {
        const auto& a = outline[i];
        const auto& b = outline[(i + 1) % outline.size()];
        area += a[0] * b[1] - b[0] * a[1];
    }
    if (area < 0)
        std::reverse(outline.begin(), outline.end());
    MeshSlab(part, f, outline, depth, uv);
}

// A tube mirrored on both sides of the bike.
void MirroredTube(MeshPart& part, std::vector<Vec3> points, std::vector<float> widths, std::vector<float> heights,
                  Vec3 sideVector, int sides, UvRect uv)
{
    // The points are the function's own copy, so they can be negated in place for the second tube.
    // Callers give the right side, with positive x.
    MeshTube(part, points, widths, heights, sideVector, sides, uv);
    for (Vec3& p : points)
        p.x = -p.x;
    MeshTube(part, points, widths, heights, sideVector, sides, uv);
}

void FourStrokeEngine(MeshPart& metal, MeshPart& matte, const BikeInfo& info)
{
    Vec3 f = V3(info.framePosition);
    // The crankcase centre anchors the whole engine: the covers, cylinder and head are offsets
    // from it, so moving this one point moves them together. Minus z is forward, so -0.05 places
    // it slightly ahead of the frame position.
    Vec3 crank = f + Vec3{0, -0.52f, -0.05f};
    MeshBox(metal, FrameAt(crank), {0.24f, 0.34f, 0.46f}, BikeUv(CellEngine));
    MeshEllipsoid(metal, FrameAt(crank + Vec3{0.25f, 0.0f, 0.05f}), {0.06f, 0.27f, 0.3f}, 8, 16,
                  BikeUv(CellEngineCover));
    MeshEllipsoid(metal, FrameAt(crank + Vec3{-0.25f, 0.05f, -0.1f}), {0.06f, 0.21f, 0.22f}, 8, 16,
                  BikeUv(CellEngineCover));
    // Cylinder and head lean forward.
    MeshFrame cyl = FrameAlong(crank + Vec3{0, 0.5f, -0.18f}, {0, 1, -0.3f}, {1, 0, 0});
    // The direction leans 0.3 forward for each unit of height. The head below uses the same
    // direction, and the two have to change together to stay in line.
    MeshBox(matte, cyl, {0.17f, 0.24f, 0.19f}, BikeUv(CellEngine));
    MeshFrame head = FrameAlong(crank + Vec3{0, 0.88f, -0.28f}, {0, 1, -0.3f}, {1, 0, 0});
    MeshBox(metal, head, {0.2f, 0.12f, 0.23f}, BikeUv(CellEngineCover));
}

void TwoStrokeEngine(MeshPart& metal, MeshPart& matte, const BikeInfo& info)
{
    Vec3 f = V3(info.framePosition);
    Vec3 crank = f + Vec3{0, -0.55f, 0.0f};
    MeshBox(metal, FrameAt(crank), {0.22f, 0.3f, 0.4f}, BikeUv(CellEngine));
    MeshEllipsoid(metal, FrameAt(crank + Vec3{0.23f, 0.0f, 0.05f}), {0.06f, 0.24f, 0.27f}, 8, 16,
                  BikeUv(CellEngineCover));
    // A finned cylinder.
    Vec3 base = crank + Vec3{0, 0.3f, -0.12f};
    // Has unit length, so the multiples below are true distances along the cylinder.
    Vec3 up = Normalise({0, 1, -0.25f});
    for (int fin = 0; fin < 6; ++fin) {
        // The fins sit from 0.08 to 0.505 along the cylinder, 0.085 apart. The barrel drawn after
        // the loop is 0.6 long, so it runs through all six and shows above the last.
        MeshFrame f2 = FrameAlong(base + up * (0.08f + 0.085f * (float)fin), up, {1, 0, 0});
        MeshBox(matte, f2, {0.2f, 0.018f, 0.2f}, BikeUv(CellEngine));
    }
    MeshCylinder(metal, base, base + up * 0.6f, 0.13f, 0.13f, 12, BikeUv(CellEngineCover));
}

void FourStrokeExhaust(MeshPart& metal, const BikeInfo& info)
{
    Vec3 f = V3(info.framePosition);
    Vec3 port = f + Vec3{0.05f, 0.3f, -0.65f};
    // Points, widths and heights are parallel lists and need one entry each per point, here six.
    // Equal widths and heights give a round pipe.
    MeshTube(metal, {port, port + Vec3{0.1f, -0.28f, -0.08f}, port + Vec3{0.26f, -0.58f, 0.12f},
                     port + Vec3{0.33f, -0.6f, 0.6f}, port + Vec3{0.33f, -0.4f, 1.3f},
                     port + Vec3{0.33f, -0.22f, 1.9f}},
             {0.06f, 0.065f, 0.07f, 0.07f, 0.075f, 0.08f}, {0.06f, 0.065f, 0.07f, 0.07f, 0.075f, 0.08f}, {0, 1, 0},
             10, BikeUv(CellExhaust));
    // Starts at z 1.85 from the port while the pipe ends at 1.9, so the two overlap and leave no
    // gap at the joint.
    Vec3 can0 = port + Vec3{0.33f, -0.24f, 1.85f};
    MeshCylinder(metal, can0, can0 + Vec3{0, 0.36f, 1.0f}, 0.17f, 0.15f, 16, BikeUv(CellMuffler));
}

void TwoStrokeExhaust(MeshPart& metal, const BikeInfo& info)
{
    Vec3 f = V3(info.framePosition);
    Vec3 port = f + Vec3{0, 0.0f, -0.58f};
    // The pipe swells from 0.08 at the port to 0.19 at the fourth point and narrows to 0.06 at the
    // muffler, giving the bulge of an expansion chamber.
    MeshTube(metal,
             {port, port + Vec3{0.04f, -0.25f, -0.28f}, port + Vec3{0.18f, -0.62f, -0.22f},
              port + Vec3{0.32f, -0.68f, 0.32f}, port + Vec3{0.36f, -0.45f, 0.9f}, port + Vec3{0.36f, -0.1f, 1.4f},
              port + Vec3{0.36f, 0.06f, 1.9f}},
             {0.08f, 0.12f, 0.17f, 0.19f, 0.16f, 0.09f, 0.06f}, {0.08f, 0.12f, 0.17f, 0.19f, 0.16f, 0.09f, 0.06f},
             {0, 1, 0}, 12, BikeUv(CellExhaust));
    Vec3 can0 = port + Vec3{0.36f, 0.05f, 1.85f};
    MeshCylinder(metal, can0, can0 + Vec3{0, 0.3f, 0.9f}, 0.13f, 0.12f, 14, BikeUv(CellMuffler));
}

// Gathers the fixed parts of the bike by finish into three parts, in world coordinates, and moves
// the finished model to the frame's origin at the end. Most pieces hang off the frame position,
// but those that meet another body take their points from the steering head or the pivot.
MeshModel BikeFrameMesh(const BikeInfo& info)
{
    MeshPart plastic = PlasticPart(), metal = MetalPart(), matte = MattePart();
    const Vec3 f = V3(info.framePosition);
    const Vec3 head = V3(info.steeringHead);
    const Vec3 pivot = V3(info.swingarmPivot);
    const Vec3 axis = ForkAxis(info);

    // Head tube and the twin beams back to the swingarm pivot.
    MeshCylinder(metal, head - axis * 0.25f, head + axis * 0.25f, 0.1f, 0.1f, 12, BikeUv(CellFrame));
    // The front points follow the steering head's height and the rear ones the pivot, so the beams
    // stretch to fit each bike's geometry instead of coming loose at one end.
    MirroredTube(metal,
                 {head + Vec3{0.1f, 0.05f, 0.12f}, Vec3{0.3f, head.y - 0.3f, f.z - 0.45f},
                  Vec3{0.28f, head.y - 0.62f, f.z + 0.35f}, Vec3{0.25f, pivot.y + 0.18f, pivot.z},
                  Vec3{0.22f, pivot.y - 0.22f, pivot.z - 0.05f}},
                 {0.05f, 0.06f, 0.06f, 0.06f, 0.05f}, {0.12f, 0.16f, 0.15f, 0.13f, 0.1f}, {1, 0, 0}, 8,
                 BikeUv(CellFrame));
    // Down tube splitting into the cradle under the engine.
    Vec3 split = Vec3{0, f.y - 0.5f, f.z - 0.85f};
    // The middle point is halfway along the line, so the tube is nearly straight; only its start
    // is moved 0.02 forward.
    MeshTube(metal, {head - axis * 0.2f + Vec3{0, 0, -0.02f}, Lerp(head - axis * 0.2f, split, 0.5f), split},
             {0.07f, 0.07f, 0.07f}, {0.08f, 0.08f, 0.08f}, {1, 0, 0}, 8, BikeUv(CellFrame));
    // The last point equals the last point of the twin beams, which is where cradle and beams
    // join. Change both or neither.
    MirroredTube(metal,
                 {split + Vec3{0.02f, 0.05f, -0.02f}, Vec3{0.13f, f.y - 0.92f, f.z - 0.45f},
                  Vec3{0.13f, f.y - 0.96f, f.z + 0.3f}, Vec3{0.22f, pivot.y - 0.22f, pivot.z - 0.05f}},
                 {0.035f, 0.035f, 0.035f, 0.035f}, {0.035f, 0.035f, 0.035f, 0.035f}, {1, 0, 0}, 6,
                 BikeUv(CellFrame));
    // Subframe under the seat.
    MirroredTube(metal, {Vec3{0.27f, head.y - 0.55f, f.z + 0.3f}, Vec3{0.22f, f.y + 0.9f, f.z + 2.1f}}, {0.03f, 0.03f},
                 {0.03f, 0.03f}, {1, 0, 0}, 6, BikeUv(CellFrame));
    MirroredTube(metal, {Vec3{0.24f, pivot.y + 0.3f, pivot.z + 0.05f}, Vec3{0.22f, f.y + 0.82f, f.z + 1.95f}},
                 {0.025f, 0.025f}, {0.025f, 0.025f}, {1, 0, 0}, 6, BikeUv(CellFrame));

    // Engine and exhaust go together because each pipe starts at a port placed for its own engine.
    if (BikeInfoTwoStroke(&info)) {
        TwoStrokeEngine(metal, matte, info);
        TwoStrokeExhaust(metal, info);
    } else {
        FourStrokeEngine(metal, matte, info);
        FourStrokeExhaust(metal, info);
    }

    // Radiators with their shrouds, the tank, seat and rear fender.
    for (float side = -1; side <= 1; side += 2) {
        // The loop runs for side -1 (left) and 1 (right); both are exact in a float, so the
        // comparison is reliable. Multiplying x by side mirrors the radiator.
        MeshFrame rad = FrameAlong(Vec3{0.33f * side, f.y + 0.32f, f.z - 0.85f}, {0, 1, 0.25f}, {1, 0, 0});
        MeshBox(matte, rad, {0.06f, 0.3f, 0.21f}, BikeUv(CellRadiator));
        // The outline is in (z, y) pairs, not (x, y). At x 0.42 the shroud lies outside the side
        // cover at 0.34 wherever the two overlap.
        SidePanel(plastic, side, 0.42f,
                  {{f.z - 1.2f, f.y + 0.72f}, {f.z - 0.35f, f.y + 1.02f}, {f.z - 0.25f, f.y + 0.45f},
                   {f.z - 0.95f, f.y - 0.02f}, {f.z - 1.25f, f.y + 0.2f}},
                  0.05f, BikeUv(CellGraphics));
        // Side covers, under the number plates.
        SidePanel(plastic, side, 0.34f,
                  {{f.z + 0.55f, f.y + 0.9f}, {f.z + 1.55f, f.y + 1.02f}, {f.z + 1.5f, f.y + 0.3f},
                   {f.z + 0.75f, f.y + 0.2f}},
                  0.05f, BikeUv(CellWhite));
        // Foot pegs where the rider stands.
        const float* peg = side < 0 ? info.leftPeg : info.rightPeg;
        // The table gives the pegs relative to the frame position, so f has to be added. AddShapes
        // does the same for the peg spheres.
        Vec3 p = f + V3(peg);
        MeshBox(metal, FrameAt(p), {0.12f, 0.025f, 0.07f}, BikeUv(CellEngine));
        MeshBox(metal, FrameAt(Vec3{0.3f * side, p.y + 0.02f, p.z}), {0.18f, 0.04f, 0.05f}, BikeUv(CellFrame));
    }
    MeshEllipsoid(plastic, FrameAt(f + Vec3{0, 0.97f, -0.55f}), {0.36f, 0.24f, 0.62f}, 10, 20, BikeUv(CellPlastic));
    // The seat ends at z 1.75 and the fender below starts at 1.55 and lower, so the fender's front
    // edge is hidden under the seat.
    MeshTube(matte,
             {f + Vec3{0, 1.05f, -0.3f}, f + Vec3{0, 1.14f, 0.1f}, f + Vec3{0, 1.14f, 1.0f}, f + Vec3{0, 1.06f, 1.75f}},
             {0.2f, 0.22f, 0.22f, 0.18f}, {0.08f, 0.09f, 0.09f, 0.08f}, {1, 0, 0}, 12, BikeUv(CellSeat));
    MeshTube(plastic,
             {f + Vec3{0, 0.98f, 1.55f}, f + Vec3{0, 1.06f, 2.3f}, f + Vec3{0, 1.16f, 2.85f},
              f + Vec3{0, 1.18f, 3.05f}},
             {0.26f, 0.26f, 0.22f, 0.18f}, {0.03f, 0.03f, 0.03f, 0.03f}, {1, 0, 0}, 10, BikeUv(CellPlastic));
    // Rear shock, fixed to the frame above the swingarm pivot.
    Vec3 shockTop = Vec3{0, f.y + 0.72f, pivot.z + 0.05f};
    Vec3 shockBottom = Vec3{0, pivot.y + 0.2f, pivot.z + 0.3f};
    MeshCylinder(metal, shockTop, shockBottom, 0.08f, 0.08f, 12, BikeUv(CellChrome));
    // The coloured sleeve covers the shock from 15 % to 85 % of its length. Its radius of 0.12
    // against 0.08 keeps it outside the chrome, which shows at both ends.
    MeshCylinder(plastic, Lerp(shockTop, shockBottom, 0.15f), Lerp(shockTop, shockBottom, 0.85f), 0.12f, 0.12f, 14,
                 BikeUv(CellGraphics));

    MeshModel model;
    model.parts = {metal, plastic, matte};
    // Comes last because every point above is a world position. AddShapes subtracts the same
    // origin from the frame's spheres, so picture and collision shape stay aligned.
    MeshShift(model, f);
    return model;
}

// Builds what turns with the handlebar: clamps, outer legs, bar, controls, front fender and the
// backing of the front plate. Everything is placed from the steering head, partly along the fork's
// axis and partly in plain world offsets.
MeshModel BikeForkUpperMesh(const BikeInfo& info)
{
    MeshPart plastic = PlasticPart(), metal = MetalPart(), matte = MattePart();
    const Vec3 head = V3(info.steeringHead);
    const Vec3 axis = ForkAxis(info);
    const float half = info.forkLegSpacing / 2;

    // The clamps sit 0.32 above and below the head along the axis, and the stem drawn next joins
    // their centres. Their width grows with the leg spacing.
    MeshFrame top = FrameAlong(head + axis * 0.32f, axis, {1, 0, 0});
    MeshFrame bottom = FrameAlong(head - axis * 0.32f, axis, {1, 0, 0});
    MeshBox(metal, top, {half + 0.13f, 0.04f, 0.13f}, BikeUv(CellFrame));
    MeshBox(metal, bottom, {half + 0.13f, 0.05f, 0.15f}, BikeUv(CellFrame));
    MeshCylinder(metal, head - axis * 0.32f, head + axis * 0.32f, 0.06f, 0.06f, 10, BikeUv(CellChrome));
    for (float side = -1; side <= 1; side += 2) {
        Vec3 leg = head + Vec3{half * side, 0, 0};
        // The outer legs reach 1.0 below and 0.4 above the head. Their radius must stay above the
        // 0.085 of the tubes in BikeForkLowerMesh, or those would show through.
        MeshCylinder(metal, leg - axis * 1.0f, leg + axis * 0.4f, 0.115f, 0.105f, 16, BikeUv(CellForkOuter));
    }
    // Handlebar through the grips, on two risers.
    Vec3 lg = head + V3(info.leftGrip), rg = head + V3(info.rightGrip);
    // The middle of the bar is derived from the left grip alone, at 74 % of its height and half
    // its z, so the bar is even only if the table's grips mirror each other.
    Vec3 centre = head + Vec3{0, (info.leftGrip[1] * 0.74f), info.leftGrip[2] * 0.5f};
    // The points run from left to right and pass each grip by 0.15. The width lists below take
    // their length from this one, so points can be added without touching them.
    std::vector<Vec3> bar = {lg + Vec3{-0.15f, 0.01f, 0.03f}, lg, Lerp(lg, centre, 0.5f) + Vec3{0, -0.04f, 0},
                             centre + Vec3{-0.3f, 0, 0}, centre + Vec3{0.3f, 0, 0},
                             Lerp(rg, centre, 0.5f) + Vec3{0, -0.04f, 0}, rg, rg + Vec3{0.15f, 0.01f, 0.03f}};
    MeshTube(metal, bar, std::vector<float>(bar.size(), 0.038f), std::vector<float>(bar.size(), 0.038f), {0, 1, 0},
             8, BikeUv(CellChrome));
    for (float side = -1; side <= 1; side += 2) {
        // Each riser starts just above the top clamp, at 0.34 against 0.32, and ends 0.02 below
        // the bar's centre line, inside the bar's radius of 0.038.
        MeshCylinder(metal, head + axis * 0.34f + Vec3{0.18f * side, 0, 0}, centre + Vec3{0.18f * side, -0.02f, 0},
                     0.045f, 0.045f, 8, BikeUv(CellFrame));
        Vec3 grip = side < 0 ? lg : rg;
        // side turns the offsets so that 0.17 always points inward and 0.13 outward. The bar goes
        // 0.15 outward, leaving a short end visible beyond the rubber.
        MeshCylinder(matte, grip - Vec3{0.17f * side, 0, 0}, grip + Vec3{0.13f * side, 0.005f, 0.01f}, 0.06f, 0.06f,
                     10, BikeUv(CellRubber));
        // Brake and clutch levers reach forward of the grips.
        MeshTube(metal,
                 {grip + Vec3{-0.2f * side, 0.02f, -0.05f}, grip + Vec3{0.0f, 0.0f, -0.2f},
                  grip + Vec3{0.16f * side, -0.02f, -0.22f}},
                 {0.02f, 0.02f, 0.015f}, {0.012f, 0.012f, 0.01f}, {0, 1, 0}, 6, BikeUv(CellEngine));
    }
    // High front fender on the lower clamp, and the number plate's backing.
    Vec3 o = head;
    MeshTube(plastic,
             {o + Vec3{0, -0.36f, -0.08f}, o + Vec3{0, -0.34f, -0.6f}, o + Vec3{0, -0.39f, -1.1f},
              o + Vec3{0, -0.53f, -1.55f}, o + Vec3{0, -0.8f, -1.95f}},
             {0.27f, 0.28f, 0.28f, 0.26f, 0.22f}, {0.025f, 0.025f, 0.025f, 0.025f, 0.025f}, {1, 0, 0}, 10,
             BikeUv(CellPlastic));
    // BikeFrontPlateMesh builds the same frame from the same numbers to lay the plate texture on
    // this backing. Change them together, or the texture floats off or sinks in.
    MeshFrame plate = FrameAlong(head + Vec3{0, 0.45f, -0.3f}, {0, 1, 0.32f}, {1, 0, 0});
    MeshSlab(plastic, plate,
             {{-0.42f, -0.38f}, {0.42f, -0.38f}, {0.46f, 0.2f}, {0.3f, 0.4f}, {-0.3f, 0.4f}, {-0.46f, 0.2f}}, 0.04f,
             BikeUv(CellWhite));

    MeshModel model;
    model.parts = {metal, plastic, matte};
    MeshShift(model, head);
    return model;
}

MeshModel BikeForkLowerMesh(const BikeInfo& info)
{
    MeshPart plastic = PlasticPart(), metal = MetalPart(), matte = MattePart();
    const Vec3 lower = V3(info.forkLowerPosition);
    const Vec3 axle = V3(info.frontWheelCentre);
    const Vec3 axis = ForkAxis(info);
    const float half = info.forkLegSpacing / 2;
    // The axis points up, so an axle below the lower body gives a negative value: 1.5 below gives
    // -1.5, and down + 0.15 is then a point 0.15 above the axle.
    const float down = Dot(axle - lower, axis);  // the axle's place along the legs

    for (float side = -1; side <= 1; side += 2) {
        Vec3 leg = lower + Vec3{half * side, 0, 0};
        Vec3 foot = leg + axis * (down + 0.15f);
        // The tube runs on to 0.3 above the lower body's position, up towards the outer legs.
        MeshCylinder(metal, foot, leg + axis * 0.3f, 0.085f, 0.085f, 14, BikeUv(CellChrome));
        // The axle need not lie on the line of the legs. This piece starts at the axle's real y
        // and z and ends just above the foot, which bridges any offset between them.
        MeshCylinder(metal, Vec3{half * side, axle.y, axle.z} - axis * 0.08f, foot + axis * 0.05f, 0.11f, 0.1f, 12,
                     BikeUv(CellEngine));
        // Guards in front of the legs.
        Vec3 forward = Normalise(Cross({1, 0, 0}, axis)) * -1.0f;
        // Crossing x with an upright axis gives +z, which is backwards, hence the factor -1 on
        // forward. With down at -1.5 the guard runs from -1.2 to -0.525 along the leg, 0.1 in
        // front of its centre line.
        MeshTube(plastic, {leg + axis * (down + 0.3f) + forward * 0.1f, leg + axis * (down * 0.35f) + forward * 0.1f},
                 {0.06f, 0.06f}, {0.03f, 0.03f}, Cross(axis, forward), 8, BikeUv(CellBlack));
    }
    MeshCylinder(metal, Vec3{-half - 0.1f, axle.y, axle.z}, Vec3{half + 0.1f, axle.y, axle.z}, 0.035f, 0.035f, 8,
                 BikeUv(CellChrome));
    // Brake caliper over the disc, on the left.
    MeshBox(matte, FrameAt(Vec3{-0.23f, axle.y + 0.22f, axle.z + 0.36f}), {0.05f, 0.11f, 0.08f}, BikeUv(CellEngine));

    MeshModel model;
    model.parts = {metal, plastic, matte};
    MeshShift(model, lower);
    return model;
}

MeshModel BikeSwingarmMesh(const BikeInfo& info)
{
    MeshPart metal = MetalPart(), matte = MattePart();
    const Vec3 pivot = V3(info.swingarmPivot);
    const Vec3 axle = V3(info.rearWheelCentre);
    // The arm widens from x 0.28 at the pivot to 0.33 at the axle, and its last point lies 0.14
    // behind the axle so that the axle passes through the arm.
    MirroredTube(metal,
                 {pivot + Vec3{0.28f, 0, 0.04f}, Lerp(pivot, axle, 0.35f) + Vec3{0.31f, 0.03f, 0},
                  Lerp(pivot, axle, 0.75f) + Vec3{0.33f, 0.01f, 0}, axle + Vec3{0.33f, 0, 0.14f}},
                 {0.045f, 0.045f, 0.04f, 0.04f}, {0.12f, 0.115f, 0.09f, 0.07f}, {1, 0, 0}, 8, BikeUv(CellFrame));
    MeshCylinder(metal, pivot + Vec3{-0.32f, 0, 0}, pivot + Vec3{0.32f, 0, 0}, 0.08f, 0.08f, 12, BikeUv(CellFrame));
    MeshBox(metal, FrameAt(Lerp(pivot, axle, 0.18f)), {0.3f, 0.05f, 0.06f}, BikeUv(CellFrame));
    MeshCylinder(metal, axle + Vec3{-0.38f, 0, 0}, axle + Vec3{0.38f, 0, 0}, 0.035f, 0.035f, 8, BikeUv(CellChrome));
    // Chain runs to the rear sprocket on the left, and the chain slider.
    for (float run = -1; run <= 1; run += 2) {
        // run -1 is the lower chain run and 1 the upper. They stand 0.12 from the centre at the
        // pivot and 0.28 at the axle, so they close in towards the front. At x -0.255 they stay
        // inside the left arm.
        MeshTube(matte, {pivot + Vec3{-0.255f, 0.12f * run, -0.05f}, axle + Vec3{-0.255f, 0.28f * run, 0}},
                 {0.015f, 0.015f}, {0.025f, 0.025f}, {1, 0, 0}, 6, BikeUv(CellChain));
    }
    MeshTube(matte, {pivot + Vec3{-0.3f, 0.1f, 0.1f}, Lerp(pivot, axle, 0.4f) + Vec3{-0.3f, 0.08f, 0}},
             {0.04f, 0.04f}, {0.03f, 0.03f}, {1, 0, 0}, 6, BikeUv(CellBlack));

    MeshModel model;
    model.parts = {metal, matte};
    // The body's origin is its own position, not the pivot that most points are measured from.
    // AddShapes shifts the swingarm's spheres by the same position.
    MeshShift(model, V3(info.swingarmPosition));
    return model;
}

MeshModel BikeSidePlatesMesh(const BikeInfo& info)
{
    // The number plate texture over each side cover, read from outside.
    const Vec3 f = V3(info.framePosition);
    MeshPart part = PlasticPart();
    // Covers the full texture instead of an atlas cell, because the plates carry a number texture
    // of their own.
    const UvRect whole = {0, 0, 1, 1};
    float y0 = f.y + 0.34f, height = 0.6f, z0 = f.z + 0.62f, length = 0.82f;
    // The right plate starts at the rear and runs forward, the left one starts at the front and
    // runs back. Seen from its own side each then reads from left to right; swapping the
    // directions would mirror the digits and turn the faces inward.
    MeshQuad(part, Vec3{0.375f, y0, z0 + length}, {0, 0, -length}, {0, height, 0}, whole);
    MeshQuad(part, Vec3{-0.375f, y0, z0}, {0, 0, length}, {0, height, 0}, whole);
    MeshModel model;
    model.parts = {part};
    MeshShift(model, f);
    return model;
}

MeshModel BikeFrontPlateMesh(const BikeInfo& info)
{
    const Vec3 head = V3(info.steeringHead);
    MeshFrame plate = FrameAlong(head + Vec3{0, 0.45f, -0.3f}, {0, 1, 0.32f}, {1, 0, 0});
    // Just in front of the backing, facing forward.
    Vec3 front = plate.origin - plate.Z * 0.025f;
    MeshPart part = PlasticPart();
    // The quad starts on the bike's right and runs to its left, since someone facing the front of
    // the bike sees that right side on their left. It is 0.76 wide, centred, and 0.7 high.
    MeshQuad(part, front + plate.X * 0.38f - plate.Y * 0.34f, plate.X * -0.76f, plate.Y * 0.7f, {0, 0, 1, 1});
    MeshModel model;
    model.parts = {part};
    MeshShift(model, head);
    return model;
}

// The paint scheme for the texture names that begin with prefix. The first match wins, so a longer
// prefix must stand before a shorter one it begins with: "crf" before "cr", "yz250f_se" before
// "yz". The empty prefix matches any name and must stay last.
struct BikeMake {
    const char* prefix;
    RasterColour plastic, graphics, frame;
    const char* plateColours;  // the texture's options text, or null for a white plate
};

// Longest prefixes first; the rest (the numbered models) are orange. The
// special edition carries its team's plate: white digits on blue.
constexpr BikeMake BikeMakes[] = {
    {"yz250f_se", {0.95f, 0.95f, 0.97f}, {0.05f, 0.18f, 0.7f}, {0.8f, 0.65f, 0.15f},
     "[numberbackground:0.08,0.22,0.72][numberforeground:1,1,1]"},
    {"crf", {0.85f, 0.06f, 0.05f}, {0.95f, 0.95f, 0.95f}, {0.75f, 0.76f, 0.78f}, nullptr},
    {"cr", {0.85f, 0.06f, 0.05f}, {0.1f, 0.1f, 0.1f}, {0.75f, 0.76f, 0.78f}, nullptr},
    {"kx", {0.45f, 0.8f, 0.1f}, {0.08f, 0.08f, 0.08f}, {0.3f, 0.55f, 0.1f}, nullptr},
    {"rm", {0.98f, 0.84f, 0.05f}, {0.1f, 0.2f, 0.6f}, {0.75f, 0.76f, 0.78f}, nullptr},
    {"yz", {0.06f, 0.22f, 0.75f}, {0.95f, 0.95f, 0.95f}, {0.1f, 0.15f, 0.45f}, nullptr},
    {"", {1.0f, 0.45f, 0.0f}, {0.1f, 0.1f, 0.1f}, {0.95f, 0.4f, 0.0f}, nullptr},
};

const BikeMake& BikeMakeOf(const std::string& stem)
{
    // Compares only the first strlen(prefix) characters: "cr250" fails "crf" at the '2' and then
    // matches "cr". A name shorter than the prefix simply does not match. The empty prefix ends
    // the search, so the return after the loop only covers a table without it.
    for (const BikeMake& m : BikeMakes)
        if (stem.compare(0, strlen(m.prefix), m.prefix) == 0)
            return m;
    return BikeMakes[sizeof BikeMakes / sizeof BikeMakes[0] - 1];
}

RasterImage BikeTexture(const char* textureName)
{
    std::string stem = ContentMemberName(textureName);
    const BikeMake* make = &BikeMakeOf(stem);
    uint32_t seed = 0;
    // Hashes the name into the grain seed, so each texture gets its own grain yet the same one on
    // every run; "cr" gives 99 * 31 + 114 = 3183.
    for (char c : stem)
        seed = seed * 31 + (unsigned char)c;
    RasterImage c = RasterMake(256, 256, {0.5f, 0.5f, 0.5f});
    // Matches BikeUv's use of the cell number. On 256 pixels a cell is 64 wide, so CellSeat covers
    // x 192..255 and y 64..127.
    auto cell = [&](BikeCell k) { return CanvasCell(c, k % 4, k / 4, 4, 4); };
    CanvasFill(c, cell(CellPlastic), make->plastic);
    CanvasPaint(c, cell(CellGraphics), [&](int, int, float s, float t, RasterColour) {
        // Makes slanted stripes, as s and t both advance the band. At s 0.6 and t 0.2 the sum 1.1
        // wraps to 0.1, the graphics colour; 0.22 to 0.3 is a light edge and the rest is plastic.
        float band = fmodf(s * 1.5f + t, 1.0f);
        return band < 0.22f ? make->graphics : (band < 0.3f ? RasterColour{0.97f, 0.97f, 0.97f} : make->plastic);
    });
    CanvasFill(c, cell(CellWhite), {0.95f, 0.95f, 0.95f});
    CanvasFill(c, cell(CellBlack), {0.08f, 0.08f, 0.09f});
    CanvasFill(c, cell(CellFrame), make->frame);
    CanvasFill(c, cell(CellEngine), {0.25f, 0.25f, 0.27f});
    CanvasFill(c, cell(CellEngineCover), {0.55f, 0.56f, 0.58f});
    CanvasFill(c, cell(CellSeat), {0.07f, 0.07f, 0.08f});
    CanvasFill(c, cell(CellForkOuter), {0.85f, 0.68f, 0.25f});
    CanvasFill(c, cell(CellChrome), {0.85f, 0.86f, 0.88f});
    CanvasFill(c, cell(CellExhaust), {0.6f, 0.52f, 0.45f});
    CanvasFill(c, cell(CellMuffler), {0.72f, 0.73f, 0.75f});
    CanvasPaint(c, cell(CellRadiator), [&](int x, int y, float, float, RasterColour) {
        return (x % 4 == 0 || y % 3 == 0) ? RasterColour{0.35f, 0.35f, 0.36f} : RasterColour{0.12f, 0.12f, 0.13f};
    });
    CanvasFill(c, cell(CellRubber), {0.05f, 0.05f, 0.05f});
    CanvasFill(c, cell(CellDisc), {0.6f, 0.6f, 0.62f});
    CanvasPaint(c, cell(CellChain), [&](int x, int, float, float, RasterColour) {
        return x % 4 < 2 ? RasterColour{0.2f, 0.2f, 0.2f} : RasterColour{0.4f, 0.38f, 0.35f};
    });
    const BikeCell grained[] = {CellPlastic, CellGraphics, CellWhite, CellBlack, CellFrame, CellEngine,
                                CellEngineCover, CellSeat, CellForkOuter, CellExhaust, CellMuffler, CellRubber};
    // Grain scales the colours already there, so it has to follow the fills. Chrome, radiator,
    // disc and chain are left out. Adding k to the seed varies the noise from cell to cell, and
    // the seat gets a much stronger amount.
    for (BikeCell k : grained)
        CanvasGrain(c, cell(k), k == CellSeat ? 0.25f : 0.04f, seed + k);
    return c;
}

// How each cell of the bike atlas catches the light: a tangent-space
// normal map (flat is (0.5, 0.5, 1)) and a grey specular map.
RasterImage BikeNormalMap()
{
    RasterImage c = RasterMake(256, 256, {0.5f, 0.5f, 1.0f});
    auto cell = [&](BikeCell k) { return CanvasCell(c, k % 4, k / 4, 4, 4); };
    auto tilt = [](float dx, float dy) {
        // Completes dx and dy to a unit vector, with the maximum keeping the root's argument from
        // going negative. Each component is then mapped from -1..1 to 0..1: tilt(0.6, 0) has z 0.8
        // and is stored as (0.8, 0.5, 0.9).
        float z = sqrtf(std::max(0.0f, 1 - dx * dx - dy * dy));
        return RasterColour{0.5f + 0.5f * dx, 0.5f + 0.5f * dy, 0.5f + 0.5f * z};
    };
    // Radiator fins, chain links and the seat's pebbled cover.
    CanvasPaint(c, cell(CellRadiator), [&](int x, int, float, float, RasterColour) {
        // Columns 0 and 1 of every four lean opposite ways, which gives a ridge. The period of
        // four matches the light columns that BikeTexture paints in this cell.
        return tilt(x % 4 == 0 ? -0.6f : x % 4 == 1 ? 0.6f : 0.0f, 0);
    });
    CanvasPaint(c, cell(CellChain), [&](int x, int, float, float, RasterColour) {
        return tilt(x % 4 == 0 ? -0.5f : x % 4 == 3 ? 0.5f : 0.0f, 0);
    });
    CanvasPaint(c, cell(CellSeat), [&](int x, int y, float, float, RasterColour) {
        // Two different seeds keep the sideways and upward tilts independent; one seed would make
        // every pebble lean along the same diagonal. Each tilt stays within 0.175.
        return tilt(0.35f * (HashNoise(x, y, 7) - 0.5f), 0.35f * (HashNoise(x, y, 11) - 0.5f));
    });
    CanvasPaint(c, cell(CellRubber), [&](int, int y, float, float, RasterColour) {
        // Three rows lean one way and the next three the other, giving ridges six pixels apart.
        return tilt(0, y % 6 < 3 ? 0.4f : -0.4f);
    });
    return c;
}

RasterImage BikeSpecularMap()
{
    RasterImage c = RasterMake(256, 256, {0.5f, 0.5f, 0.5f});
    // One value per cell in the order of BikeCell: index 9 is chrome at 1.0 and index 13 is rubber
    // at 0.05. A cell added or moved in the enum needs the same change here.
    const float shine[16] = {0.55f, 0.6f, 0.5f, 0.3f, 0.6f, 0.35f, 0.7f, 0.08f,
                             0.75f, 1.0f, 0.45f, 0.8f, 0.25f, 0.05f, 0.7f, 0.4f};
    for (int k = 0; k < 16; ++k) {
        float v = shine[k];
        CanvasFill(c, CanvasCell(c, k % 4, k / 4, 4, 4), {v, v, v});
    }
    return c;
}

// The last two values are the same pair that the wheel rings below use, so the body and wheel
// spheres differ only in place, size and friction.
ShpSphere BikeSphere(Vec3 centre, float radius, float friction = 0.5f)
{
    return {centre, radius, friction, 25000, 2500};
}

// Turns world positions into positions relative to a body; the caller's list is left alone because
// the spheres come in as a copy.
std::vector<ShpSphere> Shifted(std::vector<ShpSphere> spheres, Vec3 origin)
{
    for (ShpSphere& s : spheres)
        s.centre = s.centre - origin;
    return spheres;
}

// Builds one list of spheres per body from the same table points as the meshes, moves each into
// its body's frame and writes it as text. The spheres approximate the meshes, so a part moved in a
// mesh function needs its sphere moved here as well.
void AddShapes(DataArchive& archive, const BikeInfo& info)
{
    const Vec3 f = V3(info.framePosition);
    const Vec3 head = V3(info.steeringHead);
    const Vec3 lower = V3(info.forkLowerPosition);
    const Vec3 axle = V3(info.frontWheelCentre);
    const Vec3 pivot = V3(info.swingarmPivot);
    const Vec3 rear = V3(info.rearWheelCentre);
    const Vec3 axis = ForkAxis(info);
    const float half = info.forkLegSpacing / 2;

    std::vector<ShpSphere> frame = {
        BikeSphere(f + Vec3{0, -0.48f, -0.05f}, 0.42f), BikeSphere(f + Vec3{0, 0.92f, -0.6f}, 0.38f),
        BikeSphere(f + Vec3{0, 1.0f, 0.75f}, 0.32f),    BikeSphere(f + Vec3{0, 1.05f, 1.65f}, 0.28f),
        BikeSphere(f + Vec3{0, 1.14f, 2.7f}, 0.22f),    BikeSphere(head, 0.28f),
        BikeSphere(f + Vec3{0.4f, 0.5f, 2.2f}, 0.2f),
    };
    for (float side = -1; side <= 1; side += 2) {
        frame.push_back(BikeSphere(Vec3{0.33f * side, f.y + 0.32f, f.z - 0.85f}, 0.28f));
        // The peg spheres follow the table's pegs like the mesh does, set 0.05 further outward.
        frame.push_back(BikeSphere(f + V3(side < 0 ? info.leftPeg : info.rightPeg) + Vec3{0.05f * side, 0, 0}, 0.12f));
    }
    std::vector<ShpSphere> upper = {BikeSphere(head + axis * 0.3f, 0.3f),
                                    BikeSphere(head + Vec3{0, 0.45f, -0.3f}, 0.3f),
                                    BikeSphere(head + Vec3{0, 1.0f, 0.6f}, 0.18f)};
    for (float side = -1; side <= 1; side += 2) {
        // The grips take friction 0.8 instead of the default 0.5.
        upper.push_back(BikeSphere(head + V3(side < 0 ? info.leftGrip : info.rightGrip), 0.18f, 0.8f));
        upper.push_back(BikeSphere(head + Vec3{half * side, 0, 0} - axis * 0.8f, 0.15f));
    }
    // The same signed distance as in BikeForkLowerMesh, so down * 0.4 is a point 40 % of the way
    // from the lower body to the axle.
    const float down = Dot(axle - lower, axis);
    std::vector<ShpSphere> forkLower;
    for (float side = -1; side <= 1; side += 2) {
        forkLower.push_back(BikeSphere(Vec3{half * side, axle.y, axle.z}, 0.16f));
        forkLower.push_back(BikeSphere(lower + Vec3{half * side, 0, 0} + axis * (down * 0.4f), 0.14f));
    }
    std::vector<ShpSphere> swingarm;
    for (float side = -1; side <= 1; side += 2)
        for (float t : {0.2f, 0.5f, 0.8f})
            swingarm.push_back(BikeSphere(Lerp(pivot, rear, t) + Vec3{0.31f * side, 0, 0}, 0.14f));

    // The rider's torso from the hips to the neck, and the head above it.
    const Vec3 hip = Lerp(V3(info.leftHip), V3(info.rightHip), 0.5f);
    // The torso spheres are spread between hip and neck by fraction, so they follow the table's
    // rider size. Unlike the bike's bodies, this list is stored without going through Shifted.
    const Vec3 neck = V3(info.neckPoint);
    std::vector<ShpSphere> rider = {BikeSphere(hip, 0.45f, 0.8f), BikeSphere(Lerp(hip, neck, 0.5f), 0.5f, 0.8f),
                                    BikeSphere(Lerp(hip, neck, 0.85f), 0.45f, 0.8f),
                                    BikeSphere(neck + Vec3{0, 0.42f, 0}, 0.42f, 0.8f)};

    // Places twelve spheres 30 degrees apart around the x axis: k 0 is at the top and k 3 at z =
    // radius. Centres lie on the rim radius and each sphere has the tyre's radius, so the wheel
    // reaches rim plus tyre. The ring is centred on the origin already and needs no shift.
    auto ring = [](float radius, float tyre) {
        std::vector<ShpSphere> spheres;
        for (int k = 0; k < 12; ++k) {
            float a = 2 * Pi * (float)k / 12;
            spheres.push_back({{0, radius * cosf(a), radius * sinf(a)}, tyre, 1, 25000, 2500});
        }
        return spheres;
    };
    const struct {
        const char* name;
        std::vector<ShpSphere> spheres;
    } shapes[] = {
        {info.frameShape, Shifted(frame, f)},
        {info.forkUpperShape, Shifted(upper, head)},
        {info.forkLowerShape, Shifted(forkLower, lower)},
        {info.swingarmShape, Shifted(swingarm, V3(info.swingarmPosition))},
        {info.riderShape, rider},
        {info.frontWheelShape, ring(info.frontRimRadius, info.frontTyreRadius)},
        {info.rearWheelShape, ring(info.rearRimRadius, info.rearTyreRadius)},
    };
    // The names come from the table as data names and are turned into member names here. They must
    // differ from one another, since ArchiveAdd ends the generator on a repeat.
    for (const auto& s : shapes)
        ArchiveAddText(archive, ContentMemberName(s.name), ShpText(s.spheres));
}

} // namespace

void ContentBikes(DataArchive& archive)
{
    // Records can share models and textures, and a second member of the same name would fail the
    // generator, so what has been written is remembered here.
    std::set<std::string> stems, textures;
    // A null pointer ends the table. At least one record is needed, because the shapes are built
    // from entry 0 after the loop.
    for (int i = 0; BikeInfoTable[i]; ++i) {
        const BikeInfo& info = *BikeInfoTable[i];
        // insert reports true only for a name not seen before. The frame model's name stands for
        // all six models, so records that share it get the meshes built from the first one's
        // geometry, and records with different frame models need different names for the other
        // five as well.
        if (stems.insert(info.frameModel).second) {
            ContentAddModel(archive, info.frameModel, BikeFrameMesh(info), ContentDetailFigure);
            ContentAddModel(archive, info.forkUpperModel, BikeForkUpperMesh(info), ContentDetailFigure);
            ContentAddModel(archive, info.forkLowerModel, BikeForkLowerMesh(info), ContentDetailFigure);
            ContentAddModel(archive, info.swingarmModel, BikeSwingarmMesh(info), ContentDetailFigure);
            ContentAddModel(archive, info.sidePlatesModel, BikeSidePlatesMesh(info), ContentDetailFigure);
            ContentAddModel(archive, info.frontPlateModel, BikeFrontPlateMesh(info), ContentDetailFigure);
        }
        // Tracked apart from the models, so a record that reuses a model can still bring a new
        // texture.
        if (textures.insert(info.defaultBikeTexture).second) {
            std::string member = ContentMemberName(info.defaultBikeTexture);
            // Null for most makes, and a std::string must not be built from null, so the options
            // list then stays empty.
            const char* plate = BikeMakeOf(member).plateColours;
            std::vector<std::string> options;
            if (plate)
                options.push_back(plate);
            ArchiveAdd(archive, member, CanvasPng(BikeTexture(info.defaultBikeTexture), options));
        }
    }
    // The fallback model's paint has its own normal and specular maps.
    ArchiveAdd(archive, "kx250f_norm.png", CanvasPng(BikeNormalMap()));
    ArchiveAdd(archive, "kx250f_spec.png", CanvasPng(BikeSpecularMap()));
    // Every model shares the generic shapes; they come from the first record.
    AddShapes(archive, *BikeInfoTable[0]);
}

// BikeTexture is local to this source; this gives other code the same picture as an image instead
// of PNG bytes.
RasterImage ContentBikeTexture(const char* textureName) { return BikeTexture(textureName); }
