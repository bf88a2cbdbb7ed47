/*
 * Checks how data files are told apart and how much of them may be loaded. A name is resolved to a
 * DataFileId, and the failed-file list matches on that identity plus a generation number, so a
 * file is skipped only while it is unchanged and the generation is the same. The budget tests
 * charge amounts per kind and owner against fixed bounds and compare the console lines of
 * refusals. Budget use and the current owner are process-wide, so each test that charges resets
 * the budget before it starts and after it ends.
 */
#include "common/data_file_id.h"
#include "common/failed_files.h"
#include "common/load_budget.h"
#include "tests/common/data_fixture.h"
#include "tests/support/console_watch.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <string>
#include <vector>
#include <sys/stat.h>

namespace {

// A failed lookup is reported but does not stop the calling test, which goes on with the id as the
// lookup left it.
DataFileId IdOf(const std::string& name)
{
    DataFileId id{};
    EXPECT_TRUE(DataFileIdOfName(name.c_str(), &id)) << name;
    return id;
}

} // namespace

TEST(DataFileId, SpellingsOfOneFileShareOneIdentity)
{
    DataFolders folders;
    folders.Put(0, "pics/one.png", "one");
    folders.Put(0, "pics/two.png", "two");
    folders.Put(1, "a.qrb", ArchiveOf({{"m/x.ppm", "xx"}, {"m/y.ppm", "yy"}}));
    DataFileId one = IdOf("@pics/one.png");
    // A leading "./", a doubled slash, an inner "/./" and other letter case must all lead to the
    // same file.
    for (const char* spelling : {"@./pics/one.png", "@pics//one.png", "@././pics/./one.png", "@PICS/One.PNG"})
        EXPECT_TRUE(DataFileIdSame(IdOf(spelling), one)) << spelling;
    // The full path of the per-user file, without "@", names the same file as the data name does.
    EXPECT_TRUE(DataFileIdSame(IdOf(folders.UserFolder() + "pics/one.png"), one));
    EXPECT_FALSE(DataFileIdSame(IdOf("@pics/two.png"), one));

    DataFileId x = IdOf("@m/x.ppm"), y = IdOf("@m/y.ppm");
    EXPECT_TRUE(DataFileIdSame(IdOf("@M/X.PPM"), x));
    EXPECT_FALSE(DataFileIdSame(x, y));  // one archive, two members
    // The size is that of the member's own two bytes, "xx", not that of the archive around it.
    EXPECT_EQ(x.size, 2);
    DataFileId none{};
    EXPECT_FALSE(DataFileIdOfName("@pics/three.png", &none));
}

TEST(FailedFiles, SameUnchangedFileOnlyAndForgottenByANewGeneration)
{
    DataFolders folders;
    std::string path = folders.Put(0, "bad.png", "damaged");
    FailedFiles failed{};
    DataFileId id = IdOf("@bad.png");
    EXPECT_FALSE(FailedFilesHas(&failed, id, 1));
    FailedFilesAdd(&failed, id, 1, "Can't read bad.png");
    // The identity is taken afresh from another spelling, so the entry is found by file and not by
    // name.
    const FailedFile* known = FailedFilesFind(&failed, IdOf("@./bad.png"), 1);
    ASSERT_NE(known, nullptr);
    EXPECT_EQ(known->message, "Can't read bad.png");
    EXPECT_FALSE(FailedFilesHas(&failed, id, 2));  // a new track load
    // Recorded again under generation 2, so that the next check can only miss because the file
    // itself has changed.
    FailedFilesAdd(&failed, id, 2);

    WriteWholeFile(path, "mended, and longer");  // size and time change
    EXPECT_FALSE(FailedFilesHas(&failed, IdOf("@bad.png"), 2));
    FailedFilesAdd(&failed, IdOf("@bad.png"), 2);
    EXPECT_TRUE(FailedFilesHas(&failed, IdOf("@bad.png"), 2));

    // Same size, a new time.
    struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
    // UTIME_OMIT leaves the access time alone and the size stays as it was, so the modification
    // time alone must make this a different file.
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_FALSE(FailedFilesHas(&failed, IdOf("@bad.png"), 2));
}

