/*
 * Finishes a frame on the window: takes over its size in video mode index 1, sets the viewport,
 * clears, writes video if asked, then ends the frame. FrameLoop shuts the game down when the
 * result is 0.
 */
#include "game/frame_draw.h"

#include "common/game_values.h"
#include "game/run_options.h"
#include "game/tick_loop.h"
#include "game/race_state.h"
#include "game/video_frame.h"
#include "platform/vosk_window.h"
#include "ui/settings_store.h"
#include "ui/video_modes.h"

#include <GL/gl.h>

#include <cstdio>

int FrameDraw(VoskFrame* frame)
{
    if (SettingsStore.videoMode.index == 1) {
        SettingsStore.xres = frame->width;
        SettingsStore.yres = frame->height;
    }
    glViewport(0, 0, frame->width, frame->height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (RunOptions.recordVideo && !Paused && ViewMode != 5)
        VideoFrameWrite(stdout, frame->width, frame->height);
    if (RunOptions.glfinish)
        glFinish();
    return VoskGlEndFrame(MainWindow) != 0;
}
