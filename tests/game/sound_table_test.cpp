/*
 * Writes small sound tables and raw sample files into temporary data folders, loads them through
 * an engine model's "soundtable" line, and checks the cells, the console messages and the sample
 * memory charged. A model starts from a built-in template, and a table that fails to load leaves
 * it with the template's table. Loaded tables go into one global list and samples into one cache,
 * so later requests share them. Each sample is charged to the budget of the owner in force when it
 * is read, and freeing the list gives the charges back. Tests that fill a budget with a made-up
 * charge must release that themselves.
 */
#include "tests/game/engine_sound_fixture.h"
#include "tests/support/hostile_bytes.h"

#include "common/data_file.h"
#include "common/load_budget.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// A model of the two-stroke template that reads one ".braap" line.
EngineModel ModelAfter(const std::string& line)
{
    // A copy, so the line changes this model and leaves the shared template as it was.
    EngineModel model = *EngineModelTemplate("250");
    EngineModelApplyLine(&model, line.c_str());
    return model;
}

// Walks the list to its end, so the tests can tell a shared table from one added twice.
int SoundTableListLength()
{
    int n = 0;
    for (const SoundTable* table = SoundTableList; table; table = table->next)
        ++n;
    return n;
}

// The first line gives rows and columns, then come one rpm per row, one load per column, and the
// cells row by row. A cell is a remap list closed by -1, a cycle count and a sample name: "5 1 -1
// 4 @b.raw" has the remaps 5 and 1, four cycles and the samples of b.raw. The last cell is spread
// over three lines to show that line breaks do not matter.
const std::string TwoByTwo = "SOUNDTABLE 2 2\n"
                             "1000 8000\n"
                             "0 1\n"
                             "-1 1 @a.raw\n"
                             "5 1 -1 4 @b.raw\n"
                             "-1 2.9 @b.raw\n"
                             "0 0 -1\n4\n@odd.raw\n";

} // namespace

// Loads the two-by-two table and checks each part of a cell against the text it came from.
TEST(SoundTable, ReadsCellsWithSharedSamplesAndReducedRemaps)
{
    EngineSoundFolders folders;
    folders.Put("t.table", TwoByTwo);
    folders.Put("a.raw", RawSamples({0, 16384, -32768, 32767}));
    folders.Put("b.raw", RawSamples({1, 2, 3, 4, 5, 6, 7, 8}));
    // Nine bytes: four 16-bit samples and one byte over.
    folders.Put("odd.raw", RawSamples({100, 200, 300, 400}) + "\x7f");

    // The blanks after the name must not become part of it, as the name compared below shows.
    EngineModel model = ModelAfter("soundtable @t.table  \t");
    const SoundTable* table = model.table;
    ASSERT_STREQ(table->name, "@t.table");
    ASSERT_EQ(table->rows, 2);
    ASSERT_EQ(table->columns, 2);
    // Cells lie row after row, so index 2 is row 1, column 0: 8000 rpm at load 0.
    const SoundTableCell* cells = table->cells;
    EXPECT_EQ(cells[0].rowRpm, 1000.0f);
    EXPECT_EQ(cells[1].rowRpm, 1000.0f);
    EXPECT_EQ(cells[2].rowRpm, 8000.0f);
    EXPECT_EQ(cells[2].columnLoad, 0.0f);
    EXPECT_EQ(cells[3].columnLoad, 1.0f);

    ASSERT_EQ(cells[0].sampleCount, 4);
    // Samples are scaled by 1/32768: 16384 becomes 0.5 and -32768 becomes -1, while the highest,
    // 32767, stays just under 1.
    EXPECT_EQ(cells[0].samples[1], 0.5f);
    EXPECT_EQ(cells[0].samples[2], -1.0f);
    EXPECT_EQ(cells[0].samples[3], 32767.0f / 32768.0f);
    // A list holding only the closing -1 leaves no remap at all.
    EXPECT_EQ(cells[0].remap, nullptr);

    // 5, 1 with cycles 4 are kept as 1, 1; one file, one copy.
    ASSERT_EQ(cells[1].remapCount, 2);
    // Entries are kept modulo the cycle count: 5 mod 4 is 1, and 1 stays 1.
    EXPECT_EQ(cells[1].remap[0], 1);
    EXPECT_EQ(cells[1].remap[1], 1);
    EXPECT_EQ(cells[1].cycles, 4);
    // The file says 2.9; the fraction is cut off, not rounded.
    EXPECT_EQ(cells[2].cycles, 2);
    // The same address, not just equal values: both cells name b.raw and share one copy.
    EXPECT_EQ(cells[2].samples, cells[1].samples);
    EXPECT_EQ(cells[2].sampleCount, 8);

    // Line breaks are white space; the final odd byte is dropped.
    EXPECT_EQ(cells[3].remapCount, 2);
    EXPECT_EQ(cells[3].sampleCount, 4);
    EXPECT_EQ(cells[3].samples[3], 400.0f / 32768.0f);

    // Frees the tables and empties the list, so the table and cell pointers taken above must not
    // be used after this.
    SoundTableListFree();
    EXPECT_EQ(SoundTableList, nullptr);
}

