// The "Video Mode" choice's options from the display's modes, and the
// four graphics presets over the twelve settings they set.
#pragma once

#include <string>
#include <vector>

struct VoskDisplayMode;

struct VideoModeSize {
    int width, height;  // 0 x 0 for the first two entries
};
// Entry i is option i of "Video Mode": "Default Fullscreen", "Windowed",
// then one "%dx%d" per display mode of the desktop's depth.
struct VideoModesRecord {
    std::vector<VideoModeSize> sizes;
    std::vector<std::string> texts;
    std::vector<const char*> options;
};
extern VideoModesRecord VideoModes;
// The mode last switched to.
extern int CurrentVideoMode;

// From VoskDisplayModes(): the desktop mode first, ended by an all-zero
// entry; null or empty leaves the two fixed entries.
void VideoModeList();
void VideoModeListFrom(const VoskDisplayMode* modes);

enum GraphicsPresetColumn { PresetCompatibility, PresetHighFps, PresetNormal, PresetHighDetail, PresetCount };

// One preset setting: a slider's four values, or a choice's four option
// indices. The twelve in the Advanced Graphics screen's order.
struct MenuSlider;
struct MenuChoice;
struct GraphicsPreset {
    MenuSlider* slider;
    MenuChoice* choice;
    float values[PresetCount];
};
constexpr int GraphicsPresetCount = 12;
extern const GraphicsPreset GraphicsPresets[GraphicsPresetCount];

// Each of the twelve preset settings takes the column's value.
void GraphicsPresetApply(int column);
// The last column all twelve settings equal (sliders compared as floats),
// or -1 for none.
int GraphicsPresetMatching();

// Asks the game window for mode index of VideoModes (the configured xres
// by yres for "Windowed") and records it as CurrentVideoMode.
void VideoModeSwitch(int index);
