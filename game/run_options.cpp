// Parsing the command line into RunOptions, in the fixed order the options
// are tested, with a message for each bad value.
#include "game/run_options.h"

#include "bike/dirt_values.h"
#include "common/program_values.h"
#include "media/model_values.h"
#include "media/pixel_spans.h"
#include "media/texture_values.h"
#include "platform/vosk_base.h"
#include "settings/settings_store.h"
#include "terrain/terrain_values.h"
#include "track/scene_reads.h"
#include "track/track_values.h"
#include "ui/menu_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Walks the arguments with a cursor, offering the one in front to the rows of a table until a row
// consumes it. That row's effect function checks the value text and stores it in RunOptions, in
// SettingsStore or in a variable another layer reads. Text values are kept as pointers into argv,
// not copies, so the argument strings must outlive their use. An effect that returns 0 ends the
// parse, and what earlier options stored stays stored.
RunOptionsRecord RunOptions;
float ChaseCenter[3] = {0.0f, 2.52f, 0.52f};
const char* ServerPassword;
const char* PlayDemoName;

// Skips the program name. With argc 0 or 1 nothing remains, and next must not be read.
OptionCursor OptionCursorStart(int argc, char** argv)
{
    return {argc > 1 ? argc - 1 : 0, argv + 1, 0};
}

// A null value pointer marks the option as a flag. A result of 0 does not prove the cursor stood
// still, since "--" is consumed here without a match, so callers must look at remaining again.
int OptionMatch(OptionCursor* cursor, const char* name, const char** value)
{
    // Once "--" has been seen nothing matches, which leaves the remaining arguments to be taken as
    // plain ones.
    if (cursor->remaining < 1 || cursor->ended)
        return 0;
    const char* argument = *cursor->next;
    auto consume = [cursor] {
        ++cursor->next;
        --cursor->remaining;
    };
    // A flag has to match whole: "--warp=1" is not "--warp" and ends up as a bad option.
    if (!value) {
        if (strcmp(argument, name) != 0)
            return 0;
        consume();
        return 1;
    }
    // Flag rows return before this test, so it is the first value option tried that consumes the
    // "--".
    if (strcmp(argument, "--") == 0) {
        cursor->ended = 1;
        consume();
        return 0;
    }
    if (strcmp(argument, name) == 0) {
        consume();
        *value = nullptr;
        // The next argument is taken whatever it looks like, which lets "--lod-bias -1" work; it
        // also means "--track --warp" names a track "--warp".
        if (cursor->remaining > 0) {
            *value = *cursor->next;
            consume();
        }
        return 1;
    }
    // For "--width=800" the length is 7, argument[7] is '=' and the value is "800". "--width="
    // gives an empty text, not null. The prefix comparison comes first, so argument[length] lies
    // within the string or on its terminator.
    size_t length = strlen(name);
    if (strncmp(argument, name, length) == 0 && argument[length] == '=') {
        *value = argument + length + 1;
        consume();
        return 1;
    }
    return 0;
}

// 100 and -5 both become 320, and 20000 becomes 16384.
int WindowSideClamp(int side)
{
    return side == 0 ? 0 : std::clamp(side, 320, 16384);
}

