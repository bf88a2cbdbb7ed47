// RaceStart as the menus call it, recorded instead of run: this program
// links with --wrap for RaceStart, so every call the screens and the series
// make lands in RaceCalls.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct RaceCall {
    std::vector<int32_t> lineup;  // 160 values
    int playDemo, recordDemo;
    int32_t timeLimitTicks, laps;
    int skill;
    std::string playName;  // PlayDemoName during the call, "" when null
    int screen;            // MenuScreen during the call
    int trackIndex;        // the "Track" choice during the call
};
extern std::vector<RaceCall> RaceCalls;
// Run inside each recorded call, when set.
extern std::function<void()> RaceCallHook;

// The taken start places of a lineup: slot -> value.
std::vector<std::pair<int, int32_t>> LineupTaken(const std::vector<int32_t>& lineup);
