// Setup values: the defaults, the setters that turn the bike setup menu's
// values into physical parameters, and the menu's display conversions.
#include "bike/bike_setup.h"

#include "common/unit_math.h"

#include <algorithm>
#include <cmath>

namespace {

// The dab speed the assists add to the setting's own 7..15 ft/s.
constexpr float DabSpeed = 15.0f;

float Lerp(const float range[2], float t) { return range[0] + (range[1] - range[0]) * t; }
float Midpoint(const float range[2]) { return Lerp(range, 0.5f); }

// Rear teeth over countershaft teeth. Sprockets of 13 and 50 with changes of +1 and -2 give 48 /
// 14, about 3.43. The floor of 3 also keeps the divisor above zero.
float FinalDrive(const BikeInfo& info, float countershaftChange, float rearChange)
{
    return std::max(info.rearSprocket + rearChange, 3.0f) / std::max(info.countershaftSprocket + countershaftChange, 3.0f);
}

// Mass boxes and spheres have their centres at the body's origin already.
void BodyMassBox(dBodyID body, float total, const float edges[3])
{
    dMass mass;
    dMassSetBoxTotal(&mass, total, edges[0], edges[1], edges[2]);
    dBodySetMass(body, &mass);
}

void BodyMassSphere(dBodyID body, float total, float radius)
{
    dMass mass;
    dMassSetSphereTotal(&mass, total, radius);
    dBodySetMass(body, &mass);
}

} // namespace

// Reads the model's bases and ranges, so bike->parameters must be filled in first. The fork and
// shock values equal what their setters give for damping multipliers of 1, spring and preload at
// 0.5 and oil level at 0. The option word is replaced whole, which clears the bits not named
// there. The mass distribution is not touched.
void BikeSetupDefaults(Bike* bike)
{
    const BikeInfo& info = bike->parameters;
    bike->finalDrive = FinalDrive(info, 0, 0);
    bike->forkCompressionDamping = info.forkCompressionDampingBase;
    bike->forkReboundDamping = info.forkReboundDampingBase;
    bike->forkSpring = Midpoint(info.forkSpringRange);
    bike->forkPreload = Midpoint(info.forkPreloadRange);
    bike->forkAirGap = info.forkAirGapRange[0];
    bike->shockCompressionDamping = info.shockCompressionDampingBase;
    bike->shockReboundDamping = info.shockReboundDampingBase;
    bike->shockSpring = Midpoint(info.shockSpringRange);
    bike->shockPreload = Midpoint(info.shockPreloadRange);
    bike->riderVerticalSpring = 0.5f;
    bike->riderForwardSpring = 0.5f;
    bike->riderVerticalDamping = 0.5f;
    bike->riderForwardDamping = 0.5f;
    bike->rollDamping = 60;
    bike->leveling = 20;
    bike->rollLimitFactor = 10;
    bike->rollLimitAngle = Pi / 4;
    bike->steeringDamping = 45;
    bike->steeringStrength = 75;
    bike->maxSteeringForce = 400;
    bike->directSteering = 1.0f;
    bike->slowDampingSpeed = 0;
    bike->slowDampingFactor = 1.0f;
    bike->landingDampingFalloff = 0.25f;
    bike->landingDampingFactor = 2.0f;
    bike->autoClutchRpm = 5000;
    bike->frontBrakeTorque = 250;
    bike->rearBrakeTorque = 250;
    bike->maxDabSpeed = std::min(15.0f + DabSpeed, 30.0f);
    bike->fullLockSpeed = 10;
    bike->restrictedLockSpeed = 50;
    bike->restrictedLockAngle = 0.08726646f;
    // Option bit 0, Stop Wheelies "Front Only", front Antilock.
    bike->optionBits = BikeOptionBit0 | 4 | BikeOptionFrontAntilock;
}

