// ChatCommand: chat for the server, or a command word looked up in one
// table, in its order. Whole words must be the rest of the line; start
// words take their arguments from right after the word.
#include "app/chat_command.h"

#include "app/chat_files.h"
#include "bike/bike_setup.h"
#include "bike/net_connection.h"
#include "bike/physics_world.h"
#include "common/console.h"
#include "common/program_values.h"
#include "common/unit_math.h"
#include "game/camera.h"
#include "game/demo_rename.h"
#include "game/engine_sound.h"
#include "game/frame_time.h"
#include "game/hud.h"
#include "game/race_state.h"
#include "game/run_options.h"
#include "net/net_client.h"
#include "net/send_file.h"
#include "settings/settings_store.h"
#include "track/race_values.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

// Interprets a finished console line. One led by a slash or backslash is tried against a table of
// words, and the first entry that ChatArguments matches runs with the pointer it returned. Other
// lines go to Chat, which spaces them out through ChatLastTime and queues them for the server. The
// int result goes back to the caller, where 0 leaves the text in the field for editing and 1 moves
// it into the history.
double ChatLastTime;

namespace {

constexpr double ChatMinimumGap = 2.0;

// The exhaust pipe the pipe command starts from, by the bike's class.
struct PipeDefaults {
    float length, spread, gain;
};
constexpr PipeDefaults FourStrokePipe = {5.0f, 0.9182072f, -0.85f};
constexpr PipeDefaults OtherPipe = {1.75f, 0.3f, -0.75f};
constexpr int PipeLastTap = 15;

// Null for a slot number out of range as well as for a slot with no bike, so a non-null result
// also proves that ViewedSlot is in range.
Bike* ViewedBike() { return ViewedSlot >= 0 && ViewedSlot < RaceSlotCount ? RaceSlots[ViewedSlot].bike : nullptr; }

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

int RenderStatistics(const char*)
{
    // Sets rather than toggles, so giving the command again keeps the display on and restarts the
    // maxima from zero.
    RunOptions.drawRenderStats = 1;
    for (int& maximum : HudRenderMaxima)
        maximum = 0;
    return 1;
}

int Pipe(const char* arguments)
{
    Bike* bike = ViewedBike();
    if (!bike)
        return 0;
    const char* bikeClass = BikeClass(bike);
    int fourStroke = bikeClass && (strcmp(bikeClass, "250f") == 0 || strcmp(bikeClass, "450f") == 0);
    PipeDefaults pipe = fourStroke ? FourStrokePipe : OtherPipe;
    int first = 0, last = PipeLastTap;
    // Values not given keep the class's defaults, because sscanf stops at the first one it cannot
    // read: "2 0.5" on a 450f sets length 2 and spread 0.5, and leaves gain at -0.85 and the last
    // two at 0 and 15.
    sscanf(arguments, "%f %f %f %d %d", &pipe.length, &pipe.spread, &pipe.gain, &first, &last);
    EngineSoundSetPipe(&EngineSounds[ViewedSlot].model, pipe.length, pipe.spread, pipe.gain, first, last);
    ConsolePrint("Pipe updated");
    return 1;
}

int NameDemo(const char* arguments)
{
    DemoRename(arguments);
    return 1;
}

int CameraAngle(const char* arguments)
{
    if (!ViewedBike())
        return 0;
    float yaw, pitch;
    // Both numbers are needed before anything changes; a wrong line still returns 1, so it leaves
    // the field.
    if (sscanf(arguments, "%f %f", &yaw, &pitch) != 2) {
        ConsolePrint("Usage: camangle <yaw> <pitch>");
        return 1;
    }
    FreeCamera.yaw = yaw * RadiansPerDegreeFloat;
    FreeCamera.pitch = pitch * RadiansPerDegreeFloat;
    FreeCamera.yawRate = 0;
    FreeCamera.pitchRate = 0;
    ConsolePrint("Camera aimed");
    return 1;
}

int AddKey(const char*)
{
    KeyframeAdd();
    ConsolePrint("Keyframe added");
    return 1;
}

int DeleteKey(const char*)
{
    KeyframeDelete();
    ConsolePrint("Keyframe deleted");
    return 1;
}

int ClearKeys(const char*)
{
    KeyframesClear();
    ConsolePrint("Keyframes cleared");
    return 1;
}

int ListKeys(const char*)
{
    const CameraKeyframe* keys = (const CameraKeyframe*)CameraKeyframes.data;
    for (int i = 0; i < CameraKeyframes.count; ++i) {
        const CameraKeyframe& k = keys[i];
        ConsolePrintf("pos = { %.2f, %.2f, %.2f }, rot = { %.2f, %.2f, %.2f, %.2f }, time = %.2f", k.position[0],
                      k.position[1], k.position[2], k.rotation[0], k.rotation[1], k.rotation[2], k.rotation[3],
                      k.tick * TickSeconds);
    }
    return 1;
}

int ToggleKeyCamera(const char*) { return Toggle(&KeyframeSwitch, "Keycam mode"); }

// Its table entry is a Word, so this gets the whole line, with the lead character and the command
// word still in it.
int SendFile(const char* line)
{
    SendFileStart(line);
    return 1;
}

int BillboardWindow(const char* arguments)
{
    int window;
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
        // Bin k is labelled 128 >> k, giving 128, 64, 32 and so on. Each bin is zeroed once
        // written out, so the next call counts from this one.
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

// Whole: the word is the rest of the line. Start: the line begins with it.
// Word: the first word, white space allowed before it; its command gets
// the whole line.
enum class ChatMatch { Whole, Start, Word };

struct ChatCommandEntry {
    const char* word;
    ChatMatch match;
    int (*run)(const char* arguments);
};

// In the order they are tried.
const ChatCommandEntry ChatCommands[] = {
    {"savetrackinfo", ChatMatch::Whole, SaveTrackInfo},
    {"renderstats", ChatMatch::Whole, RenderStatistics},
    {"togglespy", ChatMatch::Whole, ToggleSpy},
    {"bbopt", ChatMatch::Start, BillboardWindow},
    {"pipe", ChatMatch::Start, Pipe},
    {"namedemo", ChatMatch::Start, NameDemo},
    {"camangle", ChatMatch::Start, CameraAngle},
    {"fov", ChatMatch::Start, FieldOfView},
    {"fpshist", ChatMatch::Start, FrameRateHistogram},
    {"forcereload", ChatMatch::Whole, TrackReload},
    {"readsetup", ChatMatch::Start, ChatReadSetup},
    {"writesetup", ChatMatch::Start, ChatWriteSetup},
    {"addkey", ChatMatch::Whole, AddKey},
    {"deletekey", ChatMatch::Whole, DeleteKey},
    {"rmkey", ChatMatch::Whole, DeleteKey},
    {"clearkeys", ChatMatch::Whole, ClearKeys},
    {"listkeys", ChatMatch::Whole, ListKeys},
    {"togglekeycam", ChatMatch::Whole, ToggleKeyCamera},
    {"togglefps", ChatMatch::Whole, ToggleFps},
    {"toggletime", ChatMatch::Whole, ToggleTime},
    {"toggleping", ChatMatch::Whole, TogglePing},
    {"sendfile", ChatMatch::Word, SendFile},
};

// The entry's arguments in the line (lead character at line[0]), or null
// when the entry does not match it.
const char* ChatArguments(const ChatCommandEntry& entry, const char* line)
{
    const char* rest = line + 1;
    // Only a Word may have white space after the lead character: "/ sendfile x" matches, "/ pipe
    // 2" does not.
    if (entry.match == ChatMatch::Word)
        while (isspace((unsigned char)*rest))
            ++rest;
    size_t length = strlen(entry.word);
    if (strncmp(rest, entry.word, length) != 0)
        return nullptr;
    // A match over the word's length means the text has at least that many characters, so this
    // reads the terminator at the furthest.
    char after = rest[length];
    switch (entry.match) {
    case ChatMatch::Whole:
        // A match gives an empty string here, not null, since null means that the entry does not
        // match.
        return after == 0 ? rest + length : nullptr;
    case ChatMatch::Start:
        // Nothing is asked of the next character: "/fov 90" gives " 90" and "/fov90" gives "90".
        return rest + length;
    case ChatMatch::Word:
        return after == 0 || isspace((unsigned char)after) ? line : nullptr;
    }
    return nullptr;
}

int Chat(const char* line)
{
    // A gap of exactly 2 s is still refused: after a line at 10.0, one at 12.0 fails and one at
    // 12.1 passes. A refused line does not move ChatLastTime, so retrying does not lengthen the
    // wait.
    if (GameClock <= ChatLastTime + ChatMinimumGap) {
        ConsolePrint("No one likes a spammer");
        return 0;
    }
    // Set before the connection test, so a line typed offline uses up the gap too.
    ChatLastTime = GameClock;
    if (NetConnection.socket == -1) {
        ConsolePrint("Not connected to server");
        return 1;
    }
    // The queue cuts it to one reliable payload.
    NetQueueReliable(NetMsgChat, line, strlen(line));
    return 1;
}

} // namespace

int ChatCommand(const char* line)
{
    // An empty line has 0 here and so goes to Chat.
    if (line[0] != '/' && line[0] != '\\')
        return Chat(line);
    for (const ChatCommandEntry& entry : ChatCommands)
        if (const char* arguments = ChatArguments(entry, line))
            return entry.run(arguments);
    // An unknown command prints nothing and stays in the field to be corrected.
    return 0;
}
