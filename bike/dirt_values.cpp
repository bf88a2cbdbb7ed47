// The roost and rut settings; the command line sets them.
#include "bike/dirt_values.h"

float ErodeStrength;
int RoostFrequency = 1000;
