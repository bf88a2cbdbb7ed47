// GameMain: start-up, in the order the game needs its pieces.
#include "game/game_main.h"

#include "common/console.h"
#include "common/data_names.h"
#include "game/track_list.h"
#include "platform/vosk_base.h"

#include <cstdio>

int GameMain(int, char**)
{
    // Nothing may be logged before this: its first message points the log
    // at the per-user folder.
    if (!FindGameData()) {
        VoskMessageBox("Problem starting Trelmo", "Can't find game data\n");
        return 1;
    }
    ConsoleClear();

    if (TrackListBuild() == 0) {
        fprintf(stderr, "No tracks found\n");
        return 1;
    }
    return 0;
}
