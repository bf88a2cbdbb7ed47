/*
 * Presses keys with the mouse at a world point and checks the return value, the object counts and
 * the status text. The first test puts one object of each kind on the same spot, so a key acting
 * outside its mode would change a count. The second reaches the export through 'p', with and
 * without a track folder name.
 */
#include "tests/editor/object_fixture.h"

#include "terrain/terrain_values.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

TEST_F(ObjectTest, ObjectKeysActOnlyInTheirModes)
{
    Billboard(8, 8);
    Statue(8, 8);
    Decal(8, 8);
    Editor.selectedBillboard = Editor.selectedStatue = Editor.selectedDecal = 0;
    struct Case {
        int mode, key;
        float x, z;
        int result, billboards, statues, decals;
    };
    const Case cases[] = {
        // Over the objects, outside their modes: not the editor's keys.
        {EditorRaise, 'x', 8, 8, 0, 1, 1, 1},
        {EditorRaise, 'd', 8, 8, 0, 1, 1, 1},
        {EditorRaise, 'X', 8, 8, 0, 1, 1, 1},
        {EditorTimingGate, 127, 8, 8, 0, 1, 1, 1},
        {EditorBillboards, 'd', 8, 8, 0, 1, 1, 1},
        {EditorBillboards, 'X', 8, 8, 0, 1, 1, 1},
        {EditorStatues, 'X', 8, 8, 0, 1, 1, 1},
        // In them: a statue copied to the cursor, a decal one step towards it.
        {EditorStatues, 'd', 12, 8, 1, 1, 2, 1},
        {EditorDecals, 'd', 12, 8, 1, 1, 2, 2},
        {EditorDecals, 'x', 9.5f, 8, 1, 1, 2, 1},
        {EditorStatues, 127, 12, 8, 1, 1, 1, 1},
        {EditorBillboards, 'x', 8, 8, 1, 0, 1, 1},
    };
    // The rows share one set of lists, so their order matters: 'd' makes a second statue at (12,
    // 8), and 127 there later brings the count back to 1.
    for (const Case& c : cases) {
        Mode(c.mode);
        EXPECT_EQ(KeyAt(c.key, c.x, c.z), c.result) << c.mode << " " << c.key;
        EXPECT_EQ(Billboards.count, c.billboards) << c.mode << " " << c.key;
        EXPECT_EQ(Statues.count, c.statues) << c.mode << " " << c.key;
        EXPECT_EQ(DecalCount(), c.decals) << c.mode << " " << c.key;
    }
}

TEST_F(ObjectTest, ExportKeyReportsWhetherTheFileWasWritten)
{
    // The key returns 1 even when the export fails; only the status tells the outcomes apart.
    EXPECT_EQ(KeyAt('p', 8, 8), 1);
    EXPECT_STREQ(Editor.status, "Pov failed!");  // no track loaded
    TrackName.folder = strdup("tiny");
    EXPECT_EQ(KeyAt('p', 8, 8), 1);
    EXPECT_STREQ(Editor.status, "Pov!");
    EXPECT_TRUE(std::filesystem::exists(home.path / "Trelmo/tiny/track.pov"));
    free(TrackName.folder);
    TrackName.folder = nullptr;
}

} // namespace
