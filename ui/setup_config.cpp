// The bike setup's "@config" block: its key=value lines read and written,
// and the stability settings applied to a bike.
#include "ui/setup_config.h"

#include "common/data_file.h"
#include "settings/settings_store.h"
#include "settings/skin_catalogue.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The kind tells which record type the row's untyped pointer leads to: Bike and Choice a
// MenuChoice, Text a MenuTextField, Stability and Slider a MenuSlider. Bike and Stability are
// kinds of their own because reading them has a further effect.
enum class SetupKind { Bike, Text, Choice, Stability, Slider };

// The pointer is cast by kind without a check, so a row whose kind doesn't fit its record would
// read and write the wrong type.
struct SetupKey {
    const char* key;
    SetupKind kind;
    void* record;
};

// Bound to the shared store itself, so the pointers in the table lead to the live settings and a
// key read changes them in place.
constexpr BikeSetupRecords& S = SettingsStore.setup;

// The order matters, because BikeSetupWrite follows it and a file is read back line by line.
// "stability" stands before the fifteen settings it fills in, so their own lines come later and
// restore hand-set values; after them, it would replace those values with the interpolated ones.
// "bike" likewise comes before the texture rows, so its graphics listing has run when the texture
// names are set.
const SetupKey SetupKeys[] = {
    {"bike", SetupKind::Bike, &S.bike},
    {"name", SetupKind::Text, &S.name},
    {"number", SetupKind::Text, &S.number},
    {"rider_texture", SetupKind::Choice, &S.riderTexture},
    {"head_texture", SetupKind::Choice, &S.headTexture},
    {"bike_texture", SetupKind::Choice, &S.bikeTexture},
    {"wheel_texture", SetupKind::Choice, &S.wheelTexture},
    {"stability", SetupKind::Stability, &S.stability},
    {"leveling", SetupKind::Slider, &S.leveling},
    {"roll_damping", SetupKind::Slider, &S.rollDamping},
    {"roll_limit_angle", SetupKind::Slider, &S.rollLimitAngle},
    {"roll_limit_factor", SetupKind::Slider, &S.rollLimitFactor},
    {"steering_damping", SetupKind::Slider, &S.steeringDamping},
    {"steering_strength", SetupKind::Slider, &S.steeringStrength},
    {"max_steering_force", SetupKind::Slider, &S.maxSteeringForce},
    {"direct_steering", SetupKind::Slider, &S.directSteering},
    {"slow_damping_speed", SetupKind::Slider, &S.slowDampingSpeed},
    {"slow_damping_factor", SetupKind::Slider, &S.slowDampingFactor},
    {"land_damping_falloff", SetupKind::Slider, &S.landDampingFalloff},
    {"land_damping_factor", SetupKind::Slider, &S.landDampingFactor},
    {"full_lock_speed", SetupKind::Slider, &S.fullLockSpeed},
    {"restricted_lock_speed", SetupKind::Slider, &S.restrictedLockSpeed},
    {"restricted_lock", SetupKind::Slider, &S.restrictedLock},
    {"arcade", SetupKind::Choice, &S.arcade},
    {"front_brake", SetupKind::Choice, &S.frontBrake},
    {"rear_brake", SetupKind::Choice, &S.rearBrake},
    {"stop_wheelies", SetupKind::Choice, &S.stopWheelies},
    {"auto_shift", SetupKind::Choice, &S.autoShift},
    {"auto_dab", SetupKind::Choice, &S.autoDab},
    {"sticky_dab", SetupKind::Choice, &S.stickyDab},
    {"reverse_steering", SetupKind::Choice, &S.reverseSteering},
    {"lean_indicator", SetupKind::Choice, &S.leanIndicator},
    {"auto_clutch_rpms", SetupKind::Slider, &S.autoClutchRpms},
    {"brake_torque", SetupKind::Slider, &S.brakeTorque},
    {"rear_brake_torque", SetupKind::Slider, &S.rearBrakeTorque},
    {"max_dab_speed", SetupKind::Slider, &S.maxDabSpeed},
    {"front_sprocket_adjustment", SetupKind::Slider, &S.frontSprocket},
    {"rear_sprocket_adjustment", SetupKind::Slider, &S.rearSprocket},
    {"fork_compression_adjustment", SetupKind::Slider, &S.forkCompression},
    {"fork_rebound_adjustment", SetupKind::Slider, &S.forkRebound},
    {"fork_spring_rate_adjustment", SetupKind::Slider, &S.forkSpringRate},
    {"fork_preload_adjustment", SetupKind::Slider, &S.forkPreload},
    {"fork_oil_level_adjustment", SetupKind::Slider, &S.forkOilLevel},
    {"shock_compression_adjustment", SetupKind::Slider, &S.shockCompression},
    {"shock_rebound_adjustment", SetupKind::Slider, &S.shockRebound},
    {"shock_spring_rate_adjustment", SetupKind::Slider, &S.shockSpringRate},
    {"shock_preload_adjustment", SetupKind::Slider, &S.shockPreload},
    {"rider_yspring", SetupKind::Slider, &S.riderYSpring},
    {"rider_ydamping", SetupKind::Slider, &S.riderYDamping},
    {"rider_zspring", SetupKind::Slider, &S.riderZSpring},
    {"rider_zdamping", SetupKind::Slider, &S.riderZDamping},
    {"rider_mass_distribution", SetupKind::Slider, &S.riderMassDistribution},
};
// A row added or dropped stops the build here until the count is changed on purpose.
static_assert(sizeof SetupKeys / sizeof SetupKeys[0] == 52);

