// libFuzzer over a track folder's object files: the input's first byte
// chooses the reader, the rest is the file it reads. Built by a clang
// build with -DTRELMO_FUZZ=ON (see tests/track/tests.cmake).
#include "tests/track/track_fixture.h"

#include "track/lighting.h"

#include <cstdint>
#include <string>

namespace {

void Flaggers(const char* path) { FlaggersRead(path, 8); }

struct Reader {
    const char* file;
    void (*read)(const char* path);
};
constexpr Reader Readers[] = {{"timing_gates", TimingGatesRead}, {"statues", StatuesRead},
                              {"billboards", BillboardsRead},    {"flaggers", Flaggers},
                              {"lighting", LightingRead}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const Reader& reader = Readers[data[0] % std::size(Readers)];
    TrackFixture track;
    track.Data("startgate.shp", ShapeOfRadius(1));
    reader.read(track.Data(std::string("t/") + reader.file, std::string((const char*)data + 1, size - 1)).c_str());
    return 0;
}
