// The rider steers by a torque about the steering axis between the front
// wheel and the frame. The torque comes from the steering input and the
// stability assists whose strengths the setup holds; beside it the
// steering damper, the foot-down balance with its turn-around when
// stopped, and the arcade steering.
#pragma once

#include <ode/ode.h>

struct Bike;

// Torque about the steering axis: on the front wheel, reacting on the
// frame.
void BikeApplySteerTorque(Bike* bike, float torque);
// The front wheel's slip angle in radians; 0 below 1 ft/s.
float BikeFrontSlipAngle(const Bike* bike);
// A steering drive in -2/3..2/3 that turns the steering head towards the
// target angle.
float BikeSteerRate(const Bike* bike, float target);
// Damps a's rotation about every axis across a's own x axis, reacting
// on b.
void BikeSteeringDamper(dBodyID a, dBodyID b, float strength);
// The largest steering angle at a front wheel speed (ft/s).
float BikeLockAngle(const Bike* bike, float wheelSpeed);
// The steering of one tick with Arcade Physics on and the rider on;
// returns the frame's lean it steered by.
float BikeArcadeSteer(Bike* bike);
// The steering of one tick: input torque, the assists, the slip and
// collision limits; returns the frame's lean it steered by.
float BikeNormalSteer(Bike* bike);
// The foot-down balance of one tick, with the turn-around of a bike
// stopped in a race. lean: the frame's lean this tick where the caller
// has it with the pose unmoved since, else null and looked up.
void BikeDabStep(Bike* bike, const float* lean = nullptr);
// An angular motor in the contact group on the body alone, one axis in
// the world, for the next world step.
void BodySpinMotor(dBodyID body, const float axis[3], float velocity, float maxForce);
// The frame's lean (BodyLeanAngle) and its roll rate about its own z axis.
float BikeLean(const Bike* bike);
float BikeRollRate(const Bike* bike);
// The lean that a setup allows at a squared speed: nothing when stopped,
// the roll limit angle growing as 1 - (1 - s2 / D^2)^exponent up to 15
// ft/s, then towards a whole turn at the max dab speed D.
float BikeLeanReach(const Bike* bike, float speedSquared, int exponent);
