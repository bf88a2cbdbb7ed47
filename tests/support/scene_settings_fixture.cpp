/*
 * Backs the settings the track code reads with the fields of one writable struct. The references
 * are const, so a reader cannot change a setting, while a test assigns to SceneSettingsFixture and
 * the new value shows through the reference.
 */
#include "tests/support/scene_settings_fixture.h"
#include "track/scene_settings.h"

SceneSettingsFixtureValues SceneSettingsFixture;

const double& SettingFieldOfView = SceneSettingsFixture.fieldOfView;
const double& SettingFirstPersonHeight = SceneSettingsFixture.firstPersonHeight;
const double& SettingFirstPersonAngle = SceneSettingsFixture.firstPersonAngle;
const double& SettingGhostFadeDistance = SceneSettingsFixture.ghostFadeDistance;
const double& SettingModelDetail = SceneSettingsFixture.modelDetail;
const int& SettingLensFlares = SceneSettingsFixture.lensFlares;
const int& SettingHideFirstPersonRider = SceneSettingsFixture.hideFirstPersonRider;
const int& BillboardOptimizeLookahead = SceneSettingsFixture.billboardOptimizeLookahead;
const int& SettingRenderTexture = SceneSettingsFixture.renderTexture;
