// Control inputs, gears, the option bits and the read-outs.
#include "bike/bike_setup.h"

#include "common/unit_math.h"
#include "media/texture.h"

#include <algorithm>

namespace {

// Stores a rider's inputs on the bike and reads its state back. Analogue inputs are clamped as
// they are stored, and throttle, sit/dab, back-up and lean are also forced to zero if the crash
// timer is running at the time of the call. Gear changes go through UsableGear, so a stored gear
// stays within the ratio table. The on/off options share one byte, packed and unpacked by mask.
// The read-outs change nothing; most return a stored field, while the speed is worked out from the
// frame body.
bool Crashed(const Bike* bike) { return bike->crashTimer >= 1; }

float Signed(float value) { return std::clamp(value, -1.0f, 1.0f); }

// Lowered past the gears the model lacks (a ratio of 0 or less).
int UsableGear(const Bike* bike, int gear)
{
    // Clamped before the loop, because the gear indexes the ratio table.
    gear = std::clamp(gear, 0, BikeGearCount - 1);
    // Gear 0 ends the search without its ratio being tested, so there is always a result. If gear
    // 5 has ratio 0 and gear 4 does not, a request for 5 gives 4.
    while (gear > 0 && bike->parameters.gearRatios[gear] <= 0)
        gear--;
    return gear;
}

void OptionSet(Bike* bike, uint8_t mask, int value)
{
    // The value's low bits, shifted up to the mask's lowest bit.
    int shift = __builtin_ctz(mask);
    // Only bits under the mask change. With mask 4 the shift is 2: value 1 sets the bit, but value
    // 2 becomes 8, is masked away and clears it, so callers should pass 0 or 1 for a one-bit
    // option.
    bike->optionBits = (uint8_t)((bike->optionBits & ~mask) | ((value << shift) & mask));
}

int OptionGet(const Bike* bike, uint8_t mask) { return (bike->optionBits & mask) >> __builtin_ctz(mask); }

} // namespace

void BikeSetThrottle(Bike* bike, float value) { bike->throttle = Crashed(bike) ? 0.0f : Clamp01(value); }
// Clutch, brakes and steering stay live during a crash; they are only clamped.
void BikeSetClutch(Bike* bike, float value) { bike->clutch = Clamp01(value); }
void BikeSetFrontBrake(Bike* bike, float value) { bike->frontBrake = Clamp01(value); }
void BikeSetRearBrake(Bike* bike, float value) { bike->rearBrake = Clamp01(value); }
void BikeSetSteer(Bike* bike, float value) { bike->steer = Signed(value); }
void BikeSetSitDab(Bike* bike, float value) { bike->sitDab = Crashed(bike) ? 0.0f : Clamp01(value); }
void BikeSetBackUp(Bike* bike, float value) { bike->backUp = Crashed(bike) ? 0.0f : Clamp01(value); }
void BikeSetLean(Bike* bike, float value) { bike->lean = Crashed(bike) ? 0.0f : Signed(value); }

// Acts on a change of direction, so a held shift moves one gear and a call with 0 arms the next.
// From gear 2, the calls 1, 1, 0, 1 give 3, 3, 3, 4 where those gears exist.
void BikeShiftGear(Bike* bike, int direction)
{
    if (Crashed(bike) || direction == bike->shiftRequest || direction < -1 || direction > 1)
        return;
    // Recorded even if the gear cannot change, as when the next gear up has no ratio and
    // UsableGear falls back to the present one.
    bike->shiftRequest = direction;
    bike->gear = UsableGear(bike, bike->gear + direction);
}

// Unlike BikeShiftGear this works during a crash and leaves the shift request alone.
void BikeSetGear(Bike* bike, int gear) { bike->gear = UsableGear(bike, gear); }

