// trelmo_track_view FOLDER OUT.png [STEP]: loads a track's terrain from the
// game data (as the game finds it) and writes a top view: each sample's
// tile picture lit by its shading, one pixel per STEP samples (1).
#include "common/data_names.h"
#include "media/image.h"
#include "terrain/terrain.h"
#include "terrain/terrain_files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: trelmo_track_view FOLDER OUT.png [STEP]\n");
        return 2;
    }
    int step = argc > 3 ? atoi(argv[3]) : 1;
    if (step < 1)
        step = 1;
    Terrain* t = ActiveTerrain;
    if (!TerrainLoad(t, ("@" + std::string(argv[1])).c_str(), 1)) {
        fprintf(stderr, "cannot load '%s'\n", argv[1]);
        return 1;
    }
    int s = t->samplesPerSide, side = (s - 1) / step + 1;
    int cells = TerrainCellsPerSideFor(t->sizeExponent);
    std::vector<uint8_t> rgb((size_t)side * side * 3);
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++) {
            int i = x * step, j = y * step;
            int c = std::min(i / 2, cells - 1), r = std::min(j / 2, cells - 1);
            int tile = t->tileMap[r * cells + c];
            const uint8_t* image = t->tileImages[tile];
            int w = t->tileImageWidths[tile], h = t->tileImageHeights[tile];
            // Where in the cell's inner 7/8 the sample lies.
            float u = ((float)(i - 2 * c) / 2.0f) * 0.875f + 0.0625f, v = ((float)(j - 2 * r) / 2.0f) * 0.875f + 0.0625f;
            uint8_t texel[3] = {128, 128, 128};
            if (image) {
                const uint8_t* p = image + 4 * ((size_t)std::min((int)(v * (float)h), h - 1) * w + std::min((int)(u * (float)w), w - 1));
                texel[0] = p[0];
                texel[1] = p[1];
                texel[2] = p[2];
            }
            const uint8_t* shade = t->shading + 3 * ((size_t)j * s + i);
            // Rows bottom first, as the writer wants them.
            uint8_t* out = rgb.data() + 3 * ((size_t)(side - 1 - y) * side + x);
            for (int k = 0; k < 3; k++)
                out[k] = (uint8_t)std::min(texel[k] * shade[k] / 128, 255);
        }
    int written = PngWriteRgb(argv[2], rgb.data(), side, side);
    TerrainFree(t);
    return written ? 0 : 1;
}
