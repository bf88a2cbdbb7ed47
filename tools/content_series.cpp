// The points series: "Trelmo Cup", seven robots of the roster at the
// middle skill, a heat and a final on ravorireve as the first round, then a
// round of one race; "Trelmo Pro Tour", a full gate of 20 robots at the top
// skill over nine rounds, three of them a heat and a final.
#include "tools/content.h"

#include <string>

namespace {

// Points for places 0 to 39, falling to 1 and staying there.
std::string PointsList(int first)
{
    static const int top[] = {25, 22, 20, 18, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    std::string text;
    for (int place = 0; place < 40; ++place) {
        int value = place < (int)(sizeof top / sizeof top[0]) ? top[place] : 1;
        text += std::to_string(place == 0 && first >= 0 ? first : value);
        text += place % 20 == 19 ? "\n" : " ";
    }
    return text;
}

std::string SeriesEvent(const char* name, int minutes, int laps, bool scoring)
{
    return std::string("\"") + name + "\" ravorireve " + std::to_string(minutes) + " " + std::to_string(laps) +
           "\n" + PointsList(-1) + PointsList(scoring ? -1 : 0);
}

} // namespace

void ContentSeries(DataArchive& archive)
{
    std::string text = "\"Trelmo Cup\"\n"
                       "7 Amateur\n"
                       "24 33 41 48 57 66 83\n"
                       "3\n";
    text += SeriesEvent("Ravorireve Heat", 0, 2, false);
    text += SeriesEvent("Ravorireve Final", 0, 3, true);
    text += SeriesEvent("Ravorireve Sprint", 4, 1, true);
    ArchiveAddText(archive, "trelmo_cup.series", text);

    std::string tour = "\"Trelmo Pro Tour\"\n"
                       "20 Expert\n";
    for (int k = 0; k < 20; ++k)
        tour += std::to_string(20 + 3 * k) + (k == 19 ? "\n" : " ");
    std::string events;
    int count = 0;
    for (int round = 1; round <= 9; ++round) {
        std::string name = "Round " + std::to_string(round);
        if (round % 3 == 1) {
            events += SeriesEvent((name + " Heat").c_str(), 0, 2, false);
            ++count;
        }
        events += SeriesEvent((name + (round % 3 == 1 ? " Final" : " Race")).c_str(), 0, 3, true);
        ++count;
    }
    tour += std::to_string(count) + "\n" + events;
    ArchiveAddText(archive, "trelmo_pro_tour.series", tour);
}
