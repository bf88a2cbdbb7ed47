#include "tests/editor/editor_fixture.h"
#include "tests/editor/gradient_fixture.h"
#include "tests/support/generated_data.h"
#include "tests/support/gzip_padded.h"
#include "tests/support/process_state.h"
#include "tests/support/search_folders.h"
#include "tests/support/temp_dir.h"

#include "common/console.h"
#include "common/data_file.h"
#include "common/data_names.h"
#include "terrain/terrain_values.h"
#include "terrain/track_file_bounds.h"


#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

int ConsoleLinesWith(const char* text)
{
    int found = 0;
    for (const auto& line : ConsoleRing.lines)
        found += strstr(line, text) != nullptr;
    return found;
}

std::vector<float> Ends(const Gradient& g) { return {g.start[0], g.start[1], g.end[0], g.end[1]}; }

// Fills the open editor until exactly room is left of what its save may
// write (one gradient takes all the points); the gradients it holds.
int EditorHoldAllBut(int64_t room)
{
    const int64_t fill = TrackFileBytesMax("edinfo") - room;
    int gradients = 1;
    while ((fill - EdinfoLongest(gradients, 0)) % EdinfoLongest(0, 1) != 0)
        gradients++;
    const int64_t points = (fill - EdinfoLongest(gradients, 0)) / EdinfoLongest(0, 1);
    int first = Editor.gradients.count;
    for (int i = 0; i < gradients; ++i)
        GradientNew(0, 0, 1, 0, {});
    // Millions of points, all at 0: only their count matters here.
    Gradient* g = &Editor.gradients.items[first];
    GradientFree(g);
    g->points = (GradientPoint*)calloc((size_t)points, sizeof(GradientPoint));
    g->types = (uint8_t*)calloc((size_t)points, 1);
    g->count = g->capacity = (int32_t)points;
    Editor.gradients.points += points;
    return Editor.gradients.count;
}

} // namespace

TEST_F(EditorTest, EdinfoRoundTrip)
{
    TempDir dir;
    GradientNew(1.5f, -2.25f, 100.125f, 3, {{0, 1.234567f, L}, {10.5f, -3.5f, C}, {50, 0, L}});
    GradientNew(-7, 8, 9, 10.000001f, {});
    GradientNew(0.1f, 0.2f, 0.3f, 0.4f, {{-1, 123456.789f, C}, {0.000001f, 1e-6f, L}});
    ASSERT_EQ(EdinfoWriteFolder(dir.path.c_str()), 1);
    std::string text = ReadWholeFile(dir / "edinfo");
    EXPECT_EQ(text.substr(0, 145), "add_gradient 1.500000 -2.250000 100.125000 3.000000\n"
                                   "add_point 0 0.000000 1.234567\n"
                                   "add_point 1 10.500000 -3.500000\n"
                                   "add_point 0 50.000000 0.000000\n");

    std::vector<Gradient> before(Editor.gradients.items, Editor.gradients.items + Editor.gradients.count);
    std::vector<std::vector<ProfileRow>> rows;
    for (const Gradient& g : before)
        rows.push_back(Rows(g));
    std::vector<std::vector<float>> ends;
    for (const Gradient& g : before)
        ends.push_back(Ends(g));
    EditorClose();
    EditorOpen(nullptr, t);
    EdinfoRead((dir / "edinfo").c_str());
    ASSERT_EQ(Editor.gradients.count, 3);
    EXPECT_EQ(Editor.selectedGradient, 2);
    EXPECT_EQ(Editor.selectedPoint, -1);
    for (int i = 0; i < 3; ++i) {
        const Gradient& g = Editor.gradients.items[i];
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(Ends(g)[k], ends[i][k], 1e-6f * std::max(1.0f, std::fabs(ends[i][k]))) << i;
        std::vector<ProfileRow> got = Rows(g);
        ASSERT_EQ(got.size(), rows[i].size()) << i;
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_NEAR(got[k].d, rows[i][k].d, 1e-6f * std::max(1.0f, std::fabs(rows[i][k].d)));
            EXPECT_NEAR(got[k].h, rows[i][k].h, 1e-6f * std::max(1.0f, std::fabs(rows[i][k].h)));
            EXPECT_EQ(got[k].type, rows[i][k].type);
        }
    }
}

