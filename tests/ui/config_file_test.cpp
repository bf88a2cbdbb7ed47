/*
 * Checks how ConfigRead and ConfigWrite move the global settings store to and from the "config"
 * file in a test's own user folder. A table feeds single lines to the reader and probes the store
 * afterwards; other tests save, restore the store and read back, so that a match proves the read
 * did its work. The last tests interrupt or block a save and check that what stood at the path
 * survives. Saves go through a temporary file beside the real one, which DataSaveRecoverAll clears
 * after a kill.
 */
#include "common/data_save.h"
#include "tests/support/console_watch.h"
#include "tests/support/gzip_padded.h"
#include "tests/ui/settings_fixture.h"
#include "ui/config_file.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr SettingsStoreRecord& C = SettingsStore;

// Turns a binding into text the table can compare. A key name is looked at first, so an axis shows
// only when no key is set.
std::string Binding(KeyBindingId id)
{
    const KeyBinding& b = C.bindings[id];
    if (b.keyName)
        return std::string("key ") + b.keyName;
    if (b.axisName)
        return "axis " + std::to_string(b.rangeLow) + " " + std::to_string(b.rangeHigh) + " " + b.axisName;
    return "unbound";
}

// Gives six decimals, so 50 becomes "50.000000" and values are compared to that precision.
std::string Number(double value) { return std::to_string(value); }

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(Config, LinesOfTheFileSetTheirSettings)
{
    SettingsFolders folders;
    StoreSnapshot initial;
    // 126 characters is the longest history entry the reader takes; with 127 the entry stays
    // empty.
    std::string hist126(126, 'h'), hist127(127, 'H');
    // Each case starts from the initial store, so a refused line shows the initial value. With
    // "xres = 800" the width stays 640, while "yres=600x" reads as 600. Out-of-range laps are
    // limited, 75 to 50, but "many" leaves the 5 alone. One line may reach two records, so some
    // probes join both: stability=50 also moves roll damping to 65.
    struct Case {
        std::string lines;
        // A function rather than a string, since it has to look at the store after ConfigRead; a
        // string would be fixed while the table is built.
        std::function<std::string()> probe;
        std::string expected;
        std::string printed = "";  // the console line, when one
        int64_t packedTo = 0;      // set: only a "config.gz", the lines then spaces to this length
    } cases[] = {
        {"xres = 800\n", [] { return std::to_string(C.xres); }, "640"},
        {"xres=800\nyres=600x\n", [] { return std::to_string(C.xres) + "x" + std::to_string(C.yres); }, "800x600"},
        {"xres= +800\nyres=\t-12\n", [] { return std::to_string(C.xres) + "x" + std::to_string(C.yres); },
         "800x-12"},
        // Past int, or no digit after the sign: refused.
        {"xres=2147483648\nyres=+-5\n", [] { return std::to_string(C.xres) + "x" + std::to_string(C.yres); },
         "640x480"},
        {"xres=-2147483648\nyres=- 5\n", [] { return std::to_string(C.xres) + "x" + std::to_string(C.yres); },
         "-2147483648x480"},
        {"laps=75\n", [] { return Number(C.laps.value); }, Number(50)},
        {"laps=many\n", [] { return Number(C.laps.value); }, Number(5)},
        {"skill=expert\n", [] { return std::to_string(C.robotSkill.index); }, "0"},
        {"skill=Expert\n", [] { return std::to_string(C.robotSkill.index); }, "2"},
        {"record=Yes\r\n", [] { return std::to_string(C.recordDemo.index); }, "1"},
        {"throttle_key=(0.000000,1.000000)joy.axis[1]\n", [] { return Binding(BindThrottle); },
         "axis 0.000000 1.000000 joy.axis[1]"},
        {"throttle_key=(k)x\n", [] { return Binding(BindThrottle); }, "key x"},
        {"throttle_key=x\n", [] { return Binding(BindThrottle); }, "key x"},
        {"throttle_key=(abc\n", [] { return Binding(BindThrottle); }, "key (abc"},
        {"throttle_key=(nan,1)joy.axis[1]\n", [] { return Binding(BindThrottle); }, "key x"},
        {"stability=50\n", [] { return Number(C.setup.stability.value) + " " + Number(C.setup.rollDamping.value); },
         Number(50) + " " + Number(65)},
        {"use_fbo=No\n", [] { return std::to_string(C.useFbo.index) + std::to_string(C.renderTexture.index); }, "01"},
        {"use_fbo=maybe\n", [] { return std::to_string(C.useFbo.index) + std::to_string(C.renderTexture.index); },
         "12"},
        {"render_texture=Software\n", [] { return std::to_string(C.renderTexture.index); }, "0"},
        {"slot05=Robot\n", [] { return std::to_string(C.gates[5].index); }, "2"},
        {"server_name_hist03=" + hist126 + "\n", [] { return std::string(C.serverHistory[3]); }, hist126},
        {"server_name_hist03=" + hist127 + "\n", [] { return std::string(C.serverHistory[3]); }, ""},
        {"fov=nan\n", [] { return Number(C.fov.value); }, Number(110)},
        {"track=mytrack\n", [] { return std::string(C.track); }, "mytrack"},
        {"server_name=race.example\nno equals here\nbogus=1\n", [] { return std::string(C.serverName.buffer); },
         "race.example"},
        // Only a gzip member: read up to its bound, past it not at all.
        {"xres=800\n", [] { return std::to_string(C.xres); }, "800", "", ConfigFileBytesMax},
        {"xres=800\n", [] { return std::to_string(C.xres); }, "640", "'@config' is larger than 1048576 bytes",
         ConfigFileBytesMax + 1},
    };
    std::string packed = folders.ConfigPath() + ".gz";
    for (const Case& c : cases) {
        initial.Restore();
        // Both names are cleared, so a file from the case before can't be the one that is read.
        std::filesystem::remove(folders.ConfigPath());
        std::filesystem::remove(packed);
        std::string file = c.packedTo ? packed : folders.ConfigPath();
        // The packed file is small on disk, but its contents unpack to packedTo bytes. At exactly
        // ConfigFileBytesMax the line is read; one byte more and the width stays 640.
        std::string bytes = c.packedTo ? GzipPadded(c.lines, c.packedTo) : c.lines;
        WriteWholeFile(file, bytes);
        ConsoleWatch console;
        ConfigRead();
        EXPECT_EQ(c.probe(), c.expected) << c.lines;
        // An empty printed text means no console line at all, not one blank line.
        EXPECT_EQ(console.Lines(), c.printed.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.printed});
        EXPECT_EQ(ReadWholeFile(file), bytes) << "left as it was";
    }
    std::filesystem::remove(packed);
}

