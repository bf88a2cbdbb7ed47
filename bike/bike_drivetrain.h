// The engine as one rotating inertia with a torque map, coupled to the
// rear wheel through the gearbox and a clutch that is a damped torsion
// spring able to slip; automatic shifting; the brakes as the axle hinges'
// motors; Antilock and Stop Wheelies.
#pragma once

struct Bike;

// Crankshaft speed in rpm.
float BikeEngineRpm(const Bike* bike);
// lbf ft at the current speed and throttle, after the wheelie cut.
float BikeEngineTorque(const Bike* bike);
// How far the clutch is in: nothing below the auto clutch rpm, coming in
// over the next 2000 rpm, never more than the rider's clutch input.
float BikeClutchEngagement(float rpm, float autoClutchRpm, float clutchInput);
// The gear automatic shifting picks at this tick for the swingarm angle
// and the rear axle's rate; the current gear when it may not shift.
int BikeAutoShiftGear(const Bike* bike, float swingarmAngle, float rearAxleRate, int tick);
// std::remainder(x, 2 pi) to the bit, without the libm call within pi.
float BikeTurnRemainder(float x);
// One tick of shifting, engine, clutch and brakes.
void BikeDrivetrainStep(Bike* bike);
