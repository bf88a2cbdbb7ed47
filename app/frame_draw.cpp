// Drawing one frame: the view its mode asks for (the rider's body camera,
// the editor, chase or free camera, the progress screen), then the banners.
#include "app/frame_draw.h"

#include "app/menu_driver.h"
#include "app/tick_loop.h"
#include "bike/bike_setup.h"
#include "bike/net_connection.h"
#include "common/program_values.h"
#include "editor/editor.h"
#include "game/camera.h"
#include "game/race_overlay.h"
#include "game/race_state.h"
#include "game/run_options.h"
#include "game/scene_render.h"
#include "game/screenshot.h"
#include "game/video_frame.h"
#include "media/font.h"
#include "media/overlay.h"
#include "media/view_projection.h"
#include "platform/vosk_window.h"
#include "settings/settings_store.h"
#include "track/progress_screen.h"
#include "track/scene_reads.h"
#include "ui/video_modes.h"

#include <GL/gl.h>

#include <cstdio>

namespace {

constexpr int BannerRows = 30;
constexpr int PausedRow = 1;
constexpr int WarmUpRow = 28;

void ViewDraw()
{
    Bike* bike = RaceSlots[ViewedSlot].bike;
    if (ViewMode == 0 && bike)
        BodyCameraRender(BikeRiderBody(bike), ViewedSlot);
    else if (ViewMode == 2)
        EditorDraw();
    else if (ViewMode == 3)
        ChaseCamera();
    else if (ViewMode == 4)
        FreeCameraDraw();
    else if (ViewMode == 5)
        ProgressScreen("");
}

// A white line centred across the screen, row rows down.
void BannerDraw(int row, const char* text)
{
    OverlayBeginScaled(BannerRows);
    glTranslatef(0, -(float)row, 0);
    TextDrawCentredShadowed(1, 1, 1, 1, 0, (float)BannerRows * ScreenHalfWidth / ScreenHalfHeight, text);
    OverlayEnd();
}

bool WarmUpShown() { return RaceSlots[ViewedSlot].controller == SlotLocal && NetWarmingUp(); }

} // namespace

int FrameDraw(VoskFrame* frame)
{
    FrameWidth = frame->width;
    FrameHeight = frame->height;
    // "@config" keeps a resized window's size; only a window's, not the
    // full screen's while "Windowed" is merely chosen.
    if (CurrentVideoMode == 1) {
        SettingsStore.xres = frame->width;
        SettingsStore.yres = frame->height;
    }
    SetViewProjection((float)FrameWidth, (float)FrameHeight, (float)SettingsStore.fov.value);
    ViewDraw();
    if (!RunOptions.hiddenHud) {
        if (ViewMode == 0 || ViewMode == 3)
            DrawRaceOverlay(ViewedSlot);
        DrawScoreboard(ViewedSlot);
    }
    if (RunOptions.recordVideo && !Paused && ViewMode != 5)
        VideoFrameWrite(stdout, FrameWidth, FrameHeight);
    if (Paused && !RunOptions.hiddenPause)
        BannerDraw(PausedRow, "Paused");
    if (WarmUpShown())
        BannerDraw(WarmUpRow, "Warmup mode - collisions disabled");
    DrawMenuScreen();
    if (RunOptions.glfinish)
        glFinish();
    ScreenshotFrame(FrameWidth, FrameHeight);
    return VoskGlEndFrame(MainWindow) != 0;
}
