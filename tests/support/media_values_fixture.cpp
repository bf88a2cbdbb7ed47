// The game loop's values, as the media tests see them.
#include "media/game_values.h"

int TextureDetailLevels = 0;
int TextureCompressPolicy = 1;