// The second line finds the table the first one loaded, so the list holds a single entry and the
// model points at it.
TEST(SoundTable, TwoLinesNamingOneFileReadItOnce)
{
    EngineSoundFolders folders;
    folders.Put("t.table", TwoByTwo);
    folders.Put("a.raw", RawSamples({1, 2}));
    folders.Put("b.raw", RawSamples({1, 2, 3, 4}));
    folders.Put("odd.raw", RawSamples({1, 2, 3, 4}));
    // These lines are applied when the class is loaded below with the picture name "@two.png".
    folders.Put("two.braap", "soundtable @t.table\nsoundtable @t.table\n");

    auto sound = EngineSoundMake();
    EngineSoundLoadClass(sound.get(), "125", "@two.png");
    EXPECT_EQ(SoundTableListLength(), 1);
    EXPECT_EQ(sound->model.table, SoundTableList);
    // A later model finds it in the list even with the file gone.
    std::filesystem::remove(folders.user / "Trelmo/t.table");
    // Without this the name index could still list the file that was just removed.
    DataNamesReset();
    EXPECT_EQ(ModelAfter("soundtable @t.table").table, SoundTableList);
    EXPECT_EQ(SoundTableListLength(), 1);
    // The cursors start on the new table's first cell.
    EXPECT_EQ(sound->cursors[0].samples, SoundTableList->cells[0].samples);
    // The built-in names are not in the list.
    EXPECT_STREQ(ModelAfter("soundtable default_two_stroke").table->name, "default_two_stroke");
    // Asking for a built-in table hands it out without adding it to the list.
    EXPECT_EQ(SoundTableListLength(), 1);
}

