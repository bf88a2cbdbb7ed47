// Where a bike is heading on the track: the real timing gates it has
// passed, and the point a stopped bike turns towards.
#pragma once

struct Bike;

// The real gates (lap-list entries below 100000) among the first
// gateCount entries of the lap sequence: the first-lap list once, then the
// normal-lap list repeating.
int RealGateCount(int gateCount);
// A robot's next path point; for others a point of the best learned line
// of the section offset sections ahead, a few points past the one
// nearest the frame; without one, the next gate's point.
void BikeAimPoint(const Bike* bike, float out[3], int offset);
