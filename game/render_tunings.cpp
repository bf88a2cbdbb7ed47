// The render tunings derived from the graphics settings at start-up.
#include "game/render_tunings.h"

#include "bike/dirt_values.h"
#include "game/run_options.h"
#include "media/model_values.h"
#include "media/texture_values.h"
#include "settings/settings_store.h"
#include "terrain/terrain_values.h"

#include <algorithm>

// Turns the stored graphics settings into the numbers the renderer reads. The first function
// computes a record and writes no global; the second copies that record into the terrain, texture,
// model and roost globals. Changed settings therefore take effect only once both have run.
RenderTunings RenderTuningsDerive(const SettingsStoreRecord& settings)
{
    RenderTunings t;
    // The slider allows 0, which would make the threshold infinite; the
    // terrain then never refines, so 0 is read as the coarsest finite 1.
    float groundDetail = (float)settings.groundDetail.value;
    t.terrainDetail = 0.125f / (groundDetail > 0.0f ? groundDetail : 1.0f);
    // Inverted, and the fraction dropped: a setting of 7.5 gives 2.
    t.groundTextureDetail = (int)std::clamp(10.0f - (float)settings.groundTextureDetail.value, 0.0f, 10.0f);
    // The clamp bounds the shift, so sizes run from 32 to 1024.
    t.groundTextureSize = 32 << std::clamp(settings.groundTextureDim.index, 0, 5);
    t.modelTextureDetail = (int)std::clamp(10.0f - (float)settings.modelTextureDetail.value, 0.0f, 10.0f);
    float modelDetail = (float)settings.modelDetail.value;
    float s = std::clamp(100.0f - modelDetail, 0.0f, 100.0f) * 0.02f;
    // Cubed only above 1: detail 50 gives 1, 25 gives 1.5 and so 3.375, 0 gives 8.
    t.modelLodScale = s > 1.0f ? s * s * s : s;
    // 50 up to detail 10, 25 at 20, 0 from 30 on.
    t.modelLodBias = 50.0f - 50.0f * std::clamp((modelDetail - 10.0f) * 0.05f, 0.0f, 1.0f);
    t.textureCompression = settings.textureCompress.index;
    t.roostFrequency = (int)settings.roostDensity.value;
    t.translucency = settings.reflections.index;
    return t;
}

void RenderTuningsApply(const RenderTunings& t)
{
    TerrainLodThreshold = t.terrainDetail;
    GroundTextureMinLevel = t.groundTextureDetail;
    GroundTextureSize = t.groundTextureSize;
    TextureDetailLevels = t.modelTextureDetail;
    ModelLodScale = t.modelLodScale;
    ModelLodBias = t.modelLodBias;
    TextureCompressPolicy = t.textureCompression;
    RoostFrequency = t.roostFrequency;
    ReflectionsEnabled = t.translucency;
}