// Like the clamped setters below, this replaces the stored value and pulls one outside the range
// to the nearer end: 250 becomes 200 and -5 becomes 0.
void BikeSetLeveling(Bike* bike, float value) { bike->leveling = std::clamp(value, 0.0f, 200.0f); }
void BikeSetRollDamping(Bike* bike, float value) { bike->rollDamping = std::clamp(value, 0.0f, 200.0f); }
void BikeSetRollLimitAngle(Bike* bike, float radians)
{
    bike->rollLimitAngle = std::clamp(radians, 0.0f, Pi);
}
void BikeSetRollLimitFactor(Bike* bike, float value) { bike->rollLimitFactor = std::clamp(value, 0.0f, 64.0f); }
void BikeSetSteeringDamping(Bike* bike, float value) { bike->steeringDamping = std::clamp(value, 0.0f, 100.0f); }
void BikeSetSteeringStrength(Bike* bike, float value) { bike->steeringStrength = std::clamp(value, 0.0f, 200.0f); }
void BikeSetMaxSteeringForce(Bike* bike, float value) { bike->maxSteeringForce = std::clamp(value, 0.0f, 1000.0f); }
void BikeSetDirectSteering(Bike* bike, float value) { bike->directSteering = std::clamp(value, 0.0f, 1.0f); }
void BikeSetSlowDampingSpeed(Bike* bike, float value) { bike->slowDampingSpeed = std::clamp(value, 0.0f, 100.0f); }
void BikeSetSlowDampingFactor(Bike* bike, float value) { bike->slowDampingFactor = std::clamp(value, 1.0f, 10.0f); }
void BikeSetLandingDampingFalloff(Bike* bike, float value)
{
    bike->landingDampingFalloff = std::clamp(value, 0.0f, 1.0f);
}
void BikeSetLandingDampingFactor(Bike* bike, float value)
{
    bike->landingDampingFactor = std::clamp(value, 1.0f, 3.0f);
}
// There is a lower bound only. This speed and the restricted one are stored independently, so
// their order is up to the caller.
void BikeSetFullLockSpeed(Bike* bike, float value) { bike->fullLockSpeed = std::max(value, 1.0f); }
void BikeSetRestrictedLockSpeed(Bike* bike, float value) { bike->restrictedLockSpeed = std::max(value, 1.0f); }
void BikeSetRestrictedLockAngle(Bike* bike, float radians) { bike->restrictedLockAngle = radians; }
// The default of 5000 is also the upper bound, so this can only keep or lower it.
void BikeSetAutoClutchRpm(Bike* bike, float value) { bike->autoClutchRpm = std::clamp(value, 0.0f, 5000.0f); }
void BikeSetFrontBrakeTorque(Bike* bike, float value) { bike->frontBrakeTorque = std::clamp(value, 0.0f, 500.0f); }
void BikeSetRearBrakeTorque(Bike* bike, float value) { bike->rearBrakeTorque = std::clamp(value, 0.0f, 500.0f); }
// The value passed in already includes the assists' DabSpeed. A setting of 10 arrives as 25 and is
// kept, while 35 is cut to 30.
void BikeSetMaxDabSpeed(Bike* bike, float value) { bike->maxDabSpeed = std::clamp(value, 7.0f, 15.0f + DabSpeed); }

void BikeSetRiderSprings(Bike* bike, float vertical, float forward)
{
    bike->riderVerticalSpring = Clamp01(vertical);
    bike->riderForwardSpring = Clamp01(forward);
}

void BikeSetRiderDamping(Bike* bike, float vertical, float forward)
{
    bike->riderVerticalDamping = Clamp01(vertical);
    bike->riderForwardDamping = Clamp01(forward);
}

// Changes count from the model's sprockets and not from the previous call, so repeating a call has
// no further effect and 0, 0 restores the default ratio.
void BikeSetSprockets(Bike* bike, float countershaftChange, float rearChange)
{
    bike->finalDrive = FinalDrive(bike->parameters, countershaftChange, rearChange);
}

