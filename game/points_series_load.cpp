// Reading the ".series" files and their standings at start-up.
#include "game/points_series.h"

#include "common/console.h"
#include "common/data_file.h"
#include "common/data_file_bounded.h"
#include "common/data_names.h"
#include "common/memory.h"
#include "common/program_values.h"
#include "common/strings.h"
#include "platform/vosk_base.h"
#include "track/track_values.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Turns the series data files into the records of SeriesList. SeriesLoadAll walks the data names
// twice, first to size the array and then to fill it, and a file that fails is freed again so its
// record serves the next one. For each good file the title, robots and events are read first,
// because the standings reader needs robot_count and event_count to know how many places a line
// holds and how many lines to take. SeriesRank then works out the round places from the positions
// read.
constexpr int SeriesTextMax = 1023;

// The length test keeps name + length - 7 from pointing before the start of a short name. Names
// ending in "_standings" don't match, so standings files are never read as series.
int SeriesNameIs(const char* name)
{
    size_t length = strlen(name);
    return length >= 7 && strcmp(name + length - 7, ".series") == 0;
}

// A text between double quotes, or else one word.
int SeriesTextRead(DataFile* file, char (&text)[SeriesTextMax + 1])
{
    // The scan widths of 1023 must stay equal to SeriesTextMax, which leaves one byte for the
    // terminator.
    DataFileScanf(file, " ");
    if (DataFilePeekc(file) != '"')
        return DataFileScanf(file, "%1023s", text) == 1;
    DataFileGetc(file);
    text[0] = 0;
    // A "%[" scan fails when it matches nothing, so the peek lets an empty pair of quotes through
    // as an empty text.
    if (DataFilePeekc(file) != '"' && DataFileScanf(file, "%1023[^\"]", text) != 1)
        return 0;
    // A quoted text longer than 1023 characters fails here, since the next character is not the
    // closing quote.
    return DataFileGetc(file) == '"';
}

// A count of 0 succeeds without reading, as for a series with no robots.
int SeriesIntsRead(DataFile* file, int* values, int count)
{
    for (int i = 0; i < count; ++i)
        if (DataFileScanf(file, "%d", &values[i]) != 1)
            return 0;
    return 1;
}

int SeriesTrackFind(const char* folder)
{
    for (int i = 0; i < TrackList.count; ++i)
        if (strcmp(TrackList.folders[i], folder) == 0)
            return i;
    return -1;
}

int SeriesSkillOf(const char* word)
{
    if (strcmp(word, "Novice") == 0)
        return SeriesNovice;
    if (strcmp(word, "Amateur") == 0)
        return SeriesAmateur;
    // Any other word counts as Expert, including a different spelling or case of the two above.
    return SeriesExpert;
}

// Null when read; else what is wrong with it.
const char* SeriesEventRead(DataFile* file, SeriesEvent* event)
{
    char name[SeriesTextMax + 1], folder[SeriesTextMax + 1];
    if (!SeriesTextRead(file, name) || !SeriesTextRead(file, folder))
        return "no name and track folder";
    // Interned because the record outlives the local buffer; the folder is needed only for the
    // lookup.
    event->track_name = InternString(name);
    event->track = SeriesTrackFind(folder);
    if (event->track < 0)
        return "its track folder is not in the track list";
    if (DataFileScanf(file, "%d %d", &event->minutes, &event->laps) != 2)
        return "no minutes and laps";
    if (!SeriesIntsRead(file, event->heat_points, SeriesPointsListed) ||
        !SeriesIntsRead(file, event->points, SeriesPointsListed))
    {
        // Static, so that the returned pointer stays valid after the function ends.
        static const std::string fewer = "fewer than " + std::to_string(SeriesPointsListed) + " points in a list";
        return fewer.c_str();
    }
    return nullptr;
}

// The file's fields, or the line that says why the series is passed over.
int SeriesFileRead(DataFile* file, Series* series, std::string* fault)
{
    char text[SeriesTextMax + 1];
    if (!SeriesTextRead(file, text)) {
        *fault = "no title";
        return 0;
    }
    series->title = InternString(text);
    int n;
    // The n + 1 leaves room for the local rider, who takes series slot n after the robots 0 to n -
    // 1.
    if (DataFileScanf(file, "%d %1023s", &n, text) != 2 || n < 0 || n + 1 > RaceSlotCount) {
        *fault = "no robot count from 0 to " + std::to_string(RaceSlotCount - 1) + " and skill";
        return 0;
    }
    series->robot_count = n;
    series->skill = SeriesSkillOf(text);
    if (!SeriesIntsRead(file, series->rider_numbers, n)) {
        *fault = "fewer rider numbers than robots";
        return 0;
    }
    int count;
    // A huge count would fail the allocation and end the program.
    if (DataFileScanf(file, "%d", &count) != 1 || count < 1 || count > SeriesEventMax) {
        *fault = "no event count from 1 to " + std::to_string(SeriesEventMax);
        return 0;
    }
    // From here the record owns the events; when a later event fails, the caller frees them
    // through SeriesRecordFree.
    series->events = (SeriesEvent*)MustCalloc((size_t)count, sizeof(SeriesEvent));
    series->event_count = count;
    for (int e = 0; e < count; ++e)
        if (const char* wrong = SeriesEventRead(file, &series->events[e])) {
            *fault = "event " + std::to_string(e + 1) + ": " + wrong;
            return 0;
        }
    return 1;
}