// Each row's table is broken in one way. The load must print the expected lines in order, the
// cell's as (row, column) before the table's, and the model must keep the template's table.
TEST(SoundTable, FailuresReportTheCellThenTheTableAndKeepTheModelsTable)
{
    EngineSoundFolders folders;
    folders.Put("s.raw", RawSamples({1, 2, 3, 4}));
    folders.Put("empty.raw", "");
    // One byte is less than a single 16-bit sample, so this file fails as the empty one does.
    folders.Put("byte.raw", "x");
    // Past the bounds: a remap list one entry too long; a short gzip member
    // unpacking to more than a table may hold.
    const std::string remapsOver =
        "SOUNDTABLE 1 1\n0\n0\n" + HostileRepeated("0 ", SoundTableRemapMax + 1) + "-1 1 @s.raw";
    // The blanks alone reach the limit and the text around them goes past it. Packed, they shrink
    // to a short file, so the limit has to act on the unpacked size.
    const std::string bytesOver =
        "SOUNDTABLE 1 1\n0\n0\n" + std::string((size_t)SoundTableFileBytesMax, ' ') + "-1 1 @s.raw";
    struct Case {
        // Cycles must be at least 1 after the fraction is cut off, and no more than the samples
        // there are: 0.5 becomes 0 and fails, and 5 fails against the four samples of s.raw. Row
        // and column values must be finite and must rise, so "5 5" and "0 1 0" are refused. Those
        // faults in the head of the table give only the table's line, as no cell has been reached.
        std::string table;
        std::vector<std::string> messages;
        // Stores the table packed, under the name with .gz added.
        bool gzip = false;
    } cases[] = {
        {"SOUNDTABLE 1 3\n0\n0 0.5 1\n-1 1 @s.raw -1 1 @s.raw -1 1",
         {"(0, 2) Error reading ''", "Error reading '@t.table'"}},
        {"SOUNDTABLE 1 1\n0\n0\n3 x -1 1 @s.raw", {"(0, 0) Bad remap entry", "Error reading '@t.table'"}},
        {"SOUNDTABLE 2 1\n0 10\n0\n-1 1 @s.raw -1 1 @missing.raw",
         {"(1, 0) Error reading '@missing.raw'", "Error reading '@t.table'"}},
        {"SOUNDTABLE 1 1\n0\n0\n-1 1 @empty.raw", {"(0, 0) Error reading '@empty.raw'", "Error reading '@t.table'"}},
        {"SOUNDTABLE 1 1\n0\n0\n-1 1 @byte.raw", {"(0, 0) Error reading '@byte.raw'", "Error reading '@t.table'"}},
        // Tables that would overrun, divide by zero or carry NaN.
        {"SOUNDTABLE 1 1\n0\n0\n-1 0 @s.raw", {"(0, 0) Error reading '@s.raw'", "Error reading '@t.table'"}},
        {"SOUNDTABLE 1 1\n0\n0\n-1 0.5 @s.raw", {"(0, 0) Error reading '@s.raw'", "Error reading '@t.table'"}},
        {"SOUNDTABLE 1 1\n0\n0\n-1 -3 @s.raw", {"(0, 0) Error reading '@s.raw'", "Error reading '@t.table'"}},
        {"SOUNDTABLE 1 1\n0\n0\n-1 5 @s.raw", {"(0, 0) Error reading '@s.raw'", "Error reading '@t.table'"}},
        {"SOUNDTABLE 1 1\n0\n0\n-1 1e999 @s.raw", {"(0, 0) Error reading '@s.raw'", "Error reading '@t.table'"}},
        {"SOUNDTABLE 0 1\n", {"Error reading '@t.table'"}},
        {"SOUNDTABLE 1 0\n0\n", {"Error reading '@t.table'"}},
        {"SOUNDTABLE -2 -2\n", {"Error reading '@t.table'"}},
        {"SOUNDTABLE 65 64\n", {"Error reading '@t.table'"}},
        {"SOUNDTABLE 2147483647 2\n", {"Error reading '@t.table'"}},
        {"SOUNDTABLE 2 1\n5 5\n0\n-1 1 @s.raw -1 1 @s.raw", {"Error reading '@t.table'"}},
        {"SOUNDTABLE 1 3\n0\n0 1 0\n-1 1 @s.raw -1 1 @s.raw -1 1 @s.raw", {"Error reading '@t.table'"}},
        {"SOUNDTABLE 1 1\n1e999\n0\n-1 1 @s.raw", {"Error reading '@t.table'"}},
        {"SOUNDTABLE 1 1\n0\n-1e999\n-1 1 @s.raw", {"Error reading '@t.table'"}},
        {"SOUNDTABLE 1 1\n0\n0\n", {"(0, 0) Bad remap entry", "Error reading '@t.table'"}},
        {"soundtable 1 1\n0\n0\n-1 1 @s.raw", {"Error reading '@t.table'"}},
        // Samples only from the data folders.
        {"SOUNDTABLE 1 1\n0\n0\n-1 1 /etc/hostname",
         {"Warning: refused name '/etc/hostname'", "(0, 0) Error reading '/etc/hostname'", "Error reading '@t.table'"}},
        {remapsOver, {"(0, 0) Remap list longer than 1024 entries", "Error reading '@t.table'"}},
        {bytesOver, {"'@t.table' is larger than 1048576 bytes", "Error reading '@t.table'"}, true},
    };
    // The place in the console up to which lines have been seen. Each ConsoleLinesSince call moves
    // it on, so a row gets its own lines only.
    int head = ConsoleRing.head;
    for (const Case& c : cases) {
        // Cut short, because the packed row's text is over a megabyte.
        SCOPED_TRACE(c.table.substr(0, 80));
        // The plain file of the row before has to go, or the packed row could be answered by it.
        std::filesystem::remove(folders.user / "Trelmo/t.table");
        folders.Put(c.gzip ? "t.table.gz" : "t.table", c.gzip ? GzipBytes(c.table) : c.table);
        // The files changed behind the name index, which is therefore built anew.
        DataNamesReset();
        EngineModel model = ModelAfter("soundtable @t.table");
        EXPECT_STREQ(model.table->name, "default_two_stroke");
        EXPECT_EQ(ConsoleLinesSince(&head), c.messages);
    }
    // None of the failed tables may have entered the list.
    EXPECT_EQ(SoundTableList, nullptr);
    std::filesystem::remove(folders.user / "Trelmo/t.table.gz");
    // A missing table file.
    EXPECT_STREQ(ModelAfter("soundtable @none.table").table->name, "default_two_stroke");
    EXPECT_EQ(ConsoleLinesSince(&head), std::vector<std::string>{"Error reading '@none.table'"});
    // A table outside the data folders is not opened.
    EXPECT_STREQ(ModelAfter("soundtable /dev/stdin").table->name, "default_two_stroke");
    EXPECT_EQ(ConsoleLinesSince(&head), std::vector<std::string>{"Warning: refused name '/dev/stdin'"});
}

