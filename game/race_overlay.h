// The race HUD drawn over the scene: the rev counter, position box,
// blue-flag bar, lean indicator, track map and start caption of the viewed
// rider, and the scoreboard of every view. The arithmetic is game/hud.h's.
#pragma once

struct Bike;

// A band between two arcs from angle0 to angle1 (0 up, pi/2 right), each
// colour four floats, blended from the inner radius to the outer one.
void DrawArcBand(float angle0, float angle1, float innerRadius, float outerRadius, const float* innerColour,
                 const float* outerColour);
// "Lean Indicator": the angle between the horizon and the ground's slope
// under the bike, red past pi/5.
void DrawLeanIndicator(Bike* bike);
// The viewed slot's HUD; the map and caption also without a bike.
void DrawRaceOverlay(int slot);
// The results table, the statistics lines and the console lines.
void DrawScoreboard(int slot);
