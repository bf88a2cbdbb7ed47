// Method 1's ground texture composed on the processor: the tile images'
// inner parts, the decals blended over them, then the shading multiplied
// in, all in 16.16 and 8.8 fixed point.
#include "terrain/ground_texture.h"

#include "terrain/decals.h"
#include "terrain/terrain.h"

#include "media/pixel_spans.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Builds one ground texture as RGB bytes in the terrain's compose buffer. GroundTextureCompose
// clears it, then lays down tiles, blends decals and multiplies the shading, each step working on
// the previous one's result. Decals go from world feet to texels in ComposeDecals, which hands
// each quad to GroundTextureComposeCpu for filling row by row. Where MmxAvailable is set, the
// decal and shading rows go through the pixel spans; otherwise the plain loops here do them.
constexpr float TileMargin = 0.0625f;
// A sixteenth is left out on either side: of a tile 64 pixels wide, pixels 4 to 60 are stretched
// over the node.
constexpr float TileInner = 0.875f;
constexpr float FixedLimit = 1073741824.0f;  // 2^30: far outside any image

int32_t Fixed(float value)
{
    float scaled = value * 65536.0f;
    // 1.5 becomes 98304. The negated test sends NaN to the lower limit, so the conversion below
    // gets a number that fits.
    if (!(scaled > -FixedLimit))
        return (int32_t)-FixedLimit;
    return (int32_t)std::min(scaled, FixedLimit);
}

// Texels whose centres lie in [start, end), within 0 .. side - 1. The
// bounds are clamped before they become integers: a row no edge crosses
// comes as (1e30, -1e30), and decals may lie far off the page.
int TexelBound(float texel, int side)
{
    float high = (float)side;
    // Anything at or below -1, and NaN, gives -1; TexelRange adds 1 to that for its first texel,
    // which makes 0.
    return texel > -1.0f ? (int)(texel < high ? texel : high) : -1;
}

// From 2 to 5 gives texels 2, 3 and 4, whose centres are 2.5, 3.5 and 4.5. Ranges that meet at a
// bound share no texel and leave no gap, and an empty range comes back with first above last.
void TexelRange(float start, float end, int side, int* first, int* last)
{
    *first = std::max(TexelBound(std::floor(start - 0.5f), side) + 1, 0);
    *last = std::min(TexelBound(std::floor(end - 0.5f), side), side - 1);
}

void ComposeTiles(Terrain* terrain, int x, int z, int size)
{
    int side = terrain->groundTextureSize;
    int cells = TerrainCellsPerSideFor(terrain->sizeExponent);
    unsigned char* out = terrain->composeBuffer;
    // A side of 256 over 32 nodes gives 8 texels to a node.
    float texelsPerNode = (float)side / (float)size;
    for (int r = 0; r < size; r++)
        for (int c = 0; c < size; c++) {
            int tile = terrain->tileMap[(size_t)(z + r) * cells + (size_t)(x + c)];
            const unsigned char* image = terrain->tileImages[tile];
            int w = terrain->tileImageWidths[tile], h = terrain->tileImageHeights[tile];
            if (!image || w < 1 || h < 1)
                continue;  // left black
            float startX = (float)c * texelsPerNode, startY = (float)r * texelsPerNode;
            int i0, i1, j0, j1;
            TexelRange(startX, (float)(c + 1) * texelsPerNode, side, &i0, &i1);
            TexelRange(startY, (float)(r + 1) * texelsPerNode, side, &j0, &j1);
            float sx = (float)w * TileInner / texelsPerNode, sy = (float)h * TileInner / texelsPerNode;
            // Each smaller image follows the larger one directly in memory, at half its width and
            // height. A tile 64 wide at 8 texels a node starts at 64 * 0.875 / 8 = 7 pixels a
            // texel, then 3.5, 1.75 and 0.875, where the loop stops at width 8. The chain has to
            // reach down to the level chosen here.
            while (sx > 1 && sy > 1 && w >= 2 && h >= 2) {
                image += (size_t)w * h * 4;
                w /= 2, h /= 2, sx /= 2, sy /= 2;
            }
            int32_t step = (int32_t)(sx * 65536.0f);
            for (int j = j0; j <= j1; j++) {
                // Sampled at the texel's centre, measured from the node's own start, then moved in
                // by the margin. The clamp keeps rounding from leaving the image.
                int row = std::clamp((int)(((float)j + 0.5f - startY) * sy + TileMargin * (float)h), 0, h - 1);
                const unsigned char* line = image + (size_t)row * w * 4;
                int32_t column = (int32_t)((((float)i0 + 0.5f - startX) * sx + TileMargin * (float)w) * 65536.0f);
                unsigned char* texel = out + ((size_t)j * side + i0) * 3;
                // column advances in 16.16, so its upper half is the pixel to read and no float
                // work is needed per texel.
                for (int i = i0; i <= i1; i++, texel += 3, column += step) {
                    const unsigned char* p = line + (size_t)std::clamp(column >> 16, 0, w - 1) * 4;
                    texel[0] = p[0], texel[1] = p[1], texel[2] = p[2];
                }
            }
        }
    terrain->decalDrawCount += size * size;
}