// A sample file may hold SampleFileMaxSamples and not one more; past that the cache answers null.
TEST(SoundTable, SampleFilesBeyondTheCursorRangeFail)
{
    EngineSoundFolders folders;
    std::string bytes((size_t)SampleFileMaxSamples * 2, '\0');
    // Two bytes a sample, so one extra byte makes no further sample and is dropped; the two extra
    // bytes of the next file make one sample too many.
    folders.Put("most.raw", bytes + "z");
    folders.Put("over.raw", bytes + "zz");
    int32_t count = 0;
    ASSERT_NE(SampleCacheGet("@most.raw", &count), nullptr);
    EXPECT_EQ(count, SampleFileMaxSamples);
    EXPECT_EQ(SampleCacheGet("@over.raw", &count), nullptr);
}

// The counterpart of the failures above: a table that sits exactly on both limits still loads.
TEST(SoundTable, ARemapListAndAGzipMemberAtTheirBoundsRead)
{
    EngineSoundFolders folders;
    folders.Put("s.raw", RawSamples({1, 2, 3, 4}));
    std::string table = "SOUNDTABLE 1 1\n0\n0\n" + HostileRepeated("5 ", SoundTableRemapMax) + "-1 4 @s.raw";
    // Pads the text with blanks to the exact size limit. The text before the padding is only some
    // two thousand bytes, so nothing is cut off.
    table.resize((size_t)SoundTableFileBytesMax, ' ');
    folders.Put("t.table.gz", GzipBytes(table));
    const SoundTable* read = ModelAfter("soundtable @t.table").table;
    ASSERT_STREQ(read->name, "@t.table");
    ASSERT_EQ(read->cells[0].remapCount, SoundTableRemapMax);
    // The last entry is there and reduced like the others: 5 mod 4 is 1.
    EXPECT_EQ(read->cells[0].remap[SoundTableRemapMax - 1], 1);
    SoundTableListFree();
}

// Looks up one sample and one table under several spellings. They must share one entry and one
// charge, and a changed case alone brings a warning.
TEST(SoundTable, EverySpellingOfAFileIsOneEntryChargedOnceAndGivenBack)
{
    EngineSoundFolders folders;
    folders.Put("s.raw", RawSamples({1, 2, 3, 4}));
    folders.Put("t.table", "SOUNDTABLE 1 4\n0\n0 0.3 0.6 1\n"
                           "-1 1 @s.raw -1 1 @./s.raw -1 1 @S.RAW -1 1 @.//s.raw\n");
    const int64_t before = LoadBudgetUsed(LoadBudgetSoundSamples, LoadOwnerStartup);
    int head = ConsoleRing.head;
    const SoundTable* table = ModelAfter("soundtable @t.table").table;
    ASSERT_STREQ(table->name, "@t.table");
    for (int c = 1; c < 4; ++c)
        EXPECT_EQ(table->cells[c].samples, table->cells[0].samples) << c;
    // The four cells name a file of four samples, which costs four floats, 16 bytes, and not four
    // times that.
    EXPECT_EQ(LoadBudgetUsed(LoadBudgetSoundSamples, LoadOwnerStartup) - before, 4 * (int64_t)sizeof(float));
    // The table too, by any spelling; a name asked for before in another
    // case after the warning, as every file cache has it.
    for (const char* spelling : {"@./t.table", "@T.TABLE", "@.//t.table"})
        EXPECT_EQ(ModelAfter(std::string("soundtable ") + spelling).table, table) << spelling;
    EXPECT_EQ(SoundTableListLength(), 1);
    // "./" and "//" are passed without a word; only the capitals are reported, once for the sample
    // and once for the table.
    EXPECT_EQ(ConsoleLinesSince(&head), (std::vector<std::string>{"Warning: case mismatch on '@S.RAW'",
                                                                  "Warning: case mismatch on '@T.TABLE'"}));

    SoundTableListFree();
    // Freeing the list also gives back the samples its tables had loaded.
    EXPECT_EQ(LoadBudgetUsed(LoadBudgetSoundSamples, LoadOwnerStartup), before);
}

