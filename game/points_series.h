// Points series: championships against a fixed set of robots, read from
// the ".series" data files, with the places of the events ridden so far
// kept in a "_standings" file of each in the per-user folder.
#pragma once

#include "track/race_slots.h"

#include <cstdint>

constexpr int SeriesPointsListed = 40;  // points values a file gives per list
constexpr int SeriesEventMax = 1000;
constexpr int SeriesListRows = 20;      // rows of the Points Series screen
// Bytes a ".series" file may hold: the largest shipped one is 2,635 bytes
// for 12 events, SeriesEventMax of its events some 212 KB.
constexpr int64_t SeriesFileBytesMax = 1 << 20;
// Bytes a standings file may hold: the game writes at most 641,000, a line
// of RaceSlotCount places of up to 4 characters for each of SeriesEventMax
// events.
constexpr int64_t SeriesStandingsBytesMax = 16 << 20;

struct SeriesEvent {
    const char* track_name;  // interned, as the file names the event
    int track;               // into TrackList
    int minutes;             // time limit, 0 none
    int laps;                // the race's extra laps
    int heat_points[RaceSlotCount];  // per finishing place, summed over a round
    int points[RaceSlotCount];       // per round place; points[0] 0: a heat
    int positions[RaceSlotCount];    // per series slot, 0 the winner, robot_count no place
    int places[RaceSlotCount];       // per series slot in the round this event ends
};

enum SeriesSkill : int { SeriesNovice = 0, SeriesAmateur = 1, SeriesExpert = 2 };

struct Series {
    const char* title;     // interned
    char* standings_name;  // "@" + the data name + "_standings"
    int event_count;
    SeriesEvent* events;
    int next_event;        // events recorded; the next one to ride
    int skill;
    int robot_count;       // n; series slot n is the local rider
    int rider_numbers[RaceSlotCount];
};

struct SeriesListState {
    Series* series;  // in data-name order, null when none loaded
    int count;
    int page;        // the Points Series screen's list page
    const char* rowTitles[SeriesListRows];  // null beyond the count
};
extern SeriesListState SeriesList;
extern int SeriesCurrent;       // chosen on the menus
extern int SeriesEntered;       // the series the running race counts for, -1 none
extern int SeriesEnteredEvent;  // and its event, -1 none

// Reads every ".series" data file that checks out and its standings; a
// file past its bound is passed over (a series file) or read as empty (its
// standings), with the console saying so. Returns 1.
int SeriesLoadAll();
// Frees the list and every record (tests load more than once).
void SeriesFreeAll();
// Round places from the heat points of the events ridden.
void SeriesRank(Series* series);
// Stores the entered event's places from the race's order, ranks and
// rewrites the standings file; nothing without an entered event.
void SeriesRecordEvent();
// The standings file, whole or nothing: 1 when it was replaced.
int SeriesStandingsWrite(const Series* series);