namespace {

// What one option does with its value (null for a flag or a missing value);
// 0 is a bad argument.
using OptionEffect = int (*)(const char* value, OptionOutcome* outcome, std::string* text);

// takesValue decides whether OptionMatch gets a value pointer. It has to agree with the effect, as
// a value effect in a flag row would be handed null every time.
struct OptionRow {
    const char* name;
    int takesValue;
    OptionEffect effect;
};

// Reads a leading number and ignores what follows, so "12abc" gives 12. With "abc" or no value it
// fails and leaves *out alone.
int ScanInt(const char* value, int* out)
{
    return value && sscanf(value, "%d", out) == 1;
}

// A NaN passes every clamp and an infinity every range: neither is a number
// to run with.
int ScanFloat(const char* value, float* out)
{
    return value && sscanf(value, "%f", out) == 1 && std::isfinite(*out);
}

// --width abc keeps the old value; only a missing value is an error.
int ScanIntUnchecked(const char* value, int* out)
{
    if (!value)
        return 0;
    sscanf(value, "%d", out);
    return 1;
}

// Unlike ScanIntUnchecked, text without a number stores 0 in place of the old value.
int ScanInteger(const char* value, int* out)
{
    if (!value)
        return 0;
    *out = atoi(value);
    return 1;
}

// Where an option's value goes: a variable, or a field of RunOptions or
// SettingsStore named by member pointer (clang takes no field address as
// a template argument).
template <class T>
T* Place(T* variable)
{
    return variable;
}
template <class T>
T* Place(T RunOptionsRecord::*field)
{
    return &(RunOptions.*field);
}
template <class T>
T* Place(T SettingsStoreRecord::*field)
{
    return &(SettingsStore.*field);
}

// The type of Target picks the Place overload at compile time: &CheapRendering goes to the plain
// pointer, &RunOptionsRecord::nosound to the field of RunOptions. Each use in the table becomes a
// function of its own with the OptionEffect signature.
template <auto Target>
int SetFlag(const char*, OptionOutcome*, std::string*)
{
    *Place(Target) = 1;
    return 1;
}

// Scans into a local first, so bad text leaves the target as it was. "--fake-loss 150" stores 100.
template <auto Target, int Low, int High>
int SetClampedInt(const char* value, OptionOutcome*, std::string*)
{
    int number;
    if (!ScanInt(value, &number))
        return 0;
    *Place(Target) = std::clamp(number, Low, High);
    return 1;
}

template <auto Target>
int SetIntUnchecked(const char* value, OptionOutcome*, std::string*)
{
    return ScanIntUnchecked(value, Place(Target));
}

template <auto Target>
int SetInteger(const char* value, OptionOutcome*, std::string*)
{
    return ScanInteger(value, Place(Target));
}

template <auto Target>
int SetFloat(const char* value, OptionOutcome*, std::string*)
{
    return ScanFloat(value, Place(Target));
}

// Stores the pointer itself. A missing value stores null and is no error.
template <auto Target>
int SetText(const char* value, OptionOutcome*, std::string*)
{
    *Place(Target) = value;
    return 1;
}

int NoMmx(const char*, OptionOutcome*, std::string*)
{
    // Logs only when there was something to turn off, so a repeated --nommx is silent.
    if (MmxAvailable)
        VoskLog("Ignoring MMX\n");
    MmxAvailable = 0;
    return 1;
}

int SetDebug(const char*, OptionOutcome*, std::string*)
{
    DebugLevel = 1;
    return 1;
}

// Shares DebugLevel with --debug, so the later of the two on the command line wins.
int SetSuperDebug(const char*, OptionOutcome*, std::string*)
{
    DebugLevel = 2;
    return 1;
}

int SetLearn(const char*, OptionOutcome*, std::string*)
{
    RunOptions.learn = 1;
    return 1;
}

// Undoes an earlier --learn; the last one given decides.
int SetNoLearn(const char*, OptionOutcome*, std::string*)
{
    RunOptions.learn = 0;
    return 1;
}

// Sets the model and the ground detail together, so --ground-texture-detail must come after it to
// differ. A value of 9 becomes 4 for both.
int SetTextureDetail(const char* value, OptionOutcome*, std::string*)
{
    int number;
    if (!ScanInt(value, &number))
        return 0;
    TextureDetailLevels = GroundTextureMinLevel = std::clamp(number, 0, 4);
    return 1;
}

int SetErode(const char* value, OptionOutcome*, std::string*)
{
    float number;
    if (!ScanFloat(value, &number))
        return 0;
    ErodeStrength = std::clamp(number, 0.0f, 100.0f);
    return 1;
}

// The number is checked and then dropped: the option changes nothing, but a bad value still ends
// the program.
int SetMaxDetailDistance(const char* value, OptionOutcome*, std::string*)
{
    float ignored;
    return ScanFloat(value, &ignored);
}

int SetLodScale(const char* value, OptionOutcome*, std::string*)
{
    float number;
    if (!ScanFloat(value, &number))
        return 0;
    // The lower bound keeps the scale above zero: 0 or a negative number becomes 1e-6.
    ModelLodScale = std::clamp(number, 1e-6f, 1e6f);
    return 1;
}

// Values between 0 and 1 would sleep for seconds on end every frame.
int SetLockFps(const char* value, OptionOutcome*, std::string*)
{
    float number;
    if (!ScanFloat(value, &number) || (number > 0.0f && number < 1.0f))
        return 0;
    // Zero and negative numbers both mean off and are stored as 0.
    RunOptions.lockFps = number > 0.0f ? number : 0.0f;
    return 1;
}

int SetFakeLag(const char* value, OptionOutcome*, std::string*)
{
    float number;
    if (!ScanFloat(value, &number))
        return 0;
    // Given in milliseconds, kept in seconds: 250 becomes 0.25, and 5000 is held to 1.
    RunOptions.fakeLag = std::clamp(number * 0.001f, 0.0f, 1.0f);
    return 1;
}

// Only adds the notice. The value is not looked at, even when missing, and start-up goes on.
int IgnoreBikes(const char*, OptionOutcome*, std::string* text)
{
    *text += "--bikes doesn't do anything anymore\n";
    return 1;
}

// 256 and 512 in the window's flags are other switches.
int SetDepth(const char* value, OptionOutcome*, std::string*)
{
    int number;
    if (!ScanInteger(value, &number))
        return 0;
    RunOptions.depth = std::clamp(number, 0, 32);
    return 1;
}

int SetConnect(const char* value, OptionOutcome*, std::string*)
{
    if (!value)
        return 0;
    constexpr char prefix[] = "trelmo:";
    // sizeof counts the terminator, hence the minus 1: the prefix is 7 characters, and
    // "trelmo:host" leaves "host". An address without the prefix is taken as it is.
    ConnectAddress = strncmp(value, prefix, sizeof prefix - 1) == 0 ? value + sizeof prefix - 1 : value;
    return 1;
}

int SetChaseCenter(const char* value, OptionOutcome*, std::string*)
{
    // Read into locals so that a bad or incomplete triple leaves all of ChaseCenter unchanged.
    float x, y, z;
    if (!value || sscanf(value, "%f,%f,%f", &x, &y, &z) != 3 || !std::isfinite(x) || !std::isfinite(y) ||
        !std::isfinite(z))
        return 0;
    ChaseCenter[0] = x;
    ChaseCenter[1] = y;
    ChaseCenter[2] = z;
    return 1;
}

// Any outcome but Run stops the parser at once, so arguments after this one are not read or
// checked.
int OpenHome(const char*, OptionOutcome* outcome, std::string*)
{
    *outcome = OptionOutcome::OpenHome;
    return 1;
}

int SetPrintOrientation(const char*, OptionOutcome*, std::string*)
{
    PrintOrientation = 1;
    return 1;
}

// Rows are tried from the top for each argument. At least one row must take a value, because
// OptionMatch consumes "--" only for those.
const OptionRow OptionTable[] = {
    {"--fugly", 0, SetFlag<&CheapRendering>},
    {"--nosound", 0, SetFlag<&RunOptionsRecord::nosound>},
    {"--novertexarrays", 0, SetFlag<&NoVertexArrays>},
    {"--learn", 0, SetLearn},
    {"--nolearn", 0, SetNoLearn},
    {"--nommx", 0, NoMmx},
    {"--debug", 0, SetDebug},
    {"--super-debug", 0, SetSuperDebug},
    {"--practice", 0, SetFlag<&RunOptionsRecord::practice>},
    {"--warp", 0, SetFlag<&RunOptionsRecord::warp>},
    {"--texture-detail", 1, SetTextureDetail},
    {"--ground-texture-detail", 1, SetClampedInt<&GroundTextureMinLevel, 0, 4>},
    {"--roostfrequency", 1, SetClampedInt<&RoostFrequency, 0, 1000>},
    {"--erode", 1, SetErode},
    {"--detail", 1, SetFloat<&TerrainLodThreshold>},
    {"--max-detail-distance", 1, SetMaxDetailDistance},
    {"--lod-scale", 1, SetLodScale},
    {"--lod-bias", 1, SetFloat<&ModelLodBias>},
    {"--lock-fps", 1, SetLockFps},
    {"--fake-lag", 1, SetFakeLag},
    {"--fake-loss", 1, SetClampedInt<&RunOptionsRecord::fakeLoss, 0, 100>},
    {"--record-audio", 1, SetText<&RunOptionsRecord::recordAudio>},
    {"--record-video", 0, SetFlag<&RunOptionsRecord::recordVideo>},
    {"--rotate-lineup", 1, SetIntUnchecked<&RunOptionsRecord::rotateLineup>},
    {"--editor", 0, SetFlag<&EditorEnabled>},
    {"--hidden-pause", 0, SetFlag<&RunOptionsRecord::hiddenPause>},
    {"--hidden-hud", 0, SetFlag<&RunOptionsRecord::hiddenHud>},
    {"--bikes", 1, IgnoreBikes},
    {"--width", 1, SetIntUnchecked<&SettingsStoreRecord::xres>},
    {"--height", 1, SetIntUnchecked<&SettingsStoreRecord::yres>},
    {"--depth", 1, SetDepth},
    {"--draw-fps", 1, SetInteger<&SettingsStoreRecord::drawFps>},
    {"--draw-time", 1, SetInteger<&SettingsStoreRecord::drawTime>},
    {"--draw-ping", 1, SetInteger<&SettingsStoreRecord::drawPing>},
    {"--draw-render-stats", 1, SetInteger<&RunOptionsRecord::drawRenderStats>},
    {"--accurate-skip", 0, SetFlag<&RunOptionsRecord::accurateSkip>},
    {"--track", 1, SetText<&RunOptionsRecord::track>},
    {"--connect", 1, SetConnect},
    {"--password", 1, SetText<&ServerPassword>},
    {"--chase-center", 1, SetChaseCenter},
    {"--open-home", 0, OpenHome},
    {"--glfinish", 0, SetFlag<&RunOptionsRecord::glfinish>},
    {"--print-orientation", 0, SetPrintOrientation},
};
// Adding or removing a row means changing this count too.
static_assert(sizeof OptionTable / sizeof OptionTable[0] == 43);

} // namespace

