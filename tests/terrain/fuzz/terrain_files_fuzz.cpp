// libFuzzer over a track folder's terrain files: the input's first byte
// chooses the file, the rest is its bytes. The tile lists go straight to
// their readers; the other files replace theirs in a small valid track,
// which is then loaded (and put back afterwards). Built by a clang build
// with -DTRELMO_FUZZ=ON (see tests/terrain/tests.cmake).
#include "common/data_file.h"
#include "terrain/ground_tiles.h"
#include "terrain/terrain.h"
#include "terrain/terrain_files.h"
#include "tests/terrain/terrain_fixture.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

constexpr const char* Files[] = {"tileinfo", "texturelist", "terrain.hf", "decals", "tilemap", "shadows.pgm"};
TrackFolder* Track;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Track = new TrackFolder();
    WriteSmallTrack(*Track);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    int kind = data[0] % (int)std::size(Files);
    const char* file = Files[kind];
    std::string kept = Track->Read(file);
    Track->Write(file, std::string((const char*)data + 1, size - 1));
    Terrain* terrain = ActiveTerrain;
    if (kind < 2) {
        TerrainRelease(terrain);
        terrain->method = 1;
        if (DataFileHolder stream{DataFileOpen(Track->Path(file).c_str(), "rb")})
            (kind == 0 ? TileinfoRead : TexturelistRead)(terrain, stream.get());
        TerrainRelease(terrain);
    } else {
        TerrainLoad(terrain, "@tr", 1);
        TerrainFree(terrain);
    }
    if (kept.empty())
        std::filesystem::remove(Track->Path(file));
    else
        Track->Write(file, kept);
    return 0;
}
