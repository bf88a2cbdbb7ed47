// The player's settings that the scene renderer and track load read. Each
// is bound to its record in the settings store (track/scene_settings.cpp), so
// they read what the menus and "@config" set; track's tests bind them to
// the values of tests/support/scene_settings_fixture.h.
#pragma once

extern const double& SettingFieldOfView;        // "Field Of View", degrees; 110
extern const double& SettingFirstPersonHeight;  // "1st Person Height", 0..1; 0
extern const double& SettingFirstPersonAngle;   // "1st Person Angle", degrees; 0
extern const double& SettingGhostFadeDistance;  // "Ghost Fade Distance", feet; 10
extern const double& SettingModelDetail;        // "Model Geometric Detail", 0..100; 50
extern const int& SettingLensFlares;            // "Enable Lens Flares": 0 No, 1 Yes; 1
extern const int& SettingHideFirstPersonRider;  // "Hide 1st Person Rider": 0 No, 1 Yes; 0
extern const int& BillboardOptimizeLookahead;   // billboards searched ahead; 8
// "Terrain Rendering Method": 0 Software, 1 Hardware/Copy, 2 Hardware/Direct;
// start-up's Compatibility preset makes it 0.
extern const int& SettingRenderTexture;
