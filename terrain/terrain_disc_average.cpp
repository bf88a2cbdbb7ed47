// The weighted mean height round a point that keeps the cameras above the
// ground: full weight inside the disc, fading to none one spacing beyond.
#include "terrain/terrain.h"

#include <algorithm>
#include <cmath>

float TerrainDiscAverage(const Terrain* terrain, float x, float z, float r)
{
    const float s = terrain->spacing;
    const int side = terrain->samplesPerSide;
    if (!terrain->heights || side <= 0)
        return 0;
    // Points outside the field repeat its edge.
    auto sample = [&](int i, int j) {
        return terrain->heights[(size_t)std::clamp(j, 0, side - 1) * (size_t)side + (size_t)std::clamp(i, 0, side - 1)];
    };
    const int i0 = (int)std::floor((x - r) / s), i1 = (int)std::ceil((x + r) / s);
    const int j0 = (int)std::floor((z - r) / s), j1 = (int)std::ceil((z + r) / s);
    const float outer = r + s;
    float sum = 0, weights = 0;
    for (int j = j0; j <= j1; j++)
        for (int i = i0; i <= i1; i++) {
            float dx = (float)i * s - x, dz = (float)j * s - z;
            float d2 = dx * dx + dz * dz;
            float w;
            if (d2 < r * r)
                w = 1;
            else if (d2 < outer * outer)
                w = (outer - std::sqrt(d2)) / (outer - r);
            else
                continue;
            sum += w * sample(i, j);
            weights += w;
        }
    return weights > 0 ? sum / weights : sample(i0, j0);
}
