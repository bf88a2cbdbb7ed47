// Where the rider's feet are: on the pegs, reaching for the ground in a
// dab, or following the fallen rider's loose feet in a crash.
#pragma once

struct Bike;

// World positions of the left and right foot; each weight (may be null)
// says how far that foot has left its peg (0..1).
void RiderFootPlace(const Bike* bike, float left[3], float* leftWeight, float right[3], float* rightWeight);
