// --record-video: each drawn race frame as one binary PPM on standard
// output, for an encoder reading a pipe.
#pragma once

#include <cstdio>

// Reads the frame's colour buffer and writes it with its rows from the top.
// A buffer that can't be had skips the frame; write errors are ignored.
void VideoFrameWrite(FILE* out, int width, int height);
