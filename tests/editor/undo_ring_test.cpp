/*
 * Checks the editor's bounded undo history and what closing and reopening the editor does to its
 * state. The ring test records heights and shading after each stroke, undoes some of them and
 * compares the terrain with the recorded state it should have reached. The second test closes the
 * editor twice, then reopens it on different tile lists to check the tile slider.
 */
#include "tests/editor/editor_fixture.h"

#include <string>

namespace {

// Stroke i raises round its own spot, so every state differs.
void StrokeAt(EditorTest& test, int i)
{
    // Spots lie on a 5 by 5 grid 12 apart: stroke 7 goes to (32, 20). They repeat after 25
    // strokes.
    EditorTest::Mouse(8 + (i % 5) * 12, 8 + (i / 5 % 5) * 12);
    test.Stroke();
}

} // namespace

TEST_F(EditorTest, UndoRingWrap)
{
    struct Case {
        int strokes;
        int between;  // 1: 'u', '1' and back to Raise between strokes
        int undos;
        int again;    // strokes after the undos, then againUndos more
        int againUndos;
        int succeed;
        int reached;  // state after that many strokes of the whole run
        const char* status;
    };
    // At most 7 undos succeed, so 20 strokes can go back no further than state 13. In the case
    // with again set, 3 strokes less 2 undos leave state 1, the new stroke makes state 2, and two
    // of the last three undos succeed: 4 in all.
    const Case cases[] = {
        {0, 0, 1, 0, 0, 0, 0, "No more undo levels!"},
        {1, 0, 2, 0, 0, 1, 0, "No more undo levels!"},
        {7, 0, 8, 0, 0, 7, 0, "No more undo levels!"},
        {8, 1, 8, 0, 0, 7, 1, "No more undo levels!"},
        {9, 0, 8, 0, 0, 7, 2, "No more undo levels!"},
        {20, 1, 8, 0, 0, 7, 13, "No more undo levels!"},
        {3, 0, 2, 1, 3, 4, 0, "No more undo levels!"},
        {9, 0, 3, 0, 0, 3, 6, "Undo!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.strokes) + " strokes, " + std::to_string(c.undos) + " undos");
        // A fresh fixture for each case keeps one case's history out of the next.
        TearDown();
        SetUp();
        // states[k]: after k strokes counted along the kept history.
        std::vector<std::vector<float>> heights{Heights()};
        std::vector<std::vector<unsigned char>> shading{Shading()};
        for (int i = 0; i < c.strokes; ++i) {
            StrokeAt(*this, i);
            heights.push_back(Heights());
            shading.push_back(Shading());
            if (c.between) {
                EditorKey('u', 1);
                EditorKey('1', 1);
                EditorModeSet(EditorRaise);
            }
        }
        int succeeded = 0;
        auto undo = [&](int count) {
            for (int k = 0; k < count; ++k) {
                // A successful undo must raise the version by exactly one, and a refused one must
                // leave it alone.
                int version = t->version;
                EditorKey(8, 1);
                if (std::string(Editor.status) == "Undo!") {
                    succeeded++;
                    EXPECT_EQ(t->version, version + 1);
                } else {
                    EXPECT_EQ(t->version, version);
                }
            }
        };
        undo(c.undos);
        if (c.again) {
            // The undone strokes leave the history; the new one follows.
            int kept = c.strokes - c.undos;
            // Entry 0 is the untouched terrain, so keeping one stroke means keeping two entries;
            // the new stroke then lands at index 2.
            heights.resize((size_t)kept + 1);
            shading.resize((size_t)kept + 1);
            StrokeAt(*this, 17);
            heights.push_back(Heights());
            shading.push_back(Shading());
            undo(c.againUndos);
        }
        EXPECT_EQ(succeeded, c.succeed);
        EXPECT_STREQ(Editor.status, c.status);
        EXPECT_EQ(Heights(), heights[(size_t)c.reached]);
        EXPECT_EQ(Shading(), shading[(size_t)c.reached]);
        // strokeBase has to follow the undo as well, or it would still hold heights from an undone
        // stroke.
        EXPECT_EQ(std::vector<float>(Editor.strokeBase, Editor.strokeBase + S * S), heights[(size_t)c.reached]);
    }
}

TEST_F(EditorTest, CloseTwiceAndTileSliderLimit)
{
    EditorClose();
    EditorClose();
    EXPECT_EQ(Editor.strokeBase, nullptr);
    EXPECT_EQ(Editor.undo[0].heights, nullptr);

    struct Case {
        std::vector<int32_t> codes;
        double before;
        double maximum, value;
    };
    auto code = [](int a, int b, int mask) { return (a << 16) | (b << 8) | mask; };
    // The expected maximum is the last index of the leading run of plain tiles: in the third case
    // the transition at index 2 ends the run, so the plain tile after it doesn't count. An empty
    // list gives 0, and a value above the maximum is pulled down to it.
    const Case cases[] = {
        {{}, 5, 0, 0},
        {{code(1, 1, 0)}, 3, 0, 0},
        {{code(0, 0, 0), code(1, 1, 0), code(0, 1, 1), code(3, 3, 0)}, 200, 1, 1},
        {{code(0, 0, 0), code(1, 1, 0), code(2, 2, 0)}, 1, 2, 1},
    };
    for (const Case& c : cases) {
        t->tileCount = (int)c.codes.size();
        for (size_t i = 0; i < c.codes.size(); ++i)
            t->tileFamilyCodes[i] = c.codes[i];
        EditorPanel.tile.value = c.before;
        EditorOpen(nullptr, t);
        EXPECT_EQ(EditorPanel.tile.maximum, c.maximum);
        EXPECT_EQ(EditorPanel.tile.value, c.value);
        EXPECT_STREQ(Editor.status, "OK");
        EXPECT_EQ(Editor.undoCount, 1);
        EditorClose();
    }
    // The loop leaves the editor closed; this opens it again before the fixture's TearDown.
    EditorOpen(nullptr, t);
}
