// The player's roost and rut settings, defined in bike/dirt_values.cpp;
// the command line (game/run_options.cpp) writes them, the roost and rut
// code reads them.
#pragma once

extern int RoostFrequency;  // particles per wheel, roost type and tick, times 100; 0..1000
extern float ErodeStrength; // 0 switches ruts off; 0..100
