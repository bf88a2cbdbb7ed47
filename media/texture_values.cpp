// The game loop's values that images and textures read.
#include "media/texture_values.h"

int TextureDetailLevels = 0;
int TextureCompressPolicy = 1;
