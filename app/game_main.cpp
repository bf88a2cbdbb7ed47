// GameMain: start-up, in the order the game needs its pieces.
#include "app/game_main.h"

#include "app/frame_loop.h"
#include "app/shutdown.h"
#include "bike/bike.h"
#include "bike/object_grid_collide.h"
#include "bike/physics_threads.h"
#include "bike/physics_world.h"
#include "common/close_request.h"
#include "common/console.h"
#include "common/data_file.h"
#include "common/data_names.h"
#include "common/data_save.h"
#include "common/program_values.h"
#include "editor/editor.h"
#include "game/audio_capture.h"
#include "game/camera.h"
#include "game/control_map.h"
#include "game/demo.h"
#include "game/demo_list.h"
#include "game/frame_time.h"
#include "game/points_series.h"
#include "game/race_start.h"
#include "game/race_state.h"
#include "game/render_tunings.h"
#include "game/run_options.h"
#include "game/startup_gl.h"
#include "game/track_list.h"
#include "media/pixel_spans.h"
#include "platform/vosk_audio.h"
#include "platform/vosk_base.h"
#include "platform/vosk_signals.h"
#include "platform/vosk_window.h"
#include "settings/settings_store.h"
#include "settings/skin_catalogue.h"
#include "terrain/terrain_values.h"
#include "track/track_load.h"
#include "ui/config_file.h"
#include "ui/menu_state.h"
#include "ui/setup_config.h"
#include "ui/video_modes.h"

#include <cstdio>
#include <cstring>
#include <string>

DataFile* AudioCaptureFile;

namespace {

// The race a track on the command line starts runs as good as for ever.
constexpr int StartupRaceLaps = 1000;

// The settings as the player left them: what start-up sets first, then
// "@config" over it.
void SettingsPrepare()
{
    memset(SettingsStore.serverHistory, 0, sizeof SettingsStore.serverHistory);
    ConsoleClear();
    VideoModeList();
    CpuHasMmx();
    if (!MmxAvailable)
        VoskLog("This CPU does not have MMX!\n");
    StabilityApply((int)SettingsStore.setup.stability.value);
    GraphicsPresetApply(PresetCompatibility);
    SkinCatalogueListAll();
    ConfigRead();
}

VoskWindow* WindowOpen()
{
    int mode = SettingsStore.videoMode.index;
    if (mode < 0 || mode >= (int)VideoModes.sizes.size())
        mode = 0;
    int width, height, flags = RunOptions.depth;
    if (mode == 1) {
        width = WindowSideClamp(SettingsStore.xres);
        height = WindowSideClamp(SettingsStore.yres);
    } else {
        width = VideoModes.sizes[(size_t)mode].width;
        height = VideoModes.sizes[(size_t)mode].height;
        flags |= VoskOpenFullscreen;
    }
    VoskWindow* window = VoskGlOpen("Trelmo", width, height, flags, 0, 16, 0, 0);
    if (window)
        CurrentVideoMode = mode;
    return window;
}

VoskAudio* AudioOpen(VoskWindow* window)
{
    if (RunOptions.recordAudio) {
        AudioCaptureFile = DataFileOpen(RunOptions.recordAudio, "wb");
        return VoskAudioOpenReadback(window, AudioCaptureRate, AudioCaptureBlockFrames);
    }
    if (RunOptions.nosound)
        return nullptr;
    return VoskAudioOpen(window);
}

void InputResolve(VoskWindow* window)
{
    // Read by the frame loop for MouseX and MouseY.
    CursorAxes[0] = VoskAxisOpen(window, "cursor-x");
    CursorAxes[1] = VoskAxisOpen(window, "cursor-y");
    ControlMapResolve(window);
    MenuKeysResolve(window);
}

void PhysicsCreate()
{
    PhysicsLibraryInit();
    PhysicsWorld = dWorldCreate();
    dWorldSetGravity(PhysicsWorld, 0, -PhysicsGravity, 0);
    PhysicsThreadsStart(PhysicsWorld, PhysicsThreadCount());
    ContactGroup = dJointGroupCreate(0);
}

} // namespace

VoskAxisHandle* CursorAxes[2];

int GameMain(int argc, char** argv)
{
    // A hang-up or a kill request at any point from here ends the game in
    // order: start-up goes on to its next stage with the settings read, then
    // the shutdown saves them.
    VoskSignalsCatch();
    // Nothing may be logged before this: its first message points the log
    // at the per-user folder.
    if (!FindGameData()) {
        VoskMessageBox("Problem starting Trelmo", "Can't find game data\n");
        return 1;
    }
    // Before anything reads the player's files: a save a kill cut short is
    // finished or undone.
    DataSaveRecoverAll();
    SettingsPrepare();
    TrackEditorHooks = {EditorOpen, EditorClose};

    TrackName = {};
    RenderTuningsApply(RenderTuningsDerive(SettingsStore));
    std::string notices;
    OptionOutcome outcome = RunOptionsParse(argc, argv, &notices);
    fputs(notices.c_str(), stderr);
    if (outcome == OptionOutcome::Fail)
        return 1;
    if (outcome == OptionOutcome::OpenHome) {
        OpenUserFolder();
        return 0;
    }

    if (TrackListBuild() == 0) {
        fprintf(stderr, "No tracks found\n");
        return 1;
    }
    TrackChoiceFill();
    DemoListBuild();
    SeriesLoadAll();
    TrackChoiceStartup(RunOptions.track, SettingsStore.track);

    if (CloseRequested())
        return Shutdown(0);
    MainWindow = WindowOpen();
    if (!MainWindow)
        return 1;
    MainAudio = AudioOpen(MainWindow);
    if (!StartupFirstFrame(MainWindow))
        return Shutdown(CloseRequested() ? 0 : 1);
    InputResolve(MainWindow);
    ObjectGridScratchCreate();
    CameraKeyframesCreate();
    PhysicsCreate();
    // A demo named on the command line races at once on its own track
    // (race start opens it again), as does a track asked for.
    const char* wanted = RunOptions.track;
    if (PlayDemoName && DemoPlaybackOpen())
        wanted = DemoState.trackName;
    else if (PlayDemoName)
        ConsolePrintf("Can't play demo '%.900s'", PlayDemoName);
    DemoPlaybackClose();
    RaceStateReset(PlayDemoName != nullptr);
    ViewedSlot = 0;
    if (wanted) {
        TrackName = {};
        RaceStart(Lineup, PlayDemoName != nullptr, 0, 0, StartupRaceLaps, SettingsStore.robotSkill.index);
    }

    PlayDemoName = nullptr;
    MenuScreen = ConnectAddress ? -1 : 0;
    ViewMode = 0;
    SimTime = TargetTime = 0;
    FramePreviousStamp = FrameClock.now();
    return FrameLoop();
}
