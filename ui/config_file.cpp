// Reading "@config" at start-up and writing it at shutdown.
#include "ui/config_file.h"

#include "common/data_file.h"
#include "common/strings.h"
#include "platform/vosk_base.h"
#include "settings/settings_store.h"
#include "track/track_values.h"
#include "ui/setup_config.h"

#include <cstdio>
#include <cstring>

namespace {

enum class ConfigKind { Int, Track, Choice, Slider, Text, Ignored, UseFbo };

struct ConfigKey {
    const char* key;
    ConfigKind kind;
    void* record;
};

constexpr SettingsStoreRecord& C = SettingsStore;

// The general keys in the order they are compared, up to the bindings.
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
    {"ghost_fade_distance", ConfigKind::Slider, &C.ghostFadeDistance},
    {"time_trial_abort", ConfigKind::Choice, &C.timeTrialAbort},
    {"server_name", ConfigKind::Text, &C.serverName},
    {"ground_detail", ConfigKind::Slider, &C.groundDetail},
    {"ground_texture_distance", ConfigKind::Ignored, nullptr},
    {"ground_texture_detail", ConfigKind::Slider, &C.groundTextureDetail},
    {"ground_texture_dim", ConfigKind::Choice, &C.groundTextureDim},
    {"ground_mipmaps", ConfigKind::Choice, &C.groundMipmaps},
    {"texture_compress", ConfigKind::Choice, &C.textureCompress},
    {"use_fbo", ConfigKind::UseFbo, &C.useFbo},
    {"render_texture", ConfigKind::Choice, &C.renderTexture},
    {"use_shader", ConfigKind::Choice, &C.useShader},
    {"model_detail", ConfigKind::Slider, &C.modelDetail},
    {"model_texture_detail", ConfigKind::Slider, &C.modelTextureDetail},
    {"roost_density", ConfigKind::Slider, &C.roostDensity},
    {"lens_flare", ConfigKind::Choice, &C.lensFlare},
    {"reflections", ConfigKind::Choice, &C.reflections},
    {"hide_rider", ConfigKind::Choice, &C.hideRider},
    {"rigid_camera", ConfigKind::Choice, &C.rigidCamera},
    {"fov", ConfigKind::Slider, &C.fov},
    {"first_person_height", ConfigKind::Slider, &C.firstPersonHeight},
    {"first_person_angle", ConfigKind::Slider, &C.firstPersonAngle},
    {"third_person_height", ConfigKind::Slider, &C.thirdPersonHeight},
    {"third_person_distance", ConfigKind::Slider, &C.thirdPersonDistance},
    {"volume", ConfigKind::Slider, &C.volume},
};

// Compared after the bindings (KeyBindingKeys).
const ConfigKey ConfigKeysAfterBindings[] = {
    {"video_mode", ConfigKind::Choice, &C.videoMode},
    {"playback_mode", ConfigKind::Choice, &C.playbackMode},
    {"billboard_optimize_lookahead", ConfigKind::Int, &C.billboardOptimizeLookahead},
};

void ConfigApply(const ConfigKey& entry, const char* value)
{
    switch (entry.kind) {
    case ConfigKind::Int: {
        int number;
        if (sscanf(value, "%d", &number) == 1)
            *(int*)entry.record = number;
        break;
    }
    case ConfigKind::Track:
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
    case ConfigKind::Ignored:
        break;
    case ConfigKind::UseFbo:
        // A value that is no option leaves "Yes", so the direct method.
        MenuChoiceSetByName(&C.useFbo, value);
        C.renderTexture.index = C.useFbo.index == 0 ? 1 : 2;
        break;
    }
}

// The numbered keys, after every named one.
void ConfigApplyNumbered(const char* key, const char* value)
{
    char name[32];
    for (int i = 0; i < GateChoiceCount; ++i) {
        snprintf(name, sizeof name, "slot%02d", i);
        if (strcmp(key, name) == 0) {
            MenuChoiceSetByName(&C.gates[i], value);
            return;
        }
    }
    for (int i = 0; i < ServerHistoryCount; ++i) {
        snprintf(name, sizeof name, "server_name_hist%02d", i);
        if (strcmp(key, name) == 0) {
            if (strlen(value) < ServerNameMax)
                strcpy(C.serverHistory[i], value);
            return;
        }
    }
}

void ConfigLine(char* line)
{
    char* value = ConfigLineValue(line);
    if (!value)
        return;
    if (BikeSetupKeyRead(line, value))
        return;
    for (const ConfigKey& entry : ConfigKeys)
        if (strcmp(line, entry.key) == 0)
            return ConfigApply(entry, value);
    for (int i = 0; i < KeyBindingCount; ++i)
        if (strcmp(line, KeyBindingKeys[i]) == 0) {
            KeyBindingParse(&C.bindings[i], value);
            return;
        }
    for (const ConfigKey& entry : ConfigKeysAfterBindings)
        if (strcmp(line, entry.key) == 0)
            return ConfigApply(entry, value);
    ConfigApplyNumbered(line, value);
}

