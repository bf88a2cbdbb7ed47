// The rider: a skinned body in a T-pose whose bone centres are the rider
// reference points (bones in the order the pose fills them), its
// first-person cut, the back number plate, the helmet about the head
// pose, and their textures.
#include "tools/content.h"
#include "tools/canvas.h"
#include "tools/content_models.h"
#include "tools/content_textures.h"

#include "bike/bike_info.h"

#include <cmath>

namespace {

// Builds the rider's meshes and textures in code and puts them into the archive under the names
// held by the first bike's entry. Each limb is modelled around the reference points of its bones,
// gets skin weights from its vertex positions, and is then joined to a cloth or a hard part. Body
// and plate share one bone count and skeleton name, while the helmet has no weights. The enum
// value of a bone indexes both the reference points and the weights, so its order must match that
// table. Meshes and textures meet only through the cell enums, which place each material in a four
// by four grid.
enum RiderBone {
    BoneLeftForearm, BoneRightForearm, BoneLeftUpperArm, BoneRightUpperArm,
    BoneLeftShin, BoneRightShin, BoneLeftThigh, BoneRightThigh, BoneTorso,
};
// Kept by hand: it must equal the number of RiderBone values, and MeshBoneMax must be no smaller,
// because the weights are indexed by bone.
constexpr int RiderBones = 9;

// The value fixes the place in the texture, counted along the rows: GearGloves is 3, so column 3
// of row 0, and GearBoots is 4, so column 0 of row 1. GearUv and the cell lambda in
// RidingGearTexture must use the same rule, or a piece shows another material.
enum GearCell { GearJersey, GearSleeve, GearPants, GearGloves, GearBoots, GearKnee, GearCollar };
UvRect GearUv(GearCell cell) { return UvCell(cell % 4, cell / 4, 4, 4); }
enum HelmetCell { HelmetStriped, HelmetPlain, HelmetGoggleFrame, HelmetLens, HelmetStrap, HelmetPeak };
UvRect HelmetUv(HelmetCell cell) { return UvCell(cell % 4, cell / 4, 4, 4); }

Vec3 Centre(int bone) { return V3(RiderReferencePoints[bone]); }

// A smooth step from 0 to 1 that is flat at both ends, so weights start and stop without a crease.
// A quarter of the way gives 0.0625 * 2.5, about 0.16. The two bounds must differ, since their
// distance is the divisor.
float Blend(float value, float from, float to)
{
    float t = (value - from) / (to - from);
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return t * t * (3 - 2 * t);
}

using Weights = std::array<float, MeshBoneMax>;

// An arm vertex: torso at the shoulder, upper arm, forearm past the elbow.
Weights ArmWeights(Vec3 p, int upper, int fore)
{
    Weights w{};
    // Distance from the middle serves both arms with one formula, as the T-pose stretches them
    // along x.
    float ax = fabsf(p.x);
    float shoulder = fabsf(Centre(upper).x), elbow = fabsf(Centre(fore).x);
    float toUpper = Blend(ax, shoulder - 0.12f, shoulder + 0.12f);
    // A vertex 0.04 past the elbow is at 0.12 / 0.16 = 0.75 of the blend, which gives the forearm
    // about 0.84 and leaves the upper arm 0.16.
    float toFore = Blend(ax, elbow - 0.08f, elbow + 0.08f);
    // The three weights sum to 1 for any pair of blends, because the elbow only divides what the
    // shoulder blend has already taken from the torso.
    w[BoneTorso] = 1 - toUpper;
    w[upper] = toUpper * (1 - toFore);
    w[fore] = toUpper * toFore;
    return w;
}

// A leg vertex: torso at the hip, thigh, shin below the knee.
Weights LegWeights(Vec3 p, int thigh, int shin)
{
    Weights w{};
    float hip = Centre(thigh).y, knee = Centre(shin).y;
    // Height falls along the leg, so the blends are inverted: 0 above the joint, one half at its
    // centre and 1 below it.
    float toThigh = 1 - Blend(p.y, hip - 0.12f, hip + 0.12f);
    float toShin = 1 - Blend(p.y, knee - 0.08f, knee + 0.08f);
    w[BoneTorso] = 1 - toThigh;
    w[thigh] = toThigh * (1 - toShin);
    w[shin] = toThigh * toShin;
    return w;
}

Weights TorsoWeights(Vec3)
{
    Weights w{};
    w[BoneTorso] = 1;
    return w;
}

// Two parts because each has a single shininess and colour: cloth takes jersey, sleeves, trousers
// and gloves, hard takes knee guards and boots.
struct RiderParts {
    MeshPart cloth, hard;
};

// The piece is weighed alone before it is joined, since the rule names the bones of one limb and
// must not touch vertices already in the part.
void Weighted(MeshPart& into, MeshPart piece, const std::function<Weights(Vec3)>& weigh)
{
    MeshSetWeights(piece, weigh);
    MeshAppend(into, piece);
}

void RiderTorso(RiderParts& rider, bool firstPerson)
{
    Vec3 hips = Centre(BoneTorso);
    float top = Centre(BoneLeftUpperArm).y;
    MeshPart piece = rider.cloth;
    // The copy was taken for its material settings; without clearing its geometry, everything
    // built so far would be appended a second time.
    piece.vertices.clear(), piece.triangles.clear();
    if (!firstPerson) {
        MeshTube(piece,
                 {hips + Vec3{0, -0.05f, 0}, {0, hips.y + 0.4f, 0.01f}, {0, 0.0f, 0.02f}, {0, top - 0.3f, 0.03f},
                  {0, top + 0.1f, 0.02f}},
                 {0.4f, 0.38f, 0.42f, 0.52f, 0.46f}, {0.27f, 0.25f, 0.29f, 0.3f, 0.24f}, {1, 0, 0}, 16,
                 GearUv(GearJersey));
        // The collar starts 0.05 below the end of the torso tube, so the two overlap and leave no
        // gap.
        MeshCylinder(piece, {0, top + 0.05f, 0.02f}, {0, top + 0.45f, 0.0f}, 0.16f, 0.13f, 12, GearUv(GearCollar));
    }
    MeshEllipsoid(piece, FrameAt(hips + Vec3{0, -0.05f, 0.03f}), {0.44f, 0.26f, 0.3f}, 8, 16, GearUv(GearPants));
    Weighted(rider.cloth, piece, TorsoWeights);
}

// The side is -1 for left or 1 for right; it picks the bones and is also the x direction in which
// the arm extends.
void RiderArm(RiderParts& rider, float side, bool firstPerson)
{
    int upper = side < 0 ? BoneLeftUpperArm : BoneRightUpperArm;
    int fore = side < 0 ? BoneLeftForearm : BoneRightForearm;
    Vec3 shoulder = Centre(upper), elbow = Centre(fore);
    Vec3 along{side, 0, 0};
    Vec3 wrist = elbow + along * 1.0f;
    MeshPart piece = rider.cloth;
    piece.vertices.clear(), piece.triangles.clear();
    if (!firstPerson) {
        MeshEllipsoid(piece, FrameAt(shoulder + Vec3{0, 0.02f, 0}), {0.2f, 0.2f, 0.2f}, 8, 12, GearUv(GearSleeve));
        MeshTube(piece, {shoulder, Lerp(shoulder, elbow, 0.5f), elbow + along * 0.05f}, {0.16f, 0.15f, 0.13f},
                 {0.16f, 0.15f, 0.13f}, {0, 1, 0}, 12, GearUv(GearSleeve));
    } else {
        // The first-person sleeve begins six tenths of the way from shoulder to elbow, leaving out
        // the shoulder.
        MeshTube(piece, {Lerp(shoulder, elbow, 0.6f), elbow + along * 0.05f}, {0.14f, 0.13f}, {0.14f, 0.13f},
                 {0, 1, 0}, 12, GearUv(GearSleeve));
    }
    // This tube starts 0.05 before the elbow and the upper one ends 0.05 after it. Both ends lie
    // inside the 0.08 blend, so they bend together.
    MeshTube(piece, {elbow - along * 0.05f, Lerp(elbow, wrist, 0.5f), wrist}, {0.13f, 0.12f, 0.1f},
             {0.13f, 0.12f, 0.09f}, {0, 1, 0}, 12, GearUv(GearSleeve));
    MeshEllipsoid(piece, FrameAt(wrist + along * 0.1f), {0.12f, 0.08f, 0.09f}, 6, 10, GearUv(GearGloves));
    Weighted(rider.cloth, piece, [=](Vec3 p) { return ArmWeights(p, upper, fore); });
}

void RiderLeg(RiderParts& rider, float side)
{
    int thigh = side < 0 ? BoneLeftThigh : BoneRightThigh;
    int shin = side < 0 ? BoneLeftShin : BoneRightShin;
    Vec3 hip = Centre(thigh), knee = Centre(shin);
    float shinLength = BikeInfoTable[0]->shinLength;
    Vec3 ankle = knee + Vec3{0, -(shinLength - 0.2f), 0};
    // The foot's rings are centred above this height by about their own vertical radius, 0.14,
    // 0.13 and 0.11, so the underside is flat; the toe, 0.09 against 0.08, lifts by 0.01.
    Vec3 sole = knee + Vec3{0, -shinLength, 0};
    MeshPart cloth = rider.cloth, hard = rider.hard;
    cloth.vertices.clear(), cloth.triangles.clear();
    hard.vertices.clear(), hard.triangles.clear();
    MeshTube(cloth, {hip + Vec3{0, 0.1f, 0}, Lerp(hip, knee, 0.5f), knee + Vec3{0, 0.05f, 0}}, {0.23f, 0.2f, 0.16f},
             {0.23f, 0.2f, 0.16f}, {1, 0, 0}, 12, GearUv(GearPants));
    // Covers the break between the trousers, which end 0.05 above the knee, and the boot, which
    // starts 0.05 below it.
    MeshEllipsoid(hard, FrameAt(knee + Vec3{0, 0, -0.06f}), {0.16f, 0.19f, 0.15f}, 6, 12, GearUv(GearKnee));
    MeshTube(hard, {knee - Vec3{0, 0.05f, 0}, Lerp(knee, ankle, 0.5f), ankle}, {0.17f, 0.16f, 0.15f},
             {0.17f, 0.16f, 0.15f}, {1, 0, 0}, 12, GearUv(GearBoots));
    // The foot points forward (-z) from the shin's end, its sole on the peg.
    MeshTube(hard,
             {sole + Vec3{0, 0.14f, 0.22f}, sole + Vec3{0, 0.13f, 0.0f}, sole + Vec3{0, 0.11f, -0.3f},
              sole + Vec3{0, 0.09f, -0.62f}},
             {0.14f, 0.14f, 0.12f, 0.09f}, {0.14f, 0.13f, 0.11f, 0.08f}, {1, 0, 0}, 10, GearUv(GearBoots));
    // One rule for both materials, so that cloth and guard move alike at the knee.
    auto weigh = [=](Vec3 p) { return LegWeights(p, thigh, shin); };
    Weighted(rider.cloth, cloth, weigh);
    Weighted(rider.hard, hard, weigh);
}

MeshModel RiderBodyMesh(bool firstPerson)
{
    RiderParts rider;
    rider.cloth.shininess = 5, rider.cloth.r = rider.cloth.g = rider.cloth.b = 0.05f;
    rider.hard.shininess = 30, rider.hard.r = rider.hard.g = rider.hard.b = 0.3f;
    RiderTorso(rider, firstPerson);
    for (float side = -1; side <= 1; side += 2) {
        RiderArm(rider, side, firstPerson);
        RiderLeg(rider, side);
    }
    MeshModel model;
    model.bones = RiderBones;
    model.skeleton = "rider";
    model.parts = {rider.cloth, rider.hard};
    return model;
}

MeshModel RiderPlateMesh()
{
    // The number on the back of the jersey, facing backward (+z).
    MeshPart part;
    part.shininess = 5, part.r = part.g = part.b = 0.05f;
    // The deepest ring of the jersey reaches z = 0.03 + 0.3 = 0.33, so the plate floats 0.015
    // behind it. Both follow the torso bone alone, which keeps that distance in any pose.
    MeshQuad(part, {-0.3f, -0.12f, 0.345f}, {0.6f, 0, 0}, {0, 0.56f, 0}, {0, 0, 1, 1});
    MeshSetWeights(part, TorsoWeights);
    MeshModel model;
    model.bones = RiderBones;
    model.skeleton = "rider";
    model.parts = {part};
    return model;
}

// The helmet about the neck point: x right, y up, z back.
MeshModel HelmetMesh()
{
    MeshPart shell, dark, lens;
    shell.shininess = 60, shell.r = shell.g = shell.b = 0.5f;
    dark.shininess = 20, dark.r = dark.g = dark.b = 0.2f;
    lens.shininess = -1, lens.alpha = 0.5f, lens.r = 0.8f, lens.g = 0.9f, lens.b = 1.0f;
    MeshEllipsoid(shell, FrameAt({0, 0.42f, 0.03f}), {0.4f, 0.42f, 0.47f}, 12, 24, HelmetUv(HelmetStriped));
    MeshEllipsoid(shell, FrameAt({0, 0.16f, -0.3f}), {0.3f, 0.16f, 0.24f}, 8, 16, HelmetUv(HelmetPlain));
    // The peak over the eyes, tilted down at the front.
    MeshSlab(shell, FrameAlong({0, 0.76f, -0.5f}, {0, -0.25f, -1}, {1, 0, 0}),
             {{-0.3f, -0.22f}, {0.3f, -0.22f}, {0.24f, 0.22f}, {-0.24f, 0.22f}}, 0.03f, HelmetUv(HelmetPeak));
    // Frame, dark lens and clear lens reach z = -0.5, -0.505 and -0.51, each just in front of the
    // last, and the shell ends at -0.44. Moving one alone can bury it in its neighbour.
    MeshEllipsoid(dark, FrameAt({0, 0.44f, -0.43f}), {0.3f, 0.11f, 0.07f}, 6, 16, HelmetUv(HelmetGoggleFrame));
    MeshEllipsoid(dark, FrameAt({0, 0.44f, -0.455f}), {0.25f, 0.08f, 0.05f}, 6, 16, HelmetUv(HelmetLens));
    MeshFrame band;
    band.X = {0, 1, 0}, band.Y = {0, 0, 1}, band.Z = {1, 0, 0};
    band.origin = {0, 0.45f, 0.03f};
    MeshTorus(dark, band, 0.405f, 0.04f, 0.015f, 32, 4, HelmetUv(HelmetStrap));
    MeshEllipsoid(lens, FrameAt({0, 0.44f, -0.46f}), {0.255f, 0.085f, 0.05f}, 6, 16, {0, 0, 1, 1});
    MeshModel model;
    model.parts = {shell, dark, lens};
    return model;
}

RasterImage RidingGearTexture()
{
    RasterImage c = RasterMake(256, 256, {0.5f, 0.5f, 0.5f});
    auto cell = [&](GearCell k) { return CanvasCell(c, k % 4, k / 4, 4, 4); };
    const RasterColour white{0.94f, 0.94f, 0.95f}, blue{0.1f, 0.2f, 0.6f}, red{0.8f, 0.08f, 0.08f};
    const RasterColour black{0.07f, 0.07f, 0.08f};
    // Along the torso (s) a blue yoke at the shoulders; round it (t) red
    // stripes down both sides.
    CanvasPaint(c, cell(GearJersey), [&](int, int, float s, float t, RasterColour) {
        // Tested first, so the stripes stop at the yoke.
        if (s > 0.82f)
            return blue;
        // The cell's edges meet where the tube closes, so the two edge strips of 0.05 join into
        // one stripe as wide as the middle one.
        return fabsf(t - 0.5f) < 0.05f || t < 0.05f || t > 0.95f ? red : white;
    });
    CanvasPaint(c, cell(GearSleeve), [&](int, int, float s, float, RasterColour) { return s > 0.8f ? blue : white; });
    CanvasPaint(c, cell(GearPants), [&](int, int, float s, float, RasterColour) {
        return fabsf(s - 0.25f) < 0.05f || fabsf(s - 0.75f) < 0.05f ? red : RasterColour{0.12f, 0.14f, 0.3f};
    });
    CanvasFill(c, cell(GearGloves), red);
    CanvasPaint(c, cell(GearBoots), [&](int, int, float, float t, RasterColour) {
        // Four black bands round the boot: t = 0.26 gives 0.04 and is black, t = 0.3 gives 0.2 and
        // is white.
        return fmodf(t * 4, 1.0f) < 0.12f ? black : white;
    });
    CanvasFill(c, cell(GearKnee), black);
    CanvasFill(c, cell(GearCollar), black);
    // Comes last, because a later fill would wipe the grain from its cell.
    CanvasGrain(c, {0, 0, 256, 256}, 0.03f, 91);
    return c;
}

RasterImage HelmetTexture()
{
    RasterImage c = RasterMake(256, 256, {0.5f, 0.5f, 0.5f});
    auto cell = [&](HelmetCell k) { return CanvasCell(c, k % 4, k / 4, 4, 4); };
    const RasterColour white{0.95f, 0.95f, 0.96f}, blue{0.1f, 0.2f, 0.65f}, red{0.85f, 0.08f, 0.08f};
    // Around the shell (s) two stripes over the crown, front to back.
    CanvasPaint(c, cell(HelmetStriped), [&](int, int, float s, float t, RasterColour) {
        float a = fabsf(s - 0.25f);
        if (t < 0.25f)
            return blue;
        // The stripes lie half a turn apart, so they line up across the crown.
        return a < 0.04f || fabsf(s - 0.75f) < 0.04f ? red : white;
    });
    CanvasFill(c, cell(HelmetPlain), white);
    CanvasFill(c, cell(HelmetGoggleFrame), {0.95f, 0.45f, 0.05f});
    CanvasFill(c, cell(HelmetLens), {0.12f, 0.14f, 0.18f});
    CanvasFill(c, cell(HelmetStrap), {0.08f, 0.08f, 0.08f});
    CanvasFill(c, cell(HelmetPeak), blue);
    CanvasGrain(c, {0, 0, 256, 256}, 0.02f, 93);
    return c;
}

} // namespace

void ContentRider(DataArchive& archive)
{
    const BikeInfo& info = *BikeInfoTable[0];
    ContentAddModel(archive, info.riderBodyModel, RiderBodyMesh(false), ContentDetailFigure);
    // Same bones and skeleton as the full body, so one pose can drive either.
    ContentAddModel(archive, info.riderFirstPersonModel, RiderBodyMesh(true), ContentDetailFigure);
    ContentAddModel(archive, info.riderPlateModel, RiderPlateMesh(), ContentDetailFigure);
    ContentAddModel(archive, info.helmetModel, HelmetMesh(), ContentDetailFigure);
    ArchiveAdd(archive, ContentMemberName(info.defaultRidingGearTexture), CanvasPng(RidingGearTexture()));
    ArchiveAdd(archive, ContentMemberName(info.defaultHelmetTexture), CanvasPng(HelmetTexture()));
}

// ContentSkins recolours these; each call paints a new image, so the archived default keeps its
// colours.
RasterImage ContentRidingGearTexture() { return RidingGearTexture(); }
RasterImage ContentHelmetTexture() { return HelmetTexture(); }
