// New Race (screen 1) and Time Trial (screen 6): the offline races started
// from the menus. Their values are setting records of the store, kept
// between races and saved in "@config":
//   SettingsStore.trackChoice   "Track", the track list's display names
//   SettingsStore.recordDemo    "Record Demo": 0 "No", 1 "Yes"
//   SettingsStore.robotSkill    "Robot Skill": a RaceSkill (game/race_start.h)
//   SettingsStore.minutes       "Minutes", 0 to 60 (0: laps only)
//   SettingsStore.laps          "Laps", 0 to 50
//   SettingsStore.gates[g]      "Gate g+1": a LineupValue 0 to 4 (game/race_state.h)
//   SettingsStore.ghostFadeDistance, SettingsStore.timeTrialAbort (Time Trial)
#pragma once

#include "settings/widget.h"
#include "track/race_slots.h"

#include <cstdint>

// The race's time limit in ticks for a "Minutes" value, truncated; 0 none.
int32_t MenuRaceTimeLimit(double minutes);

// The lineup from the gates: entry g the chosen index of gate g + 1,
// entries 40 to 159 empty.
void NewRaceLineupFill(int32_t lineup[RaceSlotCount]);
// Every entry i moves to (i + turn) mod 160, a negative turn backwards;
// then gate g + 1 shows entry g.
void NewRaceLineupRotate(int32_t lineup[RaceSlotCount], int turn);

// "Start" of each screen: the menu closed, any server left, the race
// started. New Race then turns its gates by --rotate-lineup.
void NewRaceStart();
void TimeTrialStart();

// Shared by both screens: the green "Start" and the "Track" choice's
// input (the chooser "Choose Track" when activated).
extern MenuButton RaceStartButton;
void RaceTrackChoiceInput(VoskInputCode code);