TEST(LoadBudget, ChargesUpToTheBoundAndGivesBack)
{
    LoadBudgetReset();
    for (int kind = 0; kind < LoadBudgetKindCount; ++kind) {
        const LoadBudgetRow& row = LoadBudgetRows[kind];
        for (int owner = 0; owner < LoadOwnerCount; ++owner)
            EXPECT_GE(row.bound[owner], 20 * row.gameOwn[owner]) << row.name << " " << owner;
    }
    int64_t bound = LoadBudgetBound(LoadBudgetImageBytes, LoadOwnerStartup);
    // This leaves room for exactly 10: 10 more would fit, 11 are refused, and so is a negative
    // amount. Refused charges add nothing, so the use below is still bound - 10.
    EXPECT_TRUE(LoadBudgetCharge(LoadBudgetImageBytes, LoadOwnerStartup, bound - 10, "a", 0));
    EXPECT_TRUE(LoadBudgetFits(LoadBudgetImageBytes, LoadOwnerStartup, 10));
    EXPECT_FALSE(LoadBudgetCharge(LoadBudgetImageBytes, LoadOwnerStartup, 11, "b", 0));
    EXPECT_FALSE(LoadBudgetCharge(LoadBudgetImageBytes, LoadOwnerStartup, -1, "c", 0));
    EXPECT_EQ(LoadBudgetUsed(LoadBudgetImageBytes, LoadOwnerStartup), bound - 10);
    EXPECT_EQ(LoadBudgetUsed(LoadBudgetModelVertices, LoadOwnerStartup), 0);  // kinds apart
    LoadBudgetRelease(LoadBudgetImageBytes, LoadOwnerStartup, bound - 10);
    // The same name and amount were refused above; a refusal is not remembered once there is room.
    EXPECT_TRUE(LoadBudgetCharge(LoadBudgetImageBytes, LoadOwnerStartup, 11, "b", 0));
    LoadBudgetReset();
    EXPECT_EQ(LoadBudgetUsed(LoadBudgetImageBytes, LoadOwnerStartup), 0);
}

namespace {

const LoadBudgetOwner Owners[] = {LoadOwnerStartup, LoadOwnerTrack, LoadOwnerRiders};

// The expected line is built from the program's own name tables, so it cannot reveal a wrong word
// in them; EachLineNamesItsOwnersBudget spells the words out for that.
std::string Line(LoadBudgetKind kind, LoadBudgetOwner owner)
{
    const LoadBudgetRow& row = LoadBudgetRows[kind];
    return "'player.file' would take the " + std::string(LoadBudgetOwnerNames[owner]) + " " + row.name +
           " budget past " + std::to_string(row.bound[owner]) + " " + row.unit + "; not loaded";
}

} // namespace

// For every kind: one owner's files filling its budget refuse its next
// file with one line, while a file of each other owner and a file of the
// game's own still load.
TEST(LoadBudget, OneOwnerFullRefusesNoOtherOwnerNorTheGamesOwn)
{
    for (int k = 0; k < LoadBudgetKindCount; ++k) {
        auto kind = (LoadBudgetKind)k;
        const LoadBudgetRow& row = LoadBudgetRows[kind];
        for (LoadBudgetOwner full : Owners) {
            SCOPED_TRACE(std::string(row.name) + ", owner " + std::to_string(full));
            LoadBudgetReset();
            // The sum over all owners is charged to one owner below, which is more than its own
            // row figure whenever another owner's figure is above 0.
            int64_t own = 0;  // the game's own figure over every owner
            for (int64_t figure : row.gameOwn)
                own += figure;
            ASSERT_TRUE(LoadBudgetCharge(kind, full, row.bound[full], "player.file", 0));
            // The watch starts after the budget is filled, so it sees only the refusal that
            // follows.
            ConsoleWatch console;
            EXPECT_FALSE(LoadBudgetCharge(kind, full, 1, "player.file", 0));
            EXPECT_EQ(console.Lines(), std::vector<std::string>{Line(kind, full)});
            // The last argument, 1, marks a file of the game's own: it is let in past the bound,
            // yet its amount still counts as used.
            EXPECT_TRUE(LoadBudgetCharge(kind, full, own, "shipped.file", 1));
            // A charge of 0 is accepted even now, with the use already above the bound.
            EXPECT_TRUE(LoadBudgetCharge(kind, full, 0, "player.file", 0));
            for (LoadBudgetOwner other : Owners)
                EXPECT_TRUE(other == full || LoadBudgetCharge(kind, other, row.bound[other], "player.file", 0))
                    << other;
            EXPECT_EQ(LoadBudgetUsed(kind, full), row.bound[full] + own);
            // Given back, the room is the owner's again.
            LoadBudgetRelease(kind, full, own + 1);
            // The use was bound + own, and giving back own + 1 leaves bound - 1, so exactly one
            // unit fits.
            EXPECT_TRUE(LoadBudgetCharge(kind, full, 1, "player.file", 0));
        }
    }
    LoadBudgetReset();
}

