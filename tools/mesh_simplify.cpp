// Vertex clustering on a grid, the simplification behind the generated
// levels of detail.
#include "tools/mesh_simplify.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace {

// The grid cell, then the normal's main axis and its sign (1 to 6): the
// two faces of a thin part never merge, nor the sides of a box, so far
// levels keep their shading.
using ClusterKey = std::tuple<int, int, int, int>;

int CellOf(float value, float size) { return (int)std::floor(value / size); }

int MainAxis(Vec3 n)
{
    float x = std::fabs(n.x), y = std::fabs(n.y), z = std::fabs(n.z);
    if (x >= y && x >= z)
        return n.x > 0 ? 1 : 2;
    if (y >= z)
        return n.y > 0 ? 3 : 4;
    return n.z > 0 ? 5 : 6;
}

ClusterKey KeyOf(const MeshVertex& v, float cell)
{
    return {CellOf(v.p.x, cell), CellOf(v.p.y, cell), CellOf(v.p.z, cell), MainAxis(v.n)};
}

MeshPart PartSimplified(const MeshPart& part, float cell)
{
    MeshPart out = part;
    out.vertices.clear();
    out.triangles.clear();
    // Clusters are numbered in the order their first vertex comes, which
    // stands for them all.
    std::map<ClusterKey, int> clusters;
    std::vector<int> cluster(part.vertices.size()), first;
    for (size_t i = 0; i < part.vertices.size(); ++i) {
        auto [at, added] = clusters.try_emplace(KeyOf(part.vertices[i], cell), (int)clusters.size());
        cluster[i] = at->second;
        if (added)
            first.push_back((int)i);
    }
    // Only clusters a kept triangle uses are written, in the order used.
    std::vector<int> written(clusters.size(), -1);
    std::set<std::array<int, 3>> seen;
    for (const auto& triangle : part.triangles) {
        std::array<int, 3> c;
        for (size_t k = 0; k < 3; ++k) {
            int index = triangle[k];
            if (index < 0 || (size_t)index >= part.vertices.size())
                return out;
            c[k] = cluster[(size_t)index];
        }
        if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2])
            continue;
        // The same triangle twice, in any rotation, is drawn once.
        std::array<int, 3> turned = c;
        std::rotate(turned.begin(), std::min_element(turned.begin(), turned.end()), turned.end());
        if (!seen.insert(turned).second)
            continue;
        std::array<int, 3> indices;
        for (size_t k = 0; k < 3; ++k) {
            int& index = written[(size_t)c[k]];
            if (index < 0) {
                index = (int)out.vertices.size();
                out.vertices.push_back(part.vertices[(size_t)first[(size_t)c[k]]]);
            }
            indices[k] = index;
        }
        out.triangles.push_back(indices);
    }
    return out;
}

} // namespace

MeshModel MeshSimplified(const MeshModel& model, float cell)
{
    MeshModel out = model;
    out.parts.clear();
    for (const MeshPart& part : model.parts) {
        MeshPart simpler = PartSimplified(part, cell);
        if (!simpler.triangles.empty())
            out.parts.push_back(std::move(simpler));
    }
    return out;
}

namespace {

float PartArea(const MeshPart& part)
{
    float area = 0;
    for (const auto& t : part.triangles)
        area += Length(Cross(part.vertices[(size_t)t[1]].p - part.vertices[(size_t)t[0]].p,
                             part.vertices[(size_t)t[2]].p - part.vertices[(size_t)t[0]].p));
    return area;
}

} // namespace

MeshModel MeshOnePart(const MeshModel& model)
{
    MeshModel out = model;
    out.parts.clear();
    MeshPart one;
    float area = 0, shininess = 0, r = 0, g = 0, b = 0;
    int lit = 0;
    for (const MeshPart& part : model.parts) {
        if (part.shininess < 0)
            continue;
        if (lit++ == 0)
            one = MeshPart{part.shininess, part.alpha, part.r, part.g, part.b, {}, {}};
        float a = PartArea(part);
        area += a, shininess += a * part.shininess, r += a * part.r, g += a * part.g, b += a * part.b;
        int offset = (int)one.vertices.size();
        one.vertices.insert(one.vertices.end(), part.vertices.begin(), part.vertices.end());
        for (const auto& t : part.triangles)
            one.triangles.push_back({t[0] + offset, t[1] + offset, t[2] + offset});
    }
    // The material of many parts is theirs weighted by area.
    if (lit > 1 && area > 0)
        one.shininess = shininess / area, one.r = r / area, one.g = g / area, one.b = b / area;
    if (lit > 0)
        out.parts.push_back(std::move(one));
    for (const MeshPart& part : model.parts)
        if (part.shininess == -2)
            out.parts.push_back(part);
    return out;
}