TEST(Config, MissingFileChangesNothing)
{
    SettingsFolders folders;
    // Unlike the initial 640, so a read that fell back to defaults would show.
    C.xres = 1234;
    ConfigRead();
    EXPECT_EQ(C.xres, 1234);
}

namespace {

// A record of every kind away from its default.
void ChangeEveryKind()
{
    C.xres = 1024;
    C.drawFps = 1;
    C.spy = 1;
    C.track = "mytrack";
    C.billboardOptimizeLookahead = 3;
    C.recordDemo.index = 1;
    C.minutes.value = 12;
    C.gates[0].index = 4;
    C.videoMode.index = 1;
    MenuTextFieldSetString(&C.serverName, "race.example:4000");
    strcpy(C.serverHistory[0], "first.example");
    C.fov.value = 90;
    C.firstPersonHeight.value = 0.5;
    C.lensFlare.index = 0;
    // No key name but an axis name, so the binding is written in its range form:
    // (0.250000,1.000000)joy.axis[1].
    C.bindings[BindThrottle] = {"Throttle", nullptr, 0, "joy.axis[1]", nullptr, 0.25f, 1, {}};
    C.setup.bike.index = 12;
    MenuTextFieldSetString(&C.setup.name, "Fast Rider");
    MenuTextFieldSetString(&C.setup.number, "42");
    // Both sliders are set directly, so roll damping keeps 12 instead of following Stability. It
    // survives the read only if its line is applied after the stability line.
    C.setup.stability.value = 30;
    C.setup.rollDamping.value = 12;
    C.setup.riderMassDistribution.value = 0.45;
    C.setup.stopWheelies.index = 2;
}

} // namespace