void ComposeDecals(Terrain* terrain, int x, int z, int size)
{
    if (!terrain->decals.data)
        return;
    int side = terrain->groundTextureSize;
    GroundDecalRegion region = GroundDecalsOver(terrain, x, z, size);
    float left = region.left, top = region.top, width = region.width;
    int count = region.count;
    const int32_t* list = region.list;
    // Texels per foot, which takes world positions and lengths to texel space.
    float k = (float)side / width;
    for (int n = 0; n < count; n++) {
        const Decal* decal = (const Decal*)DynArrayAt(&terrain->decals, list[n]);
        if (!decal || !decal->pixels || decal->width < 1 || decal->height < 1)
            continue;
        float cx = (decal->x - left) * k, cz = (decal->z - top) * k;
        float length = decal->size * decal->aspect;
        // u and v are half the decal's edges as texel vectors, u along size x aspect and v along
        // size; uu and vv are the squared lengths of the full edges.
        float u[2] = {length / 2 * k * decal->cosine, -length / 2 * k * decal->sine};
        float v[2] = {decal->size / 2 * k * decal->sine, decal->size / 2 * k * decal->cosine};
        float uu = 4 * (u[0] * u[0] + u[1] * u[1]), vv = 4 * (v[0] * v[0] + v[1] * v[1]);
        // An edge of almost no length would be a divisor near zero below. The negated form drops
        // NaN as well.
        if (!(uu > 1e-12f) || !(vv > 1e-12f))
            continue;
        GroundDecalRaster raster{};
        raster.pixels = decal->pixels;
        raster.width = decal->width, raster.height = decal->height;
        // The order goes around the quad, since the rasteriser joins each corner to the next to
        // get its edges.
        const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int c = 0; c < 4; c++)
            for (int a = 0; a < 2; a++)
                raster.corners[c][a] = (a ? cz : cx) + signs[c][0] * u[a] + signs[c][1] * v[a];
        // Image x = (P - O) . 2U / |2U|^2 x width, O = C - U - V; y likewise.
        float ox = raster.corners[0][0], oz = raster.corners[0][1];
        for (int a = 0; a < 2; a++) {
            // With u = (16, 0), uu is 1024; an image 64 wide then gives 32 / 1024 * 64 = 2 pixels
            // per texel.
            raster.du[a] = 2 * u[a] / uu * (float)raster.width;
            raster.dv[a] = 2 * v[a] / vv * (float)raster.height;
        }
        raster.u0 = -(ox * raster.du[0] + oz * raster.du[1]);
        raster.v0 = -(ox * raster.dv[0] + oz * raster.dv[1]);
        auto longStep = [&] {
            return std::hypot(raster.du[0], raster.dv[0]) >= 2 || std::hypot(raster.du[1], raster.dv[1]) >= 2;
        };
        // Drops to the next smaller image while a step along either axis is two pixels or more.
        // The origin and steps are in pixels of the current image, so they halve with it: the 2
        // above becomes 1.
        while (longStep() && raster.width > 1 && raster.height > 1) {
            raster.pixels += (size_t)raster.width * raster.height * 4;
            raster.width /= 2, raster.height /= 2;
            raster.u0 /= 2, raster.v0 /= 2;
            for (int a = 0; a < 2; a++)
                raster.du[a] /= 2, raster.dv[a] /= 2;
        }
        GroundTextureComposeCpu(terrain->composeBuffer, side, raster, MmxAvailable);
    }
}