void BikeSetForkSetup(Bike* bike, float compression, float rebound, float spring, float preload, float oilLevel)
{
    const BikeInfo& info = bike->parameters;
    bike->forkCompressionDamping = std::clamp(compression, 0.0f, 2.0f) * info.forkCompressionDampingBase;
    bike->forkReboundDamping = std::clamp(rebound, 0.0f, 2.0f) * info.forkReboundDampingBase;
    bike->forkSpring = Lerp(info.forkSpringRange, Clamp01(spring));
    bike->forkPreload = Lerp(info.forkPreloadRange, Clamp01(preload));
    bike->forkAirGap = Lerp(info.forkAirGapRange, Clamp01(oilLevel));
}

void BikeSetShockSetup(Bike* bike, float compression, float rebound, float spring, float preload)
{
    const BikeInfo& info = bike->parameters;
    bike->shockCompressionDamping = std::clamp(compression, 0.0f, 2.0f) * info.shockCompressionDampingBase;
    bike->shockReboundDamping = std::clamp(rebound, 0.0f, 2.0f) * info.shockReboundDampingBase;
    bike->shockSpring = Lerp(info.shockSpringRange, Clamp01(spring));
    bike->shockPreload = Lerp(info.shockPreloadRange, Clamp01(preload));
}

// Moves mass between the two bodies while their total stays the same. With a frame of 220, a rider
// of 180 and a share of 0.25, the frame body gets 220 + 135 = 355 and the rider body 45. Each
// body's inertia is replaced along with its mass.
void BikeSetRiderMassDistribution(Bike* bike, float share)
{
    // The physics library aborts on a body without positive mass; the
    // negated test also turns a NaN share into the lower bound.
    if (!(share >= 0.01f))
        share = 0.01f;
    // Above 1 the rider's remainder would turn negative and take mass away from the frame.
    share = std::min(share, 1.0f);
    const BikeInfo& info = bike->parameters;
    BodyMassBox(bike->bodies[FrameBody], info.frameMass + (1 - share) * info.riderMass, info.frameBox);
    BodyMassSphere(bike->bodies[RiderBody], share * info.riderMass, 1.0f);
}

// Uses the same clamp and interpolation as BikeSetForkSetup, so the menu shows the spring rate
// that setter would store for this fraction.
float ForkSpringDisplay(const BikeInfo* info, float fraction)
{
    // lbf/ft of both legs to kgf/mm of one leg.
    return (float)(Lerp(info->forkSpringRange, Clamp01(fraction)) * 0.0007440819724087572);
}

// Feet to millimetres: 0.25 ft reads as 76.2 mm.
float ForkPreloadDisplay(const BikeInfo* info, float fraction)
{
    return (float)(Lerp(info->forkPreloadRange, Clamp01(fraction)) * 304.79999999999995);
}

float ForkOilLevelDisplay(const BikeInfo* info, float fraction)
{
    return (float)(Lerp(info->forkAirGapRange, Clamp01(fraction)) * 304.8);
}

// The factor is twice the fork's because the rate is not split between two legs. It turns 672
// lbf/ft into about 1 kgf/mm.
float ShockSpringDisplay(const BikeInfo* info, float fraction)
{
    return (float)(Lerp(info->shockSpringRange, Clamp01(fraction)) * 0.0014881639448175144);
}

float ShockPreloadDisplay(const BikeInfo* info, float fraction)
{
    return (float)(Lerp(info->shockPreloadRange, Clamp01(fraction)) * 304.8);
}

// This is the model's own tooth count. Changes made through BikeSetSprockets do not show here,
// since that setter stores only the resulting ratio.
float BikeCountershaftTeeth(const BikeInfo* info) { return info->countershaftSprocket; }
float BikeRearSprocketTeeth(const BikeInfo* info) { return info->rearSprocket; }
