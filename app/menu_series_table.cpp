// The points series standings as rows and cells, apart from drawing.
#include "app/menu_series_table.h"

#include "common/heap_sort.h"
#include "common/string_printf.h"

#include <algorithm>
#include <cstdio>

namespace {

// Turns a series' events into what the standings table prints. SeriesRoundsOf groups the events
// into rounds, and the other functions take those rounds to build a block's headers, its sorted
// totals and single cells. What counts as raced depends on series.next_event alone, so nothing is
// cached and results are right after every change to it.
constexpr size_t CellTextBound = 1024;

int Raced(const Series& series, int event) { return event < series.next_event; }

} // namespace

// A negative result puts the first row ahead: 25 points against 20 give 20 - 25 = -5. Rows equal
// in both fields compare as 0, and heap sort promises no order between them.
int CompareStandings(const void* a, const void* b)
{
    const StandingsRow& x = *(const StandingsRow*)a;
    const StandingsRow& y = *(const StandingsRow*)b;
    if (x.points != y.points)
        return y.points - x.points;
    return x.tieKey - y.tieKey;
}

std::vector<SeriesRound> SeriesRoundsOf(const Series& series)
{
    std::vector<SeriesRound> rounds;
    int first = 0;
    for (int e = 0; e < series.event_count; ++e) {
        // The winner's points tell a heat (0) from a scoring event. Five events with 0, 0, 25, 25,
        // 0 give the rounds {0, 3}, {3, 1} and {4, 1}; the last is kept though it scores nothing.
        if (series.events[e].points[0] == 0 && e + 1 < series.event_count)
            continue;
        rounds.push_back({first, e + 1 - first});
        first = e + 1;
    }
    return rounds;
}

std::vector<std::string> SeriesBlockHeaders(const std::vector<SeriesRound>& rounds, int block)
{
    std::vector<std::string> headers = {"No.", "Total"};
    int first = block * SeriesBlockRounds;
    int last = std::min((int)rounds.size(), first + SeriesBlockRounds);
    for (int r = first; r < last; ++r)
        headers.push_back(StringPrintf(CellTextBound, "Rd %d", r + 1));
    return headers;
}

std::vector<StandingsRow> SeriesBlockTotals(const Series& series, const std::vector<SeriesRound>& rounds, int block)
{
    int n = series.robot_count;
    std::vector<StandingsRow> rows((size_t)n + 1);
    for (int i = 0; i <= n; ++i)
        rows[(size_t)i] = {i, 0, 0};
    int last = std::min((int)rounds.size(), (block + 1) * SeriesBlockRounds);
    // Starts at round 0 and not at the block's first, which makes the totals cumulative.
    for (int r = 0; r < last; ++r) {
        // The scoring event is the last one of its round.
        int e = rounds[(size_t)r].first + rounds[(size_t)r].count - 1;
        const SeriesEvent& event = series.events[e];
        if (event.points[0] == 0 || !Raced(series, e))
            continue;
        for (StandingsRow& row : rows) {
            row.points += event.points[event.places[row.slot]];
            // Overwritten by each counted round, so the latest one settles ties.
            row.tieKey = event.places[row.slot];
        }
    }
    HeapSort(rows.data(), (int)rows.size(), sizeof(StandingsRow), CompareStandings);
    return rows;
}

std::string SeriesCellText(const Series& series, const SeriesRound& round, int slot)
{
    const SeriesEvent& final = series.events[round.first + round.count - 1];
    int last = round.first + round.count - 1;
    if (final.points[0] == 0)
        return "-";
    // Positions are stored from 0 and shown from 1.
    auto position = [&](int k) { return series.events[round.first + k].positions[slot] + 1; };
    if (!Raced(series, last)) {
        // A round of two events with just the first raced shows that result: position 2 gives "-
        // (3-)".
        if (round.count == 2 && Raced(series, round.first))
            return StringPrintf(CellTextBound, "- (%d-)", position(0));
        return "-";
    }
    int points = final.points[final.places[slot]];
    // Position 1 then 2 for 22 points reads "22 (2-3)". A single event, or more than three, shows
    // the overall place instead.
    switch (round.count) {
    case 2: return StringPrintf(CellTextBound, "%d (%d-%d)", points, position(0), position(1));
    case 3: return StringPrintf(CellTextBound, "%d (%d-%d-%d)", points, position(0), position(1), position(2));
    default: return StringPrintf(CellTextBound, "%d (%d)", points, final.places[slot] + 1);
    }
}

std::string SeriesBarText(const Series& series)
{
    // Tested first, as next_event is no valid index once all events are raced. The 900-character
    // limit leaves room for the fixed words within CellTextBound.
    if (series.next_event >= series.event_count)
        return StringPrintf(CellTextBound, "%.900s Final Standings", series.title);
    return StringPrintf(CellTextBound, "Next Event: %.900s", series.events[series.next_event].track_name);
}
