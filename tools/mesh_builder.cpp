// The mesh builder's primitives: boxes, swept and turned shapes, made into
// parts with normals, texture coordinates and bone weights.
#include "tools/mesh_builder.h"

#include "common/unit_math.h"

#include <cmath>

namespace {


// Appends simple solids and swept shapes to a mesh part as vertices and indexed triangles. The
// round shapes lay out rows of vertices and join neighbouring rows with two triangles per cell;
// the first column is repeated at the end, so that the texture can run its full width to the seam.
// Shapes add their vertices through one helper, which normalises the normal and returns the index
// the triangles use. Weighting, appending and shifting work on finished geometry, and as weights
// are computed from positions, shifting before or after weighting gives the weighing function
// different coordinates.
int MeshAddVertex(MeshPart& part, Vec3 p, Vec3 n, float u, float t)
{
    MeshVertex v;
    v.p = p;
    v.n = Normalise(n);
    v.u = u;
    v.t = t;
    part.vertices.push_back(v);
    return (int)part.vertices.size() - 1;
}

// Skips triangles with two corners at one place (the poles of a sphere).
void MeshAddTriangle(MeshPart& part, int a, int b, int c)
{
    // Compares places rather than indices, since vertices at one place often have different
    // indices.
    const Vec3 pa = part.vertices[a].p, pb = part.vertices[b].p, pc = part.vertices[c].p;
    if (Length(pa - pb) == 0 || Length(pb - pc) == 0 || Length(pc - pa) == 0)
        return;
    part.triangles.push_back({a, b, c});
}

Vec3 FramePoint(const MeshFrame& f, float x, float y, float z) { return f.origin + x * f.X + y * f.Y + z * f.Z; }
// Leaves the origin out, for normals and edges, which must turn with the frame but not move with
// it.
Vec3 FrameVector(const MeshFrame& f, float x, float y, float z) { return x * f.X + y * f.Y + z * f.Z; }

float UvU(const UvRect& uv, float s) { return uv.u0 + (uv.u1 - uv.u0) * s; }
// s = 0 at the bottom of the rectangle, 1 at its top.
float UvT(const UvRect& uv, float s) { return uv.t1 + (uv.t0 - uv.t1) * s; }

// A disc closing a ring; the fan's winding makes it face outward.
void MeshCap(MeshPart& part, Vec3 centre, const std::vector<int>& ring, Vec3 normal, bool reverse, UvRect uv)
{
    int c = MeshAddVertex(part, centre, normal, UvU(uv, 0.5f), UvT(uv, 0.5f));
    std::vector<int> own;
    for (int index : ring) {
        // A copy, not a reference: MeshAddVertex grows the same vector and may move its storage.
        const MeshVertex v = part.vertices[index];
        // The ring's points are added again with the cap's normal, which keeps the rim a hard edge
        // in the shading.
        own.push_back(MeshAddVertex(part, v.p, normal, v.u, v.t));
    }
    // The ring already repeats its first point at the end, so the fan closes without wrapping the
    // index.
    for (size_t j = 0; j + 1 < own.size(); ++j) {
        if (reverse)
            MeshAddTriangle(part, c, own[j + 1], own[j]);
        else
            MeshAddTriangle(part, c, own[j], own[j + 1]);
    }
}

} // namespace

float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Length(Vec3 a) { return sqrtf(Dot(a, a)); }
Vec3 Normalise(Vec3 a)
{
    float l = Length(a);
    // A zero vector comes back unchanged instead of being divided by zero.
    return l > 0 ? a * (1.0f / l) : a;
}
Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

// The rectangle of one cell in a texture grid, shrunk on each side by inset, a fraction of the
// cell. Column 1, row 0 of a 4 by 2 grid with inset 0.1 gives u 0.275 to 0.475 and t 0.05 to 0.45.
UvRect UvCell(int column, int row, int columns, int rows, float inset)
{
    float c = (float)column, r = (float)row, cs = (float)columns, rs = (float)rows;
    return {(c + inset) / cs, (r + inset) / rs, (c + 1 - inset) / cs, (r + 1 - inset) / rs};
}

MeshFrame FrameAt(Vec3 origin)
{
    MeshFrame f;
    f.origin = origin;
    return f;
}

