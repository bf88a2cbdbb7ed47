// The two wheel models and their shared texture: knobby tyre, rim, spokes,
// hub, brake discs and the rear sprocket, about the axle (x) through the
// wheel body's origin.
#include "tools/content.h"
#include "common/unit_math.h"
#include "tools/canvas.h"
#include "tools/content_models.h"
#include "tools/content_textures.h"

#include "bike/bike_info.h"

#include <cmath>

namespace {


// Cells of the wheel texture: the tread strip is the whole top row.
UvRect WheelTread() { return {0.01f, 0.02f, 0.99f, 0.23f}; }
UvRect WheelCell(int column) { return UvCell(column, 1, 4, 4); }
enum WheelCellColumn { WheelRim, WheelSpoke, WheelHub, WheelBrake };
UvRect WheelSprocket() { return UvCell(0, 2, 4, 4); }

MeshFrame AxleFrame(float x) { return FrameAlong({x, 0, 0}, {1, 0, 0}, {0, 1, 0}); }

// An annulus across the axle at x, from radius r0 to r1.
void WheelDisc(MeshPart& part, float x, float r0, float r1, float thickness, UvRect uv)
{
    MeshLathe(part, AxleFrame(x),
              {{r0, -thickness / 2}, {r1, -thickness / 2}, {r1, thickness / 2}, {r0, thickness / 2},
               {r0, -thickness / 2}},
              40, uv, false);
}

MeshModel WheelMesh(float outerRadius, float tyreHeight, float tyreHalfWidth, bool rear)
{
    MeshPart rubber, metal;
    rubber.shininess = 4, rubber.r = rubber.g = rubber.b = 0.05f;
    metal.shininess = 60, metal.r = metal.g = metal.b = 0.6f;
    float centreline = outerRadius - tyreHeight;
    MeshFrame ring = FrameAt({0, 0, 0});
    MeshTorus(rubber, ring, centreline, tyreHalfWidth, tyreHeight, 48, 12, WheelTread());
    float rim = centreline - tyreHeight * 1.1f;
    MeshTorus(metal, ring, rim, tyreHalfWidth * 0.5f, 0.05f, 48, 6, WheelCell(WheelRim));
    MeshLathe(metal, AxleFrame(0), {{0.1f, -0.17f}, {0.1f, 0.17f}}, 16, WheelCell(WheelHub));
    for (float side = -1; side <= 1; side += 2)
        WheelDisc(metal, 0.12f * side, 0.08f, 0.16f, 0.02f, WheelCell(WheelHub));
    // Spokes laced tangentially, half from each hub flange.
    const int spokes = 32;
    for (int k = 0; k < spokes; ++k) {
        float side = k % 2 ? 1.0f : -1.0f;
        float a = 2 * Pi * (float)k / (float)spokes;
        float b = a + (k % 4 < 2 ? 0.35f : -0.35f);
        Vec3 from{0.12f * side, 0.15f * cosf(a), 0.15f * sinf(a)};
        Vec3 to{0.03f * side, (rim - 0.03f) * cosf(b), (rim - 0.03f) * sinf(b)};
        MeshTube(metal, {from, to}, {0.012f, 0.012f}, {0.012f, 0.012f}, {1, 0, 0}, 3, WheelCell(WheelSpoke), false);
    }
    if (rear) {
        WheelDisc(metal, 0.17f, 0.2f, 0.37f, 0.02f, WheelCell(WheelBrake));
        WheelDisc(metal, -0.255f, 0.12f, 0.34f, 0.03f, WheelSprocket());
    } else {
        WheelDisc(metal, -0.16f, 0.24f, 0.44f, 0.02f, WheelCell(WheelBrake));
    }
    MeshModel model;
    model.parts = {rubber, metal};
    return model;
}

RasterImage WheelTexture()
{
    RasterImage c = RasterMake(256, 256, {0.3f, 0.3f, 0.3f});
    // Tread: the section runs from the crown (top and bottom of the strip)
    // over the shoulders to the bead in the middle.
    const UvRect tread = WheelTread();
    CanvasPaint(c, {0, 0, 256, 64}, [&](int, int y, float s, float, RasterColour) {
        float section = (tread.t1 - ((float)y + 0.5f) / 256) / (tread.t1 - tread.t0);
        float psi = 2 * Pi * fminf(fmaxf(section, 0), 1);
        psi = psi > Pi ? 2 * Pi - psi : psi;  // 0 on the crown, pi at the bead
        if (psi > 1.3f)
            return RasterColour{0.13f, 0.13f, 0.14f};  // sidewall
        float along = s * 36 + (psi > 0.55f ? 0.5f : 0);
        bool knob = fmodf(along, 1.0f) < 0.55f && (psi < 0.3f || (psi > 0.55f && psi < 1.05f));
        return knob ? RasterColour{0.17f, 0.17f, 0.17f} : RasterColour{0.09f, 0.09f, 0.09f};
    });
    CanvasFill(c, CanvasCell(c, WheelRim, 1, 4, 4), {0.15f, 0.15f, 0.16f});
    CanvasFill(c, CanvasCell(c, WheelSpoke, 1, 4, 4), {0.75f, 0.76f, 0.78f});
    CanvasFill(c, CanvasCell(c, WheelHub, 1, 4, 4), {0.6f, 0.6f, 0.62f});
    CanvasPaint(c, CanvasCell(c, WheelBrake, 1, 4, 4), [](int x, int y, float, float, RasterColour) {
        return (x + y) % 9 == 0 ? RasterColour{0.2f, 0.2f, 0.2f} : RasterColour{0.7f, 0.7f, 0.72f};
    });
    CanvasPaint(c, CanvasCell(c, 0, 2, 4, 4), [](int x, int, float, float, RasterColour) {
        return x % 5 < 2 ? RasterColour{0.1f, 0.1f, 0.1f} : RasterColour{0.35f, 0.33f, 0.3f};
    });
    CanvasGrain(c, {0, 0, 256, 128}, 0.05f, 77);
    return c;
}

} // namespace

void ContentWheels(DataArchive& archive)
{
    const BikeInfo& info = *BikeInfoTable[0];
    // The physics' outer radius (rim + tyre) with a realistic tyre section.
    ContentAddModel(archive, info.frontWheelModel,
             WheelMesh(info.frontRimRadius + info.frontTyreRadius, 0.17f, 0.18f, false), ContentDetailFigure);
    ContentAddModel(archive, info.rearWheelModel, WheelMesh(info.rearRimRadius + info.rearTyreRadius, 0.2f, 0.2f, true),
                    ContentDetailFigure);
    ArchiveAdd(archive, ContentMemberName(info.defaultWheelsTexture), CanvasPng(WheelTexture()));
}

RasterImage ContentWheelTexture() { return WheelTexture(); }
