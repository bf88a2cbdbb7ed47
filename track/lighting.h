// The track's "lighting" file: sun, ambient light, sky box textures, fog
// and the lens-flare groups. The light itself lives in Lighting
// (media/scene_values.h), which model drawing reads too.
#pragma once

#include "common/dyn_array.h"

constexpr int LensFlareElementMax = 8;
// Flare groups one file may hold: the shipped track has one; each group is
// read back from the frame every frame, and a short line makes one.
constexpr int LensFlareMax = 256;

struct LensFlare {
    float position[3];        // a world point (kind 0) or a direction (kind 1)
    float screen[2];          // written by the flare drawing every frame
    float offsets[LensFlareElementMax][2];  // (across, along) the flare's line
    float colours[LensFlareElementMax][3];
    float sizes[LensFlareElementMax];
    unsigned textures[LensFlareElementMax];
    int elementCount;
    int kind;                 // 0 point, 1 direction
    float visibility;         // written by the flare drawing every frame
};

// Of LensFlare, rebuilt by every LightingRead.
extern DynArray LensFlares;

// Reads the lighting file at the data name path: light values back to
// their defaults first; sky faces that the file leaves unset get the
// default textures; GL fog is set up. A missing file keeps the defaults,
// loads no sky and turns fog off.
void LightingRead(const char* path);

// Lighting back to LightingDefaults, as before any file.
void LightingResetDefaults();
// Points the GL's fog at Lighting (exponential squared).
void LightingApplyFog();
