/*
 * Writes series files and standings into test folders, loads them and checks the global
 * SeriesList, the saved standings and the console. Series files are read from home, while results
 * go to and come from the per-user folder, one line of places per event. To record a race, a test
 * loads, fills the standings, sets SeriesEntered and SeriesEnteredEvent and calls
 * SeriesRecordEvent, which moves next_event on. Events name their tracks by folder, so a track
 * list must be in place before the load. The last two tests load the generated data instead.
 */
#include "common/program_values.h"
#include "game/points_series.h"
#include "game/track_list.h"
#include "platform/vosk_base.h"
#include "tests/game/race_fixture.h"
#include "track/track_values.h"
#include "tests/support/console_watch.h"
#include "tests/support/gzip_padded.h"
#include "tests/support/platform_state.h"
#include "tests/support/save_temporaries.h"
#include "tests/support/search_folders.h"
#include "tests/support/track_list_lent.h"

#include <csignal>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <sys/resource.h>

namespace {

char TrackA[] = "ravorireve", TrackB[] = "flatland";
char* TrackFolders[] = {TrackA, TrackB};

// A series file: title, robots and skill word, then events of
// {name, folder}, each 0 minutes, 2 laps, the given number of points.
std::string SeriesText(const std::string& title, const std::string& robots, const std::string& skill,
                       std::vector<std::string> events, int pointsListed = 40, int scoring = 1)
{
    std::string text = title + "\n" + robots + " " + skill + "\n";
    // A count of -1 writes no rider numbers and 159 writes 20 to 178, so it is the count itself
    // that makes those cases good or bad.
    int n = std::stoi(robots);
    for (int k = 0; k < n; ++k)
        text += std::to_string(20 + k) + " ";
    text += "\n" + std::to_string(events.size()) + "\n";
    for (const std::string& event : events) {
        text += event + " 0 2\n";
        // The first list runs 40, 39 ... 1. The second starts with 50 by default and goes on 39,
        // 38; a pointsListed of 39 leaves it one value short.
        for (int i = 0; i < 40; ++i)
            text += std::to_string(40 - i) + " ";
        text += "\n";
        for (int i = 0; i < pointsListed; ++i)
            text += std::to_string(i == 0 ? scoring * 50 : 40 - i) + " ";
        text += "\n";
    }
    return text;
}

struct SeriesTest : RaceFixture {
    // Optional, so that the list is lent after the base is set up and returned before the base is
    // torn down. The series are freed while it is still lent.
    std::optional<TrackListLent> list;
    void SetUp() override
    {
        RaceFixture::SetUp();
        list.emplace(TrackFolders, TrackFolders, 2);
        SeriesFreeAll();
    }
    void TearDown() override
    {
        SeriesFreeAll();
        list.reset();
        RaceFixture::TearDown();
    }
    void Put(const std::string& name, const std::string& text) { WriteWholeFile(home / name, text); }
    std::string Standing(const std::string& name) { return ReadWholeFile(user / ("Trelmo/" + name + "_standings")); }
    // Loads again, the data names made afresh.
    void Load()
    {
        DataNamesReset();
        SeriesLoadAll();
    }
    // The pointers lead into SeriesList and hold until the next Load or SeriesFreeAll. Series of
    // the same title fall into one entry, so duplicates show in SeriesList.count, not here.
    std::map<std::string, const Series*> ByTitle()
    {
        std::map<std::string, const Series*> loaded;
        for (int i = 0; i < SeriesList.count; ++i)
            loaded[SeriesList.series[i].title] = &SeriesList.series[i];
        return loaded;
    }
};

} // namespace

