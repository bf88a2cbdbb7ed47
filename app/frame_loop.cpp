// The outer loop: a frame drawn and timed, then the ticks that catch the
// simulation up, and the console lines faded.
#include "app/frame_loop.h"

#include "app/frame_draw.h"
#include "app/game_main.h"
#include "app/menu_driver.h"
#include "app/shutdown.h"
#include "app/tick_loop.h"
#include "bike/bike_laps.h"
#include "bike/net_connection.h"
#include "bike/physics_world.h"
#include "common/console.h"
#include "common/program_values.h"
#include "game/engine_sound.h"
#include "game/frame_time.h"
#include "game/race_start.h"
#include "game/race_state.h"
#include "game/run_options.h"
#include "platform/vosk_input.h"
#include "platform/vosk_window.h"
#include "settings/settings_store.h"
#include "terrain/terrain.h"
#include "terrain/terrain_lod.h"
#include "terrain/terrain_values.h"
#include "ui/menu_state.h"

#include <algorithm>

namespace {

// After the newest lines' first two seconds, one line goes every five.
constexpr double ConsoleLineFadeSeconds = 5.0;

// Runs the game pass by pass until a quit request or a failed draw. The view mode is corrected
// before drawing, so that FrameDraw gets a mode that fits the track and the viewed slot. Time is
// measured after the draw, and TickLoop gets it with the mouse position already read. The warp
// check follows the ticks, so it sees the standings they leave.
void ConsoleFade()
{
    if (GameClock > ConsoleRing.hideTime && ConsoleRing.shownCount > 0) {
        ConsoleRing.shownCount--;
        ConsoleRing.hideTime = GameClock + ConsoleLineFadeSeconds;
    }
}

int AxisOrZero(VoskAxisHandle* axis) { return axis ? VoskAxisRead(axis) : 0; }

} // namespace

FrameOnlineView FrameOnlineNow()
{
    const NetConnectionState& c = NetConnection;
    if (c.socket == -1)
        return {};
    // Unsigned subtraction stays right when the ticks wrap, and the cast makes a lead negative:
    // server tick 105 against race tick 100 gives 4 behind, 100 against 100 gives -1.
    int32_t behind = (int32_t)(c.serverTick - (uint32_t)RaceClock.tick - 1u);
    return {1, behind * TickSeconds, RaceClock.tick < RaceClock.startTick};
}

float EngineSoundLevel()
{
    if (Paused || ViewMode == 2)
        return 0.0f;
    if (MenuScreen == -1)
        return 1.0f;
    return RaceSlots[ViewedSlot].controller == SlotLocal ? 0.0f : 0.25f;
}

void FrameWarpRestart()
{
    // A race of no laps would restart every frame, and a track without
    // gates or a field without riders has no leader to wait for.
    if (!RunOptions.warp || ViewMode == 5 || RaceClock.laps <= 0 || Standings.count <= 0)
        return;
    int32_t slot = Standings.rows[0].slot;
    if (slot < 0 || slot >= RaceSlotCount || !RaceSlots[slot].bike)
        return;
    if (BikeCurrentLap(RaceSlots[slot].bike) < RaceClock.laps)
        return;
    // Moves the last entry to the front and the others one place back: A B C D becomes D A B C.
    std::rotate(Lineup, Lineup + RaceSlotCount - 1, Lineup + RaceSlotCount);
    const SettingsStoreRecord& s = SettingsStore;
    RaceStart(Lineup, 0, s.recordDemo.index, (int32_t)(s.minutes.value * 60.0 / TickSeconds), (int32_t)s.laps.value,
              s.robotSkill.index);
}

// The order of the rules matters, as later ones override earlier ones: with a track just loaded
// and no bike in the slot, 5 becomes 0 and then 4. The rule for no track comes last and so beats
// the others.
void ViewModeCorrect()
{
    int local = RaceSlots[ViewedSlot].controller == SlotLocal;
    if (TrackName.folder && ViewMode == 5)
        ViewMode = 0;
    if (local && ViewMode != 2 && ViewMode != 0 && ViewMode != 3)
        ViewMode = 0;
    if (!RaceSlots[ViewedSlot].bike)
        ViewMode = 4;
    if (!TrackName.folder)
        ViewMode = 5;
}

int FrameLoop()
{
    for (;;) {
        if (QuitRequested)
            return Shutdown(0);
        ViewModeCorrect();
        // Without a frame to draw, the pass still measures time and runs the ticks.
        if (VoskFrame* frame = VoskGlBeginFrame(MainWindow))
            if (!FrameDraw(frame))
                return Shutdown(0);
        EngineSoundsFrame(EngineSoundLevel());
        double now = FrameTimeMeasure(FrameOnlineNow());
        MouseX = AxisOrZero(CursorAxes[0]);
        MouseY = AxisOrZero(CursorAxes[1]);
        MenuFrameMouse(MouseButtonHeld);
        TickLoop(now);
        FrameWarpRestart();
        // While the progress screen is up the terrain is not refreshed and console lines do not
        // fade.
        if (ViewMode == 5)
            continue;
        TerrainRefresh(ActiveTerrain);
        ConsoleFade();
    }
}