// A sample that finds no room is replaced by silence and reported, but the table around it still
// loads.
TEST(SoundTable, SamplesPastTheBudgetPlaySilenceAfterItsLineAndTheTableLoads)
{
    EngineSoundFolders folders;
    folders.Put("a.raw", RawSamples({1, 2, 3, 4}));
    folders.Put("b.raw", RawSamples({5, 6}));
    folders.Put("t.table", "SOUNDTABLE 1 3\n0\n0 0.5 1\n-1 1 @a.raw  1 -1 2 @b.raw  -1 2 @./a.raw\n");
    folders.Put("u.table", "SOUNDTABLE 1 1\n0\n0\n-1 1 @./b.raw\n");
    // The budget full but for a.raw's four samples.
    const LoadBudgetRow& row = LoadBudgetRows[LoadBudgetSoundSamples];
    const int64_t before = LoadBudgetUsed(LoadBudgetSoundSamples, LoadOwnerStartup);
    // Leaves exactly 16 bytes free. The first cell's a.raw takes them all, b.raw then finds no
    // room for its 8, and the third cell needs none because it shares a.raw.
    const int64_t filler = row.bound[LoadOwnerStartup] - before - 4 * (int64_t)sizeof(float);
    ASSERT_TRUE(LoadBudgetCharge(LoadBudgetSoundSamples, LoadOwnerStartup, filler, "filler", 0));
    const std::string line = "'@b.raw' would take the start-up sample budget past " + std::to_string(row.bound[LoadOwnerStartup]) +
                             " bytes; not loaded";

    int head = ConsoleRing.head;
    const SoundTable* table = ModelAfter("soundtable @t.table").table;
    ASSERT_STREQ(table->name, "@t.table");
    EXPECT_EQ(ConsoleLinesSince(&head), std::vector<std::string>{line});
    EXPECT_EQ(table->cells[0].sampleCount, 4);
    EXPECT_EQ(table->cells[0].samples[3], 4.0f / 32768.0f);
    EXPECT_EQ(table->cells[2].samples, table->cells[0].samples);
    const SoundTableCell& silent = table->cells[1];
    // The silent cell gets one sample and one cycle in place of the 2 in the file, and its remap
    // entry 1 becomes 1 mod 1, which is 0, so playing it stays on that single sample.
    EXPECT_EQ(silent.samples, SampleSilence);
    EXPECT_EQ(silent.sampleCount, 1);
    EXPECT_EQ(silent.cycles, 1);
    EXPECT_EQ(silent.remap[0], 0);
    // Asked for again, by another spelling: the line again, silence again.
    const SoundTable* other = ModelAfter("soundtable @u.table").table;
    ASSERT_STREQ(other->name, "@u.table");
    EXPECT_EQ(other->cells[0].samples, SampleSilence);
    EXPECT_EQ(ConsoleLinesSince(&head),
              std::vector<std::string>{"'@./b.raw' would take the start-up sample budget past " +
                                       std::to_string(row.bound[LoadOwnerStartup]) + " bytes; not loaded"});
    // A silent cell plays silence.
    auto sound = EngineSoundMake();
    EngineSoundLoadClass(sound.get(), "125", nullptr);
    // Puts the silent table straight into the model; its only cell is used whatever the speed and
    // load.
    sound->model.table = other;
    EngineSoundSynthesize(sound.get(), 6000, 10, EngineSoundBlockMax);
    // Shows that the engine did fire, so the zeros in the ring come from the silent sample and not
    // from an engine standing still.
    EXPECT_GT(sound->firingCount, 0);
    for (float s : sound->ring)
        ASSERT_EQ(s, 0.0f);

    // The filler belongs to no sample, so freeing the list would not give it back.
    LoadBudgetRelease(LoadBudgetSoundSamples, LoadOwnerStartup, filler);
    SoundTableListFree();
    EXPECT_EQ(LoadBudgetUsed(LoadBudgetSoundSamples, LoadOwnerStartup), before);
}

