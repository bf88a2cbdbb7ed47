// The scene records that model drawing reads from below. An object library
// of its own (trelmo_track_values) so the game links them whatever the
// order of the static libraries.
#include "media/scene_values.h"

SceneCameraRecord SceneCamera = {{0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}};
LightingRecord Lighting = LightingDefaults;
float BikeAlpha = 1.0f;
RenderStatsRecord RenderStats;
