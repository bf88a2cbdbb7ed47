// Shutdown: what start-up opened, closed in turn; "@config" saved and the
// log closed.
#include "app/shutdown.h"

#include "app/game_main.h"
#include "app/menu_leave.h"
#include "bike/object_grid_collide.h"
#include "bike/physics_threads.h"
#include "bike/physics_world.h"
#include "common/data_file.h"
#include "common/program_values.h"
#include "common/udp.h"
#include "game/camera.h"
#include "game/control_map.h"
#include "game/demo.h"
#include "game/points_series.h"
#include "game/race_state.h"
#include "game/run_options.h"
#include "game/sound_table.h"
#include "platform/vosk_audio.h"
#include "platform/vosk_base.h"
#include "platform/vosk_input.h"
#include "platform/vosk_window.h"
#include "robots/line_memory.h"
#include "settings/settings_store.h"
#include "track/track_load.h"
#include "ui/config_file.h"

namespace {

void AxisClose(VoskAxisHandle** axis)
{
    VoskAxisClose(*axis);
    *axis = nullptr;
}

void AxesClose()
{
    AxisClose(&CursorAxes[0]);
    AxisClose(&CursorAxes[1]);
    for (KeyBindingId single : {BindPause, BindStep, BindRewind, BindSkip, BindNextBike, BindPreviousBike, BindChat,
                                BindScreenshot})
        AxisClose(&SettingsStore.bindings[single].axis);
    for (ControlMapEntry* row = ControlMapWorking; row->binding; ++row)
        AxisClose(&row->binding->axis);
}

} // namespace

int Shutdown(int exitCode)
{
    MenuLeaveServer();
    // A series event under way is recorded as it stands when the game quits.
    SeriesRecordEvent();
    LineMemorySave(RunOptions.learn);
    LineMemoryClear();
    if (ContactGroup)
        dJointGroupDestroy(ContactGroup);
    ContactGroup = nullptr;
    RaceSlotsFreeAll();
    DemoPlaybackClose();
    DemoRecordClose();
    TrackFree();
    if (PhysicsWorld) {
        PhysicsThreadsStop();
        dWorldDestroy(PhysicsWorld);
        dCloseODE();
    }
    PhysicsWorld = nullptr;
    ObjectGridScratchFree();
    CameraKeyframesFree();
    AxesClose();
    if (MainAudio)
        VoskAudioClose(MainAudio);
    MainAudio = nullptr;
    if (AudioCaptureFile)
        DataFileClose(AudioCaptureFile);
    AudioCaptureFile = nullptr;
    if (MainWindow)
        VoskGlClose(MainWindow);
    MainWindow = nullptr;
    SoundTableListFree();
    ConfigWrite();
    VoskLogClose();
    UdpShutdown();
    // No closing pause: the datagram is sent and the files are synced and
    // closed, so nothing is left for one to wait on.
    return exitCode;
}
