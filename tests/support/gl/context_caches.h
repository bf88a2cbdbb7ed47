// What the caches made in a GL context goes with it: a test frees the
// textures, images and models while its context is still current, before
// it closes its window, so the next window's context starts from empty
// caches as the game's one window does.
#pragma once

#include "media/model.h"
#include "media/texture.h"

inline void ContextCachesFree()
{
    ModelCacheReset();
    TexturesReset();
}
