/*
 * Checks which grid cell a coordinate falls in, and which statues each cell lists after a rebuild.
 * Statues are created first, ObjectGridRebuild then fills the cells, and the helpers read the
 * global grid back, either cell by cell or as the set of cells holding one statue.
 */
#include "tests/track/track_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

std::vector<int> Cell(int cx, int cz)
{
    // The row (z) is the first index and the column (x) the second, the reverse of this helper's
    // arguments.
    const DynArray& cell = ObjectGrid[cz][cx];
    return std::vector<int>((const int32_t*)cell.data, (const int32_t*)cell.data + cell.count);
}

// Cells (cx, cz) that list the statue.
std::set<std::pair<int, int>> CellsOf(int statue)
{
    std::set<std::pair<int, int>> cells;
    for (int cz = 0; cz < ObjectGridSide; ++cz)
        for (int cx = 0; cx < ObjectGridSide; ++cx)
            for (int i : Cell(cx, cz))
                if (i == statue)
                    cells.insert({cx, cz});
    return cells;
}

TEST(ObjectGrid, CellRule)
{
    // On 1024 the cells start at 128 and are 96 wide, so 224 is the first value of cell 1. Values
    // outside clamp to 0 or 7, and NaN or a zero extent gives 0.
    const struct {
        float c, extent;
        int cell;
    } cases[] = {
        {94, 1024, 0},  {106, 1024, 0},  {128, 1024, 0},   {224, 1024, 1},   {512, 1024, 4},
        {895, 1024, 7}, {1024, 1024, 7}, {-50, 1024, 0},   {5000, 1024, 7},  {NAN, 1024, 0},
        {INFINITY, 1024, 7}, {-INFINITY, 1024, 0}, {10, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ObjectGridCell(c.c, c.extent), c.cell) << c.c << " on " << c.extent;
}

TEST(ObjectGrid, StatuesInTheCellsTheyTouch)
{
    TrackFixture track;  // extent 64: cells from 8 to 56, each 6 wide
    track.Data("r2.shp", ShapeOfRadius(2));
    track.Data("r1.shp", ShapeOfRadius(1));
    int corner = StatueCreate(0, 0, 0, 0, nullptr, nullptr, "@r2.shp");
    // 8 + 3 * 6 = 26 is the border between columns 2 and 3.
    int across = StatueCreate(26, 0, 30, 0, nullptr, nullptr, "@r1.shp");
    int bare = StatueCreate(16, 0, 16, 0, "@a.kw", nullptr, nullptr);
    int inside = StatueCreate(28.5f, 0, 30, 0, nullptr, nullptr, "@r1.shp");
    ObjectGridRebuild();
    EXPECT_EQ(CellsOf(corner), (std::set<std::pair<int, int>>{{0, 0}}));
    // (30 - 8) / 6 = 3.67, so row 3.
    int row = ObjectGridCell(30, 64);
    EXPECT_EQ(CellsOf(across), (std::set<std::pair<int, int>>{{2, row}, {3, row}}));
    EXPECT_TRUE(CellsOf(bare).empty());
    EXPECT_EQ(CellsOf(inside), (std::set<std::pair<int, int>>{{3, row}}));
    // Ascending, once each, also after another rebuild.
    ObjectGridRebuild();
    EXPECT_EQ(Cell(3, row), (std::vector<int>{across, inside}));
}

} // namespace
