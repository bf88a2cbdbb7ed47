// The starting-gate slat: a plate hinged at the statue's origin that lies
// flat towards the rider (+z); the race tilts it up about its x axis while
// the gate is closed.
#include "tools/content.h"
#include "tools/canvas.h"
#include "tools/content_models.h"
#include "tools/shp_writer.h"

#include <cmath>

namespace {

constexpr float GateHalfWidth = 1.6f;
constexpr float GateLength = 2.2f;
constexpr float GateThickness = 0.12f;

MeshModel StartGateMesh()
{
    MeshPart plate, hinge;
    plate.shininess = 30, plate.r = plate.g = plate.b = 0.3f;
    hinge.shininess = 60, hinge.r = hinge.g = hinge.b = 0.6f;
    // The top face shows the striped half of the texture, the rest the grey half.
    const UvRect stripes = {0.02f, 0.02f, 0.98f, 0.48f}, metal = {0.1f, 0.6f, 0.9f, 0.9f};
    MeshQuad(plate, {-GateHalfWidth, GateThickness, GateLength}, {2 * GateHalfWidth, 0, 0}, {0, 0, -GateLength},
             stripes);
    MeshQuad(plate, {-GateHalfWidth, 0, 0}, {2 * GateHalfWidth, 0, 0}, {0, 0, GateLength}, metal);
    MeshQuad(plate, {-GateHalfWidth, 0, GateLength}, {2 * GateHalfWidth, 0, 0}, {0, GateThickness, 0}, metal);
    MeshQuad(plate, {GateHalfWidth, 0, 0}, {-2 * GateHalfWidth, 0, 0}, {0, GateThickness, 0}, metal);
    MeshQuad(plate, {GateHalfWidth, 0, GateLength}, {0, 0, -GateLength}, {0, GateThickness, 0}, metal);
    MeshQuad(plate, {-GateHalfWidth, 0, 0}, {0, 0, GateLength}, {0, GateThickness, 0}, metal);
    MeshCylinder(hinge, {-GateHalfWidth - 0.1f, GateThickness / 2, 0}, {GateHalfWidth + 0.1f, GateThickness / 2, 0},
                 0.08f, 0.08f, 12, metal);
    MeshModel model;
    model.parts = {plate, hinge};
    return model;
}

RasterImage StartGateTexture()
{
    RasterImage c = RasterMake(128, 128, {0.55f, 0.56f, 0.58f});
    CanvasPaint(c, {0, 0, 128, 64}, [](int x, int y, float, float, RasterColour) {
        return ((x + y) / 16) % 2 ? RasterColour{0.95f, 0.8f, 0.05f} : RasterColour{0.08f, 0.08f, 0.08f};
    });
    CanvasGrain(c, {0, 0, 128, 128}, 0.05f, 31);
    return c;
}

// Spheres just under the top face, so a bike meets the plate there.
std::vector<ShpSphere> StartGateSpheres()
{
    const float radius = 0.3f;
    std::vector<ShpSphere> spheres;
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 5; ++column)
            spheres.push_back({{-1.3f + 0.65f * (float)column, GateThickness + 0.05f - radius, 0.35f + 0.4f * (float)row},
                               radius, 0.3f, 25000, 2500});
    return spheres;
}

} // namespace

void ContentStartGate(DataArchive& archive)
{
    ContentAddModel(archive, "@startgate.kw", StartGateMesh());
    ArchiveAdd(archive, "startgate.ppm", CanvasPpm(StartGateTexture()));
    ArchiveAddText(archive, "startgate.shp", ShpText(StartGateSpheres()));
}
