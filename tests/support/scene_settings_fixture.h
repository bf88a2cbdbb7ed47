// The settings track's tests read, as values a test may change.
#pragma once

struct SceneSettingsFixtureValues {
    double fieldOfView = 110;
    double firstPersonHeight = 0;
    double firstPersonAngle = 0;
    double ghostFadeDistance = 10;
    double modelDetail = 50;
    int lensFlares = 1;
    int hideFirstPersonRider = 0;
    int billboardOptimizeLookahead = 8;
    int renderTexture = 2;
};
extern SceneSettingsFixtureValues SceneSettingsFixture;
