// The statues tracks are furnished with: a round-ended hay bale (its
// texture has a normal map beside it), a stack of four tyres and a timing
// tower on four legs. Each model stands on its origin with +y up; its
// collision spheres cover what a bike can reach.
#include "tools/content.h"
#include "tools/canvas.h"
#include "tools/content_models.h"
#include "tools/shp_writer.h"

#include <cmath>

namespace {

constexpr float HayHalfLength = 2.5f, HayHalfWidth = 1.25f, HayHeight = 2.0f;
constexpr int TyreCount = 4;
constexpr float TyreRadius = 1.3f, TyreHeight = 0.7f;
constexpr float TowerHalf = 4.0f, TowerLegs = 12.0f, TowerCabin = 7.0f;

// Straw: bands of strands along the bale, two twine bands across it.
float StrawHeight(int x, int y)
{
    return ValueNoise((float)x * 0.9f, (float)y * 0.12f, 7) * 0.7f + HashNoise(x, y, 8) * 0.3f;
}

RasterImage HayTexture()
{
    RasterImage c = RasterMake(128, 64, {0.85f, 0.72f, 0.38f});
    // The box maps the picture's rows across the bale's long sides.
    CanvasPaint(c, {0, 0, 128, 64}, [](int x, int y, float, float t, RasterColour) {
        float h = StrawHeight(x, y);
        RasterColour straw = Mix({0.62f, 0.5f, 0.22f}, {0.93f, 0.82f, 0.48f}, h);
        bool twine = fabsf(t - 0.3f) < 0.03f || fabsf(t - 0.7f) < 0.03f;
        return twine ? RasterColour{0.35f, 0.25f, 0.15f} : straw;
    });
    return c;
}

// The normal map of the same straw: slopes of the strand heights, with
// x and y in red and green around 0.5 and blue up.
RasterImage HayNormalMap()
{
    RasterImage c = RasterMake(128, 64, {0.5f, 0.5f, 1});
    CanvasPaint(c, {0, 0, 128, 64}, [](int x, int y, float, float, RasterColour) {
        float dx = StrawHeight(x + 1, y) - StrawHeight(x - 1, y);
        float dy = StrawHeight(x, y + 1) - StrawHeight(x, y - 1);
        Vec3 n = Normalise({-dx * 2, -dy * 2, 1});
        return RasterColour{n.x * 0.5f + 0.5f, n.y * 0.5f + 0.5f, n.z * 0.5f + 0.5f};
    });
    return c;
}

MeshModel HayMesh()
{
    MeshPart straw;
    straw.shininess = 5, straw.r = straw.g = straw.b = 0.05f;
    MeshBox(straw, FrameAt({0, HayHeight / 2, 0}), {HayHalfLength, HayHeight / 2, HayHalfWidth}, {0, 0, 1, 1});
    MeshModel model;
    model.parts = {straw};
    return model;
}

std::vector<ShpSphere> HaySpheres()
{
    std::vector<ShpSphere> spheres;
    for (int i = -2; i <= 2; ++i)
        spheres.push_back({{(float)i * 1.1f, 1.0f, 0}, 1.1f, 0.6f, 8000, 900});
    return spheres;
}

// Rubber with tread ribs; the upper half of the picture is the tyres'
// sides, with a white painted stripe on every other one.
RasterImage TyreTexture()
{
    RasterImage c = RasterMake(128, 128, {0.08f, 0.08f, 0.09f});
    CanvasPaint(c, {0, 0, 128, 128}, [](int x, int y, float, float t, RasterColour) {
        float rib = (x / 4) % 2 ? 0.12f : 0.07f;
        RasterColour rubber = {rib, rib, rib * 1.1f};
        if (t < 0.5f && (y / 16) % 2 == 0 && fabsf((float)(y % 16) - 8.0f) < 2.5f)
            return RasterColour{0.9f, 0.9f, 0.88f};
        return Scale(rubber, 0.85f + 0.3f * HashNoise(x, y, 21));
    });
    return c;
}

MeshModel TyreMesh()
{
    std::vector<std::array<float, 2>> profile;
    for (int k = 0; k < TyreCount; ++k) {
        float y = (float)k * TyreHeight;
        profile.push_back({TyreRadius * 0.9f, y});
        profile.push_back({TyreRadius, y + TyreHeight * 0.3f});
        profile.push_back({TyreRadius, y + TyreHeight * 0.7f});
    }
    profile.push_back({TyreRadius * 0.9f, TyreCount * TyreHeight});
    MeshPart rubber;
    rubber.shininess = 10, rubber.r = rubber.g = rubber.b = 0.1f;
    MeshLathe(rubber, FrameAt({0, 0, 0}), profile, 24, {0, 0, 1, 0.5f});
    MeshModel model;
    model.parts = {rubber};
    return model;
}

std::vector<ShpSphere> TyreSpheres()
{
    return {{{0, 0.9f, 0}, 1.25f, 0.9f, 6000, 1200}, {{0, 2.0f, 0}, 1.25f, 0.9f, 6000, 1200}};
}

// Planks below, a white cabin with windows on top.
RasterImage TowerTexture()
{
    RasterImage c = RasterMake(128, 128, {0.5f, 0.4f, 0.3f});
    CanvasPaint(c, {0, 0, 128, 64}, [](int x, int y, float, float, RasterColour) {
        float plank = (y / 8) % 2 ? 0.9f : 1.0f;
        return Scale({0.55f, 0.42f, 0.28f}, plank * (0.85f + 0.3f * ValueNoise((float)x * 0.5f, (float)y * 0.05f, 33)));
    });
    CanvasPaint(c, {0, 64, 128, 128}, [](int x, int y, float, float, RasterColour) {
        bool window = (x % 32) > 6 && (x % 32) < 26 && y > 74 && y < 104;
        return window ? RasterColour{0.15f, 0.22f, 0.3f} : RasterColour{0.92f, 0.92f, 0.9f};
    });
    CanvasGrain(c, {0, 64, 128, 128}, 0.03f, 34);
    return c;
}

MeshModel TowerMesh()
{
    const UvRect wood = {0.05f, 0.05f, 0.95f, 0.45f}, cabin = {0.02f, 0.52f, 0.98f, 0.98f};
    MeshPart frame, walls;
    frame.shininess = 8, frame.r = frame.g = frame.b = 0.05f;
    walls.shininess = 30, walls.r = walls.g = walls.b = 0.3f;
    for (float x : {-TowerHalf + 0.4f, TowerHalf - 0.4f})
        for (float z : {-TowerHalf + 0.4f, TowerHalf - 0.4f})
            MeshBox(frame, FrameAt({x, TowerLegs / 2, z}), {0.35f, TowerLegs / 2, 0.35f}, wood);
    MeshBox(frame, FrameAt({0, TowerLegs + 0.25f, 0}), {TowerHalf + 0.5f, 0.25f, TowerHalf + 0.5f}, wood);
    MeshBox(walls, FrameAt({0, TowerLegs + 0.5f + TowerCabin / 2, 0}), {TowerHalf, TowerCabin / 2, TowerHalf}, cabin);
    MeshBox(frame, FrameAt({0, TowerLegs + 0.5f + TowerCabin + 0.3f, 0}), {TowerHalf + 1, 0.3f, TowerHalf + 1}, wood);
    MeshModel model;
    model.parts = {frame, walls};
    return model;
}

// The legs, up to a rider's height.
std::vector<ShpSphere> TowerSpheres()
{
    std::vector<ShpSphere> spheres;
    for (float x : {-TowerHalf + 0.4f, TowerHalf - 0.4f})
        for (float z : {-TowerHalf + 0.4f, TowerHalf - 0.4f})
            for (float y : {0.6f, 1.8f, 3.0f, 4.2f})
                spheres.push_back({{x, y, z}, 0.6f, 0.5f, 30000, 3000});
    return spheres;
}

} // namespace

void ContentTrackProps(DataArchive& archive)
{
    ContentAddModel(archive, "@hay_bale.kw", HayMesh());
    ArchiveAdd(archive, "hay_bale.png", CanvasPng(HayTexture()));
    ArchiveAdd(archive, "hay_bale_norm.png", CanvasPng(HayNormalMap()));
    ArchiveAddText(archive, "hay_bale.shp", ShpText(HaySpheres()));

    ContentAddModel(archive, "@tyre_stack.kw", TyreMesh());
    ArchiveAdd(archive, "tyre_stack.ppm", CanvasPpm(TyreTexture()));
    ArchiveAddText(archive, "tyre_stack.shp", ShpText(TyreSpheres()));

    ContentAddModel(archive, "@tower.kw", TowerMesh());
    ArchiveAdd(archive, "tower.ppm", CanvasPpm(TowerTexture()));
    ArchiveAddText(archive, "tower.shp", ShpText(TowerSpheres()));
}
