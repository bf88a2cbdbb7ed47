// Drawing the level-of-detail mesh: the split bits for this frame's camera,
// then back-to-front fans that drop the edge midpoints toward coarser
// neighbours, each bound to the finest ground texture that is ready.
#include "terrain/terrain_lod.h"

#include "terrain/ground_dirty.h"
#include "terrain/terrain.h"
#include "terrain/terrain_values.h"

#include "media/model_values.h"
#include "platform/vosk_base.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int FanVerticesMax = 10;  // the centre and up to 9 rim vertices
// Levels coarser than n - 6 are always split and the first node of level
// n - 5 too, so the coarsest fan covers one page.
constexpr int ForcedLevelsBelowFinest = 5;

// Rim directions in half-sizes from the centre: even ones are edge
// midpoints, odd ones corners, counter-clockwise from (0, -1).
constexpr int FanDirections[8][2] = {{0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}};
// By camera quadrant: the children nearest first, and how far the fan
// pieces turn so the tables below serve every quadrant.
constexpr int ChildOrder[4][4] = {{0, 1, 2, 3}, {1, 3, 0, 2}, {2, 0, 3, 1}, {3, 2, 1, 0}};
constexpr int FanRotation[4] = {0, 6, 2, 4};
// By child mask: the one fan piece that covers the inactive children's
// quadrants when they form a single run.
constexpr int PartialFanStart[16] = {0, 2, 0, 2, 0, 4, 0, 4, 6, 0, 0, 2, 6, 6, 0, 0};
constexpr int PartialFanCount[16] = {0, 7, 0, 5, 0, 5, 0, 3, 7, 0, 5, 3, 5, 3, 3, 0};

struct MeshFan {
    float positions[FanVerticesMax * 3];
    float texCoords[FanVerticesMax * 2];
    unsigned char colours[FanVerticesMax * 4];  // declared to GL, never enabled
};

MeshFan FanArrays = [] {
    MeshFan fan{};
    memset(fan.colours, 255, sizeof fan.colours);
    return fan;
}();

struct MeshBinding {
    unsigned int texture;
    int level;
};
MeshBinding BindCache{0, -1};
int MeshUsesArrays;
// This frame's ground-texture window origins, x and z, by level.
int MeshOrigins[TerrainPageLevel][2];
const TerrainDrawSeam* Seam;
int CrackReported;

int Half(const Terrain* terrain, int level) { return (terrain->samplesPerSide - 1) >> (level + 1); }

void SetNodeBit(Terrain* terrain, int64_t index)
{
    terrain->splitBits[index >> 3] |= (unsigned char)(1 << (index & 7));
}

// Every node of the levels too coarse to matter, and a 4 x 4 window at
// every level around the camera, the same windows as the ground textures;
// a finer window touching a coarser one's edge gets one coarse node more.
void TerrainForceNodes(Terrain* terrain)
{
    int n = terrain->sizeExponent;
    int64_t bytes = (TerrainLevelOffset(n + 1) + 7) / 8;
    memset(terrain->splitBits, 0, (size_t)bytes);
    int64_t forced = TerrainLevelOffset(n - ForcedLevelsBelowFinest) + 1;
    memset(terrain->splitBits, 0xFF, (size_t)(forced >> 3));
    terrain->splitBits[forced >> 3] |= (unsigned char)((1 << (forced & 7)) - 1);

    int prevX0 = -1, prevZ0 = -1, prevX1 = -1, prevZ1 = -1;
    for (int level = n; level >= 1; level--) {
        int k = n - level;
        int x0 = GroundWindowOrigin(terrain, k, terrain->cameraCell[0]);
        int z0 = GroundWindowOrigin(terrain, k, terrain->cameraCell[1]);
        int x1 = x0 + GroundWindowSide, z1 = z0 + GroundWindowSide;
        x0 -= 2 * x0 == prevX0;
        z0 -= 2 * z0 == prevZ0;
        x1 += 2 * x1 == prevX1;
        z1 += 2 * z1 == prevZ1;
        x0 = std::max(x0, 0);
        z0 = std::max(z0, 0);
        x1 = std::min(x1, 1 << level);
        z1 = std::min(z1, 1 << level);
        for (int z = z0; z < z1; z++)
            for (int x = x0; x < x1; x++)
                SetNodeBit(terrain, TerrainNodeIndex(level, x, z));
        prevX0 = x0, prevZ0 = z0, prevX1 = x1, prevZ1 = z1;
    }
}