OptionOutcome RunOptionsParse(int argc, char** argv, std::string* text)
{
    OptionCursor cursor = OptionCursorStart(argc, argv);
    while (cursor.remaining > 0) {
        const OptionRow* matched = nullptr;
        const char* value = nullptr;
        // The loop goes on after a row consumes "--"; the cursor is then marked ended, so the
        // later rows cannot match the argument behind it.
        for (const OptionRow& row : OptionTable)
            if (OptionMatch(&cursor, row.name, row.takesValue ? &value : nullptr)) {
                matched = &row;
                break;
            }
        if (matched) {
            OptionOutcome outcome = OptionOutcome::Run;
            if (!matched->effect(value, &outcome, text)) {
                *text += std::string("Bad arg for ") + matched->name + "\n";
                return OptionOutcome::Fail;
            }
            if (outcome != OptionOutcome::Run)
                return outcome;
            continue;
        }
        // "--" as the last argument has been consumed by the table.
        if (cursor.remaining < 1)
            break;
        // Reached when no row matched, or when "--" was consumed in this same pass. For "--
        // -x.dem" the cursor already stands on "-x.dem", which becomes the demo because ended is
        // set.
        const char* argument = *cursor.next;
        ++cursor.next;
        --cursor.remaining;
        if (!cursor.ended && argument[0] == '-') {
            *text += std::string("bad option '") + argument + "'\n";
            return OptionOutcome::Fail;
        }
        if (PlayDemoName) {
            *text += "Too many files!\n";
            return OptionOutcome::Fail;
        }
        PlayDemoName = argument;
    }
    // Done after the whole line is read, so --connect overrides --track in whichever order they
    // were given.
    if (ConnectAddress)
        RunOptions.track = nullptr;
    return OptionOutcome::Run;
}
