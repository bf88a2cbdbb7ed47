// The default sky: five faces of the sky box and the angular reflection
// map, painted from one function of direction, with the sun where the
// default lighting puts it.
#include "tools/content.h"
#include "tools/canvas.h"
#include "tools/content_sky.h"
#include "tools/lighting_writer.h"

#include "common/unit_math.h"

#include <cmath>

namespace {


// The corners 1, 2 and 4 of each face of the sky box, in the box's order
// north, east, south, west, up; texture (0, 0) sits at corner 1, (0, 1) at
// corner 2 and (1, 0) at corner 4, each inset by 1/128.
struct SkyFace {
    const char* name;
    Vec3 c1, c2, c4;
};
constexpr SkyFace SkyFaces[] = {
    {"sky-n.ppm.gz", {-1, 1, -1}, {-1, -1, -1}, {1, 1, -1}},
    {"sky-e.ppm.gz", {1, 1, -1}, {1, -1, -1}, {1, 1, 1}},
    {"sky-s.ppm.gz", {1, 1, 1}, {1, -1, 1}, {-1, 1, 1}},
    {"sky-w.ppm.gz", {-1, 1, 1}, {-1, -1, 1}, {-1, 1, -1}},
    {"sky-u.ppm.gz", {-1, 1, 1}, {-1, 1, -1}, {1, 1, 1}},
};
constexpr float SkyInset = 1.0f / 128.0f;

RasterImage SkyFaceCanvas(const SkyFace& face, int size)
{
    RasterImage c = RasterMake(size, size, {0, 0, 0});
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float s = (((float)x + 0.5f) / (float)size - SkyInset) / (1 - 2 * SkyInset);
            float t = (((float)y + 0.5f) / (float)size - SkyInset) / (1 - 2 * SkyInset);
            Vec3 d = face.c1 + (face.c4 - face.c1) * s + (face.c2 - face.c1) * t;
            RasterAt(c, x, y) = SkyColour(d);
        }
    return c;
}

} // namespace

Vec3 SkySunDirection() { return LightingVec3(LightingDefaults.sunVector); }

RasterColour SkyColour(Vec3 direction)
{
    Vec3 d = Normalise(direction);
    const RasterColour horizon{0.8f, 0.87f, 0.95f}, zenith{0.22f, 0.45f, 0.86f};
    const RasterColour haze{0.66f, 0.72f, 0.72f}, ground{0.33f, 0.36f, 0.24f}, hills{0.42f, 0.52f, 0.5f};
    float azimuth = atan2f(d.x, -d.z);
    float ridge = 0.015f + 0.035f * ValueNoise(azimuth * 3.0f + 10, 0.5f, 5) + 0.01f * ValueNoise(azimuth * 12, 2, 6);
    RasterColour colour;
    if (d.y < 0) {
        colour = Mix(haze, ground, Clamp01(-d.y * 5));
    } else if (d.y < ridge) {
        colour = Mix(hills, haze, Clamp01((ridge - d.y) / ridge * 0.3f));
    } else {
        colour = Mix(horizon, zenith, powf(d.y, 0.55f));
        // Clouds on a plane above, thinning towards the horizon.
        float k = 1.0f / (d.y + 0.08f);
        float cx = d.x * k * 1.5f, cz = d.z * k * 1.5f;
        float cloud = 0.6f * ValueNoise(cx, cz, 11) + 0.3f * ValueNoise(cx * 2.3f, cz * 2.3f, 12) +
                      0.1f * ValueNoise(cx * 5.1f, cz * 5.1f, 13);
        float cover = Clamp01((cloud - 0.55f) * 3.0f) * Clamp01(d.y * 6);
        colour = Mix(colour, {0.97f, 0.97f, 0.98f}, cover * 0.85f);
    }
    float sun = Dot(d, SkySunDirection());
    if (sun > 0) {
        float glow = powf(sun, 600) * 0.9f + powf(sun, 12) * 0.18f;
        colour = {colour.r + glow, colour.g + glow * 0.95f, colour.b + glow * 0.8f};
        if (sun > cosf(1.5f * Pi / 180))
            colour = {1, 1, 0.94f};
    }
    return colour;
}

RasterImage SkyEnvironmentCanvas(int size)
{
    RasterImage c = RasterMake(size, size, {0, 0, 0});
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float dx = ((float)x + 0.5f) / (float)size - 0.5f, dz = ((float)y + 0.5f) / (float)size - 0.5f;
            float r = sqrtf(dx * dx + dz * dz);
            float angle = 2 * Pi * fminf(r, 0.5f);
            Vec3 d = r > 0 ? Vec3{dx / r * sinf(angle), cosf(angle), dz / r * sinf(angle)} : Vec3{0, 1, 0};
            RasterAt(c, x, y) = SkyColour(d);
        }
    return c;
}

void ContentSky(DataArchive& archive)
{
    for (const SkyFace& face : SkyFaces)
        ArchiveAddGzip(archive, face.name, CanvasPpm(SkyFaceCanvas(face, 256)));
    ArchiveAddGzip(archive, "sky-env.ppm.gz", CanvasPpm(SkyEnvironmentCanvas(128)));
}