// A node is split while the camera is horizontally nearer its centre than
// the radius its error stands for.
void TerrainSplitNode(Terrain* terrain, int level, int x, int z)
{
    int half = Half(terrain, level);
    float d = terrain->spacing;
    float dx = (float)((2 * x + 1) * half) * d - terrain->cameraPosition[0];
    float dz = (float)((2 * z + 1) * half) * d - terrain->cameraPosition[2];
    int64_t index = TerrainNodeIndex(level, x, z);
    if (!(terrain->nodeErrors[index] > dx * dx + dz * dz))
        return;
    SetNodeBit(terrain, index);
    if (level < terrain->sizeExponent)
        for (int c = 0; c < 4; c++)
            TerrainSplitNode(terrain, level + 1, 2 * x + (c & 1), 2 * z + (c >> 1));
}

// The texture that covers a node: the finest filled window level from
// start up to 5, else the page.
struct GroundChoice {
    int level;
    int row, column;  // window slot below the page level
};

GroundChoice TerrainGroundLevel(const Terrain* terrain, int level, int x, int z, int start)
{
    int n = terrain->sizeExponent;
    int xn = x << (n - level), zn = z << (n - level);
    for (int t = std::max(start, 0); t < TerrainPageLevel; t++) {
        int x0 = MeshOrigins[t][0], z0 = MeshOrigins[t][1];
        if (xn < x0 << t || xn >= (x0 + GroundWindowSide) << t || zn < z0 << t || zn >= (z0 + GroundWindowSide) << t)
            continue;
        int row = ((zn >> t) - z0) & 3, column = ((xn >> t) - x0) & 3;
        if (terrain->windowFilled[t][row][column])
            return {t, row, column};
    }
    return {TerrainPageLevel, 0, 0};
}

void TerrainBindGroundTexture(const Terrain* terrain, int level, int x, int z, GroundChoice choice)
{
    unsigned int texture = 0;
    if (choice.level < TerrainPageLevel) {
        texture = terrain->windowTextures[choice.level][choice.row][choice.column];
    } else if (terrain->pageTextures) {
        int n = terrain->sizeExponent;
        int xn = x << (n - level), zn = z << (n - level);
        int pages = TerrainPagesPerSideFor(n);
        texture = terrain->pageTextures[(zn >> TerrainPageLevel) * pages + (xn >> TerrainPageLevel)];
    }
    if (texture == BindCache.texture && choice.level == BindCache.level)
        return;
    BindCache = {texture, choice.level};
    if (Seam) {
        Seam->bind(Seam->context, texture, choice.level);
        return;
    }
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The ground texture already holds the light.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
}

// Fills the fan arrays: the centre, then the rim from direction first on,
// leaving out midpoints toward an inactive neighbour inside the level.
int TerrainFanVertices(Terrain* terrain, int level, int x, int z, int first, int count, int textureLevel)
{
    int half = Half(terrain, level);
    int samples = terrain->samplesPerSide;
    int side = 1 << level;
    int centreX = (2 * x + 1) * half, centreZ = (2 * z + 1) * half;
    int texSide = 2 << textureLevel;
    int originX = centreX - centreX % texSide, originZ = centreZ - centreZ % texSide;
    float inverse = 1.0f / (float)texSide;
    float d = terrain->spacing;
    auto emit = [&](int vertex, int sx, int sz) {
        FanArrays.texCoords[2 * vertex] = (float)(sx - originX) * inverse;
        FanArrays.texCoords[2 * vertex + 1] = (float)(sz - originZ) * inverse;
        FanArrays.positions[3 * vertex] = (float)sx * d;
        FanArrays.positions[3 * vertex + 1] = terrain->heights[(ptrdiff_t)sz * samples + sx];
        FanArrays.positions[3 * vertex + 2] = (float)sz * d;
    };
    emit(0, centreX, centreZ);
    int vertices = 1;
    for (int i = 0; i < count; i++) {
        int k = (first + i) & 7;
        int dx = FanDirections[k][0], dz = FanDirections[k][1];
        if ((k & 1) == 0) {
            int nx = x + dx, nz = z + dz;
            if (nx >= 0 && nz >= 0 && nx < side && nz < side && !TerrainNodeActive(terrain, level, nx, nz))
                continue;
        }
        emit(vertices++, centreX + dx * half, centreZ + dz * half);
        terrain->groundPolygonCount++;
    }
    return vertices;
}

