// The height brushes (Raise, Lower, Smooth, Smudge and the gradient
// brushes' blend) and Snap, all measured from the stroke base.
#include "editor/editor_tools.h"

#include "editor/editor.h"
#include "editor/editor_panel.h"
#include "editor/gradient.h"

#include "terrain/terrain.h"
#include "terrain/terrain_shade.h"
#include "ui/menu_state.h"

#include <algorithm>
#include <cmath>

namespace {

// Computes new ground heights from the stroke base, the copy of the heights kept at the last
// checkpoint, and writes them into the live terrain. EditorBrushApply visits the samples in the
// brush's square, finds a target for each, blends it by distance from the centre and writes the
// result; EditorSnapApply flattens one lattice cell onto its two triangles. Because both read the
// base and not the live heights, samples already written never feed into their neighbours. Each
// ends in AfterHeights, which marks the change and reshades the area.
constexpr int SmoothRadiusMax = 1024;


// Indexes off the terrain read the nearest edge sample, so discs and smudge lines may reach over
// the border.
float Base(int ix, int iz)
{
    int last = Editor.terrain->samplesPerSide - 1;
    ix = std::clamp(ix, 0, last);
    iz = std::clamp(iz, 0, last);
    return Editor.strokeBase[(size_t)iz * (size_t)(last + 1) + (size_t)ix];
}

// The plane of the lattice half-square holding (gx, gz); ix, iz its floors.
float LatticeHeight(int level, int ix, int iz, float gx, float gz)
{
    // The level picks the lattice step: with a size exponent of 10, level 10 gives steps of 1
    // sample and level 8 steps of 4. Masking rounds down for negative indexes too, so -1 with step
    // 4 becomes -4.
    int m = std::clamp(Editor.terrain->sizeExponent - level, 0, Editor.terrain->sizeExponent);
    int q = 1 << m;
    int x0 = ix & ~(q - 1);
    int z0 = iz & ~(q - 1);
    float fx = gx - (float)x0;
    float fz = gz - (float)z0;
    int xa, xb, za, zb;
    // The diagonals alternate like a chessboard. Where the cell's column and row are both even or
    // both odd, the right-angled corner starts on the right side and fx is measured leftwards from
    // it.
    if (((x0 >> m) & 1) == ((z0 >> m) & 1)) {
        xa = x0 + q;
        xb = x0;
        fx = (float)q - fx;
    } else {
        xa = x0;
        xb = x0 + q;
    }
    // Beyond the diagonal the opposite corner takes over. With q = 4 in the cell at x0 = 4, z0 =
    // 0, the point (7, 3) has fx + fz = 6, so the corner becomes (8, 4) with fx = fz = 1.
    if (fx + fz > (float)q) {
        std::swap(xa, xb);
        fx = (float)q - fx;
        fz = (float)q - fz;
        za = z0 + q;
        zb = z0;
    } else {
        za = z0;
        zb = z0 + q;
    }
    float a = Base(xa, za);
    return a + (Base(xb, za) - a) * fx / (float)q + (Base(xa, zb) - a) * fz / (float)q;
}

// Writes nothing outside the terrain or while it is locked. The height range only widens here, so
// it may end up larger than the heights really span.
void WriteSample(Terrain* terrain, int ix, int iz, float v)
{
    int side = terrain->samplesPerSide;
    if (ix < 0 || ix >= side || iz < 0 || iz >= side || terrain->locked)
        return;
    terrain->modified = 1;
    terrain->maxHeight = std::max(terrain->maxHeight, v);
    terrain->minHeight = std::min(terrain->minHeight, v);
    terrain->heights[(size_t)iz * (size_t)side + (size_t)ix] = v;
}

// Called once after the whole area is written, so that shading sees the finished heights. The
// version rises even when no sample changed.
void AfterHeights(Terrain* terrain, int x0, int z0, int x1, int z1)
{
    Editor.dirty = 1;
    Editor.status = "Update needed!";
    TerrainReshade(terrain, x0, z0, x1, z1);
    terrain->version++;
}

// Smooth's disc mean, kept as one running sum over the disc's rows while
// the samples walk along a row.
struct DiscMean {
    int r = 1;
    int halfWidths[SmoothRadiusMax];
    float sum = 0;
    int count = 0;
    int lastX = -2, lastZ = -2;

