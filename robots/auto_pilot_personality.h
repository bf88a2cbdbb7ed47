// The robot riders' personalities, by name; Bike::personality indexes them.
#pragma once

struct Bike;

// Robot personalities; entry 0 marks a bike that is no robot.
struct AutoPilotPersonalityRow {
    const char* name;
    int skillWhenClose;    // line-analysis skill: 0 Novice, 1 Amateur, 2 Expert, 3 exploring
    int skillWhenLeading;
    float leadAllowance;   // seconds of lead before the leading skill applies
    float reactionMin;     // seconds after the gate drop
    float reactionMax;
};
constexpr int AutoPilotPersonalityCount = 5;
extern const AutoPilotPersonalityRow AutoPilotPersonality[AutoPilotPersonalityCount];
// Index 1 to 4 of that name; an unknown name is logged and gives 1.
void AutoPilotSetPersonality(Bike* bike, const char* name);