void TerrainDrawFan(Terrain* terrain, int level, int x, int z, int first, int count, int textureLevel)
{
    int vertices = TerrainFanVertices(terrain, level, x, z, first, count, textureLevel);
    glBegin(GL_TRIANGLE_FAN);
    glColor3f(1, 1, 1);
    for (int v = 0; v < vertices; v++) {
        glTexCoord2fv(&FanArrays.texCoords[2 * v]);
        glVertex3fv(&FanArrays.positions[3 * v]);
    }
    glEnd();
}

void TerrainDrawFanArrays(Terrain* terrain, int level, int x, int z, int first, int count, int textureLevel)
{
    int vertices = TerrainFanVertices(terrain, level, x, z, first, count, textureLevel);
    glDisableClientState(GL_COLOR_ARRAY);
    glColor3f(1, 1, 1);
    glDrawArrays(GL_TRIANGLE_FAN, 0, vertices);
}

// One fan piece of a node, bound first.
void TerrainFanPiece(Terrain* terrain, int level, int x, int z, int first, int count, GroundChoice choice)
{
    if (count < 1)
        return;
    TerrainBindGroundTexture(terrain, level, x, z, choice);
    if (Seam) {
        int vertices = TerrainFanVertices(terrain, level, x, z, first, count, choice.level);
        Seam->fan(Seam->context, FanArrays.positions, FanArrays.texCoords, vertices);
    } else if (MeshUsesArrays) {
        TerrainDrawFanArrays(terrain, level, x, z, first, count, choice.level);
    } else {
        TerrainDrawFan(terrain, level, x, z, first, count, choice.level);
    }
}

// 1 when the node's whole box lies behind the plane through the camera.
int TerrainNodeBehind(const Terrain* terrain, int level, int x, int z)
{
    float size = (float)(2 * Half(terrain, level)) * terrain->spacing;
    const float* view = terrain->viewDirection;
    const float* eye = terrain->cameraPosition;
    float cornerX = view[0] >= 0 ? (float)(x + 1) * size : (float)x * size;
    float cornerY = view[1] >= 0 ? terrain->maxHeight : terrain->minHeight;
    float cornerZ = view[2] >= 0 ? (float)(z + 1) * size : (float)z * size;
    return (cornerX - eye[0]) * view[0] + (cornerY - eye[1]) * view[1] + (cornerZ - eye[2]) * view[2] < 0;
}

void TerrainDrawNode(Terrain* terrain, int level, int x, int z)
{
    if (TerrainNodeBehind(terrain, level, x, z))
        return;
    int n = terrain->sizeExponent;
    if (level == n) {
        GroundChoice choice = TerrainGroundLevel(terrain, level, x, z, GroundTextureMinLevel);
        TerrainFanPiece(terrain, level, x, z, 1, 9, choice);
        return;
    }
    int half = Half(terrain, level);
    int quadrant = (terrain->cameraCell[0] >= (2 * x + 1) * half ? 1 : 0) +
                   (terrain->cameraCell[1] >= (2 * z + 1) * half ? 2 : 0);
    const int* order = ChildOrder[quadrant];
    int r = FanRotation[quadrant];
    auto child = [&](int k) {
        int c = order[k];
        TerrainDrawNode(terrain, level + 1, 2 * x + (c & 1), 2 * z + (c >> 1));
    };
    int mask = 0;
    for (int k = 0; k < 4; k++) {
        int c = order[k];
        if (TerrainNodeActive(terrain, level + 1, 2 * x + (c & 1), 2 * z + (c >> 1)))
            mask |= 1 << k;
    }
    if (mask == 15) {
        child(3), child(2), child(1), child(0);
        return;
    }
    GroundChoice choice = TerrainGroundLevel(terrain, level, x, z, std::max(GroundTextureMinLevel, n - level));
    auto piece = [&](int first, int count) { TerrainFanPiece(terrain, level, x, z, first & 7, count, choice); };
    // Farthest first throughout: the depth test passes always.
    switch (mask) {
    case 0:
        piece(1, 9);
        break;
    case 2:
        piece(r + 3, 4), child(1), piece(r, 4);
        break;
    case 4:
        piece(r + 4, 4), child(2), piece(r + 7, 4);
        break;
    case 6:
        piece(r + 4, 3), child(1), child(2), piece(r, 3);
        break;
    case 9:
        child(3), piece(r + 6, 3), piece(r + 2, 3), child(0);
        break;
    default:
        if (mask & 8) {
            child(3);
            if (mask & 4)
                child(2);
            if (mask & 2)
                child(1);
            piece(PartialFanStart[mask] + r, PartialFanCount[mask]);
        } else {
            piece(PartialFanStart[mask] + r, PartialFanCount[mask]);
            if (mask & 4)
                child(2);
            if (mask & 2)
                child(1);
        }
        if (mask & 1)
            child(0);
        break;
    }
}

} // namespace

