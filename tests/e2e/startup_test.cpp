/*
 * Starts the built programs as separate processes and judges each start by its error output, exit
 * code and log file. The environment steers each run: XDG_DATA_HOME or HOME places the per-user
 * folder, ZQ_HOME names a folder to take game data from, and the fixture program accepts an
 * archive there only if its digest is the one in TRELMO_TEST_DATA_DIGEST. Starts that should
 * succeed go through RunGameToClose with a window; those that must stop by themselves go through
 * RunProgram without one.
 */
#include "tests/e2e/program_run.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace {

// The log begins with the two lines the platform writes when it opens it.
void ExpectLogStarted(const std::string& log, const std::string& path)
{
    size_t firstEnd = log.find('\n');
    // An ASSERT here leaves only this helper; the calling test goes on to its own checks.
    ASSERT_NE(firstEnd, std::string::npos) << log;
    // Searched for within the line, since other text stands before the bracket. The path must be
    // spelled exactly as the test built it.
    EXPECT_NE(log.substr(0, firstEnd).find("] Logfile \"" + path + "\" opened"), std::string::npos) << log;
    size_t secondEnd = log.find('\n', firstEnd + 1);
    ASSERT_NE(secondEnd, std::string::npos) << log;
    // The length takes in the newline at secondEnd, which does no harm to a search.
    EXPECT_NE(log.substr(firstEnd + 1, secondEnd - firstEnd).find("] VOSK 0.31"), std::string::npos) << log;
}

} // namespace

TEST(Startup, GeneratedDataIsFoundBesideTheProgram)
{
    TempDir data;
    std::string log = data / "Trelmo/lastlog.txt";
    ProgramResult run =
        RunGameToClose(BuiltProgram("trelmo"), {}, WithWindow({{"XDG_DATA_HOME", data.path.string()}}), log);
    ExpectLogStarted(ReadWholeFile(log), log);
    // The generated data holds its tracks.
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, 0);
}

TEST(Startup, PerUserFolderFallsBackToHome)
{
    TempDir home;
    std::string log = home / ".local/share/Trelmo/lastlog.txt";
    // Only HOME is handed over here, so the log has to turn up under .local/share, the usual place
    // when XDG_DATA_HOME is not set.
    ProgramResult run = RunGameToClose(BuiltProgram("trelmo"), {}, WithWindow({{"HOME", home.path.string()}}), log);
    ExpectLogStarted(ReadWholeFile(log), log);
    EXPECT_EQ(run.exitCode, 0);
}

TEST(Startup, DataWithoutTracksIsAFailure)
{
    TempDir data, home;
    // The digest will match, so the archive itself is accepted. A folder with a desc but no
    // terrain.hf does not count as a track, which gives a different message from missing data.
    std::string archive = ArchiveOf({{"notes.txt", "no track here"}, {"flatland/desc", "Flat Land\n"}});
    WriteWholeFile(home / "zzzz.qrb", archive);
    ProgramResult run = RunProgram(BuiltProgram("trelmo_fixture_game"), {},
                                   {{"XDG_DATA_HOME", data.path.string()},
                                    {"ZQ_HOME", home.path.string()},
                                    {"TRELMO_TEST_DATA_DIGEST", IdentityOf(archive)}});
    EXPECT_EQ(run.err, "No tracks found\n");
    EXPECT_EQ(run.exitCode, 1);
}

TEST(Startup, MissingGameDataIsAFailure)
{
    TempDir data, empty;
    // ZQ_HOME points at an empty folder, and the generated data that the first test finds beside
    // the program must not be used in its place.
    ProgramResult run = RunProgram(BuiltProgram("trelmo"), {},
                                   {{"XDG_DATA_HOME", data.path.string()}, {"ZQ_HOME", empty.path.string()}});
    EXPECT_EQ(run.err, "Problem starting Trelmo: Can't find game data\n");
    EXPECT_EQ(run.exitCode, 1);
    // The log was pointed at the per-user folder before the search.
    std::string log = data / "Trelmo/lastlog.txt";
    ExpectLogStarted(ReadWholeFile(log), log);
}

// A folder or a FIFO where the archive should be: refused, never read.
TEST(Startup, NonRegularArchiveIsNotGameData)
{
    for (int fifo : {0, 1}) {
        TempDir data, home;
        std::string archive = home / "zzzz.qrb";
        // Both calls return 0 on success, so one check serves for either. Opening a FIFO for
        // reading normally blocks until a writer comes, so a program that tried it would hang here
        // instead of failing.
        ASSERT_EQ(fifo ? mkfifo(archive.c_str(), 0600) : mkdir(archive.c_str(), 0700), 0);
        ProgramResult run = RunProgram(BuiltProgram("trelmo"), {},
                                       {{"XDG_DATA_HOME", data.path.string()}, {"ZQ_HOME", home.path.string()}});
        EXPECT_EQ(run.err, "Problem starting Trelmo: Can't find game data\n");
        EXPECT_EQ(run.exitCode, 1);
    }
}

TEST(Startup, FixtureArchiveWithATrackStandsIn)
{
    TempDir data, home;
    std::string archive = ArchiveOf({{"flatland/terrain.hf", "heights"}, {"flatland/desc", "Flat Land\r\n"}});
    WriteWholeFile(home / "zzzz.qrb", archive);
    std::map<std::string, std::string> environment = {{"XDG_DATA_HOME", data.path.string()},
                                                      {"ZQ_HOME", home.path.string()},
                                                      {"TRELMO_TEST_DATA_DIGEST", IdentityOf(archive)}};
    ProgramResult run =
        RunGameToClose(BuiltProgram("trelmo_fixture_game"), {}, WithWindow(environment), data / "Trelmo/lastlog.txt");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, 0);

    // The wrong digest finds nothing.
    environment["TRELMO_TEST_DATA_DIGEST"] = IdentityOf("other data");
    // The archive on disk is unchanged and only the digest differs, so the digest alone decides
    // this outcome.
    run = RunProgram(BuiltProgram("trelmo_fixture_game"), {}, environment);
    EXPECT_EQ(run.err, "Problem starting Trelmo: Can't find game data\n");
    EXPECT_EQ(run.exitCode, 1);
}

// A player's own track in the per-user folder joins the generated data.
TEST(Startup, LooseTrackInThePerUserFolderIsListed)
{
    TempDir data;
    std::filesystem::create_directories(data / "Trelmo/mytrack");
    // These bytes are no gzip stream, yet the start must stay silent and end with 0.
    WriteWholeFile(data / "Trelmo/mytrack/terrain.hf.gz", "not read yet");
    ProgramResult run = RunGameToClose(BuiltProgram("trelmo"), {}, WithWindow({{"XDG_DATA_HOME", data.path.string()}}),
                                       data / "Trelmo/lastlog.txt");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, 0);
}
