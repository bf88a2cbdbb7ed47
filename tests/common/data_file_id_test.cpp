#include "common/data_file_id.h"
#include "common/failed_files.h"
#include "common/load_budget.h"
#include "tests/common/data_fixture.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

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
    for (const char* spelling : {"@./pics/one.png", "@pics//one.png", "@././pics/./one.png", "@PICS/One.PNG"})
        EXPECT_TRUE(DataFileIdSame(IdOf(spelling), one)) << spelling;
    EXPECT_TRUE(DataFileIdSame(IdOf(folders.UserFolder() + "pics/one.png"), one));
    EXPECT_FALSE(DataFileIdSame(IdOf("@pics/two.png"), one));

    DataFileId x = IdOf("@m/x.ppm"), y = IdOf("@m/y.ppm");
    EXPECT_TRUE(DataFileIdSame(IdOf("@M/X.PPM"), x));
    EXPECT_FALSE(DataFileIdSame(x, y));  // one archive, two members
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
    const FailedFile* known = FailedFilesFind(&failed, IdOf("@./bad.png"), 1);
    ASSERT_NE(known, nullptr);
    EXPECT_EQ(known->message, "Can't read bad.png");
    EXPECT_FALSE(FailedFilesHas(&failed, id, 2));  // a new track load
    FailedFilesAdd(&failed, id, 2);

    WriteWholeFile(path, "mended, and longer");  // size and time change
    EXPECT_FALSE(FailedFilesHas(&failed, IdOf("@bad.png"), 2));
    FailedFilesAdd(&failed, IdOf("@bad.png"), 2);
    EXPECT_TRUE(FailedFilesHas(&failed, IdOf("@bad.png"), 2));

    // Same size, a new time.
    struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_FALSE(FailedFilesHas(&failed, IdOf("@bad.png"), 2));
}

TEST(LoadBudget, ChargesUpToTheBoundAndGivesBack)
{
    LoadBudgetReset();
    for (int kind = 0; kind < LoadBudgetKindCount; ++kind) {
        const LoadBudgetRow& row = LoadBudgetRows[kind];
        EXPECT_GE(row.bound, 20 * row.gameOwn) << row.name;
    }
    int64_t bound = LoadBudgetRows[LoadBudgetImageBytes].bound;
    EXPECT_TRUE(LoadBudgetCharge(LoadBudgetImageBytes, bound - 10, "a"));
    EXPECT_TRUE(LoadBudgetFits(LoadBudgetImageBytes, 10));
    EXPECT_FALSE(LoadBudgetCharge(LoadBudgetImageBytes, 11, "b"));
    EXPECT_FALSE(LoadBudgetCharge(LoadBudgetImageBytes, -1, "c"));
    EXPECT_EQ(LoadBudgetUsed(LoadBudgetImageBytes), bound - 10);
    EXPECT_EQ(LoadBudgetUsed(LoadBudgetModelVertices), 0);  // kinds apart
    LoadBudgetRelease(LoadBudgetImageBytes, bound - 10);
    EXPECT_TRUE(LoadBudgetCharge(LoadBudgetImageBytes, 11, "b"));
    LoadBudgetReset();
    EXPECT_EQ(LoadBudgetUsed(LoadBudgetImageBytes), 0);
}
