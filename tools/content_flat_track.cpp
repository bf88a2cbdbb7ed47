// "testflat": a small flat track in the older file forms, for tests: raw
// heights after the ':' of "terrain.hf", "shading.ppm" alone, a
// "texturelist", no shadows and no decals; four gates round the loop, four
// start places and the robots' first lines.
#include "tools/content.h"

#include "terrain/terrain.h"
#include "terrain/terrain_shade.h"
#include "tools/flat_track_layout.h"
#include "tools/ground_tile_set.h"
#include "tools/image_writers.h"
#include "tools/racing_lines.h"
#include "track/timing_gates.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const std::string Folder = "testflat";

// One tile per line: dirt and grass with their numbers, hardpack with the
// defaults; the last line has no line break.
constexpr const char* FlatTexturelist = "1.0 5 15 ground_dirt.png\n0.8 7 25 ground_grass.png\nground_hardpack.png";
enum FlatTile : uint8_t { FlatDirt, FlatGrass, FlatHardpack };

bool OnLoop(float x, float z)
{
    float dx = std::fmax(std::fabs(x - (FlatTrackLoopMin.x + FlatTrackLoopMax.x) / 2) -
                             (FlatTrackLoopMax.x - FlatTrackLoopMin.x) / 2, 0.0f);
    float dz = std::fmax(std::fabs(z - (FlatTrackLoopMin.z + FlatTrackLoopMax.z) / 2) -
                             (FlatTrackLoopMax.z - FlatTrackLoopMin.z) / 2, 0.0f);
    float inside = std::fmin((FlatTrackLoopMax.x - FlatTrackLoopMin.x) / 2 - std::fabs(x - 256),
                             (FlatTrackLoopMax.z - FlatTrackLoopMin.z) / 2 - std::fabs(z - 256));
    float distance = dx > 0 || dz > 0 ? std::hypot(dx, dz) : inside;
    return distance <= FlatTrackHalfWidth;
}

// The start places behind the start line, the gates facing the riding
// direction, and the same four gates on every lap.
void FlatTrackFurnish(DataArchive& archive)
{
    LinesTrack lines;
    std::vector<LayoutPathPoint> path = FlatTrackLapPath(2);
    for (LayoutPoint at : FlatTrackGates) {
        const LayoutPathPoint& p = path[(size_t)LayoutNearest(path, at)];
        Checkpoint c{};
        c.point[0] = at.x, c.point[1] = FlatTrackHeight, c.point[2] = at.z;
        c.direction[0] = p.dirX, c.direction[2] = p.dirZ;
        c.radius = FlatTrackGateRadius;
        lines.gates.push_back(c);
    }
    lines.firstLap = lines.normalLap = {0, 1, 2, 3};
    StartingGate.count = FlatTrackStartPlaces;
    for (int k = 0; k < FlatTrackStartPlaces; ++k) {
        float x = FlatTrackStart.x + ((float)k - (FlatTrackStartPlaces - 1) / 2.0f) * FlatTrackPlaceSpacing;
        StartingGate.places[k] = StartPlace{{x, FlatTrackHeight, FlatTrackStart.z + 3}, 0, 0, -1};
        lines.starts.push_back({x, FlatTrackStart.z + 3});
    }
    TimingGatesBlock& g = TimingGates;
    g = TimingGatesBlock{};
    std::vector<int32_t> laps = {0, 1, 2, 3, 0, 1, 2, 3};
    g.checkpoints = lines.gates.data(), g.checkpointCount = (int32_t)lines.gates.size();
    g.lapList = laps.data(), g.firstLapCount = g.normalLapCount = 4;
    ArchiveAdd(archive, Folder + "/timing_gates", TrackFileBytes(TimingGatesWriteFolder, "timing_gates"));
    g = TimingGatesBlock{};
    StartingGate.count = 0;

    lines.firstPath = lines.normalPath = path;
    lines.ground = [](float, float) { return FlatTrackHeight; };
    ArchiveAddRacingLines(archive, Folder, lines);
}

} // namespace

void ContentFlatTrack(DataArchive& archive)
{
    int samples = (2 << FlatTrackSizeExponent) + 1, cells = 1 << FlatTrackSizeExponent;
    char header[128];
    snprintf(header, sizeof header, "%d %f %f %f\n:", FlatTrackSizeExponent, (double)FlatTrackSpacing,
             (double)FlatTrackHeight, (double)FlatTrackHeight);
    ByteVector heightField(header, header + strlen(header));
    heightField.resize(heightField.size() + (size_t)samples * samples * 2, 0);
    ArchiveAddGzip(archive, Folder + "/terrain.hf.gz", heightField);

    // Level ground under the default light: one colour, stored full scale.
    Terrain* terrain = ActiveTerrain;
    if (!TerrainAllocate(terrain, FlatTrackSizeExponent, FlatTrackSpacing))
        GeneratorFail("cannot size the terrain of '%s'", Folder.c_str());
    unsigned char shade[3];
    TerrainShadeVertex(terrain, 0, 0, shade);
    TerrainRelease(terrain);
    std::vector<uint8_t> full((size_t)samples * samples * 3);
    for (size_t k = 0; k < full.size(); k++)
        full[k] = (uint8_t)std::min(shade[k % 3] * 2, 255);
    ArchiveAddGzip(archive, Folder + "/shading.ppm.gz", ImageWriterPpm(full.data(), samples, samples));

    ArchiveAddText(archive, Folder + "/texturelist", FlatTexturelist);
    ByteVector tiles((size_t)cells * cells);
    for (int r = 0; r < cells; r++)
        for (int c = 0; c < cells; c++) {
            float x = ((float)c + 0.5f) * 2 * FlatTrackSpacing, z = ((float)r + 0.5f) * 2 * FlatTrackSpacing;
            uint8_t tile = OnLoop(x, z) ? FlatDirt : FlatGrass;
            if (tile == FlatDirt && std::fabs(x - FlatTrackStart.x) <= FlatTrackHalfWidth &&
                std::fabs(z - FlatTrackStart.z) < 24)
                tile = FlatHardpack;
            tiles[(size_t)r * cells + c] = tile;
        }
    ArchiveAdd(archive, Folder + "/tilemap", tiles);
    ArchiveAddText(archive, Folder + "/desc", "Test Flat\n");
    FlatTrackFurnish(archive);
}
