// What the standings screen shows of a points series, apart from drawing:
// the rounds, the totals of one block of rounds with the order of the rows,
// the cell texts and the next-event bar.
#pragma once

#include "game/points_series.h"

#include <string>
#include <vector>

constexpr int SeriesBlockRounds = 8;  // round columns of one table block

struct StandingsRow {
    int slot;    // series slot, n the local rider
    int points;
    int tieKey;  // the place in the latest round counted
};
// For HeapSort: more points first, then the smaller tie key.
int CompareStandings(const void* a, const void* b);

// A scoring event together with the heats just before it. Heats after the
// last scoring event make a round that scores nothing.
struct SeriesRound {
    int first;  // event index
    int count;  // events
};
std::vector<SeriesRound> SeriesRoundsOf(const Series& series);

// The column headers of block b: "No.", "Total", then "Rd %d" for each
// round of the block.
std::vector<std::string> SeriesBlockHeaders(const std::vector<SeriesRound>& rounds, int block);

// The n + 1 rows of block b (rounds 8b + 1 to 8b + 8), sorted: points of
// every raced round up to the block's last.
std::vector<StandingsRow> SeriesBlockTotals(const Series& series, const std::vector<SeriesRound>& rounds, int block);

// The cell of series slot for a round: "-" until it is raced, then points
// and places by how many events the round has.
std::string SeriesCellText(const Series& series, const SeriesRound& round, int slot);

// "Next Event: ..." or "... Final Standings".
std::string SeriesBarText(const Series& series);