// Every kind of record changed, saved, read into the store as it was at
// start and saved again: the same bytes, but for a history entry of 127
// characters, which is written and never read back.
TEST(Config, WhatIsWrittenReadsBackTheSame)
{
    SettingsFolders folders;
    // Has to be taken before ChangeEveryKind, as it is the store the file is later read into.
    StoreSnapshot fresh;
    ChangeEveryKind();
    std::string long127(127, 'q');
    // One character more than the reader accepts, so the writer and the reader differ on this
    // entry.
    strcpy(C.serverHistory[15], long127.c_str());
    C.bindings[BindScreenshot].keyName = nullptr;  // unbound: not written
    ConfigWrite();
    std::string first = ReadWholeFile(folders.ConfigPath());
    EXPECT_NE(first.find("server_name_hist15=" + long127 + "\n"), std::string::npos);
    EXPECT_NE(first.find("throttle_key=(0.250000,1.000000)joy.axis[1]\n"), std::string::npos);
    EXPECT_EQ(first.find("screenshot_key"), std::string::npos);
    EXPECT_NE(first.find("bike=kx250f(2009)\nname=Fast Rider\nnumber=42\n"), std::string::npos);

    fresh.Restore();
    // An unbound key leaves no line, so the file can't say that it was unbound. The restore
    // brought the default key back, and the second save would write a screenshot_key line that the
    // first lacks.
    C.bindings[BindScreenshot].keyName = nullptr;
    ConfigRead();
    ConfigWrite();
    std::string second = ReadWholeFile(folders.ConfigPath());
    std::string expected = first;
    // Only the value goes; the second save still writes "server_name_hist15=" with nothing after
    // it.
    expected.replace(expected.find(long127), long127.size(), "");
    EXPECT_EQ(second, expected);
}

// The whole file, byte for byte, as it is written and as it reads back.
TEST(Config, WrittenAsTheFixedText)
{
    SettingsFolders folders;
    StoreSnapshot fresh;
    // The path starts at the source folder, so the test doesn't depend on where it is run. A
    // deliberate change to the file's format or to ChangeEveryKind needs this text changed as
    // well.
    const std::string expected = ReadWholeFile(TRELMO_SOURCE_DIR "/tests/ui/config_written.txt");
    // Stops here if there is no reference text, rather than comparing against nothing.
    ASSERT_FALSE(expected.empty());
    ChangeEveryKind();
    ConfigWrite();
    EXPECT_EQ(ReadWholeFile(folders.ConfigPath()), expected);
    fresh.Restore();
    ConfigRead();
    ConfigWrite();
    EXPECT_EQ(ReadWholeFile(folders.ConfigPath()), expected);
}

// The whole file in its fixed order, from the initial store.
TEST(Config, WrittenInOrderWithTheConfiguredTrackBeforeAnyList)
{
    SettingsFolders folders;
    ConfigWrite();
    std::string text = ReadWholeFile(folders.ConfigPath());
    // Pieces of the file with gaps between them. What lies in a gap, such as most of the slot
    // lines, is not compared.
    std::vector<std::string> order = {"xres=640\nyres=480\ndraw_fps=0\ndraw_time=0\ndraw_ping=1\nspy=0\n"
                                      "track=ravorireve\nrecord=No\nskill=Novice\nminutes=0.000000\n"
                                      "laps=5.000000\nslot00=Empty\n", "slot17=Robot\nslot18=Robot\nslot19=Human\n",
                                      "slot39=Empty\nghost_fade_distance=10.000000\ntime_trial_abort=Yes\nbike=",
                                      "rider_mass_distribution=0.330000\nvideo_mode=Default Fullscreen\n"
                                      "server_name=localhost\nserver_name_hist00=\n",
                                      "server_name_hist15=\nground_detail=", "volume=10.000000\n"
                                      "playback_mode=Playback Only\nbillboard_optimize_lookahead=8\n"
                                      "throttle_key=(k)x\n",
                                      "rewind_key=(k)\\\n", "screenshot_key=(k)s\n"};
    // Searching backwards from position 0 can match only at the start, so nothing may come before
    // xres.
    ASSERT_EQ(text.rfind(order[0], 0), 0u) << text;
    size_t at = 0;
    for (const std::string& piece : order) {
        // The search goes on from the end of the last piece, so a piece that appears too early in
        // the file isn't found.
        size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece;
        at = found + piece.size();
    }
    // The last piece has to end the file, so no line may follow screenshot_key.
    EXPECT_EQ(at, text.size());
}

