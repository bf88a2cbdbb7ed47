// The top-down view's mapping between window pixels and the ground.
#include "editor/editor.h"

#include "editor/editor_panel.h"
#include "editor/editor_tools.h"

#include "terrain/terrain.h"
#include "track/scene_reads.h"

#include <algorithm>
#include <cmath>

float EditorPixelSize()
{
    // A frame not sized yet counts as one pixel high.
    float height = (float)std::max(FrameHeight, 1);
    return Editor.terrain->extent / ((float)std::exp2(EditorPanel.zoom.value) * height);
}

void EditorScreenToWorld(float out[2], const float pixel[2])
{
    float k = EditorPixelSize();
    out[0] = Editor.viewCentre[0] + (pixel[0] - (float)(FrameWidth / 2)) * k;
    out[1] = Editor.viewCentre[1] + (pixel[1] - (float)(FrameHeight / 2)) * k;
}

float EditorHeightAt(const Terrain* terrain, float x, float z) { return (float)TerrainHeightAt(terrain, x, z); }

float EditorPickUnit()
{
    return std::max(1.0f, 0.01f * Editor.terrain->extent / (float)std::exp2(EditorPanel.zoom.value));
}

int EditorSampleIndex(double samples, int last)
{
    return std::isnan(samples) ? 0 : (int)std::clamp(samples, 0.0, (double)last);
}
