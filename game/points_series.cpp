// The rounds' places and recording an event's outcome.
#include "game/points_series.h"

#include "bike/bike_laps.h"
#include "bike/bike_setup.h"
#include "common/data_file.h"
#include "game/race_outcome.h"
#include "game/race_results.h"

#include <cstdio>
#include <cstring>

namespace {

// Series slot n + 1 for a rider number not among the robots'.
int SeriesRobotOf(const Series& series, const char* number)
{
    char text[16];
    for (int k = 0; k < series.robot_count; ++k) {
        snprintf(text, sizeof text, "%d", series.rider_numbers[k]);
        if (strcmp(text, number) == 0)
            return k;
    }
    return -1;
}

} // namespace

void SeriesRank(Series* series)
{
    int totals[RaceSlotCount] = {};
    int slots = series->robot_count + 1;
    for (int e = 0; e < series->next_event; ++e) {
        SeriesEvent& event = series->events[e];
        for (int k = 0; k < slots; ++k)
            totals[k] += event.heat_points[event.positions[k]];
        if (event.points[0] == 0)
            continue;
        // The round's places; equal totals go to the better place in its
        // last event. A slot placed already is out of the choice: a later
        // round's total can equal the mark it leaves.
        bool placed[RaceSlotCount] = {};
        for (int place = 0; place < slots; ++place) {
            int pick = -1;
            for (int k = 0; k < slots; ++k)
                if (!placed[k] && (pick < 0 || totals[k] > totals[pick] ||
                                   (totals[k] == totals[pick] && event.positions[k] < event.positions[pick])))
                    pick = k;
            event.places[pick] = place;
            placed[pick] = true;
            totals[pick] = -1000000;
        }
    }
}

void SeriesRecordEvent()
{
    if (SeriesEntered < 0 || SeriesEntered >= SeriesList.count)
        return;
    Series& series = SeriesList.series[SeriesEntered];
    if (series.next_event != SeriesEnteredEvent || SeriesEnteredEvent >= series.event_count) {
        SeriesEntered = SeriesEnteredEvent = -1;
        return;
    }
    const StandingsState& order = ResultsFinal == 1 ? FinalStandings : Standings;
    SeriesEvent& event = series.events[series.next_event];
    int n = series.robot_count;
    for (int k = 0; k <= n; ++k)
        event.positions[k] = n;
    int place = 0;
    for (int r = 0; r < order.count; ++r) {
        const RaceSlot& slot = RaceSlots[order.rows[r].slot];
        if (!slot.bike)
            continue;
        // An abandoned race places the player only for a clean finish.
        if (slot.controller == SlotLocal &&
            (ResultsFinal == 1 || (BikeFinished(slot.bike) && RaceCutPenalty(slot.bike) == 0)))
            event.positions[n] = place++;
        int robot = SeriesRobotOf(series, BikeNumber(slot.bike));
        if (robot >= 0)
            event.positions[robot] = place++;
    }
    series.next_event++;
    SeriesRank(&series);
    SeriesEntered = SeriesEnteredEvent = -1;
    SeriesStandingsWrite(&series);
}

int SeriesStandingsWrite(const Series* series)
{
    DataFile* file = DataFileCreateReplacing(series->standings_name);
    if (!file)
        return 0;
    for (int e = 0; e < series->next_event; ++e) {
        for (int k = 0; k <= series->robot_count; ++k)
            DataFilePrintf(file, "%d ", series->events[e].positions[k] + 1);
        DataFilePuts(file, "\n");
    }
    return DataFileCommit(file);
}