// Twice the product with the shading, sampled bilinearly in 8.8.
void ComposeShading(Terrain* terrain, int x, int z, int size)
{
    int side = terrain->groundTextureSize;
    int samples = terrain->samplesPerSide;
    const unsigned char* shade = terrain->shading;
    // Two samples to a node, in 8.8: 32 nodes over 256 texels give 64, a quarter of a sample per
    // texel.
    int32_t step = ((int32_t)size * 2 * 65536 / side) >> 8;
    // The last position still short of the final sample, so that the row and column after the one
    // read always exist.
    int32_t limit = (samples - 1) * 256 - 1;
    for (int j = 0; j < side; j++) {
        int32_t pz = std::min(2 * z * 256 + j * step, limit);
        unsigned char* texel = terrain->composeBuffer + (size_t)j * side * 3;
        if (MmxAvailable) {
            SpanModulateBilinear(texel, side, shade, samples, samples, (2 * x * 256) << 8, pz << 8, step << 8);
            continue;
        }
        int row = pz >> 8;
        int64_t fz = pz & 255;
        for (int i = 0; i < side; i++, texel += 3) {
            int32_t px = std::min(2 * x * 256 + i * step, limit);
            int column = px >> 8;
            int64_t fx = px & 255;
            const unsigned char* p00 = shade + ((size_t)row * samples + column) * 3;
            const unsigned char* p10 = p00 + 3;
            const unsigned char* p01 = p00 + (size_t)samples * 3;
            const unsigned char* p11 = p01 + 3;
            for (int c = 0; c < 3; c++) {
                // The four weights add up to 65536. Shifting by 23 rather than 24 doubles the
                // product, so shade 128 leaves a texel as it is, while 255 turns 100 into 199. The
                // product can pass 32 bits, hence int64_t.
                int64_t sum = p00[c] * (256 - fx) * (256 - fz) + p10[c] * fx * (256 - fz) +
                              p01[c] * (256 - fx) * fz + p11[c] * fx * fz;
                texel[c] = (unsigned char)std::min<int64_t>(255, (texel[c] * sum) >> 23);
            }
        }
    }
}

// The sample of the RGBA image at 16.16 (u, v): bilinear half a pixel in
// when magnified, else the nearest pixel; clamped to the image.
void SamplePlain(const GroundDecalRaster& decal, int32_t u, int32_t v, int bilinear, unsigned char out[4])
{
    int w = decal.width, h = decal.height;
    auto at = [&](int px, int py) { return decal.pixels + ((size_t)py * w + (size_t)px) * 4; };
    if (!bilinear) {
        memcpy(out, at(std::clamp(u >> 16, 0, w - 1), std::clamp(v >> 16, 0, h - 1)), 4);
        return;
    }
    // Pixel centres lie at half coordinates, so half a pixel (32768) comes off before the split
    // into pixel and fraction. The upper bound keeps px at w - 2 or less; a width of 1 gives pixel
    // 0.
    int64_t U = std::clamp<int64_t>((int64_t)u - 32768, 0, std::max<int64_t>(0, (int64_t)(w - 1) * 65536 - 1));
    int64_t V = std::clamp<int64_t>((int64_t)v - 32768, 0, std::max<int64_t>(0, (int64_t)(h - 1) * 65536 - 1));
    int px = (int)(U >> 16), py = (int)(V >> 16);
    int px1 = std::min(px + 1, w - 1), py1 = std::min(py + 1, h - 1);
    int64_t fx = (U >> 8) & 255, fy = (V >> 8) & 255;
    const unsigned char *p00 = at(px, py), *p10 = at(px1, py), *p01 = at(px, py1), *p11 = at(px1, py1);
    for (int c = 0; c < 4; c++)
        out[c] = (unsigned char)((p00[c] * (256 - fx) * (256 - fy) + p10[c] * fx * (256 - fy) +
                                  p01[c] * (256 - fx) * fy + p11[c] * fx * fy) >> 16);
}

} // namespace