// The folder of the chosen track; before the track list fills the choice,
// the configured folder, so it is never lost.
const char* ConfigTrackFolder()
{
    int index = C.trackChoice.index;
    if (C.trackChoice.count > 0 && index >= 0 && index < C.trackChoice.count && index < TrackList.count)
        return TrackList.folders[index];
    return C.track ? C.track : "";
}

void ConfigWriteTo(DataFile* f)
{
    DataFilePrintf(f, "xres=%d\nyres=%d\ndraw_fps=%d\ndraw_time=%d\ndraw_ping=%d\nspy=%d\n", C.xres, C.yres,
                   C.drawFps, C.drawTime, C.drawPing, C.spy);
    DataFilePrintf(f, "track=%s\n", ConfigTrackFolder());
    DataFilePrintf(f, "record=%s\nskill=%s\nminutes=%f\nlaps=%f\n", MenuChoiceText(&C.recordDemo),
                   MenuChoiceText(&C.robotSkill), C.minutes.value, C.laps.value);
    for (int i = 0; i < GateChoiceCount; ++i)
        DataFilePrintf(f, "slot%02d=%s\n", i, MenuChoiceText(&C.gates[i]));
    DataFilePrintf(f, "ghost_fade_distance=%f\ntime_trial_abort=%s\n", C.ghostFadeDistance.value,
                   MenuChoiceText(&C.timeTrialAbort));
    BikeSetupWrite(f);
    DataFilePrintf(f, "video_mode=%s\nserver_name=%s\n", MenuChoiceText(&C.videoMode), C.serverName.buffer);
    for (int i = 0; i < ServerHistoryCount; ++i)
        DataFilePrintf(f, "server_name_hist%02d=%s\n", i, C.serverHistory[i]);
    DataFilePrintf(f, "ground_detail=%f\nground_texture_detail=%f\n", C.groundDetail.value,
                   C.groundTextureDetail.value);
    DataFilePrintf(f, "ground_texture_dim=%s\nground_mipmaps=%s\ntexture_compress=%s\nrender_texture=%s\n",
                   MenuChoiceText(&C.groundTextureDim), MenuChoiceText(&C.groundMipmaps), MenuChoiceText(&C.textureCompress),
                   MenuChoiceText(&C.renderTexture));
    DataFilePrintf(f, "use_shader=%s\nroost_density=%f\nlens_flare=%s\nreflections=%s\n", MenuChoiceText(&C.useShader),
                   C.roostDensity.value, MenuChoiceText(&C.lensFlare), MenuChoiceText(&C.reflections));
    DataFilePrintf(f, "hide_rider=%s\nrigid_camera=%s\nmodel_detail=%f\nmodel_texture_detail=%f\n",
                   MenuChoiceText(&C.hideRider), MenuChoiceText(&C.rigidCamera), C.modelDetail.value,
                   C.modelTextureDetail.value);
    DataFilePrintf(f, "fov=%f\nfirst_person_height=%f\nfirst_person_angle=%f\n", C.fov.value,
                   C.firstPersonHeight.value, C.firstPersonAngle.value);
    DataFilePrintf(f, "third_person_height=%f\nthird_person_distance=%f\nvolume=%f\n", C.thirdPersonHeight.value,
                   C.thirdPersonDistance.value, C.volume.value);
    DataFilePrintf(f, "playback_mode=%s\nbillboard_optimize_lookahead=%d\n", MenuChoiceText(&C.playbackMode),
                   C.billboardOptimizeLookahead);
    for (int i = 0; i < KeyBindingCount; ++i) {
        const KeyBinding& b = C.bindings[i];
        if (b.keyName)
            DataFilePrintf(f, "%s=(k)%s\n", KeyBindingKeys[i], b.keyName);
        else if (b.axisName)
            DataFilePrintf(f, "%s=(%f,%f)%s\n", KeyBindingKeys[i], (double)b.rangeLow, (double)b.rangeHigh,
                           b.axisName);
    }
}

} // namespace

char* ConfigLineValue(char* line)
{
    char* equals = strchr(line, '=');
    if (!equals)
        return nullptr;
    *equals = 0;
    char* value = equals + 1;
    size_t length = strlen(value);
    while (length > 0 && (value[length - 1] == '\r' || value[length - 1] == '\n'))
        value[--length] = 0;
    return value;
}

void ConfigRead()
{
    DataFileHolder file(DataFileOpen("@config", "rb"));
    if (!file)
        return;
    char line[1024];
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
    ConfigWriteTo(file);
    DataFileCommit(file);
}
