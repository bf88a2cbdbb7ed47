// A track folder written by a test into the per-user folder, and the
// console lines printed while it is read.
#pragma once

#include "common/data_names.h"
#include "tests/support/console_watch.h"
#include "tests/support/search_folders.h"
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// The per-user folder in a temporary folder, no second search folder; the
// track "@tr" in it.
struct TrackFolder {
    TempDir user, empty;
    TestSearchFolders search{user.path.string(), empty.path.c_str()};
    std::string folder;
    explicit TrackFolder(const std::string& name = "tr")
    {
        folder = user / ("Trelmo/" + name);
        std::filesystem::create_directories(folder);
    }
    std::string Path(const std::string& file) const { return folder + "/" + file; }
    void Write(const std::string& file, const std::string& bytes) const { WriteWholeFile(Path(file), bytes); }
    std::string Read(const std::string& file) const { return ReadWholeFile(Path(file)); }
    // A picture at the data root of the per-user folder.
    void WriteRoot(const std::string& file, const std::string& bytes) const
    {
        WriteWholeFile(user / ("Trelmo/" + file), bytes);
    }
};

// A raw "terrain.hf": the header, ':' and the samples given (low byte
// first), as many as there are.
inline std::string RawHeightField(int n, float spacing, float minimum, float maximum,
                                  const std::vector<uint16_t>& samples)
{
    char header[128];
    snprintf(header, sizeof header, "%d %f %f %f\n:", n, (double)spacing, (double)minimum, (double)maximum);
    std::string out = header;
    for (uint16_t s : samples) {
        out += (char)(s & 0xFF);
        out += (char)(s >> 8);
    }
    return out;
}

// A binary PPM of one colour.
inline std::string PlainPpm(int width, int height, unsigned char r, unsigned char g, unsigned char b)
{
    std::string out = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (int k = 0; k < width * height; k++) {
        out += (char)r;
        out += (char)g;
        out += (char)b;
    }
    return out;
}

// The smallest valid track at n = 7: flat raw heights, full-scale shading,
// two texturelist tiles without pictures, a tile map of zeros.
inline void WriteSmallTrack(const TrackFolder& track)
{
    int s = (2 << 7) + 1, n = 1 << 7;
    track.Write("terrain.hf", RawHeightField(7, 2.0f, 1.0f, 3.0f, std::vector<uint16_t>((size_t)s * s, 0)));
    track.Write("shading.ppm", PlainPpm(s, s, 200, 100, 50));
    track.Write("texturelist", "1 5 15 dirt.png\n0.5 6 16 grass.png\n");
    track.Write("tilemap", std::string((size_t)n * n, '\0'));
}