// The records StabilityApply sets, in the rows' order.
MenuSlider* const StabilitySliders[StabilitySettingCount] = {
    &S.leveling,         &S.rollDamping,        &S.rollLimitAngle,     &S.rollLimitFactor,
    &S.steeringDamping,  &S.steeringStrength,   &S.maxSteeringForce,   &S.directSteering,
    &S.slowDampingSpeed, &S.slowDampingFactor,  &S.landDampingFalloff, &S.landDampingFactor,
    &S.fullLockSpeed,    &S.restrictedLockSpeed, &S.restrictedLock,
};

} // namespace

// Row r supplies StabilitySliders[r], and only the shared order links the two, so a row moved in
// one has to move in the other. The two angle rows are in degrees; BikeApplySetup turns them into
// radians.
const float StabilityKnots[StabilitySettingCount][StabilityKnotCount] = {
    {20, 20, 20, 20, 20, 20},           // Leveling
    {40, 50, 60, 70, 75, 80},           // Roll Damping
    {90, 45, 45, 40, 35, 35},           // Roll Limit Angle
    {0, 5, 10, 32, 32, 32},             // Roll Limit Factor
    {45, 45, 45, 45, 45, 45},           // Steering Damping
    {75, 75, 75, 75, 75, 75},           // Steering Strength
    {400, 400, 400, 400, 400, 400},     // Max Steering Force
    {1, 1, 1, 1, 1, 0},                 // Direct Steering
    {40, 40, 40, 40, 40, 40},           // Slow Damping Speed
    {1, 1, 1.5f, 2, 2, 2},              // Slow Damping Factor
    {0, 0.125f, 0.25f, 0.25f, 0.25f, 0.25f}, // Landing Damping Falloff
    {1, 1.5f, 2, 2, 2, 2},              // Landing Damping Factor
    {10, 10, 10, 10, 10, 10},           // Full Lock Speed
    {50, 50, 50, 50, 50, 50},           // Restricted Lock Speed
    {45, 15, 10, 5, 5, 5},              // Restricted Lock Angle
};

// Interpolates linearly between the two knots around the given stability and overwrites all
// fifteen sliders, including values set by hand. At 50, x is 2.5, k is 2 and t is 0.5, so Roll
// Damping becomes 60 + (70 - 60) * 0.5 = 65 and Roll Limit Factor 10 + (32 - 10) * 0.5 = 21. Only
// the menu records change; a bike gets the values at the next BikeApplySetup.
int StabilityApply(int stability)
{
    // One knot step is 20 points of stability. Values outside 0 to 100 land on the first or last
    // knot.
    float x = std::clamp((float)(stability * 5 * 0.01), 0.0f, 5.0f);
    // Capped at 4 so that knot[k + 1] stays inside the row. At stability 100, x is 5, k is 4 and t
    // is 1, which gives exactly the last knot.
    int k = std::clamp((int)std::floor(x), 0, 4);
    float t = x - (float)k;
    for (int row = 0; row < StabilitySettingCount; ++row) {
        const float* knot = StabilityKnots[row];
        StabilitySliders[row]->value = knot[k] + (knot[k + 1] - knot[k]) * t;
    }
    return k;
}

// Compares the key exactly, case included, with the table's rows and hands the value to the setter
// for that kind. A result of 1 says only that the key is known, not that the value was accepted,
// while 0 lets the caller try the key elsewhere.
int BikeSetupKeyRead(const char* key, const char* value)
{
    for (const SetupKey& entry : SetupKeys) {
        if (strcmp(key, entry.key) != 0)
            continue;
        switch (entry.kind) {
        case SetupKind::Bike:
            // The value goes through BikeLegacyName before the choice is set, and the graphics are
            // listed only afterwards, when S.bike has been updated.
            MenuChoiceSetByName((MenuChoice*)entry.record, BikeLegacyName(value));
            SkinCatalogueListBikeGraphics();
            break;
        case SetupKind::Text:
            MenuTextFieldSetString((MenuTextField*)entry.record, value);
            break;
        case SetupKind::Choice:
            MenuChoiceSetByName((MenuChoice*)entry.record, value);
            break;
        case SetupKind::Stability:
            MenuSliderSetFromString(&S.stability, value);
            // The cast drops any fraction, so 47.9 is applied as 47 although the slider keeps what
            // was read. This overwrites the fifteen dependent sliders, so a line for one of them
            // counts only when it comes after this one.
            StabilityApply((int)S.stability.value);
            break;
        case SetupKind::Slider:
            MenuSliderSetFromString((MenuSlider*)entry.record, value);
            break;
        }
        return 1;
    }
    return 0;
}

// Walks the same table as the reader, so each key written here is one BikeSetupKeyRead knows.
// Stability is written as a plain slider beside its fifteen dependents, which keeps hand-set
// values that the knots alone could not reproduce.
void BikeSetupWrite(DataFile* file)
{
    for (const SetupKey& entry : SetupKeys) {
        // Bike has no branch of its own: its record is a MenuChoice, so it falls through to the
        // last one. A new kind with another record type needs a branch before that.
        if (entry.kind == SetupKind::Text)
            MenuTextFieldWrite(file, entry.key, (const MenuTextField*)entry.record);
        else if (entry.kind == SetupKind::Stability || entry.kind == SetupKind::Slider)
            MenuSliderWrite(file, entry.key, (const MenuSlider*)entry.record);
        else
            MenuChoiceWrite(file, entry.key, (const MenuChoice*)entry.record);
    }
}
