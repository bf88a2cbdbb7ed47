// ChatCommand: chat for the server, or a command word looked up in one
// table, in its order. Whole words must be the rest of the line; start
// words take their arguments from right after the word.
#include "ui/chat_command.h"

#include "common/console.h"
#include "common/game_values.h"
#include "game/frame_time.h"
#include "game/net_connection.h"
#include "game/race_state.h"
#include "ui/chat_files.h"
#include "ui/settings_store.h"

#include <cstdio>
#include <cstring>

// Turns one typed line into an action. A line starting with a slash or backslash is looked up in
// the command table, where the first matching entry runs on the text after its word and its result
// is returned. Other lines go to Chat, which uses this time to hold back messages that follow too
// closely. An unknown command gives 0.
double ChatLastTime;

namespace {

constexpr double ChatMinimumGap = 2.0;

int Toggle(int* flag, const char* what)
{
    *flag = !*flag;
    ConsolePrintf(*flag ? "%.60s ON" : "%.60s OFF", what);
    return 1;
}

int SaveTrackInfo(const char*) { return ChatSaveTrackInfo(); }
int ToggleSpy(const char*) { return Toggle(&SettingsStore.spy, "Spy mode"); }
int ToggleFps(const char*) { return Toggle(&SettingsStore.drawFps, "FPS display"); }
int ToggleTime(const char*) { return Toggle(&SettingsStore.drawTime, "Time display"); }
int TogglePing(const char*) { return Toggle(&SettingsStore.drawPing, "Ping display"); }

int BillboardWindow(const char* arguments)
{
    int window;
    // Without a number the setting stays as it is and the line below prints it, so a bare "bbopt"
    // works as a query.
    if (sscanf(arguments, "%d", &window) == 1)
        SettingsStore.billboardOptimizeLookahead = window;
    ConsolePrintf("Billboard optimization window is now %d", SettingsStore.billboardOptimizeLookahead);
    return 1;
}

int FieldOfView(const char* arguments)
{
    ConsolePrint(MenuSliderSetFromString(&SettingsStore.fov, arguments) ? "fov set" : "Usage: fov <degrees>");
    return 1;
}

int FrameRateHistogram(const char*)
{
    char line[256];
    int used = 0;
    for (int k = 0; k < FrameTimeBins; ++k) {
        // The labels halve from bin to bin: 128, 64, 32 and so on. Each bin is cleared once
        // printed, so the next report counts afresh.
        used += snprintf(line + used, sizeof line - (size_t)used, "%d=%d ", 128 >> k, FrameTimeHistogram[k]);
        FrameTimeHistogram[k] = 0;
    }
    ConsolePrint(line);
    return 1;
}

int TrackReload(const char*)
{
    TrackForceReload = 1;
    ConsolePrint("Track will be reloaded on next restart");
    return 1;
}

enum class ChatMatch { Whole, Start };

struct ChatCommandEntry {
    const char* word;
    ChatMatch match;
    int (*run)(const char* arguments);
};

// The commands the game has so far, in the order they are tried.
const ChatCommandEntry ChatCommands[] = {
    {"savetrackinfo", ChatMatch::Whole, SaveTrackInfo},
    {"togglespy", ChatMatch::Whole, ToggleSpy},
    {"bbopt", ChatMatch::Start, BillboardWindow},
    {"fov", ChatMatch::Start, FieldOfView},
    {"fpshist", ChatMatch::Start, FrameRateHistogram},
    {"forcereload", ChatMatch::Whole, TrackReload},
    {"readsetup", ChatMatch::Start, ChatReadSetup},
    {"writesetup", ChatMatch::Start, ChatWriteSetup},
    {"togglefps", ChatMatch::Whole, ToggleFps},
    {"toggletime", ChatMatch::Whole, ToggleTime},
    {"toggleping", ChatMatch::Whole, TogglePing},
};

int Chat(const char*)
{
    // After a message at 10.0, one at 12.0 is still refused and one at 12.1 passes. A refusal
    // leaves ChatLastTime alone, so repeated tries do not lengthen the wait.
    if (GameClock <= ChatLastTime + ChatMinimumGap) {
        ConsolePrint("No one likes a spammer");
        return 0;
    }
    ChatLastTime = GameClock;
    if (NetConnection.socket == -1) {
        ConsolePrint("Not connected to server");
        return 1;
    }
    // Sending it to the server comes with the network client's queue.
    return 1;
}

} // namespace

int ChatCommand(const char* line)
{
    if (line[0] != '/' && line[0] != '\\')
        return Chat(line);
    const char* rest = line + 1;
    for (const ChatCommandEntry& entry : ChatCommands) {
        size_t length = strlen(entry.word);
        if (strncmp(rest, entry.word, length) != 0)
            continue;
        // "/togglespy now" is passed over here, while "/fov 90" runs with " 90" as its arguments.
        if (entry.match == ChatMatch::Whole && rest[length] != 0)
            continue;
        return entry.run(rest + length);
    }
    return 0;
}
