// Reading "@config" at start-up and writing it at shutdown.
#include "ui/config_file.h"

#include "common/data_file.h"
#include "common/data_file_bounded.h"
#include "common/strings.h"
#include "platform/vosk_base.h"
#include "settings/settings_store.h"
#include "track/track_values.h"
#include "ui/setup_config.h"

#include <cstdio>
#include <cstring>

namespace {

// The groups stand for their own keys: the numbered gates and server
// history, the bike setup block and the bindings.
enum class ConfigKind {
    Int, Track, Choice, Slider, Text, Ignored, UseFbo, Gates, BikeSetup, ServerHistory, Bindings
};

// One row of the table that drives both reading and writing. The void pointer is cast by kind
// alone, so the kind must fit the type of the setting behind record; the compiler cannot catch a
// mismatch. The numbered groups hold a printf format as their key, while the bike setup and
// bindings rows have a null one.
struct ConfigKey {
    const char* key;
    ConfigKind kind;
    void* record;
};

constexpr SettingsStoreRecord& C = SettingsStore;

// Every key in the order the file is written; Ignored and UseFbo are read
// only ("render_texture" holds the method).
const ConfigKey ConfigKeys[] = {
    {"xres", ConfigKind::Int, &C.xres},
    {"yres", ConfigKind::Int, &C.yres},
    {"draw_fps", ConfigKind::Int, &C.drawFps},
    {"draw_time", ConfigKind::Int, &C.drawTime},
    {"draw_ping", ConfigKind::Int, &C.drawPing},
    {"spy", ConfigKind::Int, &C.spy},
    {"track", ConfigKind::Track, &C.track},
    {"record", ConfigKind::Choice, &C.recordDemo},
    {"skill", ConfigKind::Choice, &C.robotSkill},
    {"minutes", ConfigKind::Slider, &C.minutes},
    {"laps", ConfigKind::Slider, &C.laps},
    {"slot%02d", ConfigKind::Gates, &C.gates},
    {"ghost_fade_distance", ConfigKind::Slider, &C.ghostFadeDistance},
    {"time_trial_abort", ConfigKind::Choice, &C.timeTrialAbort},
    {nullptr, ConfigKind::BikeSetup, nullptr},
    {"video_mode", ConfigKind::Choice, &C.videoMode},
    {"server_name", ConfigKind::Text, &C.serverName},
    {"server_name_hist%02d", ConfigKind::ServerHistory, &C.serverHistory},
    {"ground_detail", ConfigKind::Slider, &C.groundDetail},
    {"ground_texture_distance", ConfigKind::Ignored, nullptr},
    {"ground_texture_detail", ConfigKind::Slider, &C.groundTextureDetail},
    {"ground_texture_dim", ConfigKind::Choice, &C.groundTextureDim},
    {"ground_mipmaps", ConfigKind::Choice, &C.groundMipmaps},
    {"texture_compress", ConfigKind::Choice, &C.textureCompress},
    {"use_fbo", ConfigKind::UseFbo, &C.useFbo},
    {"render_texture", ConfigKind::Choice, &C.renderTexture},
    {"use_shader", ConfigKind::Choice, &C.useShader},
    {"roost_density", ConfigKind::Slider, &C.roostDensity},
    {"lens_flare", ConfigKind::Choice, &C.lensFlare},
    {"reflections", ConfigKind::Choice, &C.reflections},
    {"hide_rider", ConfigKind::Choice, &C.hideRider},
    {"rigid_camera", ConfigKind::Choice, &C.rigidCamera},
    {"model_detail", ConfigKind::Slider, &C.modelDetail},
    {"model_texture_detail", ConfigKind::Slider, &C.modelTextureDetail},
    {"fov", ConfigKind::Slider, &C.fov},
    {"first_person_height", ConfigKind::Slider, &C.firstPersonHeight},
    {"first_person_angle", ConfigKind::Slider, &C.firstPersonAngle},
    {"third_person_height", ConfigKind::Slider, &C.thirdPersonHeight},
    {"third_person_distance", ConfigKind::Slider, &C.thirdPersonDistance},
    {"volume", ConfigKind::Slider, &C.volume},
    {"playback_mode", ConfigKind::Choice, &C.playbackMode},
    {"billboard_optimize_lookahead", ConfigKind::Int, &C.billboardOptimizeLookahead},
    {nullptr, ConfigKind::Bindings, nullptr},
};

// The index i < count whose numbered key (format with i) is key, else -1.
int ConfigNumberedIndex(const char* format, int count, const char* key)
{
    // Holds the longest numbered key: "server_name_hist" with two digits takes 18 characters and
    // the terminator.
    char name[32];
    for (int i = 0; i < count; ++i) {
        snprintf(name, sizeof name, format, i);
        // The spelling must match exactly: with "slot%02d", "slot03" gives 3 but "slot3" gives -1.
        if (strcmp(key, name) == 0)
            return i;
    }
    return -1;
}

// 1 when key is the entry's (one of its keys for a group) and the value
// was taken or refused; 0 for another entry's key.
int ConfigApply(const ConfigKey& entry, const char* key, const char* value)
{
    int i = -1;
    // Groups are settled before the plain comparison below, because their key is a format or null
    // and strcmp must not be given null.
    switch (entry.kind) {
    case ConfigKind::Gates:
        if ((i = ConfigNumberedIndex(entry.key, GateChoiceCount, key)) < 0)
            return 0;
        MenuChoiceSetByName(&C.gates[i], value);
        return 1;
    case ConfigKind::ServerHistory:
        if ((i = ConfigNumberedIndex(entry.key, ServerHistoryCount, key)) < 0)
            return 0;
        // A name of ServerNameMax characters or more leaves the slot unchanged, yet the key still
        // counts as handled.
        if (strlen(value) < ServerNameMax)
            strcpy(C.serverHistory[i], value);
        return 1;
    case ConfigKind::BikeSetup:
        return BikeSetupKeyRead(key, value);
    case ConfigKind::Bindings:
        for (i = 0; i < KeyBindingCount; ++i)
            if (strcmp(key, KeyBindingKeys[i]) == 0) {
                KeyBindingParse(&C.bindings[i], value);
                return 1;
            }
        return 0;
    default:
        break;
    }
    if (strcmp(key, entry.key) != 0)
        return 0;
    switch (entry.kind) {
    case ConfigKind::Int:
        IntegerFromText(value, (int*)entry.record);
        break;
    case ConfigKind::Track:
        // Interned because value points into the line buffer, which ConfigRead fills again for the
        // next line.
        C.track = InternString(value);
        break;
    case ConfigKind::Choice:
        MenuChoiceSetByName((MenuChoice*)entry.record, value);
        break;
    case ConfigKind::Slider:
        MenuSliderSetFromString((MenuSlider*)entry.record, value);
        break;
    case ConfigKind::Text:
        MenuTextFieldSetString((MenuTextField*)entry.record, value);
        break;
    case ConfigKind::UseFbo:
        // A value that is no option leaves "Yes", so the direct method.
        MenuChoiceSetByName(&C.useFbo, value);
        // Carries the setting over to render_texture: index 0 selects option 1, any other index
        // option 2. If a file holds both keys, the later line decides, since lines are applied in
        // file order.
        C.renderTexture.index = C.useFbo.index == 0 ? 1 : 2;
        break;
    default:
        break;
    }
    // Reached for refused values and ignored keys too, so that ConfigLine stops searching once the
    // key is known.
    return 1;
}

void ConfigLine(char* line)
{
    char* value = ConfigLineValue(line);
    if (!value)
        return;
    // ConfigLineValue has ended the line at the '=', so line is now just the key. The first entry
    // that claims it ends the search.
    for (const ConfigKey& entry : ConfigKeys)
        if (ConfigApply(entry, line, value))
            return;
}

// The folder of the chosen track; before the track list fills the choice,
// the configured folder, so it is never lost.
const char* ConfigTrackFolder()
{
    int index = C.trackChoice.index;
    // The index is checked against both counts, since the menu choice and the folder list are
    // separate: index 3 with five choices but only three folders falls back to the configured
    // folder.
    if (C.trackChoice.count > 0 && index >= 0 && index < C.trackChoice.count && index < TrackList.count)
        return TrackList.folders[index];
    return C.track ? C.track : "";
}

void ConfigWriteEntry(DataFile* f, const ConfigKey& entry)
{
    switch (entry.kind) {
    case ConfigKind::Int:
        DataFilePrintf(f, "%s=%d\n", entry.key, *(const int*)entry.record);
        break;
    case ConfigKind::Track:
        DataFilePrintf(f, "%s=%s\n", entry.key, ConfigTrackFolder());
        break;
    case ConfigKind::Choice:
        MenuChoiceWrite(f, entry.key, (const MenuChoice*)entry.record);
        break;
    case ConfigKind::Slider:
        MenuSliderWrite(f, entry.key, (const MenuSlider*)entry.record);
        break;
    case ConfigKind::Text:
        MenuTextFieldWrite(f, entry.key, (const MenuTextField*)entry.record);
        break;
    // Nothing is written, so a use_fbo line disappears at the next save and its effect lives on in
    // render_texture.
    case ConfigKind::Ignored:
    case ConfigKind::UseFbo:
        break;
    case ConfigKind::Gates:
        for (int i = 0; i < GateChoiceCount; ++i) {
            char name[32];
            // Builds the name from the same format that ConfigNumberedIndex compares with, so a
            // written key is found again on reading.
            snprintf(name, sizeof name, entry.key, i);
            MenuChoiceWrite(f, name, &C.gates[i]);
        }
        break;
    case ConfigKind::BikeSetup:
        BikeSetupWrite(f);
        break;
    case ConfigKind::ServerHistory:
        for (int i = 0; i < ServerHistoryCount; ++i) {
            char name[32];
            snprintf(name, sizeof name, entry.key, i);
            // An unused slot with empty text is written as a bare "key=" line, which reads back as
            // empty text.
            DataFilePrintf(f, "%s=%s\n", name, C.serverHistory[i]);
        }
        break;
    case ConfigKind::Bindings:
        for (int i = 0; i < KeyBindingCount; ++i) {
            const KeyBinding& b = C.bindings[i];
            // A key goes before an axis. The "(k)" mark is stripped again by KeyBindingParse, and
            // an axis with range 0.0625 to 0.9375 is written as "(0.062500,0.937500)" and its
            // name. A binding with neither gets no line, so the next start keeps whatever the
            // store holds for it.
            if (b.keyName)
                DataFilePrintf(f, "%s=(k)%s\n", KeyBindingKeys[i], b.keyName);
            else if (b.axisName)
                DataFilePrintf(f, "%s=(%f,%f)%s\n", KeyBindingKeys[i], (double)b.rangeLow, (double)b.rangeHigh,
                               b.axisName);
        }
        break;
    }
}

} // namespace

