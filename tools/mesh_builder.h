// The generator's mesh builder: parts of triangles with normals, texture
// coordinates and bone weights, made from a few primitives (boxes, swept
// tubes, surfaces of revolution, ellipsoids, tori, quads) placed by frames.
// Texture coordinates are given in image space: (0, 0) is the top-left
// pixel; the model writer turns them into the file's convention.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

struct Vec3 {
    float x, y, z;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator*(float s, Vec3 a) { return a * s; }
inline Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
float Dot(Vec3 a, Vec3 b);
Vec3 Cross(Vec3 a, Vec3 b);
float Length(Vec3 a);
Vec3 Normalise(Vec3 a);  // a zero vector stays zero
Vec3 Lerp(Vec3 a, Vec3 b, float t);
inline Vec3 V3(const float p[3]) { return {p[0], p[1], p[2]}; }

constexpr int MeshBoneMax = 10;

struct MeshVertex {
    Vec3 p;
    Vec3 n;
    float u, t;  // image space
    std::array<float, MeshBoneMax> w{};
};

struct MeshPart {
    float shininess = 20;  // -1 translucent, -2 emissive
    float alpha = 1;
    float r = 0.2f, g = 0.2f, b = 0.2f;  // specular colour
    std::vector<MeshVertex> vertices;
    std::vector<std::array<int, 3>> triangles;  // counter-clockwise seen from outside
};

struct MeshModel {
    int bones = 0;  // 0 writes a rigid version-1 file
    std::string skeleton = "skeleton";
    std::vector<MeshPart> parts;
};

// A rectangle of the texture in image space (0..1 both ways, t down).
struct UvRect {
    float u0, t0, u1, t1;
};
// Cell (column, row) of a texture cut into columns x rows cells, inset so
// that filtering and smaller MIP levels stay inside the cell.
UvRect UvCell(int column, int row, int columns, int rows, float inset = 0.15f);

// A placement: local point (x, y, z) goes to origin + x X + y Y + z Z.
struct MeshFrame {
    Vec3 origin{0, 0, 0};
    Vec3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};
};
MeshFrame FrameAt(Vec3 origin);
// A frame whose Y runs along axis (unit after normalising) with X as close
// to side as the axis allows.
MeshFrame FrameAlong(Vec3 origin, Vec3 axis, Vec3 side);

// Box of half extents h about the frame's origin.
void MeshBox(MeshPart& part, const MeshFrame& f, Vec3 h, UvRect uv);
// Surface of revolution about the frame's Y axis through profile points
// (radius, height), bottom to top; caps close the ends when the first or
// last radius is above 0.
void MeshLathe(MeshPart& part, const MeshFrame& f, const std::vector<std::array<float, 2>>& profile, int segments,
               UvRect uv, bool caps = true);
void MeshCylinder(MeshPart& part, Vec3 a, Vec3 b, float ra, float rb, int segments, UvRect uv, bool caps = true);
void MeshEllipsoid(MeshPart& part, const MeshFrame& f, Vec3 radii, int rings, int segments, UvRect uv);
// Torus about the frame's X axis: ring radius R, tube half width a (along
// X) and half height b (across the ring).
void MeshTorus(MeshPart& part, const MeshFrame& f, float R, float a, float b, int segments, int sides, UvRect uv);
// A swept tube through points with an elliptical section: half width
// along side (kept square to the path) and half height across it.
void MeshTube(MeshPart& part, const std::vector<Vec3>& points, const std::vector<float>& widths,
              const std::vector<float>& heights, Vec3 side, int sides, UvRect uv, bool caps = true);
// The quad corner, corner + du, corner + du + dv, corner + dv facing
// du x dv, with the texture rectangle over it; twoSided adds the back.
void MeshQuad(MeshPart& part, Vec3 corner, Vec3 du, Vec3 dv, UvRect uv, bool twoSided = false);
// A convex outline in the frame's (X, Y) plane extruded by depth along Z
// (from -depth/2 to +depth/2), the faces textured from uv by position.
void MeshSlab(MeshPart& part, const MeshFrame& f, const std::vector<std::array<float, 2>>& outline, float depth,
              UvRect uv);

// Sets every vertex's weights of part from its position (the result is
// normalised; all zero means bone 0).
void MeshSetWeights(MeshPart& part, const std::function<std::array<float, MeshBoneMax>(Vec3)>& weigh);
// Appends every vertex and triangle of from into to.
void MeshAppend(MeshPart& to, const MeshPart& from);
// Moves every vertex by minus origin (a model into its body's frame).
void MeshShift(MeshModel& model, Vec3 origin);
