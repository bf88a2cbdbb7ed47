// Points series made in memory for the series screens and the event start:
// n robots numbered 20, 21 ..., a given run of heats ('h') and scoring
// events ('S'), none raced.
#pragma once

#include "game/points_series.h"

#include <string>
#include <vector>

struct MadeSeries {
    std::vector<SeriesEvent> events;
    Series series = {};
    std::string title;

    MadeSeries(int robots, const std::string& kinds, const std::string& name = "Made Series") : title(name)
    {
        events.resize(kinds.size());
        for (size_t e = 0; e < kinds.size(); ++e) {
            SeriesEvent& event = events[e];
            event = {};
            event.track_name = e == 0 ? "First Event" : "Later Event";
            event.track = (int)e % 2;
            event.minutes = (int)e;
            event.laps = 2 + (int)e;
            for (int place = 0; place < 40; ++place) {
                event.heat_points[place] = 40 - place;
                event.points[place] = kinds[e] == 'h' ? 0 : 50 - place;
            }
            for (int k = 0; k <= robots; ++k)
                event.positions[k] = event.places[k] = robots;
        }
        series.title = title.c_str();
        series.event_count = (int)events.size();
        series.events = events.data();
        series.skill = SeriesAmateur;
        series.robot_count = robots;
        for (int k = 0; k < robots; ++k)
            series.rider_numbers[k] = 20 + k;
    }
    // Event e raced: positions as given (slot k finished positions[k]),
    // ranked as the loader would.
    void Race(int e, const std::vector<int>& positions)
    {
        for (size_t k = 0; k < positions.size(); ++k)
            events[(size_t)e].positions[k] = positions[k];
        series.next_event = e + 1;
        SeriesRank(&series);
    }
};

// The list the screens read: the records of series, the rows of page 0.
inline void SeriesListShow(std::vector<Series>& all)
{
    SeriesList = {};
    SeriesList.series = all.data();
    SeriesList.count = (int)all.size();
    for (int row = 0; row < SeriesListRows; ++row)
        SeriesList.rowTitles[row] = row < SeriesList.count ? all[(size_t)row].title : nullptr;
    SeriesCurrent = 0;
    SeriesEntered = SeriesEnteredEvent = -1;
}