GroundDecalRegion GroundDecalsOver(Terrain* terrain, int x, int z, int size)
{
    GroundDecalRegion region;
    float d = terrain->spacing;
    region.left = 2.0f * (float)x * d, region.top = 2.0f * (float)z * d;
    region.width = 2.0f * (float)size * d;
    region.count = 0;
    // The list belongs to the terrain and the next DecalsInRect call may overwrite it, so the
    // region has to be used before then.
    region.list = DecalsInRect(terrain, region.left, region.top, region.left + region.width,
                               region.top + region.width, &region.count);
    // What each decal can paint: its box within the region, and no more
    // than its own area. The decals after those that fill the region
    // GroundDecalLayersMax times over are not painted in it.
    double room = GroundDecalLayersMax * (double)region.width * region.width;
    double painted = 0;
    for (int n = 0; n < region.count; n++) {
        const Decal* decal = (const Decal*)DynArrayAt(&terrain->decals, region.list[n]);
        if (!decal)
            continue;
        float hx, hz;
        DecalHalfExtents(decal, &hx, &hz);
        double w = std::min(decal->x + hx, region.left + region.width) - std::max(decal->x - hx, region.left);
        double h = std::min(decal->z + hz, region.top + region.width) - std::max(decal->z - hz, region.top);
        // A turned decal's box is larger than the decal itself, so the smaller of the clipped box
        // and this area is counted.
        double area = std::fabs((double)decal->size * decal->size * decal->aspect);
        if (w > 0 && h > 0)
            painted += std::min(w * h, area);
        if (painted > room) {
            // Cuts the list before the decal that went over, so lower indices have precedence and
            // the later ones are dropped even if small.
            region.count = n;
            break;
        }
    }
    terrain->decalDrawCount += region.count;
    return region;
}

void GroundTextureComposeCpu(uint8_t* destination, int side, const GroundDecalRaster& decal, int spans)
{
    float top = decal.corners[0][1], bottom = top;
    for (const auto& corner : decal.corners)
        top = std::min(top, corner[1]), bottom = std::max(bottom, corner[1]);
    int y0, y1;
    TexelRange(top, bottom, side, &y0, &y1);
    // One axis stepping less than a pixel per texel is enough to choose bilinear sampling.
    int magnified = std::hypot(decal.du[0], decal.dv[0]) < 1 || std::hypot(decal.du[1], decal.dv[1]) < 1;
    int32_t du = Fixed(decal.du[0]), dv = Fixed(decal.dv[0]);
    for (int y = y0; y <= y1; y++) {
        float yc = (float)y + 0.5f;
        float left = 1e30f, right = -1e30f;
        for (int e = 0; e < 4; e++) {
            const float* a = decal.corners[e];
            const float* b = decal.corners[(e + 1) & 3];
            // Each edge includes its upper end but not its lower one, so a row through a corner
            // counts it once per side. A level edge never passes, which keeps the division below
            // away from zero.
            if ((a[1] <= yc && b[1] > yc) || (b[1] <= yc && a[1] > yc)) {
                float xe = a[0] + (yc - a[1]) * (b[0] - a[0]) / (b[1] - a[1]);
                left = std::min(left, xe), right = std::max(right, xe);
            }
        }
        int x0, x1;
        TexelRange(left, right, side, &x0, &x1);
        if (x0 > x1)
            continue;
        float xc = (float)x0 + 0.5f;
        // Worked out afresh for each row from the first texel's centre, so the rounding of the
        // fixed-point steps doesn't build up from row to row.
        int32_t u = Fixed(decal.u0 + xc * decal.du[0] + yc * decal.du[1]);
        int32_t v = Fixed(decal.v0 + xc * decal.dv[0] + yc * decal.dv[1]);
        uint8_t* texel = destination + ((size_t)y * side + x0) * 3;
        int count = x1 - x0 + 1;
        if (spans) {
            (magnified ? SpanBlendRgbaBilinear : SpanBlendRgbaNearest)(texel, count, decal.pixels, decal.width,
                                                                        decal.height, u, v, du, dv);
            continue;
        }
        for (int i = 0; i < count; i++, texel += 3) {
            unsigned char s[4];
            SamplePlain(decal, u, v, magnified, s);
            // Added as unsigned, where passing the range wraps; signed overflow would be
            // undefined.
            u = (int32_t)((uint32_t)u + (uint32_t)du);
            v = (int32_t)((uint32_t)v + (uint32_t)dv);
            if (s[3] == 0)
                continue;
            // Alpha 51 over a texel of 100 with a colour of 200 gives (100 * 204 + 200 * 51) / 255
            // = 120. Full alpha copies the colour directly.
            for (int c = 0; c < 3; c++)
                texel[c] = s[3] == 255 ? s[c] : (unsigned char)((texel[c] * (255 - s[3]) + s[c] * s[3]) / 255);
        }
    }
}

void GroundTextureCompose(Terrain* terrain, int x, int z, int size)
{
    int side = terrain->groundTextureSize;
    // Nodes without a usable tile image are skipped, so the black they show has to come from here.
    memset(terrain->composeBuffer, 0, (size_t)side * side * 3);
    ComposeTiles(terrain, x, z, size);
    ComposeDecals(terrain, x, z, size);
    // Last, so that the decals are shaded along with the tiles beneath them.
    ComposeShading(terrain, x, z, size);
}