void BikeSetOptionBit0(Bike* bike, int value) { OptionSet(bike, BikeOptionBit0, value); }
void BikeSetStopWheelies(Bike* bike, int value) { OptionSet(bike, BikeOptionStopWheelies, value); }
void BikeSetFrontAntilock(Bike* bike, int value) { OptionSet(bike, BikeOptionFrontAntilock, value); }
void BikeSetRearAntilock(Bike* bike, int value) { OptionSet(bike, BikeOptionRearAntilock, value); }
void BikeSetAutoShift(Bike* bike, int value) { OptionSet(bike, BikeOptionAutoShift, value); }
void BikeSetDabWhenStopped(Bike* bike, int value) { OptionSet(bike, BikeOptionDabWhenStopped, value); }
void BikeSetArcadePhysics(Bike* bike, int value) { OptionSet(bike, BikeOptionArcadePhysics, value); }
int BikeGetOptionBit0(const Bike* bike) { return OptionGet(bike, BikeOptionBit0); }
int BikeGetStopWheelies(const Bike* bike) { return OptionGet(bike, BikeOptionStopWheelies); }
int BikeGetFrontAntilock(const Bike* bike) { return OptionGet(bike, BikeOptionFrontAntilock); }
int BikeGetRearAntilock(const Bike* bike) { return OptionGet(bike, BikeOptionRearAntilock); }
int BikeGetAutoShift(const Bike* bike) { return OptionGet(bike, BikeOptionAutoShift); }
int BikeGetDabWhenStopped(const Bike* bike) { return OptionGet(bike, BikeOptionDabWhenStopped); }
int BikeGetArcadePhysics(const Bike* bike) { return OptionGet(bike, BikeOptionArcadePhysics); }

float BikeGetThrottle(const Bike* bike) { return bike->throttle; }
float BikeGetClutch(const Bike* bike) { return bike->clutch; }
int BikeGetGear(const Bike* bike) { return bike->gear; }
float BikeGetLeveling(const Bike* bike) { return bike->leveling; }
float BikeGetRollDamping(const Bike* bike) { return bike->rollDamping; }
float BikeGetRollLimitAngle(const Bike* bike) { return bike->rollLimitAngle; }
float BikeGetRollLimitFactor(const Bike* bike) { return bike->rollLimitFactor; }
float BikeGetSteeringDamping(const Bike* bike) { return bike->steeringDamping; }
float BikeGetSteeringStrength(const Bike* bike) { return bike->steeringStrength; }
float BikeGetMaxSteeringForce(const Bike* bike) { return bike->maxSteeringForce; }
float BikeGetDirectSteering(const Bike* bike) { return bike->directSteering; }
float BikeGetSlowDampingSpeed(const Bike* bike) { return bike->slowDampingSpeed; }
float BikeGetSlowDampingFactor(const Bike* bike) { return bike->slowDampingFactor; }

dBodyID BikeFrameBody(const Bike* bike) { return bike->bodies[FrameBody]; }
dBodyID BikeRiderBody(const Bike* bike) { return bike->bodies[RiderBody]; }

// Signed speed along the frame's own axis: sideways sliding adds nothing and rolling backwards is
// negative. 88 ft/s straight ahead reads as 60.
float BikeSpeedMph(const Bike* bike)
{
    dBodyID frame = bike->bodies[FrameBody];
    // The library stores rotations as rows of four, so elements 2, 6 and 10 are the frame's z axis
    // in world coordinates.
    const dReal* r = dBodyGetRotation(frame);
    const dReal* v = dBodyGetLinearVel(frame);
    // Forward is the frame's -z axis; ft/s to mph is 15/22.
    double along = r[2] * v[0] + r[6] * v[1] + r[10] * v[2];
    return (float)(-along * 0.6818181818181819);
}

const char* BikeModelName(const Bike* bike) { return bike->parameters.name; }
const char* BikeClass(const Bike* bike) { return bike->parameters.engineClass; }
float BikeMaxRpm(const Bike* bike) { return bike->parameters.highestRpm; }
const char* BikeNumber(const Bike* bike) { return bike->number; }

// Looked up by the stored handle, so after a fallback in GraphicsLoad it is the default texture
// that is asked about.
const char* BikeGearTextureName(const Bike* bike) { return TextureName(bike->ridingGearTexture); }
const char* BikeHelmetTextureName(const Bike* bike) { return TextureName(bike->helmetTexture); }
const char* BikeGraphicsTextureName(const Bike* bike) { return TextureName(bike->bikeTexture); }
const char* BikeWheelsTextureName(const Bike* bike) { return TextureName(bike->wheelsTexture); }

// The latch is set by ground contact of the forks, swingarm or rider; wheels or frame alone do not
// set it.
int BikeIsDown(const Bike* bike) { return bike->downLatch && !bike->finished ? 1 : 0; }
