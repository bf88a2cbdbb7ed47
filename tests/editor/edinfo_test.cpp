#include "tests/editor/editor_fixture.h"
#include "tests/editor/gradient_fixture.h"
#include "tests/support/hostile_bytes.h"
#include "tests/support/temp_dir.h"

#include "common/console.h"
#include "common/data_names.h"
#include "terrain/terrain_values.h"
#include "terrain/track_file_bounds.h"

#include <cstdio>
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

// A gzip member that unpacks past an edinfo's bytes is refused whole; one
// at the bound reads.
TEST_F(EditorTest, EdinfoPastItsBound)
{
    const std::string gradient = "add_gradient 0 0 1 0\n";
    const size_t bytes = (size_t)TrackFileBytesMax("edinfo");
    struct Case {
        std::string bytes;
        int gradients;
        const char* said;  // null: nothing
    };
    const Case cases[] = {
        {GzipBytes(gradient + std::string(bytes + 1 - gradient.size(), ' ')), 0, "is larger than 67108864 bytes"},
        {GzipBytes(gradient + std::string(bytes - gradient.size(), ' ')), 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        TempDir dir;
        WriteWholeFile(dir / "edinfo.gz", c.bytes);
        EditorClose();
        EditorOpen(nullptr, t);
        ConsoleClear();
        EdinfoRead((dir / "edinfo").c_str());
        EXPECT_EQ(Editor.gradients.count, c.gradients);
        EXPECT_EQ(ConsoleLinesWith(c.said ? c.said : "edinfo"), c.said ? 1 : 0);
    }
}

// Nothing limits the gradients: as many as the editor made read back,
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

// The editor adds no gradient or point past what its edinfo's reader
// takes: the file saved at the brink reads back whole.
TEST_F(EditorTest, GradientsKeepTheirFileWithinItsBound)
{
    const int64_t bound = TrackFileBytesMax("edinfo");
    GradientNew(0, 0, 1, 0, {});
    Gradient* g = &Editor.gradients.items[0];
    int64_t bytes = EdinfoBytes();
    char line[128];
    for (int k = 0;; ++k) {
        int length = snprintf(line, sizeof line, "add_point 0 %f 0.000000\n", (double)k);
        if (bytes + length > bound - 200)
            break;
        GradientPointAppend(g, {(float)k, 0}, GradientLine);
        bytes += length;
    }
    ASSERT_EQ(EdinfoBytes(), bytes);
    ConsoleClear();
    GradientAdd();
    GradientCopy();
    EXPECT_EQ(Editor.gradients.count, 1);
    EXPECT_EQ(ConsoleLinesWith("Too many gradient points! 67108864 bytes of edinfo at most"), 1);
    EXPECT_EQ(EdinfoRoomFor(0, 1), 1);  // one more point still fits

    TempDir dir;
    ASSERT_EQ(EdinfoWriteFolder(dir.path.c_str()), 1);
    int points = g->count;
    EditorClose();
    EditorOpen(nullptr, t);
    EdinfoRead((dir / "edinfo").c_str());
    ASSERT_EQ(Editor.gradients.count, 1);
    EXPECT_EQ(Editor.gradients.items[0].count, points);
}

// The track's "edinfo" is read at open and written into the per-user
// track folder; where it cannot be created the old file stays.
TEST_F(EditorTest, EdinfoWithTheTrackFolder)
{
    TempDir dir;
    setenv("XDG_DATA_HOME", (dir / "user").c_str(), 1);
    setenv("ZQ_HOME", (dir / "data").c_str(), 1);
    std::filesystem::create_directories(dir.path / "data/t");
    DataNamesReset();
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