// Builds a right-handed frame with Y along axis. X is side with its share along Y removed, so side
// need only point roughly the right way.
MeshFrame FrameAlong(Vec3 origin, Vec3 axis, Vec3 side)
{
    MeshFrame f;
    f.origin = origin;
    f.Y = Normalise(axis);
    Vec3 x = side - f.Y * Dot(side, f.Y);
    // A side parallel to the axis leaves nothing to normalise. The world axis used instead is
    // chosen by the 0.9 test so that it cannot be parallel too.
    if (Length(x) < 1e-4f) {
        Vec3 other = fabsf(f.Y.x) < 0.9f ? Vec3{1, 0, 0} : Vec3{0, 0, 1};
        x = other - f.Y * Dot(other, f.Y);
    }
    f.X = Normalise(x);
    f.Z = Cross(f.X, f.Y);
    return f;
}

// The quad faces along du x dv, so swapping the two edges turns it over. The corner gets the
// bottom left of the texture rectangle.
void MeshQuad(MeshPart& part, Vec3 corner, Vec3 du, Vec3 dv, UvRect uv, bool twoSided)
{
    Vec3 n = Cross(du, dv);
    int a = MeshAddVertex(part, corner, n, uv.u0, uv.t1);
    int b = MeshAddVertex(part, corner + du, n, uv.u1, uv.t1);
    int c = MeshAddVertex(part, corner + du + dv, n, uv.u1, uv.t0);
    int d = MeshAddVertex(part, corner + dv, n, uv.u0, uv.t0);
    MeshAddTriangle(part, a, b, c);
    MeshAddTriangle(part, a, c, d);
    // Starting from the other end with du reversed flips the normal and keeps the picture
    // unmirrored when seen from behind. The back has vertices of its own because its normals
    // differ.
    if (twoSided)
        MeshQuad(part, corner + du, -du, dv, uv, false);
}

void MeshBox(MeshPart& part, const MeshFrame& f, Vec3 h, UvRect uv)
{
    const Vec3 axes[3] = {f.X, f.Y, f.Z};
    const float half[3] = {h.x, h.y, h.z};
    // Outward normal n with a x b = n for the face's two edges.
    const int faces[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};
    for (const auto& face : faces)
        for (int sign = -1; sign <= 1; sign += 2) {
            // Swapping the two edges on the negative side reverses their cross product, so that
            // face points outward as well: for -X the edges are Z and Y, and Z x Y = -X.
            int n = face[0], a = sign > 0 ? face[1] : face[2], b = sign > 0 ? face[2] : face[1];
            Vec3 centre = f.origin + axes[n] * ((float)sign * half[n]);
            Vec3 corner = centre - axes[a] * half[a] - axes[b] * half[b];
            MeshQuad(part, corner, axes[a] * (2 * half[a]), axes[b] * (2 * half[b]), uv);
        }
}

