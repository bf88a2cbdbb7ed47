// Values that the image, texture and font code reads. Defined in
// media/texture_values.cpp; the command line and the settings write them.
#pragma once

#include "common/program_values.h"

// Top MIP levels that texture and image loading drop, 0 to 4.
extern int TextureDetailLevels;
// 0 never compress, 1 when the image's options text asks, 2 always.
extern int TextureCompressPolicy;
