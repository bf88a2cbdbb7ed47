// The game's roost and rut options, as its start-up leaves them.
#include "bike/dirt_values.h"

int RoostFrequency = 250;
float ErodeStrength = 0.0f;