// Turns a profile of (radius, height) points around the frame's Y axis. The profile should run
// upward on the outside for the surface to face outward. Fewer than two points add nothing.
void MeshLathe(MeshPart& part, const MeshFrame& f, const std::vector<std::array<float, 2>>& profile, int segments,
               UvRect uv, bool caps)
{
    int rings = (int)profile.size();
    if (rings < 2)
        return;
    // Distance along the profile, so that the texture is spread by length and not by point count:
    // (0, 0), (3, 4), (3, 9) gives 0, 5, 10, which puts the middle ring at half the texture's
    // height.
    std::vector<float> along(rings, 0);
    for (int i = 1; i < rings; ++i)
        along[i] = along[i - 1] + hypotf(profile[i][0] - profile[i - 1][0], profile[i][1] - profile[i - 1][1]);
    float total = along[rings - 1] > 0 ? along[rings - 1] : 1;
    // (radial, up) normal of each band.
    std::vector<std::array<float, 2>> band(rings - 1);
    for (int i = 0; i + 1 < rings; ++i) {
        // The normal is the band's direction turned by a quarter: a vertical wall going up gives
        // (1, 0), straight out, and a flat band running inward gives (0, 1), up.
        float dr = profile[i + 1][0] - profile[i][0], dh = profile[i + 1][1] - profile[i][1];
        float l = hypotf(dr, dh);
        band[i] = l > 0 ? std::array<float, 2>{dh / l, -dr / l} : std::array<float, 2>{1, 0};
    }
    // The normal of a band at one of its two rings. If the adjoining band bends by less than about
    // 30 degrees (cosine above 0.866), both normals are added and the edge looks smooth; otherwise
    // the band keeps its own and the edge stays sharp. The sum is normalised later by
    // MeshAddVertex.
    auto ringNormal = [&](int ring, int ownBand) {
        int other = ring == ownBand ? ownBand - 1 : ownBand + 1;
        std::array<float, 2> n = band[ownBand];
        if (other >= 0 && other < rings - 1) {
            const auto& o = band[other];
            if (n[0] * o[0] + n[1] * o[1] > 0.866f)
                n = {n[0] + o[0], n[1] + o[1]};
        }
        return n;
    };
    for (int i = 0; i + 1 < rings; ++i) {
        // Each band gets its own two rings, since at a sharp edge one place needs two different
        // normals.
        std::vector<int> lower, upper;
        for (int ring = i; ring <= i + 1; ++ring) {
            auto n = ringNormal(ring, i);
            for (int j = 0; j <= segments; ++j) {
                float theta = 2 * Pi * (float)j / (float)segments;
                // The negated sine runs the ring from X towards -Z, which makes the triangles
                // below wind counterclockwise as seen from outside.
                float c = cosf(theta), s = -sinf(theta);
                Vec3 p = FramePoint(f, profile[ring][0] * c, profile[ring][1], profile[ring][0] * s);
                Vec3 nv = FrameVector(f, n[0] * c, n[1], n[0] * s);
                int v = MeshAddVertex(part, p, nv, UvU(uv, (float)j / (float)segments), UvT(uv, along[ring] / total));
                (ring == i ? lower : upper).push_back(v);
            }
        }
        for (int j = 0; j < segments; ++j) {
            MeshAddTriangle(part, lower[j], lower[j + 1], upper[j + 1]);
            MeshAddTriangle(part, lower[j], upper[j + 1], upper[j]);
        }
        // An end whose radius is 0 is already closed by its band and needs no disc.
        if (caps && i == 0 && profile[0][0] > 0)
            MeshCap(part, FramePoint(f, 0, profile[0][1], 0), lower, -f.Y, true, uv);
        if (caps && i == rings - 2 && profile[rings - 1][0] > 0)
            MeshCap(part, FramePoint(f, 0, profile[rings - 1][1], 0), upper, f.Y, false, uv);
    }
}

void MeshCylinder(MeshPart& part, Vec3 a, Vec3 b, float ra, float rb, int segments, UvRect uv, bool caps)
{
    Vec3 axis = b - a;
    // Avoids a side nearly parallel to the axis, which would leave the frame's X poorly defined.
    Vec3 side = fabsf(Normalise(axis).x) < 0.9f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    MeshLathe(part, FrameAlong(a, axis, side), {{ra, 0}, {rb, Length(axis)}}, segments, uv, caps);
}

// Builds rows from the bottom pole to the top one; with rings = 2 they lie at -90, 0 and 90
// degrees. No radius may be 0, as the normals divide by them.
void MeshEllipsoid(MeshPart& part, const MeshFrame& f, Vec3 radii, int rings, int segments, UvRect uv)
{
    std::vector<std::vector<int>> grid(rings + 1);
    for (int i = 0; i <= rings; ++i) {
        float phi = -Pi / 2 + Pi * (float)i / (float)rings;
        float cp = cosf(phi), sp = sinf(phi);
        for (int j = 0; j <= segments; ++j) {
            float theta = 2 * Pi * (float)j / (float)segments;
            float c = cosf(theta), s = -sinf(theta);
            Vec3 p = FramePoint(f, radii.x * cp * c, radii.y * sp, radii.z * cp * s);
            // Dividing by the radii gives the true surface normal; the direction from the centre
            // would be right only for a sphere. With radii 2, 1, 1, the point (1.41, 0.71) has a
            // normal along (0.35, 0.71).
            Vec3 n = FrameVector(f, cp * c / radii.x, sp / radii.y, cp * s / radii.z);
            grid[i].push_back(
                MeshAddVertex(part, p, n, UvU(uv, (float)j / (float)segments), UvT(uv, (float)i / (float)rings)));
        }
    }
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            MeshAddTriangle(part, grid[i][j], grid[i][j + 1], grid[i + 1][j + 1]);
            MeshAddTriangle(part, grid[i][j], grid[i + 1][j + 1], grid[i + 1][j]);
        }
}