// A failed read is remembered along with its messages. Asking again repeats them without opening
// the file, until the file changes.
TEST(SoundTable, ADamagedFileIsReadOnceAndWhatItsReadingSaidIsSaidAgain)
{
    EngineSoundFolders folders;
    folders.Put("s.raw", RawSamples({1, 2, 3, 4}));
    // A short gzip member unpacking past a sample file's bound.
    folders.Put("over.raw.gz", GzipBytes(std::string((size_t)SampleFileBytesMax + 1, '\0')));
    folders.Put("o.table", "SOUNDTABLE 1 1\n0\n0\n-1 1 @over.raw\n");
    folders.Put("p.table", "SOUNDTABLE 1 1\n0\n0\n-1 1 @./over.raw\n");
    // Starts with the closing quote, so each expectation only puts the file's name in front.
    const std::string larger = "' is larger than " + std::to_string(SampleFileBytesMax) + " bytes";
    int head = ConsoleRing.head;
    EXPECT_STREQ(ModelAfter("soundtable @o.table").table->name, "default_two_stroke");
    EXPECT_EQ(ConsoleLinesSince(&head), (std::vector<std::string>{"'@over.raw" + larger,
                                                                  "(0, 0) Error reading '@over.raw'",
                                                                  "Error reading '@o.table'"}));
    // The sample again by another spelling, as the reader said it.
    EXPECT_STREQ(ModelAfter("soundtable @p.table").table->name, "default_two_stroke");
    // The first line keeps the spelling of the first read, since it is the remembered one; the
    // cell's line has the spelling p.table uses.
    EXPECT_EQ(ConsoleLinesSince(&head), (std::vector<std::string>{"'@over.raw" + larger,
                                                                  "(0, 0) Error reading '@./over.raw'",
                                                                  "Error reading '@p.table'"}));
    // The failed table again, in any spelling or case: what its read said,
    // once for each request.
    for (std::string spelling : {"@o.table", "@O.TABLE", "@./o.table", "@o.table"}) {
        EXPECT_STREQ(ModelAfter("soundtable " + spelling).table->name, "default_two_stroke");
        // Only the last line follows the request's spelling; the two before it are repeated as
        // first said. Capitals bring no case warning here.
        EXPECT_EQ(ConsoleLinesSince(&head),
                  (std::vector<std::string>{"'@over.raw" + larger, "(0, 0) Error reading '@over.raw'",
                                            "Error reading '" + spelling + "'"}))
            << spelling;
    }

    // A damaged table, mended in place with its size and time kept: the
    // same file unchanged, so not read again.
    const std::string path = folders.user / "Trelmo/t.table";
    // This text and the mended one below have the same length, so with the old time set again
    // neither size nor time gives the change away.
    folders.Put("t.table", "SOUNDTABLE 1 1\n0\n0\n3 x -1 1 @s.raw");
    const auto written = std::filesystem::last_write_time(path);
    EXPECT_STREQ(ModelAfter("soundtable @t.table").table->name, "default_two_stroke");
    folders.Put("t.table", "SOUNDTABLE 1 1\n0\n0\n3 -1 1   @s.raw");
    std::filesystem::last_write_time(path, written);
    // The mended text would load, so getting the old error back shows that the file was not opened
    // again.
    EXPECT_STREQ(ModelAfter("soundtable @./t.table").table->name, "default_two_stroke");
    EXPECT_EQ(ConsoleLinesSince(&head), (std::vector<std::string>{"(0, 0) Bad remap entry", "Error reading '@t.table'",
                                                                  "(0, 0) Bad remap entry",
                                                                  "Error reading '@./t.table'"}));
    // Changed, it is read again.
    std::filesystem::last_write_time(path, written + std::chrono::seconds(1));
    // A time one second later is enough to have the file read again, and now the mended text loads
    // without a message.
    EXPECT_STREQ(ModelAfter("soundtable @t.table").table->name, "@t.table");
    EXPECT_EQ(ConsoleLinesSince(&head), std::vector<std::string>{});
}

namespace {

// The sample bytes charged to one owner at the moment; the tests compare differences, so earlier
// charges do not matter.
int64_t SampleBytesUsed(LoadBudgetOwner owner) { return LoadBudgetUsed(LoadBudgetSoundSamples, owner); }

// The message for a sample the riders' budget refuses. It names their full limit, not the room
// that was left.
std::string BudgetLine(const std::string& name)
{
    return "'" + name + "' would take the riders' sample budget past " +
           std::to_string(LoadBudgetBound(LoadBudgetSoundSamples, LoadOwnerRiders)) + " bytes; not loaded";
}

} // namespace

