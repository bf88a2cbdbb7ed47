// Graphics values derived at start-up from the graphics settings, before
// the command line overrides them. Each lands in the variable of the layer
// that reads it.
#pragma once

struct SettingsStoreRecord;

struct RenderTunings {
    float terrainDetail;      // TerrainLodThreshold
    int groundTextureDetail;  // GroundTextureMinLevel
    int groundTextureSize;    // GroundTextureSize
    int modelTextureDetail;   // TextureDetailLevels
    float modelLodScale;      // ModelLodScale
    float modelLodBias;       // ModelLodBias
    int textureCompression;   // TextureCompressPolicy
    int roostFrequency;       // RoostFrequency
    int translucency;         // ReflectionsEnabled
};

RenderTunings RenderTuningsDerive(const SettingsStoreRecord& settings);
void RenderTuningsApply(const RenderTunings& tunings);
