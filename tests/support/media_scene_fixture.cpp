// The scene records model drawing reads, as the tests see them.
#include "media/scene_values.h"

SceneCameraRecord SceneCamera = {{0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}};
LightingRecord Lighting = {{0.57735026f, 0.57735026f, 0.57735026f},
                           {1, 1, 1},
                           {0.5f, 0.5f, 0.5f},
                           {0.2f, 0.2f, 0.2f},
                           {0, 0, 0, 0, 0},
                           0,
                           {1, 1, 1, 1},
                           0};
float BikeAlpha = 1.0f;
RenderStatsRecord RenderStats;
