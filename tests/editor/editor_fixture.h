// The editor open over a small terrain on the static record (n = 3, 17 x 17
// samples one foot apart), a 64 x 64 frame at Zoom 0 so one pixel is a
// quarter foot and pixel (32, 32) is world (8, 8), and the mouse over the
// view.
#pragma once

#include "editor/editor.h"
#include "editor/editor_panel.h"
#include "editor/editor_tools.h"
#include "terrain/terrain.h"
#include "tests/ui/menu_keys.h"
#include "track/scene_reads.h"
#include "ui/menu_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

constexpr VoskInputCode EditorTestLeft = 0x2000;
constexpr VoskInputCode EditorTestRight = 0x2002;

struct EditorTest : ::testing::Test {
    Terrain* t = ActiveTerrain;
    int S = 17;
    // The panel's values before the test, put back after it.
    EditorPanelRecord panel = EditorPanel;
    void SetUp() override
    {
        Editor = {};  // as at start-up: nothing held, nothing dragged
        MenuKeysForTests();
        MenuKeys.cursorRight = EditorTestRight;
        ASSERT_EQ(TerrainAllocate(t, 3, 1.0f), 1);
        for (int k = 0; k < S * S; ++k)
            t->heights[k] = 0;
        FrameWidth = FrameHeight = 64;
        EditorPanel.zoom.value = 0;
        Mouse(32, 32);
        EditorOpen(nullptr, t);
    }
    void TearDown() override
    {
        EditorClose();
        TerrainRelease(t);
        EditorPanel = panel;
    }
    static void Mouse(int x, int y)
    {
        MouseX = x;
        MouseY = y;
    }
    // World (x, z) to the pixel showing it, while the view is not moved.
    static void MouseAtWorld(float x, float z) { Mouse((int)std::lround(32 + (x - 8) * 4), (int)std::lround(32 + (z - 8) * 4)); }
    float& H(int ix, int iz) { return t->heights[iz * S + ix]; }
    float Base(int ix, int iz) const { return Editor.strokeBase[iz * S + ix]; }
    std::vector<float> Heights() const { return {t->heights, t->heights + S * S}; }
    std::vector<unsigned char> Shading() const { return {t->shading, t->shading + S * S * 3}; }
    // The heights as loaded: the stroke base and ring take them.
    void SetHeights(float (*f)(int, int))
    {
        for (int iz = 0; iz < S; ++iz)
            for (int ix = 0; ix < S; ++ix)
                H(ix, iz) = f(ix, iz);
        EditorClose();
        EditorOpen(nullptr, t);
    }
    // Press, ticks, release.
    void Stroke(int ticks = 1)
    {
        EditorKey((int)EditorTestLeft, 1);
        for (int i = 0; i < ticks; ++i)
            EditorUpdate();
        EditorKey((int)EditorTestLeft, 0);
    }
};
