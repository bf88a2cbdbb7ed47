// The scene's settings, bound to their records in the settings store.
#include "track/scene_settings.h"
#include "settings/settings_store.h"

// References, not copies: a value changed in SettingsStore is seen at the next read, and const
// keeps readers from writing through them. Numeric settings bind the record's value, settings with
// named choices its index.
const double& SettingFieldOfView = SettingsStore.fov.value;
const double& SettingFirstPersonHeight = SettingsStore.firstPersonHeight.value;
const double& SettingFirstPersonAngle = SettingsStore.firstPersonAngle.value;
const double& SettingGhostFadeDistance = SettingsStore.ghostFadeDistance.value;
const double& SettingModelDetail = SettingsStore.modelDetail.value;
const int& SettingLensFlares = SettingsStore.lensFlare.index;
const int& SettingHideFirstPersonRider = SettingsStore.hideRider.index;
const int& BillboardOptimizeLookahead = SettingsStore.billboardOptimizeLookahead;
const int& SettingRenderTexture = SettingsStore.renderTexture.index;
