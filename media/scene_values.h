// Records of the race scene that model drawing reads. Defined in
// media/scene_values.cpp; the scene renderer (game/scene_render.cpp) and
// track load write them.
#pragma once

// The last rendered view.
struct SceneCameraRecord {
    float eye[3];
    float rotation[9];  // row by row; columns right, up, backward in world
    float velocity[3];
};
extern SceneCameraRecord SceneCamera;

// The track's light, sky and fog, read from its "lighting" file.
struct LightingRecord {
    float sunVector[3];      // towards the sun, unit length
    float sunColour[3];      // diffuse and specular
    float ambient[3];        // ambient of the sun light
    float globalAmbient[3];  // scene-wide ambient
    unsigned sky[5];         // textures north, east, south, west, up
    unsigned skyEnvironment; // angular reflection map
    float fogColour[4];
    float fogDensity;        // 0: no fog
};
extern LightingRecord Lighting;

// The light before any lighting file, and what every read starts from: the
// sun along (1, 1, 1) made unit length, white sun, ambient 0.5, global
// ambient 0.2, no sky textures, white fog of density 0.
constexpr LightingRecord LightingDefaults = {{0.57735026f, 0.57735026f, 0.57735026f},
                                             {1, 1, 1},
                                             {0.5f, 0.5f, 0.5f},
                                             {0.2f, 0.2f, 0.2f},
                                             {0, 0, 0, 0, 0},
                                             0,
                                             {1, 1, 1, 1},
                                             0};

// Opacity of the bike being drawn; the scene lowers it for faded bikes.
extern float BikeAlpha;

// Model vertices and triangles drawn this frame.
struct ModelDrawStatsRecord {
    int vertices;
    int triangles;
};

// Per-frame counters, zeroed by the scene renderer at the start of a frame.
struct RenderStatsRecord {
    int textureChanges;
    int shaderChanges;
    int billboardsDrawn;
    ModelDrawStatsRecord models;
};
extern RenderStatsRecord RenderStats;
