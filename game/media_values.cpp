// The game loop's values that images and textures read.
#include "media/game_values.h"

int TextureDetailLevels = 0;
int TextureCompressPolicy = 1;