TEST_F(EditorTest, EdinfoReaderSkipsWhatIsNotARecord)
{
    // The numbers at the end of a 999-character line still count.
    std::string longLine = "add_gradient";
    longLine += std::string(999 - longLine.size() - 8, ' ') + "0 0 10 0";
    ASSERT_EQ(longLine.size(), 999u);
    const std::string text = "add_point 1 0 5\n"          // before any gradient
                             "add_gradient 1 2 3 4\n"
                             "add_pointx 0 1 2\n"          // the keyword runs on
                             "add_point 0 1\n"             // too few numbers
                             "add_point 7 2 3\n"           // any type but 1 is a Line
                             "   add_point 1 4 5\n"
                             "add_point\t1\t6\t7\r\n"
                             "add_point -1 8 9\n"
                             "add_point 1 8 1\n"           // not beyond the previous
                             "add_point 1 7.5 1\n"
                             "add_gradient 1 2 3\n"        // too few: its points go nowhere
                             "add_point 0 10 1\n"
                             "add_gradient_x 1 2 3 4\n"
                             "add_gradient\n"
                             "# add_gradient 5 5 5 5\n" +
                             longLine + "\n" +
                             "add_point 1 0 2\n"
                             "add_gradient nan 0 1 1\n"    // not finite: dropped, points too
                             "add_point 0 5 5\n"
                             "add_gradient 0 0 inf 1\n"
                             "add_point 0 5 5";
    TempDir dir;
    WriteWholeFile(dir / "edinfo", text);
    EdinfoRead((dir / "edinfo").c_str());
    ASSERT_EQ(Editor.gradients.count, 2);
    EXPECT_EQ(Ends(Editor.gradients.items[0]), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(Rows(Editor.gradients.items[0]),
              (std::vector<ProfileRow>{{2, 3, L}, {4, 5, C}, {6, 7, C}, {8, 9, L}}));
    EXPECT_EQ(Ends(Editor.gradients.items[1]), (std::vector<float>{0, 0, 10, 0}));
    EXPECT_EQ(Rows(Editor.gradients.items[1]), (std::vector<ProfileRow>{{0, 2, C}}));
    EXPECT_EQ(Editor.selectedGradient, 1);
    EXPECT_EQ(Editor.selectedPoint, -1);

    // A missing file: no gradients, nothing said.
    EditorClose();
    EditorOpen(nullptr, t);
    EdinfoRead((dir / "none").c_str());
    EXPECT_EQ(Editor.gradients.count, 0);
}

// What a file gives: past the edinfo bound it is refused whole, a gzip
// member by the bytes it unpacks to. Within it every record is kept while
// the save can still write all the editor holds within the bound, and no
// editor cap stands in the way: with the editor full but for a file's
// records, one long gradient and then a second of one point read whole,
// though the editor itself could add no gradient there (a new one takes two
// points). Only kept records count; past them the rest is not read.
TEST_F(EditorTest, EdinfoAtItsBounds)
{
    const int64_t bound = TrackFileBytesMax("edinfo");
    constexpr int Long = 1000;
    std::string text = "add_gradient 1 2 3 4\n";
    for (int k = 0; k < Long; ++k)
        text += "add_point " + std::to_string(k % 2) + " " + std::to_string(k) + " " + std::to_string(k % 7) + "\n";
    text += "add_gradient 5 6 7 8\nadd_point 1 0 9\n";
    const std::string damaged = "add_gradient 1 2 3\nadd_point 0 0 0\n"
                                "add_gradient 1 2 3 4\nadd_point 0 0 0\nadd_point 0 0 1\nadd_point 0 1 1\n";
    const char* const past = "is larger than 671088640 bytes";
    const char* const rest =
        "'edinfo' holds more than its save could write back in 671088640 bytes; the rest is not read";
    struct Case {
        const char* what;
        std::string text;
        int64_t bytes;  // zeros (spaces in gzip) after the text up to these; 0 none
        bool gzip;
        int64_t room;   // what the editor may still take, -1 all
        std::vector<int> counts;  // the points of each gradient read
        const char* said;         // null: nothing
    };
    const Case cases[] = {
        {"gzip past the bound", text, bound + 1, true, -1, {}, past},
        {"past the bound", text, bound + 1, false, -1, {}, past},
        {"at the bound", text, bound, false, EdinfoLongest(1, Long), {Long}, rest},
        {"long then second", text, 0, false, -1, {Long, 1}, nullptr},
        {"long then second, exactly the room", text, 0, false, EdinfoLongest(2, Long + 1), {Long, 1}, nullptr},
        {"the last point past the room", text, 0, false, EdinfoLongest(2, Long + 1) - 1, {Long, 0}, rest},
        {"the second gradient past it", text, 0, false, EdinfoLongest(2, Long) - 1, {Long}, rest},
        // The damaged gradient and the point not beyond its neighbour cost
        // nothing; the third gradient's one point fits, its second not.
        {"damaged records", text + damaged, 0, false, EdinfoLongest(3, Long + 2), {Long, 1, 1}, rest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        if (c.gzip) {
            WriteWholeFile(dir / "edinfo.gz", GzipPadded(c.text, c.bytes));
        } else {
            WriteWholeFile(dir / "edinfo", c.text);
            if (c.bytes > 0)
                std::filesystem::resize_file(dir / "edinfo", (uintmax_t)c.bytes);
        }
        EditorClose();
        EditorOpen(nullptr, t);
        int held = c.room < 0 ? 0 : EditorHoldAllBut(c.room);
        int64_t heldPoints = Editor.gradients.points;
        ConsoleClear();
        EdinfoRead((dir / "edinfo").c_str());
        EXPECT_EQ(ConsoleLinesWith(c.said ? c.said : "edinfo"), c.said ? 1 : 0);
        ASSERT_EQ(Editor.gradients.count - held, (int)c.counts.size());
        int64_t points = 0;
        for (size_t i = 0; i < c.counts.size(); ++i) {
            EXPECT_EQ(Editor.gradients.items[held + i].count, c.counts[i]) << i;
            points += c.counts[i];
        }
        EXPECT_EQ(Editor.gradients.points - heldPoints, points);
        if (c.counts.empty())
            continue;
        const Gradient& first = Editor.gradients.items[held];
        EXPECT_EQ(Ends(first), (std::vector<float>{1, 2, 3, 4}));
        EXPECT_EQ(Rows(first)[Long - 1], (ProfileRow{Long - 1, (Long - 1) % 7, (Long - 1) % 2}));
        if (c.counts.size() > 1) {
            EXPECT_EQ(Ends(Editor.gradients.items[held + 1]), (std::vector<float>{5, 6, 7, 8}));
        }
        EXPECT_EQ(Editor.selectedGradient, Editor.gradients.count - 1);
    }
}

// The reader and the cap charge each record the longest line the save
// writes, and the bound holds that for any file of 64 MiB (the other track
// lists' bound) in the shortest lines the reader takes: such a file reads
// whole, and so does its save.
TEST_F(EditorTest, EdinfoBoundHoldsTheSaveOfAnyFileOf64MiB)
{
    const float m = -FLT_MAX;
    GradientNew(m, m, m, m, {{m, m, C}});
    TempDir dir;
    ASSERT_EQ(EdinfoWriteFolder(dir.path.c_str()), 1);
    std::string longest = ReadWholeFile(dir / "edinfo");
    EXPECT_EQ((int64_t)longest.find('\n') + 1, EdinfoLongest(1, 0));
    EXPECT_EQ((int64_t)longest.size(), EdinfoLongest(1, 1));

    EditorClose();
    EditorOpen(nullptr, t);
    const std::string gradient = "add_gradient 0-0-0-0\n", point = "add_point 0-0-0\n";
    WriteWholeFile(dir / "edinfo", gradient + point);
    EdinfoRead((dir / "edinfo").c_str());
    ASSERT_EQ(Editor.gradients.count, 1);
    EXPECT_EQ(Editor.gradients.items[0].count, 1);
    // The last line needs no newline.
    const int64_t whole = 64 << 20, bound = TrackFileBytesMax("edinfo");
    EXPECT_LE(EdinfoLongest(whole / (int64_t)gradient.size() + 1, 0), bound);
    EXPECT_LE(EdinfoLongest(1, whole / (int64_t)point.size() + 1), bound);
}

// The shipped track's file, loaded and saved unchanged, is its own bytes.
TEST_F(EditorTest, EdinfoOfTheGeneratedTrackSavesAsItWas)
{
    GeneratedData data;
    DataFileHolder shipped(DataFileOpen("@ravorireve/edinfo", "rb"));
    ASSERT_TRUE(shipped);
    std::string bytes;
    char block[4096];
    for (int got; (got = DataFileRead(shipped.get(), block, (int)sizeof block)) > 0;)
        bytes.append(block, (size_t)got);
    EdinfoRead("@ravorireve/edinfo");
    TempDir dir;
    ASSERT_EQ(EdinfoWriteFolder(dir.path.c_str()), 1);
    EXPECT_EQ(ReadWholeFile(dir / "edinfo"), bytes);
}

// No count limits the gradients: as many as the editor made read back,
// each with its profile.
TEST_F(EditorTest, EdinfoOfManyGradientsReadsBackWhole)
{
    constexpr int Made = 4097;
    for (int i = 0; i < Made; ++i)
        GradientAdd();
    GradientNew(1, 2, 3, 4, {{0, 5, C}, {2, 6, L}});
    TempDir dir;
    ASSERT_EQ(EdinfoWriteFolder(dir.path.c_str()), 1);
    EditorClose();
    EditorOpen(nullptr, t);
    ConsoleClear();
    EdinfoRead((dir / "edinfo").c_str());
    ASSERT_EQ(Editor.gradients.count, Made + 1);
    EXPECT_EQ(ConsoleLinesWith("edinfo"), 0);
    EXPECT_EQ(Rows(Editor.gradients.items[Made - 1]), (std::vector<ProfileRow>{{0, 0, L}, {50, 0, L}}));
    EXPECT_EQ(Rows(Editor.gradients.items[Made]), (std::vector<ProfileRow>{{0, 5, C}, {2, 6, L}}));
    EXPECT_EQ(Editor.selectedGradient, Made);
}

// The editor adds no gradient or point past what its save can write back
// within the edinfo bound, counting what it holds without a walk.
TEST_F(EditorTest, GradientsKeepTheirFileWithinItsBound)
{
    const int held = EditorHoldAllBut(EdinfoLongest(1, 2) - 1);
    ConsoleClear();
    GradientAdd();
    GradientCopy();
    EXPECT_EQ(Editor.gradients.count, held);
    EXPECT_EQ(ConsoleLinesWith("Too many gradient points! 671088640 bytes of edinfo at most"), 1);
    EXPECT_EQ(EdinfoRoomFor(1, 1), 1);  // a gradient of one point still fits
    EXPECT_EQ(ConsoleLinesWith("Too many"), 1);
}

// The track's "edinfo" is read at open and written into the per-user
// track folder; where it cannot be created the old file stays.
TEST_F(EditorTest, EdinfoWithTheTrackFolder)
{
    TempDir dir;
    std::filesystem::create_directories(dir.path / "data/t");
    TestSearchFolders folders(dir / "user", (dir / "data").c_str());
    ScopedValue trackFolder(TrackName.folder);
    WriteWholeFile(dir / "data/t/edinfo", "add_gradient 1 2 3 4\nadd_point 1 0 5\n");
    char folder[] = "t";
    TrackName.folder = folder;
    EditorClose();
    EditorOpen(nullptr, t);
    ASSERT_EQ(Editor.gradients.count, 1);
    EXPECT_EQ(Editor.selectedGradient, 0);
    GradientAdd();
    ASSERT_EQ(EdinfoWrite(), 1);
    EXPECT_EQ(ReadWholeFile(dir / "user/Trelmo/t/edinfo"),
              "add_gradient 1.000000 2.000000 3.000000 4.000000\nadd_point 1 0.000000 5.000000\n"
              "add_gradient 8.000000 8.000000 58.000000 8.000000\n"
              "add_point 0 0.000000 0.000000\nadd_point 0 50.000000 0.000000\n");

    ConsoleClear();
    // Plain files where the track folder would be, in both search folders.
    for (const char* root : {"user/Trelmo/u", "data/u"})
        WriteWholeFile(dir / root, "a plain file");
    char blocked[] = "u";
    TrackName.folder = blocked;
    EXPECT_EQ(EdinfoWrite(), 0);
    EXPECT_EQ(ConsoleLinesWith("Can't open 'edinfo'"), 1);
    EXPECT_EQ(ReadWholeFile(dir / "user/Trelmo/u"), "a plain file");
    TrackName.folder = nullptr;
    EXPECT_EQ(EdinfoWrite(), 0);
    EXPECT_EQ(ConsoleLinesWith("Can't open 'edinfo'"), 2);
}