// The ring lies in the frame's Y-Z plane around its X axis. R reaches to the middle of the tube,
// whose half-thickness is b away from the axis and a along it, so the outer edge is at R + b. Both
// a and b must be non-zero.
void MeshTorus(MeshPart& part, const MeshFrame& f, float R, float a, float b, int segments, int sides, UvRect uv)
{
    std::vector<std::vector<int>> grid(segments + 1);
    for (int j = 0; j <= segments; ++j) {
        float phi = 2 * Pi * (float)j / (float)segments;
        Vec3 d = cosf(phi) * f.Y + sinf(phi) * f.Z;
        for (int i = 0; i <= sides; ++i) {
            float psi = 2 * Pi * (float)i / (float)sides;
            Vec3 p = f.origin + (R + b * cosf(psi)) * d + (a * sinf(psi)) * f.X;
            Vec3 n = (cosf(psi) / b) * d + (sinf(psi) / a) * f.X;
            grid[j].push_back(
                MeshAddVertex(part, p, n, UvU(uv, (float)j / (float)segments), UvT(uv, (float)i / (float)sides)));
        }
    }
    for (int j = 0; j < segments; ++j)
        for (int i = 0; i < sides; ++i) {
            MeshAddTriangle(part, grid[j][i], grid[j + 1][i], grid[j + 1][i + 1]);
            MeshAddTriangle(part, grid[j][i], grid[j + 1][i + 1], grid[j][i + 1]);
        }
}

