// The default sky's colours, shared by the sky faces and their tests.
#pragma once

#include "tools/canvas.h"
#include "tools/mesh_builder.h"

// Towards the sun of the default lighting.
Vec3 SkySunDirection();
// The sky (and the distant land below the horizon) seen along direction.
RasterColour SkyColour(Vec3 direction);
// The angular map: +y at the centre, -y on the rim.
RasterImage SkyEnvironmentCanvas(int size);