// A player's own four-stroke table, its samples filling the riders'
// budget, leaves the shipped two-stroke table's samples loading beside it:
// the two-stroke bikes are heard.
TEST(SoundTable, APlayersSamplesFillingTheBudgetLeaveTheGamesOwnLoading)
{
    // With true the game's own tables are present too: engine_two_stroke.table is loaded below
    // though nothing here writes it.
    EngineSoundFolders folders(true);
    folders.Put("engine_four_stroke.table", "SOUNDTABLE 2 2\n1000 8000\n0 1\n"
                                            "-1 1 @four_a.raw -1 1 @four_b.raw -1 1 @four_c.raw -1 1 @four_d.raw\n");
    for (const char* name : {"four_a.raw", "four_b.raw", "four_c.raw", "four_d.raw"})
        folders.Put(name, RawSamples({1, 2, 3, 4}));
    // While this lives, samples read are charged to the riders instead of to start-up.
    LoadBudgetOwnerScope riders(LoadOwnerRiders);
    const LoadBudgetRow& row = LoadBudgetRows[LoadBudgetSoundSamples];
    const int64_t before = SampleBytesUsed(LoadOwnerRiders);
    // Room for two of the player's samples.
    const int64_t filler = row.bound[LoadOwnerRiders] - before - 2 * 4 * (int64_t)sizeof(float);
    // The filler leaves 32 bytes, enough for two samples of four floats each. Cells are read in
    // order, so the first two are heard and the last two are silent.
    ASSERT_TRUE(LoadBudgetCharge(LoadBudgetSoundSamples, LoadOwnerRiders, filler, "filler", 0));

    int head = ConsoleRing.head;
    auto four = EngineSoundMake();
    EngineSoundLoadClass(four.get(), "450f", "@kx450f.png");
    ASSERT_STREQ(four->model.table->name, "@engine_four_stroke.table");
    ASSERT_EQ(four->model.table->rows, 2);  // the player's, in place of the game's
    EXPECT_EQ(four->model.table->cells[1].sampleCount, 4);
    EXPECT_EQ(four->model.table->cells[2].samples, SampleSilence);
    EXPECT_EQ(four->model.table->cells[3].samples, SampleSilence);
    EXPECT_EQ(ConsoleLinesSince(&head),
              (std::vector<std::string>{BudgetLine("@four_c.raw"), BudgetLine("@four_d.raw")}));
    // The two samples that loaded fill the rest exactly; the refused ones cost nothing.
    EXPECT_EQ(SampleBytesUsed(LoadOwnerRiders), row.bound[LoadOwnerRiders]);

    auto two = EngineSoundMake();
    EngineSoundLoadClass(two.get(), "250", "@cr250.png");
    const SoundTable* table = two->model.table;
    ASSERT_STREQ(table->name, "@engine_two_stroke.table");
    for (int c = 0; c < table->rows * table->columns; ++c)
        EXPECT_NE(table->cells[c].samples, SampleSilence) << c;
    EXPECT_EQ(ConsoleLinesSince(&head), std::vector<std::string>{});
    // The game's own samples are counted as well but not held to the limit, so the total may pass
    // it.
    EXPECT_GT(SampleBytesUsed(LoadOwnerRiders), row.bound[LoadOwnerRiders]);
    float loudest = 0;
    // Tries ten speeds from 0 to 9000 rpm and keeps the loudest value, so the check does not hang
    // on a single block.
    for (int b = 0; b < 10; ++b) {
        EngineSoundSynthesize(two.get(), 1000.0f * (float)b, 10, 8820);
        for (float s : two->ring)
            loudest = std::max(loudest, std::fabs(s));
    }
    EXPECT_GT(loudest, 0.2f);

    LoadBudgetRelease(LoadBudgetSoundSamples, LoadOwnerRiders, filler);
    SoundTableListFree();
    EXPECT_EQ(SampleBytesUsed(LoadOwnerRiders), before);
}

// Two samples at the sample file bound fit one owner's budget beside the
// game's own: the first and the game's own charged, the second reads whole.
TEST(SoundTable, TwoSamplesAtTheirBoundFitBesideTheGamesOwn)
{
    EngineSoundFolders folders;
    folders.Put("most.raw.gz", GzipBytes(std::string((size_t)SampleFileMaxSamples * 2, '\0')));
    const LoadBudgetRow& row = LoadBudgetRows[LoadBudgetSoundSamples];
    // The budget counts samples as the floats they become, four bytes each, not as the two bytes
    // they take in the file.
    const int64_t atBound = (int64_t)SampleFileMaxSamples * (int64_t)sizeof(float);
    LoadBudgetOwnerScope riders(LoadOwnerRiders);
    const int64_t before = SampleBytesUsed(LoadOwnerRiders);
    // The final 1 marks the charge as the game's own; the 0 on the next one marks a player's.
    ASSERT_TRUE(LoadBudgetCharge(LoadBudgetSoundSamples, LoadOwnerRiders, row.gameOwn[LoadOwnerRiders], "shipped", 1));
    ASSERT_TRUE(LoadBudgetCharge(LoadBudgetSoundSamples, LoadOwnerRiders, atBound, "first.raw", 0));
    int head = ConsoleRing.head;
    int32_t count = 0;
    const float* samples = SampleCacheGet("@most.raw", &count);
    ASSERT_NE(samples, nullptr);
    // Null would mean a file that could not be read, and SampleSilence one refused for want of
    // room, so both have to be ruled out.
    EXPECT_NE(samples, SampleSilence);
    EXPECT_EQ(count, SampleFileMaxSamples);
    EXPECT_EQ(ConsoleLinesSince(&head), std::vector<std::string>{});
    // Gives back both made-up charges; the sample that was really read goes with the list on the
    // next line.
    LoadBudgetRelease(LoadBudgetSoundSamples, LoadOwnerRiders, row.gameOwn[LoadOwnerRiders] + atBound);
    SoundTableListFree();
    EXPECT_EQ(SampleBytesUsed(LoadOwnerRiders), before);
}

