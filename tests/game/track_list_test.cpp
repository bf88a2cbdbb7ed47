#include "common/data_names.h"
#include "common/program_values.h"
#include "game/track_list.h"
#include "platform/vosk_base.h"
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Track folders in folder 1 (ZQ_HOME); each pair is folder, desc (null: none).
struct TrackFolders {
    TempDir user, home;
    TrackFolders(std::initializer_list<std::pair<const char*, const char*>> tracks)
    {
        setenv("XDG_DATA_HOME", user.path.c_str(), 1);
        setenv("ZQ_HOME", home.path.c_str(), 1);
        DataNamesReset();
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
    VoskLog(("VOSK_LOGFILE=" + log).c_str(), 0);
    DebugLevel = 1;
    TrackListBuild();
    std::string text = ReadWholeFile(log);
    size_t flats = text.find("] fl -> Flats\n"), ravine = text.find("] rv -> Ravine\n");
    EXPECT_NE(flats, std::string::npos) << text;
    EXPECT_NE(ravine, std::string::npos) << text;
    EXPECT_LT(flats, ravine);
}
