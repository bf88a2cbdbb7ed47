#include "common/console.h"
#include "common/data_names.h"
#include "common/program_values.h"
#include "game/track_list.h"
#include "platform/vosk_base.h"
#include "settings/settings_store.h"
#include "tests/support/platform_state.h"
#include "tests/support/search_folders.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/settings_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

// Track folders in folder 1 (ZQ_HOME); each pair is folder, desc (null: none).
struct TrackFolders {
    TempDir user, home;
    TestSearchFolders search{user.path.string(), home.path.c_str()};
    TrackFolders(std::initializer_list<std::pair<const char*, const char*>> tracks)
    {
        for (const auto& [folder, desc] : tracks) {
            std::filesystem::create_directories(home / folder);
            WriteWholeFile(home / (std::string(folder) + "/terrain.hf"), "h");
            if (desc)
                WriteWholeFile(home / (std::string(folder) + "/desc"), desc);
        }
    }
};

std::vector<std::string> Listed()
{
    std::vector<std::string> out;
    for (int i = 0; i < TrackList.count; ++i)
        out.push_back(std::string(TrackList.folders[i]) + "=" + TrackList.names[i]);
    return out;
}

} // namespace

TEST(TrackList, SortedIgnoringCaseWithFoundOrderKeptForEqualNames)
{
    TrackFolders folders({{"t1", "Alpha\n"}, {"t2", "beta"}, {"t3", "alpha"}});
    EXPECT_EQ(TrackListBuild(), 3);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"t1=Alpha", "t3=alpha", "t2=beta"}));
}

// The list keeps the order of its exchange sort, which does not keep found
// order for equal names: "B", found before "b", is swapped past it to make
// room for "A".
TEST(TrackList, EqualNamesKeepTheExchangeSortsOrder)
{
    TrackFolders folders({{"t1", "B"}, {"t2", "b"}, {"t3", "A"}, {"t4", "a"}, {"t5", "c"}, {"t6", "A"}});
    EXPECT_EQ(TrackListBuild(), 6);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"t3=A", "t4=a", "t6=A", "t2=b", "t1=B", "t5=c"}));
}

// Many tracks from an archive, their names drawn from a few that compare
// equal ignoring case, some without a desc: the order the exchange sort
// gives over the found order.
TEST(TrackList, ManyEqualNamesInTheExchangeSortsOrder)
{
    TrackFolders folders({});
    const char* pool[] = {"Alpha", "alpha", "ALPHA", "alp", "Beta", "beta", "b", "B", "", "Alpha 2", "zed", "Zed"};
    std::mt19937 random(7);
    std::string directory, bytes;
    for (int i = 0; i < 2000; ++i) {
        // Folders that differ only in case show equal names without a desc.
        std::string folder = (random() % 2 ? "t" : "T") + std::to_string(random() % 1500);
        directory += "1 " + folder + "/terrain.hf\n";
        bytes += "h";
        if (random() % 8) {
            std::string desc = pool[random() % std::size(pool)];
            directory += std::to_string(desc.size()) + " " + folder + "/desc\n";
            bytes += desc;
        }
    }
    WriteWholeFile(folders.home / "aaaa.qrb", directory + "-\n" + bytes);

    std::vector<std::pair<std::string, std::string>> expected;
    for (const char* const* name = DataNameList(); *name; ++name) {
        std::string_view text(*name);
        if (!text.ends_with("/terrain.hf"))
            continue;
        std::string folder(text.substr(0, text.rfind('/')));
        char* display = TrackDisplayName(folder.c_str());
        expected.emplace_back(folder, display);
        free(display);
    }
    for (size_t i = 0; i + 1 < expected.size(); ++i)
        for (size_t j = i + 1; j < expected.size(); ++j)
            if (TrackNameCompare(expected[i].second.c_str(), expected[j].second.c_str()) > 0)
                std::swap(expected[i], expected[j]);
    std::vector<std::string> listed;
    for (const auto& [folder, display] : expected)
        listed.push_back(folder + "=" + display);

    ASSERT_GT(TrackListBuild(), 1000);
    EXPECT_EQ(Listed(), listed);
}

TEST(TrackList, DisplayNamesFromTheFirstLineOfDesc)
{
    std::string withNul("Nul\0after", 9);
    TrackFolders folders({{"a/crlf", "Dune Run\r\nsecond line"},
                          {"b/empty", ""},
                          {"c/none", nullptr},
                          {"d/nul", withNul.c_str()}});
    // desc files with a NUL need their bytes written whole.
    WriteWholeFile(folders.home / "d/nul/desc", withNul);
    std::filesystem::create_directories(folders.home / "e/both");
    std::filesystem::create_directories(folders.home / "f/not");
    WriteWholeFile(folders.home / "e/both/terrain.hf.gz", "g");
    WriteWholeFile(folders.home / "e/both/terrain.hf", "h");
    WriteWholeFile(folders.home / "f/not/terrain.hfx", "x");
    WriteWholeFile(folders.home / "terrain.hf", "no folder");
    EXPECT_EQ(TrackListBuild(), 6);
    // A folder holding both height files is listed twice.
    EXPECT_EQ(Listed(), (std::vector<std::string>{"b/empty=", "c/none=c/none", "a/crlf=Dune Run", "e/both=e/both",
                                                  "e/both=e/both", "d/nul=Nul"}));
}

TEST(TrackList, EmptyWithoutHeightFiles)
{
    TrackFolders folders({});
    EXPECT_EQ(TrackListBuild(), 0);
}

TEST(TrackList, DebugLevelLogsEachTrack)
{
    TrackFolders folders({{"rv", "Ravine"}, {"fl", "Flats"}});
    std::string log = folders.user / "log.txt";
    LogStartsOver over;
    VoskLog(("VOSK_LOGFILE=" + log).c_str(), 0);
    ScopedValue debug(DebugLevel, 1);
    TrackListBuild();
    std::string text = ReadWholeFile(log);
    size_t flats = text.find("] fl -> Flats\n"), ravine = text.find("] rv -> Ravine\n");
    EXPECT_NE(flats, std::string::npos) << text;
    EXPECT_NE(ravine, std::string::npos) << text;
    EXPECT_LT(flats, ravine);
}

// --track with a folder that is not listed: the configured track, and one
// line naming the unknown one in the log and the console.
TEST(TrackList, UnknownAskedTrackFallsBackToTheConfiguredOneAndSaysSo)
{
    StoreSnapshot kept;
    TrackFolders folders({{"rv", "Ravine"}, {"fl", "Flats"}});
    std::string log = folders.user / "log.txt";
    LogStartsOver over;
    VoskLog(("VOSK_LOGFILE=" + log).c_str(), 0);
    TrackListBuild();
    TrackChoiceFill();
    ConsoleClear();
    TrackChoiceStartup("nowhere", "rv");
    EXPECT_STREQ(TrackList.folders[SettingsStore.trackChoice.index], "rv");
    const char* line = "Unknown track 'nowhere': racing on the configured track";
    EXPECT_NE(ReadWholeFile(log).find(line), std::string::npos);
    int lines = 0;
    for (const auto& held : ConsoleRing.lines)
        lines += std::string(held).find(line) != std::string::npos;
    EXPECT_EQ(lines, 1);

    // A listed one is taken without a word.
    ConsoleClear();
    TrackChoiceStartup("fl", "rv");
    EXPECT_STREQ(TrackList.folders[SettingsStore.trackChoice.index], "fl");
    for (const auto& held : ConsoleRing.lines)
        EXPECT_EQ(held[0], 0);
}
