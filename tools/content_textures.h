// The generated model textures, for the producers that make more of them
// (the skins).
#pragma once

#include "tools/canvas.h"

// A bike's graphics by its texture's data name ("@450sxf.png").
RasterImage ContentBikeTexture(const char* textureName);
RasterImage ContentRidingGearTexture();
RasterImage ContentHelmetTexture();
RasterImage ContentWheelTexture();
