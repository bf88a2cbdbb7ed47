// GameMain: start-up, in the order the game needs its pieces.
#include "game/game_main.h"

#include "common/console.h"
#include "common/data_names.h"
#include "game/track_list.h"
#include "media/pixel_spans.h"
#include "platform/vosk_base.h"
#include "ui/bike_setup.h"
#include "ui/config_file.h"
#include "ui/settings_store.h"
#include "ui/skin_catalogue.h"
#include "ui/video_modes.h"

#include <cstdio>
#include <cstring>

namespace {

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

} // namespace

int GameMain(int, char**)
{
    // Nothing may be logged before this: its first message points the log
    // at the per-user folder.
    if (!FindGameData()) {
        VoskMessageBox("Problem starting Trelmo", "Can't find game data\n");
        return 1;
    }
    SettingsPrepare();

    if (TrackListBuild() == 0) {
        fprintf(stderr, "No tracks found\n");
        return 1;
    }
    // Shutdown's save, until the loops run between here and there.
    ConfigWrite();
    return 0;
}
