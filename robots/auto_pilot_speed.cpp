// The robots' speed law and their launch from the gate.
#include "robots/auto_pilot.h"
#include "common/unit_math.h"
#include "robots/auto_pilot_parts.h"

#include "bike/bike_setup.h"
#include "common/random.h"


float AutoPilotUniform() { return (float)(RandomNext() & 0x7fffffff) * 0x1p-31f; }

void AutoPilotSpeedControl(Bike* bike, float speed, float target)
{
    bool crashed = AutoPilotCrashed(bike);
    if (!(bike->rearWheel.contactDepth > 0.0f)) {
        // In the air the rear wheel's spin trims the pitch: driving it
        // lifts the nose, stopping it drops the nose.
        bike->frontBrake = bike->rearBrake = 0.0f;
        float spin[3];
        AutoPilotFrameSpin(bike, spin);
        float front = (float)dBodyGetPosition(bike->bodies[FrontWheelBody])[1];
        float rear = (float)dBodyGetPosition(bike->bodies[RearWheelBody])[1];
        if ((front < rear && spin[0] < 0.0f) || spin[0] < -Pi / 4) {
            bike->throttle = crashed ? 0.0f : 1.0f;
            bike->clutch = 0.125f;
            return;
        }
        bike->throttle = 0.0f;
        if (front > rear + 1.0f && spin[0] >= -Pi / 8) {
            bike->clutch = 0.0f;
            bike->rearBrake = 1.0f;
        } else {
            bike->clutch = 0.125f;
        }
        return;
    }
    float throttle = 0.0f, brake = 0.0f;
    if (speed < target - 1.0f)
        throttle = 1.0f;
    else if (speed < target)
        throttle = target - speed;
    else
        brake = speed - target < 1.0f ? speed - target : 1.0f;
    bike->throttle = crashed ? 0.0f : throttle;
    bike->frontBrake = bike->rearBrake = brake;
    if (bike->gear > 0) {
        bike->clutch = 1.0f;
        return;
    }
    // In first gear the clutch slips until the engine is near the shift
    // point's lower mark.
    float rpm = 9.549296f * bike->engineSpeed;
    bike->clutch = AutoPilotUnit((rpm - (bike->parameters.downShiftRpm - 1000.0f)) / 1000.0f);
}

float AutoPilotLaunch(Bike* bike, float t)
{
    float q = 4.0f * t;
    if (q >= 0.75f) {
        BikeSetAutoShift(bike, 1);
        q = q < 1.0f ? q : 1.0f;
    } else {
        q = q > 0.0f ? q : 0.0f;
        BikeSetAutoShift(bike, 0);
        bike->gear = AutoPilotLaunchGear(bike);
    }
    bool crashed = AutoPilotCrashed(bike);
    bike->throttle = crashed ? 0.0f : 1.0f;
    bike->sitDab = crashed ? 0.0f : AutoPilotUnit(1.0f - q);
    bike->clutch = AutoPilotUnit(q);
    bike->frontBrake = bike->rearBrake = 0.0f;
    bike->steer = 0.0f;
    return bike->clutch;
}