    void Setup(float s)
    {
        r = (int)std::clamp(std::trunc(s), 1.0f, (float)SmoothRadiusMax);
        // Entry i is the half-width of the rows i above and below the centre. For r = 5 they are
        // 5, 4, 4, 4, 3, a disc of 79 samples.
        for (int i = 0; i < r; ++i)
            halfWidths[i] = (int)std::sqrt((double)r * r - (double)i * i);
    }
    float At(int ix, int iz)
    {
        // One step to the right adds the sample entering each row on the right and drops the one
        // leaving on the left, so the count stays the same. Any other move sums the disc afresh.
        if (iz == lastZ && ix == lastX + 1) {
            for (int dz = -(r - 1); dz < r; ++dz) {
                int hw = halfWidths[std::abs(dz)];
                sum += Base(ix + hw, iz + dz) - Base(ix - hw - 1, iz + dz);
            }
        } else {
            sum = 0;
            count = 0;
            for (int dz = -(r - 1); dz < r; ++dz) {
                int hw = halfWidths[std::abs(dz)];
                for (int x = ix - hw; x <= ix + hw; ++x)
                    sum += Base(x, iz + dz);
                count += 2 * hw + 1;
            }
        }
        lastX = ix;
        lastZ = iz;
        return sum / (float)std::max(count, 1);
    }
};

// Averages the base along a line from the sample towards u, in half-spacing steps over s spacings:
// s = 2 takes four readings, at 0, 0.5, 1 and 1.5 spacings.
float SmudgeTarget(const float u[2], int ix, int iz, float s)
{
    int n = Editor.terrain->sizeExponent;
    float sp = Editor.terrain->spacing;
    float sum = 0;
    int count = 0;
    for (float t = 0; t < s * sp; t += sp / 2) {
        sum += BaseHeightAt(n, (float)ix * sp + u[0] * t, (float)iz * sp + u[1] * t);
        count++;
    }
    return count ? sum / (float)count : Base(ix, iz);
}

} // namespace

float BaseHeightAt(int level, float x, float z)
{
    int side = Editor.terrain->samplesPerSide;
    // Beyond two sides out every corner is an edge sample: the same plane.
    float limit = 2.0f * (float)side;
    float gx = std::clamp(x / Editor.terrain->spacing, -limit, limit);
    float gz = std::clamp(z / Editor.terrain->spacing, -limit, limit);
    // NaN passes through the clamp, and converting it to int below would be undefined.
    if (std::isnan(gx) || std::isnan(gz))
        return Base(0, 0);
    return LatticeHeight(level, (int)std::floor(gx), (int)std::floor(gz), gx, gz);
}

// At the full level this gives the sample itself; at a lower level it gives the height of the
// coarser triangle at that sample.
float SnapSample(int level, int ix, int iz) { return LatticeHeight(level, ix, iz, (float)ix, (float)iz); }

void EditorCursor(float out[2])
{
    float pixel[2] = {(float)MouseX, (float)MouseY};
    EditorScreenToWorld(out, pixel);
}

