// The settings' records with their initial values. Start-up then applies
// the Stability values and the Compatibility graphics preset before
// "@config" is read.
#include "settings/settings_store.h"

#include "settings/skin_catalogue.h"

#include <cstdio>

namespace {

// Builds the complete settings record with its initial values while static data is initialised.
// Choice, Slider, Field and Key each fill one kind of record; SetupInitial uses them for the bike
// setup, and StoreInitial for the rest before it adds the setup and the key bindings. The result
// initialises SettingsStore. The records point at the option tables, gate labels and text buffers
// here instead of holding copies, so those must last for the whole run. Initial choices are
// indices into the tables, so reordering a table changes what is chosen.
const char* const NoYes[] = {"No", "Yes"};
const char* const SkillOptions[] = {"Novice", "Amateur", "Expert"};
const char* const GateOptions[] = {"Empty", "Human", "Robot", "Robot (2 stroke)", "Robot (4 stroke)"};
const char* const PlaybackOptions[] = {"Playback Only", "Race Against"};
const char* const TextureDimOptions[] = {"32x32", "64x64", "128x128", "256x256", "512x512", "1024x1024"};
const char* const CompressOptions[] = {"No", "Yes", "Always"};
const char* const RenderTextureOptions[] = {"Software", "Hardware/Copy", "Hardware/Direct"};
const char* const BrakeOptions[] = {"Normal", "Antilock"};
const char* const StopWheelieOptions[] = {"No", "Yes", "Front Only"};
// Until the catalogues and the lists of start-up fill them.
const char* const DefaultOnly[] = {"default"};
const char* const VideoModeFixed[] = {"Default Fullscreen", "Windowed"};

// 8 characters just hold the longest label, "Gate 40", and its terminator; 100 gates or more would
// be cut short.
char GateLabels[GateChoiceCount][8];
// The text fields edit these buffers directly. Each has one character more than its field's
// maximum, for the terminator.
char ServerNameText[ServerNameMax + 1];
char RiderNameText[RiderNameMax + 1];
char RiderNumberText[RiderNumberMax + 1];

// N is deduced from the table, so the option count cannot drift from its contents.
template <int N> MenuChoice Choice(const char* label, const char* const (&options)[N], int index)
{
    return {label, options, N, index, {}};
}
// Takes minimum, maximum, step, while the record stores step before minimum and maximum; the
// initialiser below swaps them by position.
MenuSlider Slider(const char* label, double value, double minimum, double maximum, double step)
{
    return {label, value, step, minimum, maximum, {}, 0, 0};
}
// The buffer must outlive the field and hold maximum + 1 characters. It is attached first, so that
// setting the text has somewhere to write.
MenuTextField Field(const char* label, char* buffer, int maximum, const char* text, int insert)
{
    MenuTextField field = {label, maximum, buffer, 0, insert, {}};
    MenuTextFieldSetString(&field, text);
    return field;
}
// Makes a key binding with no axis; the code stays 0 until the name is resolved.
KeyBinding Key(const char* label, const char* keyName) { return {label, keyName, 0, nullptr, nullptr, 0, 0, {}}; }

BikeSetupRecords SetupInitial()
{
    // Not zeroed, so each member needs its own assignment below; a setting added to the struct
    // without one would be copied with an indeterminate value.
    BikeSetupRecords s;
    s.bike = {"Bike", BikeModelOptions, BikeModelCount, 0, {}};
    s.name = Field("Name", RiderNameText, RiderNameMax, "Rookie Rider", 1);
    s.number = Field("Number", RiderNumberText, RiderNumberMax, "999", 0);
    // The four texture choices start with the single entry "default", so index 0 is valid before
    // any catalogue is loaded.
    s.riderTexture = Choice("Riding Gear", DefaultOnly, 0);
    s.headTexture = Choice("Helmet", DefaultOnly, 0);
    s.bikeTexture = Choice("Bike Graphics", DefaultOnly, 0);
    s.wheelTexture = Choice("Wheel Graphics", DefaultOnly, 0);
    s.stability = Slider("Stability", 100, 0, 100, 1);
    s.leveling = Slider("Leveling", 20, 0, 100, 1);
    s.rollDamping = Slider("Roll Damping", 60, 0, 100, 1);
    s.rollLimitAngle = Slider("Roll Limit Angle", 45, 0, 180, 1);
    s.rollLimitFactor = Slider("Roll Limit Factor", 10, 0, 64, 1);
    s.steeringDamping = Slider("Steering Damping", 45, 0, 100, 1);
    s.steeringStrength = Slider("Steering Strength", 75, 0, 100, 1);
    s.maxSteeringForce = Slider("Max Steering Force", 400, 0, 1000, 5);
    // Fractional steps such as 0.125 and 0.0625 are exact in binary, so repeated steps land on the
    // limits without rounding drift.
    s.directSteering = Slider("Direct Steering", 1, 0, 1, 0.125);
    s.slowDampingSpeed = Slider("Slow Damping Speed", 40, 0, 100, 1);
    s.slowDampingFactor = Slider("Slow Damping Factor", 2, 1, 10, 0.25);
    s.landDampingFalloff = Slider("Landing Damping Falloff", 0.25, 0, 0.5, 0.0625);
    s.landDampingFactor = Slider("Landing Damping Factor", 2, 1, 3, 0.25);
    s.fullLockSpeed = Slider("Full Lock Speed", 10, 1, 100, 1);
    s.restrictedLockSpeed = Slider("Restricted Lock Speed", 50, 1, 100, 1);
    s.restrictedLock = Slider("Restricted Lock Angle", 7.5, 0, 45, 0.125);
    s.arcade = Choice("Arcade Physics", NoYes, 1);
    // The brakes start out different: index 1 is Antilock at the front, index 0 is Normal at the
    // rear.
    s.frontBrake = Choice("Front Brake", BrakeOptions, 1);
    s.rearBrake = Choice("Rear Brake", BrakeOptions, 0);
    s.stopWheelies = Choice("Stop Wheelies", StopWheelieOptions, 0);
    s.autoShift = Choice("Automatic Shifting", NoYes, 1);
    s.autoDab = Choice("Dab When Stopped", NoYes, 1);
    s.stickyDab = Choice("Sticky Sit/Dab", NoYes, 0);
    s.reverseSteering = Choice("Reversed Steering", NoYes, 1);
    s.leanIndicator = Choice("Lean Indicator", NoYes, 1);
    s.autoClutchRpms = Slider("Auto Clutch RPMs", 5000, 0, 5000, 100);
    s.brakeTorque = Slider("Braking Torque (Front)", 250, 0, 500, 10);
    s.rearBrakeTorque = Slider("Braking Torque (Rear)", 250, 0, 500, 10);
    s.maxDabSpeed = Slider("Max Dab Speed (MPH)", 20, 5, 20, 1);
    // The sprocket sliders are centred on 0, whereas the suspension and rider spring sliders below
    // have their middle at 50.
    s.frontSprocket = Slider("Countershaft Sprocket", 0, -2, 2, 1);
    s.rearSprocket = Slider("Rear Sprocket", 0, -2, 2, 1);
    s.forkCompression = Slider("Fork Compression Damping", 50, 0, 100, 1);
    s.forkRebound = Slider("Fork Rebound Damping", 50, 0, 100, 1);
    s.forkSpringRate = Slider("Fork Spring Rate", 50, 0, 100, 1);
    s.forkPreload = Slider("Fork Preload", 50, 0, 100, 1);
    s.forkOilLevel = Slider("Fork Oil Level", 50, 0, 100, 1);
    s.shockCompression = Slider("Shock Compression Damping", 50, 0, 100, 1);
    s.shockRebound = Slider("Shock Rebound Damping", 50, 0, 100, 1);
    s.shockSpringRate = Slider("Shock Spring Rate", 50, 0, 100, 1);
    s.shockPreload = Slider("Shock Preload", 50, 0, 100, 1);
    s.riderYSpring = Slider("Rider Vertical Spring", 50, 0, 100, 1);
    s.riderYDamping = Slider("Rider Vertical Damping", 50, 0, 100, 1);
    s.riderZSpring = Slider("Rider Forward Spring", 50, 0, 100, 1);
    s.riderZDamping = Slider("Rider Forward Damping", 50, 0, 100, 1);
    // Starts at its minimum, so it can only be raised at first.
    s.riderMassDistribution = Slider("Rider Mass Distribution", 0.33, 0.33, 0.5, 0.01);
    return s;
}

SettingsStoreRecord StoreInitial()
{
    // Zeroing covers the members not set below, such as drawFps, drawTime, spy and the server
    // history.
    SettingsStoreRecord s = {};
    s.xres = 640;
    s.yres = 480;
    s.drawPing = 1;
    s.track = "ravorireve";
    s.billboardOptimizeLookahead = 8;

    // There are no options until the track list supplies them, so index 0 must not be used to read
    // an option while the count is 0.
    s.trackChoice = {"Track", nullptr, 0, 0, {}};
    s.recordDemo = Choice("Record Demo", NoYes, 0);
    s.robotSkill = Choice("Robot Skill", SkillOptions, 0);
    s.minutes = Slider("Minutes", 0, 0, 60, 1);
    s.laps = Slider("Laps", 5, 0, 50, 1);
    for (int g = 0; g < GateChoiceCount; ++g) {
        snprintf(GateLabels[g], sizeof GateLabels[g], "Gate %d", g + 1);
        // g counts from 0 but the labels from 1: the human starts at Gate 20, robots at Gates 18,
        // 19, 21, 22 and 23, and the other gates are empty.
        int who = g == 19 ? 1 : (g >= 17 && g <= 22 ? 2 : 0);
        s.gates[g] = Choice(GateLabels[g], GateOptions, who);
    }
    s.ghostFadeDistance = Slider("Ghost Fade Distance", 10, 0, 40, 1);
    s.timeTrialAbort = Choice("Backing Up Aborts Attempt", NoYes, 1);
    s.videoMode = Choice("Video Mode", VideoModeFixed, 0);
    s.serverName = Field("Server", ServerNameText, ServerNameMax, "localhost", 1);
    s.playbackMode = Choice("Playback Mode", PlaybackOptions, 0);

    s.groundDetail = Slider("Ground Geometric Detail", 50, 0, 100, 1);
    s.groundTextureDetail = Slider("Ground Texture Levels", 9, 0, 10, 1);
    // Index 2 is 128x128.
    s.groundTextureDim = Choice("Ground Texture Resolution", TextureDimOptions, 2);
    s.groundMipmaps = Choice("Enable Ground Mipmaps", NoYes, 1);
    s.textureCompress = Choice("Compress Textures", CompressOptions, 1);
    // Index 2 is "Hardware/Direct", the last of the three methods.
    s.renderTexture = Choice("Terrain Rendering Method", RenderTextureOptions, 2);
    s.useShader = Choice("Use Shader Programs", NoYes, 1);
    s.roostDensity = Slider("Roost Density", 250, 0, 1000, 10);
    s.lensFlare = Choice("Enable Lens Flares", NoYes, 1);
    s.reflections = Choice("Enable Reflections", NoYes, 1);
    s.hideRider = Choice("Hide 1st Person Rider", NoYes, 0);
    s.rigidCamera = Choice("Rigid 3rd person camera", NoYes, 0);
    s.modelDetail = Slider("Model Geometric Detail", 50, 0, 100, 1);
    s.modelTextureDetail = Slider("Model Texture Detail", 9, 0, 10, 1);
    s.fov = Slider("Field Of View", 110, 10, 170, 1);
    s.firstPersonHeight = Slider("1st Person Height", 0, 0, 1, 0.03125);
    s.firstPersonAngle = Slider("1st Person Angle", 0, 0, 40, 1);
    s.thirdPersonHeight = Slider("3rd Person Height", 5, 0, 20, 1);
    s.thirdPersonDistance = Slider("3rd Person Distance", 10, 5, 40, 1);
    s.volume = Slider("Volume", 10, 0, 10, 1);
    s.useFbo = Choice("Use Framebuffer Objects", NoYes, 1);

    s.setup = SetupInitial();

    // The order must follow KeyBindingId, because the loop below copies by position and the game
    // looks bindings up by that enum. Too many entries fail to compile, but a missing one would
    // only leave an empty binding at the end.
    const KeyBinding keys[KeyBindingCount] = {
        Key("Throttle", "x"),         Key("Front Brake", "c"),    Key("Rear Brake", "v"),
        Key("Left", "left"),          Key("Right", "right"),      Key("Clutch", "z"),
        Key("Upshift", "up"),         Key("Downshift", "down"),   Key("Sit/Dab", "right ctrl"),
        Key("Back up", "b"),          Key("Lean Forward", "n"),   Key("Lean Backward", "m"),
        Key("Pause", "pause"),        Key("Step", "."),           Key("Rewind", "\\"),
        Key("Skip", "/"),             Key("Previous Bike", "["),  Key("Next Bike", "]"),
        Key("Chat", "t"),             Key("Screenshot", "s"),
    };
    for (int i = 0; i < KeyBindingCount; ++i)
        s.bindings[i] = keys[i];
    return s;
}

} // namespace

// Runs parallel to KeyBindingId: BindChat is 18, and entry 18 is "console_key", although its menu
// label is "Chat". Renaming a string would stop bindings saved under the old key from being found.
const char* const KeyBindingKeys[KeyBindingCount] = {
    "throttle_key", "front_brake_key", "rear_brake_key", "left_key", "right_key", "clutch_key", "upshift_key",
    "downshift_key", "dab_key", "back_up_key", "lean_forward_key", "lean_backward_key", "pause_key", "step_key",
    "rewind_key", "skip_key", "prev_key", "next_key", "console_key", "screenshot_key",
};

// Filled by a function call during static initialisation, so initialisers in other source files
// cannot count on it being ready. BikeModelOptions, used on the way, is constant data and already
// in place by then.
SettingsStoreRecord SettingsStore = StoreInitial();