TEST_F(SeriesTest, Loader)
{
    struct Case {
        const char* title;  // as loaded
        std::string text;
        int skill;            // -1: passed over
        const char* refusal;  // then the console says why
        bool packed = false;  // a gzip member of it past the bound in the per-user folder, over the file
    };
    const std::string one = "one ravorireve";
    // Robot counts 0 and 159 are the ends that load, -1 and 160 their refused neighbours. A skill
    // word other than Novice and Amateur, such as Pro, gives 2. In the truncated text 50 of the 60
    // characters lead up to the points, so its first list breaks off at "40 39 38 3".
    const Case cases[] = {
        {"novice", SeriesText("novice", "3", "Novice", {one}), 0, nullptr},
        {"amateur", SeriesText("amateur", "3", "Amateur", {one}), 1, nullptr},
        {"expert", SeriesText("expert", "3", "expert", {one}), 2, nullptr},
        {"other", SeriesText("other", "0", "Pro", {one, "\"Two words\" \"flatland\""}), 2, nullptr},
        {"A cup with blanks", SeriesText("\"A cup with blanks\"", "159", "Expert", {one}), 2, nullptr},
        {"unknown track", SeriesText("\"unknown track\"", "3", "Novice", {one, "two nowhere"}), -1,
         "event 2: its track folder is not in the track list"},
        {"160 robots", SeriesText("\"160 robots\"", "160", "Novice", {one}), -1,
         "no robot count from 0 to 159 and skill"},
        {"39 points", SeriesText("\"39 points\"", "3", "Novice", {one}, 39), -1,
         "event 1: fewer than 40 points in a list"},
        {"negative count", SeriesText("\"negative count\"", "-1", "Novice", {one}), -1,
         "no robot count from 0 to 159 and skill"},
        {"no events", SeriesText("\"no events\"", "3", "Novice", {}), -1, "no event count from 1 to 1000"},
        {"truncated", SeriesText("truncated", "3", "Novice", {one}).substr(0, 60), -1,
         "event 1: fewer than 40 points in a list"},
        {"few riders", "\"few riders\" 3 Novice 20 21", -1, "fewer rider numbers than robots"},
        {"no minutes", "\"no minutes\" 0 Novice 1 one ravorireve x", -1, "event 1: no minutes and laps"},
        {"", "\"", -1, "no title"},
        {"past the bound", SeriesText("\"past the bound\"", "3", "Novice", {one}), -1, nullptr, true},
    };
    std::filesystem::create_directories(user / "Trelmo");
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string name = "s" + std::to_string(i) + ".series";
        Put(name, cases[i].text);
        // The packed member in the per-user folder is taken before the good plain file in home,
        // and refusing it does not fall back to that file; otherwise this title would load.
        if (cases[i].packed)
            WriteWholeFile(user / ("Trelmo/" + name + ".gz"), GzipPadded(cases[i].text, SeriesFileBytesMax + 1));
    }
    // This repeats the novice text, so if the longer suffix were accepted, ByTitle would hide it
    // under the same title, but the count below would be one too high.
    Put("not_a_series.seriesx", cases[0].text);
    ConsoleWatch console;
    Load();
    auto loaded = ByTitle();
    int count = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        auto found = loaded.find(c.title);
        if (c.skill < 0) {
            EXPECT_EQ(found, loaded.end()) << c.title;
            std::string name = "s" + std::to_string(i) + ".series";
            EXPECT_TRUE(console.Printed(c.packed ? "'@" + name + "' is larger than 1048576 bytes"
                                                 : "Warning: points series '" + name + "' passed over: " + c.refusal))
                << c.title;
            continue;
        }
        ASSERT_NE(found, loaded.end()) << c.title;
        EXPECT_EQ(found->second->skill, c.skill) << c.title;
        // Compares addresses, not text: the row titles point at the series' own strings, and a
        // null ends them. The cases that load are s0 to s4, where order by name and order by case
        // agree; a loading case at index 10 or later might not keep that.
        EXPECT_EQ(SeriesList.rowTitles[count++], found->second->title);
    }
    EXPECT_EQ(SeriesList.count, count);
    EXPECT_EQ(SeriesList.rowTitles[count], nullptr);
    const Series& other = *loaded["other"];
    ASSERT_EQ(other.event_count, 2);
    EXPECT_STREQ(other.events[1].track_name, "Two words");
    EXPECT_EQ(other.events[1].track, 1);
    EXPECT_EQ(other.events[0].heat_points[39], 1);
    EXPECT_EQ(other.events[0].heat_points[40], 0);
    EXPECT_EQ(loaded["A cup with blanks"]->rider_numbers[158], 20 + 158);
    EXPECT_STREQ(SeriesList.series[0].standings_name, "@s0.series_standings");
    EXPECT_EQ(SeriesEntered, -1);
}

