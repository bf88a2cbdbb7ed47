// A track's "lighting" text: sun, ambient light, optional sky faces and
// fog, and lens-flare groups (elements, then the point or direction that
// closes the group).
#pragma once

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

struct LightingContent {
    Vec3 sunVector{1, 1, 1};
    Vec3 sunColour{1, 1, 1};
    Vec3 ambient{0.5f, 0.5f, 0.5f};
    Vec3 globalAmbient{0.2f, 0.2f, 0.2f};
    std::string sky[5];       // north, east, south, west, up; empty keeps the default
    std::string skyEnvironment;
    float fogColour[3] = {1, 1, 1};
    float fogDensity = 0;     // 0 writes no fog line
    std::vector<LightingFlareGroup> flares;
};

std::string LightingText(const LightingContent& content);
