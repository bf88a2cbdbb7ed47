// "@config" as a player meets it: written at the end of a run, read at the
// start of the next.
#include "tests/e2e/program_run.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The game on a fixture archive that holds one track, so start-up runs to
// its end; the per-user folder is a fresh one.
struct OneTrackGame {
    // Each object has its own pair of folders, so runs of one game share their saved state and
    // runs of two games never do.
    TempDir data, home;
    std::map<std::string, std::string> environment;
    OneTrackGame()
    {
        // The archive is held as one string because the same bytes go to disk and into the digest;
        // with a digest of other bytes the program finds no game data.
        std::string archive = ArchiveOf({{"flatland/terrain.hf", "heights"}, {"flatland/desc", "Flat Land\n"}});
        WriteWholeFile(home / "zzzz.qrb", archive);
        environment = {{"XDG_DATA_HOME", data.path.string()},
                       {"ZQ_HOME", home.path.string()},
                       {"TRELMO_TEST_DATA_DIGEST", IdentityOf(archive)}};
        // Made ahead of the first run so that a test can put a config here before the program
        // starts.
        std::filesystem::create_directories(data / "Trelmo");
    }
    std::string Config() const { return data / "Trelmo/config"; }
    // Empty error output and exit code 0 show that the run closed in order, so a config read
    // afterwards is what a normal end saves.
    void Run() const
    {
        ProgramResult run = RunGameToClose(BuiltProgram("trelmo_fixture_game"), {}, WithWindow(environment),
                                           data / "Trelmo/lastlog.txt");
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.exitCode, 0);
    }
};

void ExpectLines(const std::string& text, const std::vector<std::string>& lines)
{
    // The newline put before the text lets its very first line match, and the one after each
    // wanted line rules out longer values: "xres=640" does not match "xres=6400". Order and extra
    // lines do not matter.
    for (const std::string& line : lines)
        EXPECT_NE(("\n" + text).find("\n" + line + "\n"), std::string::npos) << line;
}

} // namespace

TEST(SettingsFile, AFirstRunSavesTheStartValues)
{
    OneTrackGame game;
    game.Run();
    std::string config = ReadWholeFile(game.Config());
    // The configured "ravorireve" is not among the fixture's tracks: the "Track"
    // choice stays on its first entry, and that is what is saved.
    ExpectLines(config, {"xres=640", "track=flatland", "slot19=Human", "bike=450sxf(2011)", "name=Rookie Rider",
                         "server_name=localhost", "video_mode=Default Fullscreen",
                         // the Compatibility column
                         "ground_detail=70.000000", "ground_texture_detail=9.000000", "ground_texture_dim=64x64",
                         "ground_mipmaps=Yes", "texture_compress=No", "render_texture=Software", "use_shader=Yes",
                         "model_detail=50.000000", "model_texture_detail=9.000000", "roost_density=1000.000000",
                         "lens_flare=Yes", "reflections=Yes",
                         // Stability 100
                         "stability=100.000000", "leveling=20.000000", "roll_damping=80.000000",
                         "roll_limit_angle=35.000000", "roll_limit_factor=32.000000", "direct_steering=0.000000",
                         "slow_damping_factor=2.000000", "land_damping_falloff=0.250000",
                         "land_damping_factor=2.000000", "restricted_lock=5.000000", "throttle_key=(k)x"});
}

TEST(SettingsFile, ASeededFileComesBackAsReadAndThenStays)
{
    OneTrackGame game;
    // The two lengths stand on either side of the limit: 126 characters come back whole, while 127
    // come back as an empty value, not a shortened one.
    std::string hist126(126, 'a'), hist127(127, 'b');
    // Good and bad lines are mixed. The spaces round the equals sign leave xres at 640, the
    // unknown skill ends as Novice and nan ends as 110.
    WriteWholeFile(game.Config(), "xres = 800\nlaps=75\nlaps=many\nskill=expert\nrecord=Yes\r\n"
                                  "throttle_key=(0.000000,1.000000)joy.axis[1]\nfront_brake_key=(k)x\n"
                                  "rear_brake_key=x\nleft_key=(abc\nstability=50\nuse_fbo=No\nslot05=Robot\n"
                                  "server_name_hist02=" + hist126 + "\nserver_name_hist03=" + hist127 +
                                  "\nfov=nan\ntrack=flatland\n");
    game.Run();
    std::string config = ReadWholeFile(game.Config());
    // Some values move others: roll_damping is 80 at stability 100 and 65 here at 50. A key with
    // no usable prefix gains "(k)", even the half-open "(abc".
    ExpectLines(config, {"xres=640", "laps=50.000000", "skill=Novice", "record=Yes",
                         "throttle_key=(0.000000,1.000000)joy.axis[1]", "front_brake_key=(k)x",
                         "rear_brake_key=(k)x", "left_key=(k)(abc", "stability=50.000000", "roll_damping=65.000000",
                         "render_texture=Hardware/Copy", "slot05=Robot", "server_name_hist02=" + hist126,
                         "server_name_hist03=", "fov=110.000000", "track=flatland"});

    // The second run reads what the first one saved and must write the same bytes, so "(k)(abc"
    // may not gain another prefix.
    game.Run();
    EXPECT_EQ(ReadWholeFile(game.Config()), config);
}
