// The scene records before the first frame: the camera at the origin, the
// default light, bikes opaque.
#include "media/scene_values.h"

SceneCameraRecord SceneCamera = {{0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}};
LightingRecord Lighting = LightingDefaults;
float BikeAlpha = 1.0f;
RenderStatsRecord RenderStats;
