#include "common/data_file.h"
#include "common/data_names.h"
#include "common/data_save.h"
#include "platform/vosk_base.h"
#include "tests/support/platform_state.h"
#include "tests/support/search_folders.h"
#include "tests/support/temp_dir.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>

namespace {

int WriteText(DataFile* file, const std::string& text)
{
    return DataFileWrite(file, text.data(), (int)text.size()) == (int)text.size();
}

// The save temporaries left in a folder.
int Temporaries(const std::string& folder)
{
    int count = 0, pid = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        count += DataSaveTemporaryName(entry.path().filename().c_str(), &pid);
    return count;
}

void LogTo(const std::string& path)
{
    std::string request = "VOSK_LOGFILE=" + path;
    VoskLog(request.c_str(), 0);
}

TEST(DataFileReplacing, CommitReplacesAndOnlyThen)
{
    TempDir dir;
    std::string target = dir / "config";
    WriteWholeFile(target, "old\n");
    DataFile* file = DataFileCreateReplacing(target.c_str());
    ASSERT_TRUE(file);
    ASSERT_TRUE(WriteText(file, "new\n"));
    DataFilePrintf(file, "%d\n", 5);
    EXPECT_EQ(ReadWholeFile(target), "old\n");
    EXPECT_TRUE(DataFileCommit(file));
    EXPECT_EQ(ReadWholeFile(target), "new\n5\n");
    EXPECT_EQ(Temporaries(dir.path), 0);

    // Abandoned or merely closed, a save changes nothing and leaves nothing.
    for (int close = 0; close < 2; ++close) {
        file = DataFileCreateReplacing(target.c_str());
        ASSERT_TRUE(file);
        WriteText(file, "half");
        close ? DataFileClose(file) : DataFileAbandon(file);
        EXPECT_EQ(ReadWholeFile(target), "new\n5\n");
        EXPECT_EQ(Temporaries(dir.path), 0);
    }

    // The temporary a killed save left behind does not stand in the way.
    WriteWholeFile(target + ".tmp", "stale");
    file = DataFileCreateReplacing(target.c_str());
    ASSERT_TRUE(file);
    WriteText(file, "again");
    EXPECT_TRUE(DataFileCommit(file));
    EXPECT_EQ(ReadWholeFile(target), "again");
}

// A full disk (the file size limit with its signal ignored gives EFBIG) and
// a folder in place of the target both fail the save, keep the target and
// leave no temporary; the log says why.
TEST(DataFileReplacing, FailuresKeepTheOldFile)
{
    LogStartsOver over;
    TempDir dir;
    std::string log = dir / "log.txt";
    LogTo(log);
    std::string target = dir / "config", folder = dir / "folder";
    WriteWholeFile(target, "old\n");
    std::filesystem::create_directory(folder);

    EXPECT_FALSE(DataFileCreateReplacing(folder.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(Temporaries(dir.path), 0);

    {
        FileSizeLimit full(4096);
        ASSERT_TRUE(full.set);
        DataFile* file = DataFileCreateReplacing(target.c_str());
        ASSERT_TRUE(file);
        for (int i = 0; i < 1000; ++i)
            DataFilePuts(file, "a line of the new file\n");
        EXPECT_FALSE(DataFileCommit(file));
    }
    EXPECT_EQ(ReadWholeFile(target), "old\n");
    EXPECT_EQ(Temporaries(dir.path), 0);

    std::string tooLong = dir / std::string(DataNameMax, 'a');
    EXPECT_FALSE(DataFileCreateReplacing(tooLong.c_str()));

    std::string text = ReadWholeFile(log);
    EXPECT_NE(text.find("Can't save '" + tooLong + "': not a file that can be written"), std::string::npos) << text;
    EXPECT_NE(text.find("Can't save '" + folder + "': Is a directory"), std::string::npos) << text;
    EXPECT_NE(text.find("Can't save '" + target + "': File too large"), std::string::npos) << text;
}

// Several files saved as one: when one of them cannot be written whole,
// none is replaced.
TEST(DataFileReplacing, CommitAllIsAllOrNothing)
{
    TempDir dir;
    std::string a = dir / "a", b = dir / "b";
    WriteWholeFile(a, "old a");
    WriteWholeFile(b, "old b");
    DataFile* files[2] = {DataFileCreateReplacing(a.c_str()), DataFileCreateReplacing(b.c_str())};
    ASSERT_TRUE(files[0] && files[1]);
    WriteText(files[0], "new a");
    WriteText(files[1], "new b");
    EXPECT_TRUE(DataFileCommitAll(files, 2));
    EXPECT_EQ(ReadWholeFile(a), "new a");
    EXPECT_EQ(ReadWholeFile(b), "new b");

    files[0] = DataFileCreateReplacing(a.c_str());
    files[1] = DataFileCreateReplacing(b.c_str());
    ASSERT_TRUE(files[0] && files[1]);
    {
        FileSizeLimit full(16);
        ASSERT_TRUE(full.set);
        WriteText(files[0], "short");
        WriteText(files[1], std::string(4096, 'b'));
        EXPECT_FALSE(DataFileCommitAll(files, 2));
    }
    EXPECT_EQ(ReadWholeFile(a), "new a");
    EXPECT_EQ(ReadWholeFile(b), "new b");
    EXPECT_EQ(Temporaries(dir.path), 0);
}

// Two writers of one file, as two running games would be: each writes a
// temporary of its own, so the file is whole after each commit.
TEST(DataFileReplacing, TwoWritersOfOneFileKeepTheirBytesApart)
{
    TempDir dir;
    std::string target = dir / "config";
    DataFile* a = DataFileCreateReplacing(target.c_str());
    DataFile* b = DataFileCreateReplacing(target.c_str());
    ASSERT_TRUE(a && b);
    WriteText(a, "first writer\n");
    WriteText(b, "2nd\n");
    EXPECT_TRUE(DataFileCommit(a));
    EXPECT_EQ(ReadWholeFile(target), "first writer\n");
    EXPECT_TRUE(DataFileCommit(b));
    EXPECT_EQ(ReadWholeFile(target), "2nd\n");
    EXPECT_EQ(Temporaries(dir.path), 0);
}

// Data names save into the per-user folder, creating its folders; names
// that would leave it are refused.
TEST(DataFileReplacing, DataNamesGoToTheUserFolder)
{
    TempDir home;
    TestSearchFolders folders(home.path.string(), getenv("ZQ_HOME"));
    DataFile* file = DataFileCreateReplacing("@setups/kx250f(2009)");
    ASSERT_TRUE(file);
    WriteText(file, "stability=50\n");
    ASSERT_TRUE(DataFileCommit(file));
    EXPECT_EQ(ReadWholeFile(home / "Trelmo/setups/kx250f(2009)"), "stability=50\n");
    EXPECT_FALSE(DataFileCreateReplacing("@../escape"));
    EXPECT_FALSE(DataFileCreateReplacing("@"));
}

} // namespace
