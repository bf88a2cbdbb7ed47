// The setup pushed into a bike: the menu's values turned into the units and
// factors the bike's setters take.
#include "ui/setup_config.h"

#include "bike/bike_setup.h"
#include "bike/net_connection.h"
#include "common/unit_math.h"
#include "settings/settings_store.h"

#include <cmath>

namespace {

// A mile is 5280 feet and an hour 3600 seconds, which reduces to 22/15; 15 mph is 22 feet per
// second.
constexpr double MphToFeetPerSecond = 22.0 / 15.0;

float Value(const MenuSlider& slider) { return (float)slider.value; }
float Radians(const MenuSlider& slider) { return (float)(slider.value * RadiansPerDegree); }
// Turns a percentage into a factor, so 100 becomes 1.
float Fraction(const MenuSlider& slider) { return (float)(slider.value * 0.01); }
// 50 is the model's own damping; 0 halves it, 100 doubles it.
float DampingFactor(const MenuSlider& slider) { return (float)std::pow(2.0, 0.02 * slider.value - 1); }

} // namespace

// Copies the current menu values into the bike, so a later change in the menu reaches it only
// through another call. The stability slider itself is not read: StabilityApply has already spread
// it over the fifteen settings, which may have been adjusted since.
void BikeApplySetup(Bike* bike)
{
    const BikeSetupRecords& s = SettingsStore.setup;
    BikeSetLeveling(bike, Value(s.leveling));
    BikeSetRollDamping(bike, Value(s.rollDamping));
    BikeSetRollLimitAngle(bike, Radians(s.rollLimitAngle));
    BikeSetRollLimitFactor(bike, Value(s.rollLimitFactor));
    BikeSetSteeringDamping(bike, Value(s.steeringDamping));
    BikeSetSteeringStrength(bike, Value(s.steeringStrength));
    BikeSetMaxSteeringForce(bike, Value(s.maxSteeringForce));

    // While the connection sets noArcade, the bike gets 0 whatever the menu holds. The stored
    // choice is left alone and counts again at the first call after the flag is cleared.
    BikeSetArcadePhysics(bike, NetConnection.noArcade ? 0 : s.arcade.index);

    // The option index is not the value the setter takes: options 0, 1 and 2 become 0, 3 and 2.
    static const int StopWheelieBits[] = {0, 3, 2};
    BikeSetFrontAntilock(bike, s.frontBrake.index);
    BikeSetRearAntilock(bike, s.rearBrake.index);
    // The range test guards the array, since an index outside the three options would read past
    // it; such an index passes 0.
    BikeSetStopWheelies(bike, s.stopWheelies.index >= 0 && s.stopWheelies.index < 3
                                  ? StopWheelieBits[s.stopWheelies.index]
                                  : 0);
    BikeSetAutoShift(bike, s.autoShift.index);
    BikeSetDabWhenStopped(bike, s.autoDab.index);

    BikeSetDirectSteering(bike, Value(s.directSteering));
    BikeSetSlowDampingSpeed(bike, Value(s.slowDampingSpeed));
    BikeSetSlowDampingFactor(bike, Value(s.slowDampingFactor));
    BikeSetLandingDampingFalloff(bike, Value(s.landDampingFalloff));
    BikeSetLandingDampingFactor(bike, Value(s.landDampingFactor));
    BikeSetFullLockSpeed(bike, Value(s.fullLockSpeed));
    BikeSetRestrictedLockSpeed(bike, Value(s.restrictedLockSpeed));
    BikeSetRestrictedLockAngle(bike, Radians(s.restrictedLock));

    BikeSetAutoClutchRpm(bike, Value(s.autoClutchRpms));
    BikeSetFrontBrakeTorque(bike, Value(s.brakeTorque));
    BikeSetRearBrakeTorque(bike, Value(s.rearBrakeTorque));
    // The menu holds miles per hour, the bike feet per second.
    BikeSetMaxDabSpeed(bike, (float)(s.maxDabSpeed.value * MphToFeetPerSecond));

    BikeSetSprockets(bike, Value(s.frontSprocket), Value(s.rearSprocket));
    // The two damping sliders are exponential and the other three are percentages. A damping
    // slider at 50 gives 2 to the power 0, which is 1; at 75 it gives about 1.41.
    BikeSetForkSetup(bike, DampingFactor(s.forkCompression), DampingFactor(s.forkRebound), Fraction(s.forkSpringRate),
                     Fraction(s.forkPreload), Fraction(s.forkOilLevel));
    BikeSetShockSetup(bike, DampingFactor(s.shockCompression), DampingFactor(s.shockRebound),
                      Fraction(s.shockSpringRate), Fraction(s.shockPreload));
    BikeSetRiderSprings(bike, Fraction(s.riderYSpring), Fraction(s.riderZSpring));
    BikeSetRiderDamping(bike, Fraction(s.riderYDamping), Fraction(s.riderZDamping));
    BikeSetRiderMassDistribution(bike, Value(s.riderMassDistribution));
}
