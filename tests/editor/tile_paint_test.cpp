/*
 * Paints single cells of an 8 by 8 tilemap through the editor and checks the cell and its
 * neighbours. TwoFamilies sets up the tile codes, the editor is reopened on them, and a stroke at
 * the cell's centre does the painting.
 */
#include "tests/editor/editor_fixture.h"

#include <cstdlib>

namespace {

// Family a sits above bit 16, b in bits 8 to 15 and the corner mask below: Code(0, 1, 3) is
// 0x000103.
int32_t Code(int a, int b, int mask) { return (a << 16) | (b << 8) | mask; }

// Tiles: 0 plain A, 1 plain B, 2 B's "-alt", then A with corners of B for
// masks 1 .. 14 when transitions are given.
void TwoFamilies(Terrain* t, int transitions)
{
    t->tileCount = 3;
    t->tileFamilyCodes[0] = Code(0, 0, 0);
    t->tileFamilyCodes[1] = Code(1, 1, 0);
    t->tileFamilyCodes[2] = Code(1, 1, 0);
    if (transitions)
        for (int mask = 1; mask <= 14; ++mask)
            t->tileFamilyCodes[t->tileCount++] = Code(0, 1, mask);
}

int Cell(const Terrain* t, int x, int z) { return t->tileMap[z * 8 + x]; }

} // namespace

TEST_F(EditorTest, TilePaintingOnTwoFamilies)
{
    struct Neighbour {
        int dx, dz, mask;
    };
    // Each mask marks the neighbour's corners that touch the painted cell: 1 is its +x+z corner, 2
    // is -x+z, 4 is +x-z and 8 is -x-z. The cell at (0, -1) touches with both +z corners, giving
    // 3.
    const Neighbour around[] = {{-1, -1, 1}, {0, -1, 3}, {1, -1, 2}, {-1, 0, 5},
                                {1, 0, 10},  {-1, 1, 4}, {0, 1, 12}, {1, 1, 8}};
    struct Case {
        int transitions;
        int tile;
        int cx, cz;  // the painted cell
    };
    const Case cases[] = {{1, 1, 4, 4}, {1, 1, 0, 0}, {0, 1, 4, 4}, {1, 0, 3, 3}};
    srand(38);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cx * 10 + c.tile);
        TwoFamilies(t, c.transitions);
        for (int k = 0; k < 64; ++k)
            t->tileMap[k] = 0;
        EditorClose();
        EditorOpen(nullptr, t);
        EditorModeSet(EditorTilemapEdit);
        EditorPanel.tile.value = c.tile;
        EditorPanel.radius.value = 1;  // a quarter foot: one cell centre
        // Cells are 2 units wide, so cell 4 has its centre at 9.
        MouseAtWorld((float)(2 * c.cx + 1), (float)(2 * c.cz + 1));
        int version = t->version;
        Stroke();
        EXPECT_EQ(t->version, version);
        EXPECT_EQ(Editor.dirty, 0);
        if (c.tile == 1)
            EXPECT_TRUE(Cell(t, c.cx, c.cz) == 1 || Cell(t, c.cx, c.cz) == 2);
        else
            EXPECT_EQ(Cell(t, c.cx, c.cz), 0);
        for (const Neighbour& n : around) {
            int x = c.cx + n.dx, z = c.cz + n.dz;
            if (x < 0 || z < 0)
                continue;
            // Transition tiles start at index 3 with mask 1, so mask 12 expects tile 14.
            int expected = c.tile == 1 && c.transitions ? 3 + n.mask - 1 : 0;
            EXPECT_EQ(Cell(t, x, z), expected) << x << "," << z;
        }
    }
    // Both members of B's family turn up.
    TwoFamilies(t, 1);
    EditorPanel.tile.value = 1;
    MouseAtWorld(9, 9);
    int seen[3] = {};
    for (int i = 0; i < 40; ++i) {
        Stroke();
        seen[Cell(t, 4, 4)]++;
    }
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[2], 0);
}
