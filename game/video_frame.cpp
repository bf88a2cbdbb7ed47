// --record-video: the frame read back from GL and written as a binary PPM.
#include "game/video_frame.h"

#include <GL/gl.h>

#include <cstdlib>

void VideoFrameWrite(FILE* out, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    size_t row = (size_t)width * 3;
    auto* pixels = (unsigned char*)malloc(row * (size_t)height);
    if (!pixels)
        return;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    fprintf(out, "P6\n%d %d\n255\n", width, height);
    for (int y = height - 1; y >= 0; --y)
        fwrite(pixels + row * (size_t)y, 1, row, out);
    free(pixels);
}
