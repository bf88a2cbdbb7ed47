// The ground tile pictures at the data root (a transition's name finds its
// second tile there) and the roost particle every tile throws.
#include "tools/content.h"

#include "tools/ground_tile_set.h"
#include "tools/image_writers.h"
#include "tools/raster.h"

#include <cmath>

namespace {

// A soft round clod, white so that the roost colour tints it.
ByteVector RoostParticle()
{
    constexpr int Size = 32;
    RasterImage image = RasterMake(Size, Size, {1, 1, 1, 0});
    for (int y = 0; y < Size; y++)
        for (int x = 0; x < Size; x++) {
            float dx = ((float)x + 0.5f) / Size * 2 - 1, dy = ((float)y + 0.5f) / Size * 2 - 1;
            float r = std::sqrt(dx * dx + dy * dy) + 0.15f * (HashNoise(x, y, 41) - 0.5f);
            float a = r >= 1 ? 0 : (1 - r * r) * (1 - r * r);
            RasterAt(image, x, y) = {1, 1, 1, a};
        }
    std::vector<uint8_t> bytes = RasterBytes(image, 4);
    return ImageWriterPng(bytes.data(), Size, Size, 4);
}

} // namespace

void ContentGroundTiles(DataArchive& archive)
{
    for (int tile = 0; tile < GroundTileCount; tile++)
        ArchiveAdd(archive, GroundTileImageName(tile), CanvasPng(GroundTileImage(tile)));
    ArchiveAdd(archive, "roost.png", RoostParticle());
}
