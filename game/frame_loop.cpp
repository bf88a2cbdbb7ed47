/*
 * Repeats the game's frame until QuitRequested is set or FrameDraw returns 0; both leave through
 * Shutdown. The view mode is corrected before drawing, and the time is measured after it, so
 * TickLoop gets a fresh stamp. View mode 5 skips the terrain and console steps.
 */
#include "game/frame_loop.h"

#include "common/console.h"
#include "common/game_values.h"
#include "game/frame_draw.h"
#include "game/frame_time.h"
#include "game/game_main.h"
#include "game/race_state.h"
#include "game/shutdown.h"
#include "game/tick_loop.h"
#include "platform/vosk_audio.h"
#include "platform/vosk_input.h"
#include "platform/vosk_window.h"
#include "terrain/terrain.h"
#include "terrain/terrain_lod.h"
#include "terrain/terrain_values.h"
#include "ui/menu_state.h"

namespace {

// After the newest lines' first two seconds, one line goes every five.
constexpr double ConsoleLineFadeSeconds = 5.0;

void ConsoleFade()
{
    if (GameClock > ConsoleRing.hideTime && ConsoleRing.shownCount > 0) {
        ConsoleRing.shownCount--;
        ConsoleRing.hideTime = GameClock + ConsoleLineFadeSeconds;
    }
}

int AxisOrZero(VoskAxisHandle* axis) { return axis ? VoskAxisRead(axis) : 0; }

} // namespace

float EngineSoundLevel()
{
    if (Paused || ViewMode == 2)
        return 0.0f;
    if (MenuScreen == -1)
        return 1.0f;
    return RaceSlots[ViewedSlot].controller == SlotLocal ? 0.0f : 0.25f;
}

void ViewModeCorrect()
{
    int local = RaceSlots[ViewedSlot].controller == SlotLocal;
    if (TrackName.folder && ViewMode == 5)
        ViewMode = 0;
    if (local && ViewMode != 2 && ViewMode != 0 && ViewMode != 3)
        ViewMode = 0;
    if (!RaceSlots[ViewedSlot].bike)
        ViewMode = 4;
    // Tested last so that it overrides the choices above: with no track loaded the mode ends at 5
    // even if the viewed slot has no bike.
    if (!TrackName.folder)
        ViewMode = 5;
}

int FrameLoop()
{
    for (;;) {
        if (QuitRequested)
            return Shutdown(0);
        ViewModeCorrect();
        // A null frame skips drawing, but the pass still goes on to the clock and the ticks.
        if (VoskFrame* frame = VoskGlBeginFrame(MainWindow))
            if (!FrameDraw(frame))
                return Shutdown(0);
        if (MainAudio)
            VoskAudioPoll(MainAudio);
        // The empty view has online at 0, so the offline timing applies without slew.
        double now = FrameTimeMeasure({});
        MouseX = AxisOrZero(CursorAxes[0]);
        MouseY = AxisOrZero(CursorAxes[1]);
        TickLoop(now);
        if (ViewMode == 5)
            continue;
        TerrainRefresh(ActiveTerrain);
        ConsoleFade();
    }
}
