// Saving a terrain made in memory into the archive's track folder.
#include "tools/terrain_export.h"

#include "terrain/terrain.h"
#include "terrain/terrain_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

ByteVector ReadFile(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes exactly as they were saved.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        GeneratorFail("cannot read back '%s'", path.c_str());
    return ByteVector(std::istreambuf_iterator<char>(in), {});
}

} // namespace

void ArchiveAddTerrain(DataArchive& archive, Terrain* terrain, const std::string& folder)
{
    // mkdtemp replaces the X's in place, so pattern must be writable; afterwards it holds the real
    // folder name, which the removal at the end relies on.
    std::string pattern = (std::filesystem::temp_directory_path() / "trelmo-datagen-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        GeneratorFail("cannot make a temporary folder");
    std::filesystem::path saved = std::filesystem::path(pattern) / "track";
    if (!TerrainSaveFolder(terrain, saved.c_str()))
        GeneratorFail("TerrainSave of '%s' failed", folder.c_str());
    ArchiveAdd(archive, folder + "/terrain.hf", ReadFile(saved / "terrain.hf"));
    ArchiveAdd(archive, folder + "/terrain.png", ReadFile(saved / "terrain.png"));
    // The saved file has no .gz in its name; the compression happens on the way into the archive.
    ArchiveAddGzip(archive, folder + "/shading.ppm.gz", ReadFile(saved / "shading.ppm"));
    ArchiveAddGzip(archive, folder + "/shadingx2.ppm.gz", ReadFile(saved / "shadingx2.ppm"));
    ArchiveAddGzip(archive, folder + "/tilemap.gz", ReadFile(saved / "tilemap"));
    // Read back under this condition alone, because ReadFile treats a file it can't open as a
    // failure.
    if (terrain->decalsRead)
        ArchiveAdd(archive, folder + "/decals", ReadFile(saved / "decals"));
    // With an error code, a folder that can't be removed raises no exception; the archive has been
    // given everything by then.
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
}
