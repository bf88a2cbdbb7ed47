// Engine, clutch, gearbox and brakes, once per tick.
#include "bike/bike_drivetrain.h"

#include "bike/bike.h"
#include "bike/bike_tick.h"
#include "bike/physics_world.h"
#include "common/unit_math.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The two bits of the Stop Wheelies value.
constexpr uint8_t StopWheeliesTorqueCut = 2;
constexpr uint8_t StopWheeliesFrontRelease = 4;

bool Touches(const BikeWheel& wheel) { return wheel.contactDepth > 0.0f; }

float SpeedSquared(const float v[3]) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }

// A touching wheel whose contact point moves faster than 2 ft/s.
bool Sliding(const BikeWheel& wheel) { return Touches(wheel) && SpeedSquared(wheel.contactPointVelocity) > 4.0f; }

// The gear the gearbox is in: robots write the gear directly, so a gear
// the model lacks drops to the next one down.
int GearInUse(const Bike* bike)
{
    int gear = std::clamp(bike->gear, 0, BikeGearCount - 1);
    while (gear > 0 && bike->parameters.gearRatios[gear] <= 0)
        gear--;
    return gear;
}

// Engine turns per rear-wheel turn in that gear; 0 or less for none.
float TotalReduction(const Bike* bike, int gear)
{
    const BikeInfo& info = bike->parameters;
    return info.gearRatios[gear] * info.primaryReduction * bike->finalDrive;
}

} // namespace

// Within pi of 0 the quotient rounds to 0 (a tie to even at pi itself), so
// the remainder is x itself.
float BikeTurnRemainder(float x) { return std::fabs(x) <= Pi ? x : std::remainder(x, 2.0f * Pi); }

float BikeEngineRpm(const Bike* bike) { return (float)(RpmPerRadianPerSecond * bike->engineSpeed); }

float BikeEngineTorque(const Bike* bike)
{
    const BikeInfo& info = bike->parameters;
    float rpm = BikeEngineRpm(bike);
    float closed = BikeCurveLookup(info.EngineTorqueClosed, rpm);
    float open = BikeCurveLookup(info.EngineTorqueOpen, rpm);
    float torque = closed + (open - closed) * bike->throttle;
    if ((bike->optionBits & StopWheeliesTorqueCut) && !Touches(bike->frontWheel) && Touches(bike->rearWheel) &&
        torque > 0.0f) {
        // In a wheelie, unless the front is already coming down.
        dBodyID frame = bike->bodies[FrameBody];
        const dReal* world = dBodyGetAngularVel(frame);
        dVector3 w;
        dBodyVectorFromWorld(frame, world[0], world[1], world[2], w);
        if (w[0] > -0.03125)
            torque = 0.0f;
    }
    return torque;
}

float BikeClutchEngagement(float rpm, float autoClutchRpm, float clutchInput)
{
    if (rpm > autoClutchRpm + 2000.0f)
        return clutchInput;
    return std::min(std::clamp((rpm - autoClutchRpm) / 2000.0f, 0.0f, 1.0f), clutchInput);
}

int BikeAutoShiftGear(const Bike* bike, float swingarmAngle, float rearAxleRate, int tick)
{
    int gear = bike->gear;
    const BikeWheel& rear = bike->rearWheel;
    if (!(bike->optionBits & BikeOptionAutoShift) || !(swingarmAngle < -0.01f) || BikeTickMod(tick, 32) != 0 ||
        (Touches(rear) && SpeedSquared(rear.contactPointVelocity) > 4.0f))
        return gear;
    float r = TotalReduction(bike, GearInUse(bike)) * rearAxleRate * RpmPerRadianPerSecondFloat;
    if (r < bike->parameters.downShiftRpm)
        gear--;
    else if (r > bike->parameters.upShiftRpm)
        gear++;
    else
        return gear;
    gear = std::clamp(gear, 0, BikeGearCount - 1);
    while (gear > 0 && bike->parameters.gearRatios[gear] <= 0)
        gear--;
    return gear;
}

void BikeDrivetrainStep(Bike* bike)
{
    const BikeInfo& info = bike->parameters;
    dJointID rearAxle = bike->joints[RearAxleJoint];
    float rearRate = (float)dJointGetHingeAngleRate(rearAxle);
    // The swingarm angle only where the auto shift looks at it: elsewhere
    // it keeps the gear whatever the angle.
    int tick = RaceClock.tick;
    float swingarm = 0.0f;
    if ((bike->optionBits & BikeOptionAutoShift) && BikeTickMod(tick, 32) == 0)
        swingarm = (float)dJointGetHingeAngle(bike->joints[SwingarmPivotJoint]);
    bike->gear = BikeAutoShiftGear(bike, swingarm, rearRate, tick);

    float engineTorque = BikeEngineTorque(bike);
    // Clutch wind-up between the engine and the rear wheel.
    float w = (float)dJointGetHingeAngle(rearAxle);
    float e = BikeTurnRemainder(bike->engineAngle - w);
    // The clutch reads the rpm with 30/pi cut to seven digits, which is not
    // RpmPerRadianPerSecond to the bit: recorded races depend on it.
    float rpm = (float)(9.549296 * bike->engineSpeed);
    float k = BikeClutchEngagement(rpm, bike->autoClutchRpm, bike->clutch);
    float g = TotalReduction(bike, GearInUse(bike));
    bool coupled = g > 0.0f;
    float t = 0.0f;
    if (coupled) {
        t = info.clutchStiffness * e +
            std::clamp(info.clutchDamping * (bike->engineSpeed - g * rearRate), -500.0f, 500.0f);
        // The wheel drives the engine: engine braking through the clutch
        // lever alone.
        if (t < 0.0f)
            k = bike->clutch;
        t = std::clamp(t, -1000000.0f, 1000000.0f);
    }
    float slip = k * Pi / 4.0f;
    if (e > slip)
        bike->engineAngle = w + slip;
    else if (e < -slip)
        bike->engineAngle = w - slip;
    float transmitted = k * k * t;
    dBodyAddRelTorque(bike->bodies[RearWheelBody], -transmitted, 0, 0);
    dBodyAddRelTorque(bike->bodies[FrameBody], transmitted, 0, 0);

    float h = (float)TickSeconds;
    if (coupled) {
        bike->engineSpeed += h * (engineTorque - transmitted / g) / bike->engineInertia;
        bike->engineAngle = BikeTurnRemainder(bike->engineAngle + h * bike->engineSpeed / g);
    } else {
        bike->engineSpeed += h * engineTorque / bike->engineInertia;
    }

    float front = bike->frontBrakeTorque * bike->frontBrake;
    if ((bike->optionBits & BikeOptionFrontAntilock) && Sliding(bike->frontWheel))
        front = 0.0f;
    // In a stoppie the front brake lets go.
    if ((bike->optionBits & StopWheeliesFrontRelease) && Touches(bike->frontWheel) && !Touches(bike->rearWheel))
        front = 0.0f;
    dJointSetHingeParam(bike->joints[FrontAxleJoint], dParamVel, 0);
    dJointSetHingeParam(bike->joints[FrontAxleJoint], dParamFMax, front);
    float rear = bike->rearBrakeTorque * bike->rearBrake;
    if ((bike->optionBits & BikeOptionRearAntilock) && Sliding(bike->rearWheel))
        rear = 0.0f;
    dJointSetHingeParam(rearAxle, dParamVel, 0);
    dJointSetHingeParam(rearAxle, dParamFMax, rear);
}