char* ConfigLineValue(char* line)
{
    // Only the first '=' splits, so a value may contain more: "a=b=c" gives key "a" and value
    // "b=c".
    char* equals = strchr(line, '=');
    if (!equals)
        return nullptr;
    *equals = 0;
    char* value = equals + 1;
    size_t length = strlen(value);
    // A value "60\r\n" loses both characters and becomes "60". The length test stops at an empty
    // value, so nothing before it is touched. The result points into the caller's line and lasts
    // only as long as that buffer.
    while (length > 0 && (value[length - 1] == '\r' || value[length - 1] == '\n'))
        value[--length] = 0;
    return value;
}

void ConfigRead()
{
    DataFileHolder file(DataFileOpenBounded("@config", ConfigFileBytesMax));
    if (!file)
        return;
    char line[1024];
    // Lines take effect in file order, whatever the table's order; when a key appears twice, the
    // later valid value stays.
    while (DataFileGets(file.get(), line, sizeof line))
        ConfigLine(line);
}

void ConfigWrite()
{
    DataFile* file = DataFileCreateReplacing("@config");
    if (!file) {
        VoskLog("Can't save '@config'\n");
        return;
    }
    for (const ConfigKey& entry : ConfigKeys)
        ConfigWriteEntry(file, entry);
    // Must follow the last entry, because the commit is what puts the new file in place of the old
    // one.
    DataFileCommit(file);
}