void EditorBrushApply(const float c[2])
{
    Terrain* terrain = Editor.terrain;
    int mode = Editor.mode;
    float u[2] = {0, 0};
    if (mode == EditorSmudge) {
        float d[2] = {Editor.smudgeAnchor[0] - c[0], Editor.smudgeAnchor[1] - c[1]};
        float length2 = d[0] * d[0] + d[1] * d[1];
        // Smudge waits until the cursor is at least one world unit from the anchor; the negated
        // test also stops on NaN.
        if (!(length2 >= 1))
            return;
        float length = std::sqrt(length2);
        u[0] = d[0] / length;
        u[1] = d[1] / length;
        // The anchor is pulled along one unit behind the cursor. With the anchor at (10, 0) and
        // the cursor at (4, 0), u is (1, 0) and the anchor moves to (5, 0).
        Editor.smudgeAnchor[0] = c[0] + u[0];
        Editor.smudgeAnchor[1] = c[1] + u[1];
    }
    float k = EditorPixelSize();
    float radius = (float)EditorPanel.radius.value * k;
    float inner = (float)(EditorPanel.radius.value * EditorPanel.focus.value) * k;
    // The slider is an exponent, so 3 means 8. That is a height for Raise and Lower, a disc radius
    // in samples for Smooth, a line length in spacings for Smudge and, cut to at most 1, a share
    // per step for the gradient brushes.
    float s = (float)std::exp2(EditorPanel.strength.value);
    float sp = terrain->spacing;
    int last = terrain->samplesPerSide - 1;
    int x0 = EditorSampleIndex(std::floor((c[0] - radius) / sp), last);
    int x1 = EditorSampleIndex(std::ceil((c[0] + radius) / sp), last);
    int z0 = EditorSampleIndex(std::floor((c[1] - radius) / sp), last);
    int z1 = EditorSampleIndex(std::ceil((c[1] + radius) / sp), last);

    static DiscMean mean;  // the half-width table is too big for the stack
    // The static object keeps its sum between calls, when base and radius may have changed. No
    // sample has index -2, so the first one is summed afresh.
    mean.lastX = mean.lastZ = -2;
    if (mode == EditorSmooth)
        mean.Setup(s);
    int subMode = EditorPanel.subMode.index;
    for (int iz = z0; iz <= z1; ++iz)
        for (int ix = x0; ix <= x1; ++ix) {
            float h0 = Base(ix, iz);
            float dx = c[0] - (float)ix * sp;
            float dz = c[1] - (float)iz * sp;
            float d = std::sqrt(dx * dx + dz * dz);
            if (!(d < radius))
                continue;
            float w = 1;
            // Full weight holds inside the focus circle, then falls smoothly: t = 0 gives 1, 0.5
            // gives 0.5, and the rim comes to 0. With focus 1 the branch is not reached, so radius
            // - inner does not divide by zero.
            if (d >= inner) {
                float t = (d - inner) / (radius - inner);
                w = 2 * t * t * t - 3 * t * t + 1;
            }
            float target = h0;
            switch (mode) {
            case EditorRaise:
                target = h0 + s;
                break;
            case EditorLower:
                target = h0 - s;
                break;
            case EditorSmooth:
                target = mean.At(ix, iz);
                break;
            case EditorSmudge:
                target = SmudgeTarget(u, ix, iz, s);
                break;
            case EditorGradientLinearPaint:
                target = LinearGradientAt((float)ix * sp, (float)iz * sp);
                break;
            case EditorGradientLinearAdd:
                target = h0 + LinearGradientAt((float)ix * sp, (float)iz * sp);
                break;
            case EditorGradientRadialPaint:
                target = RadialGradientAt((float)ix * sp, (float)iz * sp);
                break;
            case EditorGradientRadialAdd:
                target = h0 + RadialGradientAt((float)ix * sp, (float)iz * sp);
                break;
            default:
                break;
            }
            float next = h0 + (target - h0) * w;
            float cur = terrain->heights[(size_t)iz * (size_t)(last + 1) + (size_t)ix];
            // A sample is written only when that takes it farther from its base than it already
            // is. With base 10 and a Raise to 11, repeated ticks stop at 11 instead of piling up,
            // and a weaker rim passing over leaves the stronger result alone.
            if (std::fabs(next - h0) <= std::fabs(cur - h0))
                continue;
            float v = next;
            // The gradient brushes creep towards next and stop there: from base 0 to 8 with s =
            // 0.25 the height goes 2, 4, 6, 8.
            if (mode >= EditorGradientLinearPaint && mode <= EditorGradientRadialAdd) {
                float g = std::clamp(s, 0.0f, 1.0f);
                float step = (next - h0) * g;
                v = step >= 0 ? std::min(next, cur + step) : std::max(next, cur + step);
                // A profile far out of range must not overflow into the ground.
                if (!std::isfinite(v))
                    continue;
            }
            // The limit is the base height, not the live one.
            if (subMode == EditorRaiseOnly)
                v = std::max(v, h0);
            else if (subMode == EditorLowerOnly)
                v = std::min(v, h0);
            WriteSample(terrain, ix, iz, v);
        }
    AfterHeights(terrain, x0, z0, x1, z1);
}

void EditorSnapApply(const float c[2])
{
    Terrain* terrain = Editor.terrain;
    int n = terrain->sizeExponent;
    float sp = terrain->spacing;
    float s = (float)std::exp2(EditorPanel.strength.value);
    // Finds the smallest power-of-two cell at least s wide, up to the whole terrain: spacing 1 and
    // s = 5 give m = 3, a cell of 8 samples.
    int m = 0;
    while (m < n && sp * (float)(1 << m) < s)
        m++;
    int q = 1 << m;
    int last = terrain->samplesPerSide - 1;
    int x0 = EditorSampleIndex(std::floor(c[0] / sp), last) & ~(q - 1);
    int z0 = EditorSampleIndex(std::floor(c[1] / sp), last) & ~(q - 1);
    int x1 = std::min(x0 + q, last);
    int z1 = std::min(z0 + q, last);
    // The cell's corners keep their base heights. Samples on the far edges are looked up in the
    // next cell, which gives the same values because the shared edge is one straight line.
    for (int iz = z0; iz <= z1; ++iz)
        for (int ix = x0; ix <= x1; ++ix)
            WriteSample(terrain, ix, iz, SnapSample(n - m, ix, iz));
    AfterHeights(terrain, x0 - 1, z0 - 1, x1 + 1, z1 + 1);
}
