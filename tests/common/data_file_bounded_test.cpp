// The bounded open: files past their bound refused with one line, decoded
// gzip bytes counted, and a player's own path opened as given.
#include "common/data_file_bounded.h"
#include "common/data_file_id.h"
#include "tests/common/data_fixture.h"
#include "tests/support/console_watch.h"
#include "tests/support/fifo_writer.h"
#include "tests/support/gzip_padded.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

constexpr int64_t Bound = 64;

struct Case {
    const char* file;  // below home/
    std::string bytes;
    const char* name;  // opened; null: the file's path, without ".gz"
    bool opens;
    std::string data;  // what it reads
};

} // namespace

TEST(DataFileBounded, FilesPastTheBoundAreRefusedWithOneLine)
{
    DataFolders folders;
    const std::string within(Bound, 'w');
    const Case cases[] = {
        {"plain", within, "@plain", true, within},
        {"over", within + "o", "@over", false, ""},
        {"packed.gz", GzipPadded("", Bound, 'p'), "@packed", true, std::string(Bound, 'p')},
        {"unpacked.gz", GzipPadded("", Bound + 1, 'u'), "@unpacked", false, ""},
        {"path_over", within + "o", nullptr, false, ""},
        {"path.gz", GzipPadded("", Bound + 1, 'u'), nullptr, false, ""},
    };
    for (const Case& c : cases) {
        std::string path = folders.Put(1, c.file, c.bytes);
        // A plain path reaches the gzip member as the data name does.
        std::string name = c.name ? c.name : path.ends_with(".gz") ? path.substr(0, path.size() - 3) : path;
        for (auto open : {DataFileOpenBounded, +[](const char* n, int64_t b, int64_t*) {
                              return DataFileOpenBoundedAsGiven(n, b);
                          }}) {
            SCOPED_TRACE(name);
            ConsoleWatch console;
            DataFileHolder stream(open(name.c_str(), Bound, nullptr));
            if (!c.opens) {
                EXPECT_EQ(stream, nullptr);
                EXPECT_EQ(console.Lines(), std::vector<std::string>{"'" + name + "' is larger than 64 bytes"});
                continue;
            }
            ASSERT_NE(stream, nullptr);
            EXPECT_EQ(ReadRest(stream.get()), c.data);
            EXPECT_TRUE(console.Lines().empty());
        }
    }
}

// A FIFO cannot be measured: the bounded open refuses it, the open of a
// player's path reads it up to the bound.
TEST(DataFileBounded, AFifoOfThePlayersEndsAtTheBound)
{
    DataFolders folders;
    std::string fifo = folders.home / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(DataFileOpenBounded(fifo.c_str(), Bound), nullptr);
    std::thread writer = FifoWriter(fifo, std::string(Bound + 10, 'f'));
    DataFileHolder stream(DataFileOpenBoundedAsGiven(fifo.c_str(), Bound));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(ReadRest(stream.get()), std::string(Bound, 'f'));
    stream.reset();
    writer.join();
}

// The capped open keeps any bound its stream can count to, the largest
// included; a bound past it (where a gzip member would read unlimited) or
// below 0 opens nothing and says why, and so does the check after a read.
// A member past a bound it keeps is found out after the read.
TEST(DataFileBounded, CappedOpenRefusesABoundItCannotKeep)
{
    DataFolders folders;
    folders.Put(1, "packed.gz", GzipPadded("", Bound + 1, 'p'));
    folders.Put(1, "plain", std::string(Bound + 1, 'w'));
    for (const char* name : {"@packed", "@plain"}) {
        SCOPED_TRACE(name);
        DataFileId id{};
        int tooLarge = 1;
        DataFileHolder stream(DataFileOpenCappedAt(name, DataFileCappedBoundMax, &id, &tooLarge));
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(tooLarge, 0);
        EXPECT_EQ(ReadRest(stream.get()).size(), (size_t)Bound + 1);
        EXPECT_TRUE(DataFileCappedWithin(stream.get(), name, DataFileCappedBoundMax));
        for (int64_t bound : {DataFileCappedBoundMax + 1, int64_t(INT32_MAX), int64_t(1) << 32, INT64_MAX, int64_t(-1)}) {
            ConsoleWatch console;
            const std::string line = "Can't read '" + std::string(name) + "' within " + std::to_string(bound) +
                                     " bytes: a capped read keeps at most 2147483645";
            EXPECT_EQ(DataFileOpenCappedAt(name, bound, &id, &tooLarge), nullptr) << bound;
            EXPECT_EQ(tooLarge, 0);
            EXPECT_FALSE(DataFileCappedWithin(stream.get(), name, bound)) << bound;
            EXPECT_EQ(console.Lines(), (std::vector<std::string>{line, line}));
        }
    }
    DataFileId id{};
    int tooLarge = 0;
    ConsoleWatch console;
    DataFileHolder stream(DataFileOpenCapped<Bound>("@packed", &id, &tooLarge));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(ReadRest(stream.get()), std::string(Bound + 1, 'p'));
    EXPECT_FALSE(DataFileCappedWithin(stream.get(), "@packed", Bound));
    EXPECT_EQ(console.Lines(), std::vector<std::string>{"'@packed' is larger than 64 bytes"});
    EXPECT_EQ(DataFileOpenCapped<Bound>("@plain", &id, &tooLarge), nullptr);
    EXPECT_EQ(tooLarge, 1);
}
