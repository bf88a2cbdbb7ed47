// The settings store: every user setting as a static record for the whole
// run. The menus edit the records in place, the rest of the game reads
// their values, "@config" saves them by key (config_file.h).
#pragma once

#include "settings/widget.h"

struct VoskAxisHandle;

constexpr int GateChoiceCount = 40;
constexpr int ServerHistoryCount = 16;
constexpr int ServerNameMax = 127;
constexpr int RiderNameMax = 63;
constexpr int RiderNumberMax = 3;

// A control's key or joystick axis. With a key name it is a key binding,
// else with an axis name an axis binding, else unbound.
struct KeyBinding {
    const char* label;
    const char* keyName;       // interned, or null
    VoskInputCode keyCode;     // resolved at start-up, 0 until then
    const char* axisName;      // interned, or null
    VoskAxisHandle* axis;      // opened at start-up for an axis binding
    float rangeLow, rangeHigh; // the part of the axis's travel used
    WidgetRect rect;
};

enum KeyBindingId {
    BindThrottle, BindFrontBrake, BindRearBrake, BindLeft, BindRight, BindClutch, BindUpshift, BindDownshift,
    BindDab, BindBackUp, BindLeanForward, BindLeanBackward, BindPause, BindStep, BindRewind, BindSkip,
    BindPreviousBike, BindNextBike, BindChat, BindScreenshot, KeyBindingCount
};
// The "@config" key of each binding ("throttle_key" ...).
extern const char* const KeyBindingKeys[KeyBindingCount];

// Sets a binding from its "@config" text: "(low,high)axis name",
// "(k)key name" or a key name. Always 1.
int KeyBindingParse(KeyBinding* binding, const char* text);

// The 52 settings of the bike setup, in their key order.
struct BikeSetupRecords {
    MenuChoice bike;
    MenuTextField name, number;
    MenuChoice riderTexture, headTexture, bikeTexture, wheelTexture;
    MenuSlider stability;
    MenuSlider leveling, rollDamping, rollLimitAngle, rollLimitFactor, steeringDamping, steeringStrength,
        maxSteeringForce, directSteering, slowDampingSpeed, slowDampingFactor, landDampingFalloff,
        landDampingFactor, fullLockSpeed, restrictedLockSpeed, restrictedLock;
    MenuChoice arcade, frontBrake, rearBrake, stopWheelies, autoShift, autoDab, stickyDab, reverseSteering,
        leanIndicator;
    MenuSlider autoClutchRpms, brakeTorque, rearBrakeTorque, maxDabSpeed;
    MenuSlider frontSprocket, rearSprocket, forkCompression, forkRebound, forkSpringRate, forkPreload,
        forkOilLevel, shockCompression, shockRebound, shockSpringRate, shockPreload, riderYSpring, riderYDamping,
        riderZSpring, riderZDamping, riderMassDistribution;
};

struct SettingsStoreRecord {
    // Plain values.
    int xres, yres;
    int drawFps, drawTime, drawPing;
    int spy;
    const char* track;  // the configured track folder, interned
    int billboardOptimizeLookahead;
    char serverHistory[ServerHistoryCount][ServerNameMax + 1];

    // Races and the menus' general settings.
    MenuChoice trackChoice;  // "Track": options from the track list
    MenuChoice recordDemo, robotSkill;
    MenuSlider minutes, laps;
    MenuChoice gates[GateChoiceCount];
    MenuSlider ghostFadeDistance;
    MenuChoice timeTrialAbort;
    MenuChoice videoMode;
    MenuTextField serverName;
    MenuChoice playbackMode;

    // Graphics, view and sound.
    MenuSlider groundDetail, groundTextureDetail;
    MenuChoice groundTextureDim, groundMipmaps, textureCompress, renderTexture, useShader;
    MenuSlider roostDensity;
    MenuChoice lensFlare, reflections, hideRider, rigidCamera;
    MenuSlider modelDetail, modelTextureDetail, fov, firstPersonHeight, firstPersonAngle, thirdPersonHeight,
        thirdPersonDistance, volume;
    MenuChoice useFbo;  // only read from "@config"

    BikeSetupRecords setup;
    KeyBinding bindings[KeyBindingCount];
};
extern SettingsStoreRecord SettingsStore;