namespace {

// A save in a child under a file-size limit; the child's wait status.
int SaveUnderLimit(rlim_t limit, bool ignoreSignal)
{
    // The limit and the signal setting belong to a process, so they end with the child. The child
    // also gets a copy of the store, including the width the test has just set.
    pid_t child = fork();
    if (child == 0) {
        rlimit rl = {limit, limit};
        setrlimit(RLIMIT_FSIZE, &rl);
        // By default SIGXFSZ kills the process in the middle of a write. Ignored, the write fails
        // with an error instead, and ConfigWrite runs on to its own handling of that.
        if (ignoreSignal)
            signal(SIGXFSZ, SIG_IGN);
        ConfigWrite();
        // Leaves without exit handlers and without flushing output buffers copied from the parent,
        // which would otherwise be written twice.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

} // namespace

TEST(Config, AKilledOrFailedSaveLeavesTheOldFile)
{
    SettingsFolders folders;
    C.xres = 800;
    ConfigWrite();
    const std::string old = ReadWholeFile(folders.ConfigPath());
    C.xres = 1600;  // what the interrupted saves would have written
    // The full length of the new save: "1600" is one character longer than "800" and nothing else
    // differs. The limit size - 1 therefore cuts off just the last byte.
    const rlim_t size = old.size() + 1;
    // Nothing, one line ("xres=1600\n"), mid-line, one byte short.
    const rlim_t limits[] = {0, 10, 13, size - 1};
    for (rlim_t limit : limits) {
        int status = SaveUnderLimit(limit, false);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << limit;
        // Checked before the recovery runs, so the old file must have been left alone by the
        // killed save itself and not put back afterwards.
        EXPECT_EQ(ReadWholeFile(folders.ConfigPath()), old) << limit;
        // What start-up does after such a kill.
        DataSaveRecoverAll();

        status = SaveUnderLimit(limit, true);
        EXPECT_TRUE(WIFEXITED(status)) << limit;
        EXPECT_EQ(ReadWholeFile(folders.ConfigPath()), old) << limit;
        // The killed save's temporary is already cleared, so this shows that a save which fails
        // with an error removes its own.
        EXPECT_EQ(FolderEntries(folders.UserFolder()), std::vector<std::string>{"config"}) << limit;
    }
    EXPECT_NE(ReadWholeFile(folders.log).find("config"), std::string::npos);

    // A killed save leaves its temporary; the next one goes on beside it,
    // and start-up clears it.
    SaveUnderLimit(13, false);
    EXPECT_EQ(FolderEntries(folders.UserFolder()).size(), 2u);
    ConfigWrite();
    // The compared text is exactly the first 10 characters, enough to tell the new width from the
    // old 800.
    EXPECT_EQ(ReadWholeFile(folders.ConfigPath()).substr(0, 10), "xres=1600\n");
    EXPECT_EQ(FolderEntries(folders.UserFolder()).size(), 2u);
    DataSaveRecoverAll();
    EXPECT_EQ(FolderEntries(folders.UserFolder()), std::vector<std::string>{"config"});
}

TEST(Config, AFolderInPlaceOfTheFileFailsTheSave)
{
    SettingsFolders folders;
    // A folder at the config's own path lets the temporary be written but can't be replaced by a
    // file, so the save fails at its last step.
    std::filesystem::create_directories(folders.ConfigPath());
    ConfigWrite();
    EXPECT_TRUE(std::filesystem::is_directory(folders.ConfigPath()));
    EXPECT_EQ(FolderEntries(folders.UserFolder()), std::vector<std::string>{"config"});
    std::string log = ReadWholeFile(folders.log);
    EXPECT_NE(log.find("config"), std::string::npos) << log;
    // The log has to give the system's reason as well as the name of the file.
    EXPECT_NE(log.find(strerror(EISDIR)), std::string::npos) << log;
}
