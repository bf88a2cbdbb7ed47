// A track's "lighting" text: sun, ambient light, optional sky faces and
// fog, and lens-flare groups (elements, then the point or direction that
// closes the group).
#pragma once

#include "media/scene_values.h"
#include "tools/mesh_builder.h"

#include <string>
#include <vector>

struct LightingFlareElement {
    float offset[2];  // across, along the line through the screen centre
    float colour[3];
    float size;
    std::string texture;  // data name
};

struct LightingFlareGroup {
    std::vector<LightingFlareElement> elements;  // at most 8 are read
    bool point = false;                          // a world point, else a direction
    Vec3 where{0, 1, 0};
};

constexpr Vec3 LightingVec3(const float* v) { return {v[0], v[1], v[2]}; }

// Unless a track says otherwise, the reader's defaults.
struct LightingContent {
    Vec3 sunVector = LightingVec3(LightingDefaults.sunVector);
    Vec3 sunColour = LightingVec3(LightingDefaults.sunColour);
    Vec3 ambient = LightingVec3(LightingDefaults.ambient);
    Vec3 globalAmbient = LightingVec3(LightingDefaults.globalAmbient);
    std::string sky[5];       // north, east, south, west, up; empty keeps the default
    std::string skyEnvironment;
    float fogColour[3] = {LightingDefaults.fogColour[0], LightingDefaults.fogColour[1], LightingDefaults.fogColour[2]};
    float fogDensity = LightingDefaults.fogDensity;  // 0 writes no fog line
    std::vector<LightingFlareGroup> flares;
};

std::string LightingText(const LightingContent& content);
