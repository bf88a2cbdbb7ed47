// A field on the static record for the mesh and ground-texture tests, and a
// recorder of what the mesh draws.
#pragma once

#include "terrain/terrain.h"
#include "terrain/terrain_lod.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

// Heights from f(column, row); the errors are complete.
template <typename F> Terrain* GroundFieldOf(int n, float spacing, F f, float threshold = 0.0025f)
{
    // The field lives in the one shared record, so a second call overwrites the first field and
    // two cannot be held at once.
    Terrain* t = ActiveTerrain;
    // The grid has (2 << n) + 1 samples a side: n = 7 gives 257, n = 8 gives 513. EXPECT is used
    // because ASSERT needs a function that returns void.
    EXPECT_EQ(TerrainAllocate(t, n, spacing), 1);
    int s = t->samplesPerSide;
    // Both limits start beyond the heights in use, so the first sample replaces them.
    t->maxHeight = -1e30f;
    t->minHeight = 1e30f;
    for (int j = 0; j < s; j++)
        for (int i = 0; i < s; i++) {
            float h = f(i, j);
            t->heights[j * s + i] = h;
            t->maxHeight = std::max(t->maxHeight, h);
            t->minHeight = std::min(t->minHeight, h);
        }
    t->lodThreshold = threshold;
    EXPECT_EQ(TerrainUpdateErrors(t, TerrainErrorBudgetAll), 1);
    return t;
}

inline void GroundSetCamera(Terrain* t, float x, float y, float z, float vx, float vy, float vz)
{
    t->cameraPosition[0] = x, t->cameraPosition[1] = y, t->cameraPosition[2] = z;
    t->viewDirection[0] = vx, t->viewDirection[1] = vy, t->viewDirection[2] = vz;
}

// Small deterministic generator for property tests.
struct GroundRandom {
    // The seed; equal seeds give equal sequences.
    uint64_t state;
    uint32_t Next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The shift by 33 keeps the top 31 bits, so the result is 0 .. 2147483647 and stays
        // non-negative as an int.
        return (uint32_t)(state >> 33);
    }
    float Unit() { return (float)Next() / 2147483648.0f; }  // [0, 1)
};

struct MeshVertex {
    float x, y, z, u, v;
};
struct MeshFanRecord {
    std::vector<MeshVertex> vertices;  // centre first
    unsigned int texture;
    int textureLevel;
};
struct MeshBindRecord {
    unsigned int texture;
    int textureLevel;
};

// Installs itself as the mesh's draw seam for its lifetime.
struct MeshRecorder {
    std::vector<MeshFanRecord> fans;
    std::vector<MeshBindRecord> binds;
    // Holds this object's address, so a copy would record into the original; hence the deleted
    // copies.
    TerrainDrawSeam seam{this, &MeshRecorder::OnBind, &MeshRecorder::OnFan};

    MeshRecorder() { TerrainDrawSetSeam(&seam); }
    // Clears the seam without bringing back an earlier one, so two recorders must not overlap.
    ~MeshRecorder() { TerrainDrawSetSeam(nullptr); }
    MeshRecorder(const MeshRecorder&) = delete;
    MeshRecorder& operator=(const MeshRecorder&) = delete;

    void Draw(Terrain* t)
    {
        fans.clear();
        binds.clear();
        TerrainDraw(t);
    }

    static void OnBind(void* context, unsigned int texture, int level)
    {
        static_cast<MeshRecorder*>(context)->binds.push_back({texture, level});
    }
    static void OnFan(void* context, const float* positions, const float* texCoords, int count)
    {
        auto* self = static_cast<MeshRecorder*>(context);
        // A fan that comes before any bind keeps texture 0 and level -1; otherwise it takes the
        // latest bind.
        MeshFanRecord fan{{}, 0, -1};
        if (!self->binds.empty())
            fan.texture = self->binds.back().texture, fan.textureLevel = self->binds.back().textureLevel;
        // Three position floats and two texture floats a vertex, copied so the record does not
        // depend on the caller's arrays.
        for (int i = 0; i < count; i++)
            fan.vertices.push_back({positions[3 * i], positions[3 * i + 1], positions[3 * i + 2], texCoords[2 * i],
                                    texCoords[2 * i + 1]});
        self->fans.push_back(fan);
    }
};