// Round totals over a heat and a final; equal totals go to the better
// place in the final; the next round starts afresh, and a slot that
// scores nothing in it is placed once, last.
TEST_F(SeriesTest, RoundPlaces)
{
    // Built by hand without a file: two robots and the player make three slots, and next_event 3
    // marks all three events as raced. SeriesRank leaves its result in places.
    Series series{};
    SeriesEvent events[3]{};
    series.events = events;
    series.event_count = 3;
    series.robot_count = 2;
    series.next_event = 3;
    for (SeriesEvent& e : events) {
        e.heat_points[0] = 10;
        e.heat_points[1] = 5;
        e.points[0] = 20;
    }
    // A winner's score of 0 in points makes event 0 a heat, so events 0 and 1 form one round and
    // event 2 is a round of its own.
    events[0].points[0] = 0;
    const int positions[3][3] = {{0, 1, 2}, {1, 0, 2}, {2, 1, 0}};
    for (int e = 0; e < 3; ++e)
        for (int k = 0; k < 3; ++k)
            events[e].positions[k] = positions[e][k];
    SeriesRank(&series);
    EXPECT_EQ(std::vector<int>(events[1].places, events[1].places + 3), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(std::vector<int>(events[2].places, events[2].places + 3), (std::vector<int>{2, 1, 0}));
}

// The entered event from the final order or from an abandoned race; robots
// by number, the player (slot n) last unless he finished without a cut.
TEST_F(SeriesTest, RecordEvent)
{
    struct Case {
        const char* what;
        int final;
        std::vector<int32_t> player;
        int playerFinished;
        const char* line;
    };
    // The order is number 22, the player, 20, 21, and a line gives the places of 20, 21, 22 and
    // then the player: 3 4 1 2. When the player is put last the others close up, giving 2 3 1 4. A
    // tick of -1 is a cut, which counts against him in an abandoned race even if he finished, but
    // not in a final order.
    const Case cases[] = {
        {"final", 1, {1000, -1, 1100}, 0, "3 4 1 2 \n"},
        {"abandoned", 0, {1000, 2000, 3000}, 0, "2 3 1 4 \n"},
        {"abandoned after a clean finish", 0, {1000, 2000, 3000}, 1, "3 4 1 2 \n"},
        {"abandoned after a cut", 0, {1000, -1, 1100}, 1, "2 3 1 4 \n"},
    };
    Put("cup.series", SeriesText("cup", "3", "Amateur", {"a ravorireve", "b ravorireve"}));
    for (const Case& c : cases) {
        // Without this the load would read the line of the case before and start at event 1, and
        // the entry for event 0 would record nothing.
        std::filesystem::remove(user / "Trelmo/cup.series_standings");
        Load();
        ASSERT_EQ(SeriesList.count, 1);
        SeriesEntered = 0;
        SeriesEnteredEvent = 0;
        Rider(0, {1000, 2000, 3000}, "22");
        Rider(1, c.player, "7", "kx250f(2009)", SlotLocal)->finished = c.playerFinished;
        Rider(2, {1000, 2000, 3000}, "20");
        Rider(3, {1000, 2000, 3000}, "21");
        // Both standings get the same order, so the cases differ by ResultsFinal and the player's
        // own record alone.
        Standings.count = FinalStandings.count = 4;
        for (int r = 0; r < 4; ++r)
            Standings.rows[r] = FinalStandings.rows[r] = {r, 3, 3000};
        ResultsFinal = c.final;
        SeriesRecordEvent();
        EXPECT_EQ(SeriesList.series[0].next_event, 1) << c.what;
        EXPECT_EQ(SeriesEntered, -1);
        EXPECT_EQ(SeriesEnteredEvent, -1);
        EXPECT_EQ(Standing("cup.series"), c.line) << c.what;
    }
    // An entry for another event than the next records nothing.
    SeriesEntered = 0;
    // Event 0 is already recorded, so this entry is stale; it is cleared all the same.
    SeriesEnteredEvent = 0;
    SeriesRecordEvent();
    EXPECT_EQ(SeriesList.series[0].next_event, 1);
    EXPECT_EQ(SeriesEntered, -1);
    EXPECT_EQ(Standing("cup.series"), cases[3].line);
}

// Two events of a 3-robot series make two lines, read back as event 2.
TEST_F(SeriesTest, StandingsRoundTrip)
{
    Put("cup.series", SeriesText("cup", "3", "Amateur", {"a ravorireve", "b ravorireve", "c ravorireve"}));
    Load();
    Rider(0, {1000}, "21");
    Rider(1, {900}, "7", "kx250f(2009)", SlotLocal);
    Rider(2, {800}, "20");
    Standings.count = 3;
    // Event 0 runs 21, the player, 20. The player has not finished and goes last, so 20 moves up
    // to second and the line is 2 1 4 4; number 22 did not ride and shares place 4. Event 1 swaps
    // the two robots.
    for (int e = 0; e < 2; ++e) {
        SeriesEntered = 0;
        SeriesEnteredEvent = e;
        Standings.rows[0] = {e == 0 ? 0 : 2, 1, 0};
        Standings.rows[1] = {1, 1, 0};
        Standings.rows[2] = {e == 0 ? 2 : 0, 1, 0};
        SeriesRecordEvent();
    }
    EXPECT_EQ(Standing("cup.series"), "2 1 4 4 \n1 2 4 4 \n");
    Load();
    const Series& cup = SeriesList.series[0];
    EXPECT_EQ(cup.next_event, 2);
    // Places count from 1 in the file and from 0 in memory.
    EXPECT_EQ(std::vector<int>(cup.events[1].positions, cup.events[1].positions + 4), (std::vector<int>{0, 1, 3, 3}));
    EXPECT_EQ(cup.events[1].places[0], 0);
}

// Reading stops at the first line that does not hold n + 1 places.
TEST_F(SeriesTest, StandingsReading)
{
    struct Case {
        std::string text;
        int events;
        int64_t packedTo = 0;  // set: only a gzip member, the text then line feeds to this length
    };
    // Three robots and the player need four places from 1 to 4, so 5, 0 and x end the reading. A
    // carriage return or a missing last line feed does no harm, and a fourth line is ignored
    // because there are three events. At exactly the bound the padding adds no event to the one
    // line; a byte more and the whole file is refused.
    const Case cases[] = {
        {"1 2 3 4 \n2 1 3 4 \n", 2},
        {"1 2 3 4 \n1 2 \n1 2 3 4 \n", 1},
        {"1 2 3 4\r\n2 1 3 4", 2},
        {"1 2 3 5 \n", 0},
        {"1 2 0 4 \n", 0},
        {"1 2 x 4 \n", 0},
        {"1 2 3 4 \n1 2 3 4 \n1 2 3 4 \n1 2 3 4 \n", 3},
        {"", 0},
        {"1 2 3 4 \n", 1, SeriesStandingsBytesMax},
        {"1 2 3 4 \n", 0, SeriesStandingsBytesMax + 1},
    };
    Put("cup.series", SeriesText("cup", "3", "Amateur", {"a ravorireve", "b ravorireve", "c ravorireve"}));
    std::filesystem::create_directories(user / "Trelmo");
    std::string plain = user / "Trelmo/cup.series_standings", packed = plain + ".gz";
    for (const Case& c : cases) {
        // Either form left over from the case before could be read in place of this one's.
        std::filesystem::remove(plain);
        std::filesystem::remove(packed);
        WriteWholeFile(c.packedTo ? packed : plain, c.packedTo ? GzipPadded(c.text, c.packedTo, '\n') : c.text);
        ConsoleWatch console;
        Load();
        EXPECT_EQ(SeriesList.series[0].next_event, c.events) << c.text;
        EXPECT_EQ(console.Printed("'@cup.series_standings' is larger than 16777216 bytes"),
                  c.packedTo > SeriesStandingsBytesMax);
    }
}

// A write that fails keeps the standings the file held.
TEST_F(SeriesTest, FailedWriteKeepsTheFile)
{
    Put("cup.series", SeriesText("cup", "3", "Amateur", {"a ravorireve", "b ravorireve"}));
    std::filesystem::create_directories(user / "Trelmo");
    WriteWholeFile(user / "Trelmo/cup.series_standings", "1 2 3 4 \n");
    Load();
    Rider(0, {1000}, "20");
    Standings.count = 1;
    Standings.rows[0] = {0, 1, 0};
    SeriesEntered = 0;
    SeriesEnteredEvent = 1;
    {
        // One line of standings is already 9 bytes, so the new text cannot fit in 4. The inner
        // block confines the limit to the recording; the result still counts in memory.
        FileSizeLimit full(4);
        ASSERT_TRUE(full.set);
        SeriesRecordEvent();
    }
    EXPECT_EQ(SeriesList.series[0].next_event, 2);
    EXPECT_EQ(Standing("cup.series"), "1 2 3 4 \n");
    EXPECT_EQ(SaveLeftoversIn(user / "Trelmo"), 0);
}

namespace {

// The generated data's series as start-up reads them, the player's folder
// in user.
struct GeneratedSeriesLoaded {
    // Built before the constructor's body runs, so both loads find these folders. The tracks come
    // first because the series look their folders up in the track list. The series are freed by
    // the tests, not here.
    TestSearchFolders folders;
    explicit GeneratedSeriesLoaded(const TempDir& user) : folders(user.path.string(), TRELMO_BINARY_DIR "/bin")
    {
        TrackListBuild();
        SeriesLoadAll();
    }
};

} // namespace

// The generated series loads on the generated tracks; --debug logs it once
// its file is read whole.
TEST(GeneratedSeries, TrelmoCup)
{
    TempDir user;
    std::string log = user / "log.txt";
    // The log file and the debug level must be set before the load, because the lines checked
    // below are written during it.
    LogStartsOver over;
    VoskLog(("VOSK_LOGFILE=" + log).c_str(), 0);
    ScopedValue debug(DebugLevel, 1);
    GeneratedSeriesLoaded loaded(user);
    ASSERT_EQ(SeriesList.count, 2);
    const Series& cup = SeriesList.series[0];
    EXPECT_STREQ(cup.title, "Trelmo Cup");
    EXPECT_EQ(cup.skill, SeriesAmateur);
    EXPECT_EQ(cup.robot_count, 7);
    EXPECT_EQ(cup.next_event, 0);
    ASSERT_EQ(cup.event_count, 3);
    // A heat and its final, then a round of one race.
    EXPECT_EQ(cup.events[0].points[0], 0);
    EXPECT_GT(cup.events[1].points[0], 0);
    EXPECT_GT(cup.events[2].points[0], 0);
    // Index 7 is the last of eight places, for seven robots and the player.
    EXPECT_GT(cup.events[0].heat_points[0], cup.events[0].heat_points[7]);
    for (int e = 0; e < 3; ++e)
        EXPECT_STREQ(TrackList.folders[cup.events[e].track], "ravorireve");
    std::string text = ReadWholeFile(log);
    EXPECT_NE(text.find("] series trelmo_cup.series (Trelmo Cup)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("]   event ravorireve (Ravorireve Heat)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("]   event ravorireve (Ravorireve Sprint)\n"), std::string::npos) << text;
    SeriesFreeAll();
}

// The second generated series fills the large start table and the
// standings' second block: 20 robots, nine rounds, three of them with a
// heat before the final.
TEST(GeneratedSeries, TrelmoProTour)
{
    TempDir user;
    GeneratedSeriesLoaded loaded(user);
    ASSERT_EQ(SeriesList.count, 2);
    const Series& tour = SeriesList.series[1];
    EXPECT_STREQ(tour.title, "Trelmo Pro Tour");
    EXPECT_EQ(tour.skill, SeriesExpert);
    ASSERT_EQ(tour.robot_count, 20);
    std::set<int> numbers(tour.rider_numbers, tour.rider_numbers + 20);
    EXPECT_EQ(numbers.size(), 20u);
    // An h is a heat, whose winner scores 0 in points, and an S ends a round: of the twelve events
    // nine are S, one for each round, and three of those follow an h.
    std::string kinds;
    for (int e = 0; e < tour.event_count; ++e)
        kinds += tour.events[e].points[0] == 0 ? 'h' : 'S';
    EXPECT_EQ(kinds, "hSSShSSShSSS");
    SeriesFreeAll();
}
