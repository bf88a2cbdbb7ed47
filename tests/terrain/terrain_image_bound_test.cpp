// The shading and shadows of the largest terrain are past the common image
// bound: the bound of their side takes them, the common one does not.
#include "common/data_file.h"
#include "media/image.h"
#include "terrain/terrain.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(TerrainImageBound, TheLargestTerrainsImagesAreTaken)
{
    const int side = TerrainSamplesPerSideFor(TerrainSizeExponentMax);
    const int64_t bound = ImagePixelsMaxForSide(side);
    EXPECT_TRUE(ImageSizeValid(side, side, bound));
    EXPECT_FALSE(ImageSizeValid(side, side + 1, bound));
    EXPECT_FALSE(ImageSizeValid(side, side));

    // A header alone: taken, its data then found short; else refused.
    const std::string size = std::to_string(side) + " " + std::to_string(side) + " 255\n";
    const struct {
        std::string bytes;
        bool pgm;
        const char* taken;
        const char* refused;
    } cases[] = {
        {"P6 " + size, false, "Can't read PPM pixels: the file is too short", "Can't get PPM dimensions"},
        {"P5 " + size, true, "Can't read PGM pixels: the file is too short", "Can't get PGM dimensions"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        WriteWholeFile(dir / "image", c.bytes);
        for (int64_t pixelsMax : {bound, ImagePixelsMax}) {
            DataFileHolder file(DataFileOpen((dir / "image").c_str(), "rb"));
            uint8_t* pixels = nullptr;
            int w = 0, h = 0;
            int ok = c.pgm ? PgmRead(file.get(), &pixels, &w, &h, pixelsMax)
                           : ImageReadRgb(file.get(), &pixels, &w, &h, pixelsMax);
            EXPECT_FALSE(ok);
            EXPECT_STREQ(ImageErrorText, pixelsMax == bound ? c.taken : c.refused);
        }
    }
}

} // namespace
