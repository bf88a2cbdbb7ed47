// The Video Mode choice's options and the four graphics presets.
#include "ui/video_modes.h"

#include "common/program_values.h"
#include "platform/vosk_window.h"
#include "settings/settings_store.h"

#include <string>

// The three lists run in parallel, and options holds pointers into the strings of texts, so texts
// must not change without options being rebuilt.
VideoModesRecord VideoModes;
int CurrentVideoMode;

namespace {

constexpr SettingsStoreRecord& C = SettingsStore;

} // namespace

// Each row sets exactly one of slider and choice, and the code below takes the choice whenever
// slider is null, so a row with neither would crash. The values follow GraphicsPresetColumn.
const GraphicsPreset GraphicsPresets[GraphicsPresetCount] = {
    {&C.groundDetail, nullptr, {70, 50, 70, 90}},
    {&C.groundTextureDetail, nullptr, {9, 7, 9, 10}},
    {nullptr, &C.groundTextureDim, {1, 1, 2, 3}},
    {nullptr, &C.groundMipmaps, {1, 1, 1, 1}},
    {nullptr, &C.textureCompress, {0, 1, 1, 0}},
    {nullptr, &C.renderTexture, {0, 2, 2, 2}},
    {nullptr, &C.useShader, {1, 0, 1, 1}},
    {&C.modelDetail, nullptr, {50, 25, 50, 75}},
    {&C.modelTextureDetail, nullptr, {9, 7, 9, 10}},
    {&C.roostDensity, nullptr, {1000, 0, 1000, 1000}},
    {nullptr, &C.lensFlare, {1, 0, 1, 1}},
    {nullptr, &C.reflections, {1, 0, 1, 1}},
};

// Rebuilds the whole list. Between the reset and the last two lines the Video Mode choice still
// points at the old options, so it must not be read meanwhile.
void VideoModeListFrom(const VoskDisplayMode* modes)
{
    VideoModes = {};
    VideoModes.sizes = {{0, 0}, {0, 0}};
    VideoModes.texts = {"Default Fullscreen", "Windowed"};
    if (modes && modes[0].width)
        for (const VoskDisplayMode* mode = modes; mode->width || mode->height || mode->depth; ++mode) {
            // The first entry sets the depth and is itself kept. With 1920x1080 at 32 bits first,
            // a 1024x768 mode at 16 bits is skipped.
            if (mode->depth != modes[0].depth)
                continue;
            VideoModes.sizes.push_back({mode->width, mode->height});
            VideoModes.texts.push_back(std::to_string(mode->width) + "x" + std::to_string(mode->height));
        }
    // Pointers are taken only once texts has stopped growing: a push_back can move the strings,
    // and short ones keep their characters inside the moved object.
    for (const std::string& text : VideoModes.texts)
        VideoModes.options.push_back(text.c_str());
    C.videoMode.options = VideoModes.options.data();
    C.videoMode.count = (int)VideoModes.options.size();
}

void VideoModeList() { VideoModeListFrom(VoskDisplayModes()); }

void GraphicsPresetApply(int column)
{
    // Also lets a -1 from GraphicsPresetMatching pass without changing a setting.
    if (column < 0 || column >= PresetCount)
        return;
    for (const GraphicsPreset& preset : GraphicsPresets) {
        if (preset.slider)
            preset.slider->value = preset.values[column];
        else
            preset.choice->index = (int)preset.values[column];
    }
}

// No two columns are alike, though Compatibility and Normal differ in just three rows, so at most
// one matches. A single setting changed by hand gives -1.
int GraphicsPresetMatching()
{
    int matching = -1;
    for (int column = 0; column < PresetCount; ++column) {
        int all = 1;
        for (const GraphicsPreset& preset : GraphicsPresets)
            all &= preset.slider ? (float)preset.slider->value == preset.values[column]
                                 : preset.choice->index == (int)preset.values[column];
        if (all)
            matching = column;
    }
    return matching;
}

void VideoModeSwitch(int index)
{
    if (index < 0 || index >= (int)VideoModes.sizes.size())
        return;
    // Entry 1 has the size 0 x 0 in the list, so the windowed size comes from the settings. Entry
    // 0 does pass its 0 x 0, with the fullscreen flag.
    if (index == 1)
        VoskSetVideoMode(MainWindow, C.xres, C.yres, 0);
    else
        VoskSetVideoMode(MainWindow, VideoModes.sizes[(size_t)index].width, VideoModes.sizes[(size_t)index].height,
                         VoskOpenFullscreen);
    CurrentVideoMode = index;
}
