// trelmo_icon ICON: writes the desktop icon, the title picture as a PNG,
// apart from the archive so that the archive's bytes stay its own.
#include "tools/content_images.h"
#include "tools/image_writers.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: trelmo_icon ICON\n");
        return 2;
    }
    RasterImage picture = TitlePicture();
    std::vector<uint8_t> bytes = RasterBytes(picture, 3);
    if (!WriteBytesFile(ImageWriterPng(bytes.data(), picture.width, picture.height, 3), argv[1]))
        GeneratorFail("cannot write '%s'", argv[1]);
    return 0;
}
