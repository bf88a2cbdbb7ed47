// Render tunings model drawing reads. Defined in media/model_values.cpp;
// start-up derives them from the settings and the command line.
#pragma once

extern float ModelLodScale;      // distance scale of level-of-detail choice, default 1
extern float ModelLodBias;       // subtracted from every level's threshold, default 0
extern int NoVertexArrays;       // --novertexarrays: immediate mode for listless parts
extern int ReflectionsEnabled;   // "Enable Reflections": 0 makes no model translucent