// A budget line says whose budget a file would take past its bound, in one
// style for every kind and owner.
TEST(LoadBudget, EachLineNamesItsOwnersBudget)
{
    // The wording is written out here and not read from the tables, so a changed name or unit
    // there fails this test.
    const struct {
        LoadBudgetKind kind;
        LoadBudgetOwner owner;
        const char* budget;  // as the line names it
        const char* unit;
    } cases[] = {
        {LoadBudgetImageBytes, LoadOwnerStartup, "start-up image", "bytes"},
        {LoadBudgetImageBytes, LoadOwnerTrack, "track's image", "bytes"},
        {LoadBudgetImageBytes, LoadOwnerRiders, "riders' image", "bytes"},
        {LoadBudgetModelVertices, LoadOwnerTrack, "track's model vertex", "vertices"},
        {LoadBudgetModelTriangles, LoadOwnerRiders, "riders' model triangle", "triangles"},
        {LoadBudgetSoundSamples, LoadOwnerRiders, "riders' sample", "bytes"},
        {LoadBudgetSoundSamples, LoadOwnerStartup, "start-up sample", "bytes"},
        {LoadBudgetDecalArea, LoadOwnerTrack, "track's decal area", "square feet"},
    };
    for (const auto& c : cases) {
        LoadBudgetReset();
        const int64_t bound = LoadBudgetBound(c.kind, c.owner);
        ASSERT_TRUE(LoadBudgetCharge(c.kind, c.owner, bound, "@first", 0));
        ConsoleWatch console;
        EXPECT_FALSE(LoadBudgetCharge(c.kind, c.owner, 1, "@mine.file", 0));
        EXPECT_EQ(console.Lines(), std::vector<std::string>{"'@mine.file' would take the " + std::string(c.budget) +
                                                            " budget past " + std::to_string(bound) + " " + c.unit +
                                                            "; not loaded"});
    }
    LoadBudgetReset();
}

TEST(LoadBudget, OwnerScopesNestAndRestore)
{
    LoadBudgetReset();
    EXPECT_EQ(LoadBudgetOwnerNow(), LoadOwnerStartup);
    {
        LoadBudgetOwnerScope track(LoadOwnerTrack);
        EXPECT_EQ(LoadBudgetOwnerNow(), LoadOwnerTrack);
        {
            LoadBudgetOwnerScope riders(LoadOwnerRiders);
            EXPECT_EQ(LoadBudgetOwnerNow(), LoadOwnerRiders);
        }
        // The inner scope's end brings back the owner that was set before it, the track, and not
        // the start-up default.
        EXPECT_EQ(LoadBudgetOwnerNow(), LoadOwnerTrack);
    }
    EXPECT_EQ(LoadBudgetOwnerNow(), LoadOwnerStartup);
}

// The game's own data is what the game's data folder holds, loose or in an
// archive there; a file of the per-user folder is the player's, also when
// it overrides a shipped name, and so is a plain path or an archive the
// player put in the per-user folder.
TEST(LoadBudget, GameOwnIsTheGameDataFolderNotThePerUserOne)
{
    DataFolders folders;
    folders.Put(1, "shipped.png", "game");
    folders.Put(1, "both.png", "game");
    folders.Put(0, "both.png", "player");
    folders.Put(0, "mine.png", "player");
    folders.Put(1, "zzzz.qrb", ArchiveOf({{"packed.png", "game"}}));
    folders.Put(0, "aaaa.qrb", ArchiveOf({{"theirs.png", "player"}}));
    // This file lies in the same folder as shipped.png but is opened by its full path and not by
    // an "@" name. That alone makes it count as the player's.
    const std::string plain = folders.Put(1, "plain.png", "game");
    const struct {
        std::string name;
        int gameOwn;
    } cases[] = {
        {"@shipped.png", 1}, {"@both.png", 0}, {"@mine.png", 0}, {"@packed.png", 1}, {"@theirs.png", 0}, {plain, 0},
    };
    for (const auto& c : cases) {
        DataFileId id = {};
        ASSERT_TRUE(DataFileIdOfName(c.name.c_str(), &id)) << c.name;
        EXPECT_EQ(id.gameOwn, c.gameOwn) << c.name;
        DataFileHolder stream(DataFileOpen(c.name.c_str(), "rb"));
        // The open stream must report the same origin as the lookup by name did.
        ASSERT_TRUE(DataFileIdOf(stream.get(), &id));
        EXPECT_EQ(id.gameOwn, c.gameOwn) << c.name;
    }
}
