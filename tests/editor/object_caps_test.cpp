// The editor keeps to what the track's readers read back: past a file's
// count, or a decal past its edge or the area all decals may paint, a
// tool places nothing; its status says why, and the console once in a row.
#include "tests/editor/object_fixture.h"
#include "tests/support/console_watch.h"

#include "common/load_budget.h"
#include "track/track_files.h"

#include <functional>
#include <string>

namespace {

TEST_F(ObjectTest, ToolsPlaceNothingPastWhatTheFilesReadBack)
{
    const int64_t area = LoadBudgetBound(LoadBudgetDecalArea, LoadOwnerTrack);
    struct Case {
        const char* what;
        int mode;
        std::function<void()> fill;   // one place left
        std::function<void()> place;  // one placed, then one refused
        std::function<int()> count;
        const char* status;
        std::string said;
    };
    const Case cases[] = {
        {"statues", EditorStatues,
         [] {
             // Those before the track's own (the start gate's) do not count.
             for (int i = 0; i < StatueFileMax + 1; ++i)
                 StatueCreate(8, 0, 8, 0, nullptr, nullptr, nullptr);
             FirstTrackStatue = 2;
             Editor.selectedStatue = 0;
         },
         [this] { KeyAt('d', 12, 8); }, [] { return Statues.count; }, "Too many statues!",
         "Too many statues! 16384 at most"},
        {"billboards", EditorBillboards,
         [] {
             for (int i = 0; i < TrackRecordsMax + 1; ++i)
                 BillboardCreate(8, 0, 8, 1, 1, nullptr);
             FirstTrackBillboard = 2;
             Editor.selectedBillboard = 0;
         },
         // Each on empty ground, where no billboard is picked.
         [this, n = 0]() mutable { Click(2 + 2 * (float)n++, 2); }, [] { return Billboards.count; },
         "Too many billboards!",
         "Too many billboards! 65536 at most"},
        {"decals", EditorDecals,
         [this] {
             for (int i = 0; i < DecalFileMax - 1; ++i)
                 Decal(8, 8);
             Editor.selectedDecal = 0;
         },
         [this] { KeyAt('d', 12, 8); }, [this] { return DecalCount(); }, "Too many decals!",
         "Too many decals! 32768 at most"},
        {"decal area", EditorDecals,
         [this, area] {
             Decal(8, 8);
             Editor.selectedDecal = 0;
             ASSERT_EQ(LoadBudgetCharge(LoadBudgetDecalArea, LoadOwnerTrack, area - 4 - 3, "test", 0), 1);
         },
         [this] { KeyAt('d', 12, 8); }, [this] { return DecalCount(); }, "Too much decal area!",
         "Too much decal area! 4194304 square feet at most"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrackObjectsFree();
        TrackObjectsCreate();
        DecalNamesFree(t);
        t->decals.count = 0;
        DecalsRebuild(t);
        LoadBudgetReset();
        Editor.status = "OK";
        Mode(c.mode);
        c.fill();
        int before = c.count();
        ConsoleWatch console;
        c.place();
        EXPECT_EQ(c.count(), before + 1);
        EXPECT_STRNE(Editor.status, c.status);
        c.place();
        EXPECT_EQ(c.count(), before + 1);
        EXPECT_STREQ(Editor.status, c.status);
        EXPECT_EQ(console.Lines(), std::vector<std::string>{c.said});
    }
    // The area the last case charged for others.
    LoadBudgetRelease(LoadBudgetDecalArea, LoadOwnerTrack, area - 4 - 3);
}

// Painting past the count says so once, however many ticks it is held.
TEST_F(ObjectTest, BillboardPaintPastTheCountSaysSoOnce)
{
    Mode(EditorBillboards);
    for (int i = 0; i < TrackRecordsMax; ++i)
        Billboard(8, 8);
    Editor.selectedBillboard = 0;
    ConsoleWatch console;
    Drag({{2, 2}, {4, 2}, {6, 2}, {8, 12}});
    EXPECT_EQ(Billboards.count, TrackRecordsMax);
    EXPECT_EQ(console.Lines(), std::vector<std::string>{"Too many billboards! 65536 at most"});
}

// A decal placed is charged its area and given it back when deleted; one
// past its edge is refused.
TEST_F(ObjectTest, DecalsPlacedAreChargedAndTooLargeOnesRefused)
{
    Mode(EditorDecals);
    Decal(8, 8);
    Editor.selectedDecal = 0;
    KeyAt('d', 12, 8);
    ASSERT_EQ(DecalCount(), 2);
    EXPECT_EQ(LoadBudgetUsed(LoadBudgetDecalArea, LoadOwnerTrack), 4);
    EXPECT_EQ(t->decalArea, 4);
    KeyAt('x', DecalRecord(1).x, DecalRecord(1).z);
    ASSERT_EQ(DecalCount(), 1);
    EXPECT_EQ(LoadBudgetUsed(LoadBudgetDecalArea, LoadOwnerTrack), 0);

    DecalRecord(0).aspect = 1025;  // 2050 feet long
    ConsoleWatch console;
    KeyAt('d', 12, 8);
    EXPECT_EQ(DecalCount(), 1);
    EXPECT_STREQ(Editor.status, "Decal too large!");
    EXPECT_EQ(console.Lines(), std::vector<std::string>{"Decal too large! 2048 feet at most"});
}

} // namespace