// Sweeps an ellipse along a path. widths and heights are read by the same index as points and need
// a non-zero entry for each; widths lie towards side, heights at right angles to it.
void MeshTube(MeshPart& part, const std::vector<Vec3>& points, const std::vector<float>& widths,
              const std::vector<float>& heights, Vec3 side, int sides, UvRect uv, bool caps)
{
    int count = (int)points.size();
    if (count < 2)
        return;
    std::vector<float> along(count, 0);
    for (int i = 1; i < count; ++i)
        along[i] = along[i - 1] + Length(points[i] - points[i - 1]);
    float total = along[count - 1] > 0 ? along[count - 1] : 1;
    std::vector<std::vector<int>> rings(count);
    std::vector<Vec3> tangents(count);
    for (int i = 0; i < count; ++i) {
        // Inner points take the direction between their two neighbours, which tilts the ring
        // halfway into a bend; the ends use their single neighbour.
        Vec3 t = Normalise(points[i < count - 1 ? i + 1 : i] - points[i > 0 ? i - 1 : i]);
        tangents[i] = t;
        // Taking the same side as reference for each ring keeps the rings from twisting against
        // each other.
        Vec3 a = side - t * Dot(side, t);
        if (Length(a) < 1e-4f) {
            Vec3 other = fabsf(t.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
            a = other - t * Dot(other, t);
        }
        a = Normalise(a);
        Vec3 b = Cross(t, a);
        float w = widths[i], h = heights[i];
        for (int j = 0; j <= sides; ++j) {
            float theta = 2 * Pi * (float)j / (float)sides;
            float c = cosf(theta), s = sinf(theta);
            Vec3 p = points[i] + (w * c) * a + (h * s) * b;
            Vec3 n = (c / w) * a + (s / h) * b;
            // Here u follows the length of the path and t goes round the tube, the other way about
            // from MeshLathe.
            rings[i].push_back(MeshAddVertex(part, p, n, UvU(uv, along[i] / total), UvT(uv, (float)j / (float)sides)));
        }
    }
    for (int i = 0; i + 1 < count; ++i)
        for (int j = 0; j < sides; ++j) {
            MeshAddTriangle(part, rings[i][j], rings[i][j + 1], rings[i + 1][j + 1]);
            MeshAddTriangle(part, rings[i][j], rings[i + 1][j + 1], rings[i + 1][j]);
        }
    if (caps) {
        // The start cap looks back along the path, so its fan has to be reversed.
        MeshCap(part, points[0], rings[0], -tangents[0], true, uv);
        MeshCap(part, points[count - 1], rings[count - 1], tangents[count - 1], false, uv);
    }
}

// Gives a flat outline in the frame's X-Y plane a thickness, centred on z = 0. The outline must
// run counterclockwise as seen from +Z for the rim to face outward, and should be convex, as both
// faces are fans from its first point.
void MeshSlab(MeshPart& part, const MeshFrame& f, const std::vector<std::array<float, 2>>& outline, float depth,
              UvRect uv)
{
    int count = (int)outline.size();
    if (count < 3)
        return;
    float x0 = outline[0][0], x1 = x0, y0 = outline[0][1], y1 = y0;
    for (const auto& p : outline) {
        x0 = fminf(x0, p[0]), x1 = fmaxf(x1, p[0]);
        y0 = fminf(y0, p[1]), y1 = fmaxf(y1, p[1]);
    }
    // The outline's bounding box is stretched over the texture rectangle; an outline without
    // extent in x uses the middle.
    auto u = [&](float x) { return UvU(uv, x1 > x0 ? (x - x0) / (x1 - x0) : 0.5f); };
    auto t = [&](float y) { return UvT(uv, y1 > y0 ? (y - y0) / (y1 - y0) : 0.5f); };
    for (int face = 0; face < 2; ++face) {
        float z = face == 0 ? depth / 2 : -depth / 2;
        Vec3 n = face == 0 ? f.Z : -f.Z;
        std::vector<int> v;
        for (const auto& p : outline)
            v.push_back(MeshAddVertex(part, FramePoint(f, p[0], p[1], z), n, u(p[0]), t(p[1])));
        // The back face reverses its winding to match its opposite normal.
        for (int i = 1; i + 1 < count; ++i) {
            if (face == 0)
                MeshAddTriangle(part, v[0], v[i], v[i + 1]);
            else
                MeshAddTriangle(part, v[0], v[i + 1], v[i]);
        }
    }
    for (int i = 0; i < count; ++i) {
        const auto& p = outline[i];
        // The modulo joins the last point to the first, which closes the rim.
        const auto& q = outline[(i + 1) % count];
        Vec3 corner = FramePoint(f, p[0], p[1], -depth / 2);
        Vec3 edge = FrameVector(f, q[0] - p[0], q[1] - p[1], 0);
        MeshQuad(part, corner, edge, f.Z * depth, {u(p[0]), t(p[1]), u(q[0]), t(q[1])});
    }
}

// Asks weigh for each vertex's weights by position and scales them to a sum of 1, so 2, 1, 1
// becomes 0.5, 0.25, 0.25. If the sum is not positive, the first bone gets weight 1.
void MeshSetWeights(MeshPart& part, const std::function<std::array<float, MeshBoneMax>(Vec3)>& weigh)
{
    for (MeshVertex& v : part.vertices) {
        v.w = weigh(v.p);
        float sum = 0;
        for (float w : v.w)
            sum += w;
        if (sum > 0)
            for (float& w : v.w)
                w /= sum;
        else
            v.w[0] = 1;
    }
}

// Copies geometry only; the colour, alpha and shininess of to stay as they are. from must be a
// different part, since a vector cannot insert its own range.
void MeshAppend(MeshPart& to, const MeshPart& from)
{
    int base = (int)to.vertices.size();
    to.vertices.insert(to.vertices.end(), from.vertices.begin(), from.vertices.end());
    // The copied indices move up by the vertices already there: with 24 present, triangle 0, 1, 2
    // becomes 24, 25, 26.
    for (const auto& t : from.triangles)
        to.triangles.push_back({t[0] + base, t[1] + base, t[2] + base});
}

// Makes origin the new zero point of all parts. Normals and weights need no change, as moving a
// mesh does not turn it.
void MeshShift(MeshModel& model, Vec3 origin)
{
    for (MeshPart& part : model.parts)
        for (MeshVertex& v : part.vertices)
            v.p = v.p - origin;
}
