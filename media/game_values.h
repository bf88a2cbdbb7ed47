// Values that the game loop owns and the image, texture and font code
// reads. Defined by game/media_values.cpp, which the tests link too.
#pragma once

#include "common/game_values.h"

// Top MIP levels that texture and image loading drop, 0 to 4.
extern int TextureDetailLevels;
// 0 never compress, 1 when the image's options text asks, 2 always.
extern int TextureCompressPolicy;
