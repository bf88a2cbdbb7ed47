// The clearing up after a killed save, on journals a player's folder may
// hold: only temporaries of the journal's own writer, inside its folder,
// are renamed; everything else a journal names is left alone.
#include "common/data_save.h"
#include "tests/support/temp_dir.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

// Returns the pid of a process that has already ended, by forking a child and reaping it. Names
// built from it look like those of a killed writer.
std::string GonePid()
{
    pid_t pid = fork();
    // The child leaves through _exit, so it runs no exit handlers and doesn't flush output buffers
    // copied from the test process.
    if (pid == 0)
        _exit(0);
    // Until it is waited for, an ended child stays a zombie and its pid still counts as in use.
    waitpid(pid, nullptr, 0);
    return std::to_string(pid);
}

TEST(DataSaveRecover, AJournalRenamesOnlyItsOwnWritersTemporaries)
{
    TempDir dir;
    std::string gone = GonePid(), other = GonePid(), mine = std::to_string(getpid());
    std::string track = dir / "track";
    std::filesystem::create_directories(track + "/sub");
    WriteWholeFile(dir / "outside", "old");
    // This lies one level above the folder being recovered. The journal below names it twice,
    // through "../" and by absolute path, and neither may reach it.
    WriteWholeFile(dir / ("outside." + gone + "-3.tmp"), "new outside");
    WriteWholeFile(track + "/a", "old a");
    WriteWholeFile(track + "/a." + gone + "-1.tmp", "new a");
    WriteWholeFile(track + "/sub/b." + gone + "-2.tmp", "new b");
    WriteWholeFile(track + "/c", "old c");
    WriteWholeFile(track + "/c." + other + "-4.tmp", "someone else's c");
    // After the heading line comes one temporary per line, relative to the journal's folder. The
    // first two should be renamed, the next three refused, and the last has no file behind it,
    // which must not upset the rest.
    WriteWholeFile(track + "/save." + gone + "-5.journal",
                   "trelmo save\na." + gone + "-1.tmp\nsub/b." + gone + "-2.tmp\n../outside." + gone + "-3.tmp\n" +
                       dir.path.string() + "/outside." + gone + "-3.tmp\nc." + other + "-4.tmp\nmissing." + gone + "-6.tmp\n");
    // A running writer's journal and temporary, and a journal that is not one.
    WriteWholeFile(track + "/save." + mine + "-1.journal", "trelmo save\nd." + mine + "-2.tmp\n");
    WriteWholeFile(track + "/d." + mine + "-2.tmp", "new d");
    WriteWholeFile(track + "/save." + other + "-7.journal", "rm -rf /\n");

    DataSaveRecoverFolder(track.c_str(), 1);
    EXPECT_EQ(ReadWholeFile(track + "/a"), "new a");
    EXPECT_EQ(ReadWholeFile(track + "/sub/b"), "new b");
    EXPECT_EQ(ReadWholeFile(track + "/c"), "old c");
    EXPECT_EQ(ReadWholeFile(dir / "outside"), "old");
    EXPECT_TRUE(std::filesystem::exists(dir / ("outside." + gone + "-3.tmp")));
    // The temporary of the other ended writer is removed, not renamed over "c": being listed in a
    // journal of a different pid doesn't make it part of that save.
    EXPECT_FALSE(std::filesystem::exists(track + "/c." + other + "-4.tmp"));
    EXPECT_FALSE(std::filesystem::exists(track + "/save." + gone + "-5.journal"));
    // A journal with the wrong heading is removed too once its writer has ended, while the running
    // writer's stays.
    EXPECT_FALSE(std::filesystem::exists(track + "/save." + other + "-7.journal"));
    EXPECT_TRUE(std::filesystem::exists(track + "/save." + mine + "-1.journal"));
    EXPECT_EQ(ReadWholeFile(track + "/d." + mine + "-2.tmp"), "new d");
    EXPECT_FALSE(std::filesystem::exists(track + "/d"));
}

// The names are this program's exactly: a pid and a counter, nothing more.
TEST(DataSaveRecover, NamesFollowTheExactPattern)
{
    struct NameCase {
        const char* name;
        int temporary, journal, pid;
    };
    // A pid of 0 or one too large for an int is refused, as is an empty name before the pid. The
    // last suffix decides: "save.77-2.journal.5-6.tmp" is a temporary of pid 5, not a journal of
    // 77.
    const NameCase cases[] = {
        {"config.123-4.tmp", 1, 0, 123}, {"terrain.png.9-1.tmp", 1, 0, 9}, {".123-4.tmp", 0, 0, 0},
        {"config.tmp", 0, 0, 0},         {"config.123.tmp", 0, 0, 0},      {"config.12a-4.tmp", 0, 0, 0},
        {"config.-4.tmp", 0, 0, 0},      {"config.4-.tmp", 0, 0, 0},       {"config.0-1.tmp", 0, 0, 0},
        {"save.77-2.journal", 0, 1, 77}, {"save.journal", 0, 0, 0},        {"xsave.77-2.journal", 0, 0, 0},
        {"save.77-2.journal.5-6.tmp", 1, 0, 5}, {"config.99999999999-1.tmp", 0, 0, 0},
    };
    for (const NameCase& c : cases) {
        int pid = 0;
        EXPECT_EQ(DataSaveTemporaryName(c.name, &pid), c.temporary) << c.name;
        int journalPid = 0;
        EXPECT_EQ(DataSaveJournalName(c.name, &journalPid), c.journal) << c.name;
        // For a name of neither kind this reads journalPid, which must still be 0.
        EXPECT_EQ(c.temporary ? pid : journalPid, c.pid) << c.name;
    }
}

} // namespace
