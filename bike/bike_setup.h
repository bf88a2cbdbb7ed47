// How the rest of the game reaches a bike: control inputs, setup values in
// physical units, the riding-assist option bits, gears, read-outs, and the
// setup menu's display conversions. Every setter clamps its value into its
// range; none fails.
#pragma once

#include "bike/bike.h"

// Writes the default setup values and option bits.
void BikeSetupDefaults(Bike* bike);

// Option bits: each setter stores bit 0 of its value (Stop Wheelies its low
// two bits: 0 "No", 3 "Yes", 2 "Front Only") and keeps the others.
void BikeSetOptionBit0(Bike* bike, int value);
void BikeSetStopWheelies(Bike* bike, int value);
void BikeSetFrontAntilock(Bike* bike, int value);
void BikeSetRearAntilock(Bike* bike, int value);
void BikeSetAutoShift(Bike* bike, int value);
void BikeSetDabWhenStopped(Bike* bike, int value);
void BikeSetArcadePhysics(Bike* bike, int value);
int BikeGetOptionBit0(const Bike* bike);
int BikeGetStopWheelies(const Bike* bike);
int BikeGetFrontAntilock(const Bike* bike);
int BikeGetRearAntilock(const Bike* bike);
int BikeGetAutoShift(const Bike* bike);
int BikeGetDabWhenStopped(const Bike* bike);
int BikeGetArcadePhysics(const Bike* bike);

// Control inputs, once per tick. While crashed throttle, sit/dab, back up
// and lean read 0.
void BikeSetThrottle(Bike* bike, float value);    // 0..1
void BikeSetClutch(Bike* bike, float value);      // 0..1, 1 engaged
void BikeSetFrontBrake(Bike* bike, float value);  // 0..1
void BikeSetRearBrake(Bike* bike, float value);   // 0..1
void BikeSetSteer(Bike* bike, float value);       // -1..1
void BikeSetSitDab(Bike* bike, float value);      // 0..1
void BikeSetBackUp(Bike* bike, float value);      // 0..1
void BikeSetLean(Bike* bike, float value);        // -1..1
// -1, 0 or 1: shifts once each time the input changes; nothing while
// crashed. Gears the model lacks are never landed on.
void BikeShiftGear(Bike* bike, int direction);
void BikeSetGear(Bike* bike, int gear);

// Setup values in physical units.
void BikeSetLeveling(Bike* bike, float value);              // 0..200
void BikeSetRollDamping(Bike* bike, float value);           // 0..200
void BikeSetRollLimitAngle(Bike* bike, float radians);      // 0..pi
void BikeSetRollLimitFactor(Bike* bike, float value);       // 0..64
void BikeSetSteeringDamping(Bike* bike, float value);       // 0..100
void BikeSetSteeringStrength(Bike* bike, float value);      // 0..200
void BikeSetMaxSteeringForce(Bike* bike, float value);      // 0..1000
void BikeSetDirectSteering(Bike* bike, float value);        // 0..1
void BikeSetSlowDampingSpeed(Bike* bike, float value);      // 0..100 ft/s
void BikeSetSlowDampingFactor(Bike* bike, float value);     // 1..10
void BikeSetLandingDampingFalloff(Bike* bike, float value); // 0..1 s
void BikeSetLandingDampingFactor(Bike* bike, float value);  // 1..3
void BikeSetFullLockSpeed(Bike* bike, float value);         // at least 1 ft/s
void BikeSetRestrictedLockSpeed(Bike* bike, float value);   // at least 1 ft/s
void BikeSetRestrictedLockAngle(Bike* bike, float radians); // as given
void BikeSetAutoClutchRpm(Bike* bike, float value);         // 0..5000
void BikeSetFrontBrakeTorque(Bike* bike, float value);      // 0..500 lbf ft
void BikeSetRearBrakeTorque(Bike* bike, float value);       // 0..500 lbf ft
void BikeSetMaxDabSpeed(Bike* bike, float value);           // 7..30 ft/s
void BikeSetRiderSprings(Bike* bike, float vertical, float forward);  // 0..1 each
void BikeSetRiderDamping(Bike* bike, float vertical, float forward);  // 0..1 each
// Tooth changes from the model's sprockets; each sprocket keeps 3 teeth.
void BikeSetSprockets(Bike* bike, float countershaftChange, float rearChange);
// Damping multipliers 0..2 of the model's bases; spring, preload and oil
// level as fractions 0..1 of the model's ranges.
void BikeSetForkSetup(Bike* bike, float compression, float rebound, float spring, float preload, float oilLevel);
void BikeSetShockSetup(Bike* bike, float compression, float rebound, float spring, float preload);
// The share of the rider's mass the rider body carries, the rest going to
// the frame; kept within 0.01..1 so that both bodies keep a mass.
void BikeSetRiderMassDistribution(Bike* bike, float share);

// Read-outs.
float BikeGetThrottle(const Bike* bike);
float BikeGetClutch(const Bike* bike);
int BikeGetGear(const Bike* bike);
float BikeGetLeveling(const Bike* bike);
float BikeGetRollDamping(const Bike* bike);
float BikeGetRollLimitAngle(const Bike* bike);
float BikeGetRollLimitFactor(const Bike* bike);
float BikeGetSteeringDamping(const Bike* bike);
float BikeGetSteeringStrength(const Bike* bike);
float BikeGetMaxSteeringForce(const Bike* bike);
float BikeGetDirectSteering(const Bike* bike);
float BikeGetSlowDampingSpeed(const Bike* bike);
float BikeGetSlowDampingFactor(const Bike* bike);
dBodyID BikeFrameBody(const Bike* bike);
dBodyID BikeRiderBody(const Bike* bike);
// Forward speed in mph (negative rolling backwards).
float BikeSpeedMph(const Bike* bike);
const char* BikeModelName(const Bike* bike);
const char* BikeClass(const Bike* bike);
float BikeMaxRpm(const Bike* bike);
const char* BikeNumber(const Bike* bike);
// The data names of the textures in use, after the fallbacks to the
// model's defaults; null when a texture could not be had at all.
const char* BikeGearTextureName(const Bike* bike);
const char* BikeHelmetTextureName(const Bike* bike);
const char* BikeGraphicsTextureName(const Bike* bike);
const char* BikeWheelsTextureName(const Bike* bike);
// 1 while the down latch is set and the bike has not finished.
int BikeIsDown(const Bike* bike);

// The setup menu's values in the units riders know, for a slider fraction
// (clamped to 0..1) of the model's range.
float ForkSpringDisplay(const BikeInfo* info, float fraction);    // kg/mm, one leg
float ForkPreloadDisplay(const BikeInfo* info, float fraction);   // mm
float ForkOilLevelDisplay(const BikeInfo* info, float fraction);  // mm of air gap
float ShockSpringDisplay(const BikeInfo* info, float fraction);   // kg/mm
float ShockPreloadDisplay(const BikeInfo* info, float fraction);  // mm
float BikeCountershaftTeeth(const BikeInfo* info);
float BikeRearSprocketTeeth(const BikeInfo* info);