int TerrainNodeActive(const Terrain* terrain, int level, int x, int z)
{
    int64_t index = TerrainNodeIndex(level, x, z);
    return (terrain->splitBits[index >> 3] >> (index & 7)) & 1;
}

int TerrainCameraCellOf(const Terrain* terrain, float coordinate)
{
    if (!(terrain->spacing > 0))
        return 0;
    float limit = 4.0f * (float)terrain->samplesPerSide;
    float cell = std::floor(coordinate / terrain->spacing);
    if (!(cell >= -limit))  // also NaN
        return (int)-limit;
    return (int)std::min(cell, limit);
}

void TerrainDraw(Terrain* terrain)
{
    int n = terrain->sizeExponent;
    if (!terrain->heights || !terrain->splitBits || !terrain->nodeErrors || n <= ForcedLevelsBelowFinest)
        return;
    BindCache = {0, -1};
    MeshUsesArrays = !Seam && !NoVertexArrays;
    if (MeshUsesArrays) {
        glVertexPointer(3, GL_FLOAT, 0, FanArrays.positions);
        glTexCoordPointer(2, GL_FLOAT, 0, FanArrays.texCoords);
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, FanArrays.colours);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    terrain->cameraCell[0] = TerrainCameraCellOf(terrain, terrain->cameraPosition[0]);
    terrain->cameraCell[1] = TerrainCameraCellOf(terrain, terrain->cameraPosition[2]);
    for (int t = 0; t < TerrainPageLevel; t++) {
        MeshOrigins[t][0] = GroundWindowOrigin(terrain, t, terrain->cameraCell[0]);
        MeshOrigins[t][1] = GroundWindowOrigin(terrain, t, terrain->cameraCell[1]);
    }
    terrain->groundPolygonCount = 0;
    const float* view = terrain->viewDirection;
    terrain->viewOctantMask = (view[0] >= 0 ? 1 : 0) | (view[1] >= 0 ? 2 : 0) | (view[2] >= 0 ? 4 : 0);

    TerrainForceNodes(terrain);
    TerrainSplitNode(terrain, 0, 0, 0);
    TerrainDrawNode(terrain, 0, 0, 0);

    if (MeshUsesArrays) {
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
    }
    if (!Seam) {
        // Also when every node was culled and nothing was bound.
        glDisable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
    }
    terrain->frameCounter = terrain->frameCounter == 2147483647 ? 1 : terrain->frameCounter + 1;
}

int TerrainCheckCracks(const Terrain* terrain, int level, int x, int z)
{
    if (CrackReported || level >= terrain->sizeExponent || !terrain->splitBits)
        return 0;
    if (TerrainNodeActive(terrain, level, x, z)) {
        for (int c = 0; c < 4; c++)
            if (TerrainCheckCracks(terrain, level + 1, 2 * x + (c & 1), 2 * z + (c >> 1)))
                return 1;
        return 0;
    }
    int side = 2 << level;
    for (const auto& offset : TerrainOutsideChildren) {
        int cx = 2 * x + offset[0], cz = 2 * z + offset[1];
        if (cx >= 0 && cz >= 0 && cx < side && cz < side && TerrainNodeActive(terrain, level + 1, cx, cz)) {
            CrackReported = 1;
            VoskLog("Found a crack!\n");
            return 1;
        }
    }
    return 0;
}

void TerrainDrawSetSeam(const TerrainDrawSeam* seam) { Seam = seam; }