// The riders' full budget refuses their next sample only: the game's own
// still loads, the track's samples load, the refused one is read once
// asked for by an owner with room, and each charge goes back to the owner
// it was charged to, whoever frees it.
TEST(SoundTable, OneOwnersFullBudgetRefusesNoOtherOwnersSamples)
{
    EngineSoundFolders folders;
    folders.Put("a.raw", RawSamples({1, 2, 3, 4}));
    folders.Put("b.raw", RawSamples({5, 6}));
    folders.PutGameOwn("shipped.raw", RawSamples({7, 8, 9}));
    const LoadBudgetRow& row = LoadBudgetRows[LoadBudgetSoundSamples];
    const int64_t ridersBefore = SampleBytesUsed(LoadOwnerRiders);
    const int64_t trackBefore = SampleBytesUsed(LoadOwnerTrack);
    const int64_t startupBefore = SampleBytesUsed(LoadOwnerStartup);
    // Fills the riders' budget to the last byte, so even a four-sample file is refused.
    const int64_t filler = row.bound[LoadOwnerRiders] - ridersBefore;
    ASSERT_TRUE(LoadBudgetCharge(LoadBudgetSoundSamples, LoadOwnerRiders, filler, "filler", 0));
    int head = ConsoleRing.head;
    int32_t count = 0;
    {
        LoadBudgetOwnerScope riders(LoadOwnerRiders);
        EXPECT_EQ(SampleCacheGet("@a.raw", &count), SampleSilence);
        // A file of the game's own loads in spite of the full budget and takes the riders three
        // floats past their limit.
        const float* shipped = SampleCacheGet("@shipped.raw", &count);
        ASSERT_NE(shipped, nullptr);
        ASSERT_EQ(count, 3);
        EXPECT_EQ(shipped[2], 9.0f / 32768.0f);
    }
    EXPECT_EQ(ConsoleLinesSince(&head), std::vector<std::string>{BudgetLine("@a.raw")});
    // Declared outside the scope so that the riders' request further down can be compared with the
    // track's copy.
    const float* a;
    {
        LoadBudgetOwnerScope track(LoadOwnerTrack);
        const float* b = SampleCacheGet("@b.raw", &count);
        ASSERT_NE(b, nullptr);
        EXPECT_NE(b, SampleSilence);
        EXPECT_EQ(count, 2);
        // The refusal given to the riders is not remembered against the file: the track has room,
        // so it is read now and its real samples come back.
        a = SampleCacheGet("@a.raw", &count);
        ASSERT_NE(a, nullptr);
        ASSERT_EQ(count, 4);
        EXPECT_EQ(a[3], 4.0f / 32768.0f);
    }
    // The riders share what the track holds, charged once.
    {
        LoadBudgetOwnerScope riders(LoadOwnerRiders);
        // The riders still have no room, but the sample is already loaded, so they get the same
        // copy without a charge or a message.
        EXPECT_EQ(SampleCacheGet("@a.raw", &count), a);
    }
    EXPECT_EQ(ConsoleLinesSince(&head), std::vector<std::string>{});
    // Two samples of b.raw and four of a.raw.
    EXPECT_EQ(SampleBytesUsed(LoadOwnerTrack) - trackBefore, 6 * (int64_t)sizeof(float));
    EXPECT_EQ(SampleBytesUsed(LoadOwnerRiders), row.bound[LoadOwnerRiders] + 3 * (int64_t)sizeof(float));

    LoadBudgetRelease(LoadBudgetSoundSamples, LoadOwnerRiders, filler);
    // Called outside the owner scopes, so the charges must go back by the owner recorded with each
    // sample. The start-up figure compared at the end shows that nothing was taken from the caller
    // instead.
    SoundTableListFree();
    EXPECT_EQ(SampleBytesUsed(LoadOwnerTrack), trackBefore);
    EXPECT_EQ(SampleBytesUsed(LoadOwnerRiders), ridersBefore);
    EXPECT_EQ(SampleBytesUsed(LoadOwnerStartup), startupBefore);
}

// Asked for by another spelling after it changed, a sample file is read
// again; tables holding the samples read before still play them.
TEST(SoundTable, ASampleFileChangedSinceIsReadAgainWhileTheOldSamplesPlay)
{
    EngineSoundFolders folders;
    folders.Put("s.raw", RawSamples({1, 2}));
    const int64_t before = SampleBytesUsed(LoadOwnerStartup);
    int32_t count = 0;
    // Keeps the first read's address, which must stay valid after the file has changed.
    const float* old = SampleCacheGet("@s.raw", &count);
    ASSERT_EQ(count, 2);
    folders.Put("s.raw", RawSamples({3, 4, 5}));
    // Has the name index built anew after the file was replaced.
    DataNamesReset();
    const float* fresh = SampleCacheGet("@./s.raw", &count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(fresh[2], 5.0f / 32768.0f);
    EXPECT_EQ(old[1], 2.0f / 32768.0f);
    // Old and new samples are both held, two and three floats, so both are charged until the list
    // is freed.
    EXPECT_EQ(SampleBytesUsed(LoadOwnerStartup) - before, 5 * (int64_t)sizeof(float));
    SoundTableListFree();
    EXPECT_EQ(SampleBytesUsed(LoadOwnerStartup), before);
}