// One line of n + 1 places per event ridden, up to the first short line or
// a value that is no place.
void SeriesStandingsRead(Series* series)
{
    series->next_event = 0;
    DataFileHolder holder(DataFileOpenBounded(series->standings_name, SeriesStandingsBytesMax));
    DataFile* file = holder.get();
    if (!file)
        return;
    // A line is gathered here first, so one that breaks off leaves the event's positions
    // untouched.
    int n = series->robot_count, values[RaceSlotCount];
    for (int e = 0; e < series->event_count; ++e) {
        int k = 0;
        for (; k <= n; ++k) {
            int byte;
            // Blanks are skipped by hand because "%d" would also skip the newline and fill a short
            // line from the next one. The range check matters too: SeriesRank uses the positions
            // as indexes into heat_points.
            while ((byte = DataFilePeekc(file)) == ' ' || byte == '\t' || byte == '\r')
                DataFileGetc(file);
            if (byte == '\n' || DataFileScanf(file, "%d", &values[k]) != 1 || values[k] < 1 || values[k] > n + 1)
                break;
        }
        if (k <= n)
            break;
        // The file counts places from 1, the record from 0. With three robots the line "2 1 4 3"
        // becomes 1, 0, 3, 2, the last being the local rider's.
        for (k = 0; k <= n; ++k)
            series->events[e].positions[k] = values[k] - 1;
        series->next_event++;
        int byte;
        // Anything after the n + 1 places is dropped. At the end of the file the loop stops, and
        // the next event's first scan ends the reading.
        while ((byte = DataFileGetc(file)) >= 0 && byte != '\n') {
        }
    }
}

// Titles and track names are interned and stay. Clearing the record lets SeriesLoadAll reuse it
// and makes a second free harmless.
void SeriesRecordFree(Series* series)
{
    free(series->events);
    free(series->standings_name);
    *series = {};
}

} // namespace

SeriesListState SeriesList;
int SeriesCurrent;
// 0 is a valid index, so -1 marks that no series race is running.
int SeriesEntered = -1;
int SeriesEnteredEvent = -1;

int SeriesLoadAll()
{
    SeriesFreeAll();
    int named = 0;
    for (const char* const* name = DataNameList(); *name; ++name)
        named += SeriesNameIs(*name);
    // At least one record is asked for, so the allocation is never of zero bytes.
    SeriesList.series = (Series*)MustCalloc((size_t)(named > 0 ? named : 1), sizeof(Series));
    for (const char* const* name = DataNameList(); *name; ++name) {
        if (!SeriesNameIs(*name))
            continue;
        std::string dataName = std::string("@") + *name;
        DataFileHolder file(DataFileOpenBounded(dataName.c_str(), SeriesFileBytesMax));
        if (!file)
            continue;
        // The count moves on only after a file is accepted; with three files and the second bad,
        // the third lands in record 1.
        Series* series = &SeriesList.series[SeriesList.count];
        std::string fault;
        int read = SeriesFileRead(file.get(), series, &fault);
        if (!read) {
            ConsolePrintf("Warning: points series '%.900s' passed over: %s", *name, fault.c_str());
            SeriesRecordFree(series);
            continue;
        }
        if (DebugLevel > 0) {
            VoskLog("series %s (%s)\n", *name, series->title);
            for (int e = 0; e < series->event_count; ++e)
                VoskLog("  event %s (%s)\n", TrackList.folders[series->events[e].track],
                        series->events[e].track_name);
        }
        // Needed before SeriesStandingsRead, which opens the file by this name; SeriesRecordFree
        // releases the copy.
        series->standings_name = MustStrdup((dataName + "_standings").c_str());
        SeriesStandingsRead(series);
        SeriesRank(series);
        SeriesList.count++;
    }
    if (SeriesList.count == 0) {
        free(SeriesList.series);
        SeriesList.series = nullptr;
    }
    // Indexes from an earlier load would point into the freed list, so they start over.
    SeriesCurrent = 0;
    SeriesEntered = -1;
    SeriesEnteredEvent = -1;
    SeriesList.page = 0;
    for (int row = 0; row < SeriesListRows; ++row)
        SeriesList.rowTitles[row] = row < SeriesList.count ? SeriesList.series[row].title : nullptr;
    return 1;
}

void SeriesFreeAll()
{
    // Records past the count hold nothing, since a failed file's record was freed at once.
    for (int i = 0; i < SeriesList.count; ++i)
        SeriesRecordFree(&SeriesList.series[i]);
    free(SeriesList.series);
    SeriesList = {};
}
