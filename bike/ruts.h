// Ruts: wheels that push hard into the ground dig it out and heap the dirt
// a little further back. Points wait in the bike's ring until the frame is
// 10 ft away from them, so a bike never rides over its own fresh dent.
#pragma once

struct Bike;
struct BikeWheel;

constexpr int RutsPerTick = 4;               // points taken from the ring per bike and tick
constexpr float RutClearanceSquared = 100.0f; // the frame's distance before a point is dug

// After the world step, for bikes simulated here, while ErodeStrength > 0.
void BikeRuts(Bike* bike);
void WheelRutQueue(Bike* bike, const BikeWheel* wheel);
