// The first frame: OpenGL probed and set up, the fonts and the HUD and
// title pictures loaded.
#pragma once

struct VoskWindow;

// The HUD's pictures and the title picture, 0 when one failed to load.
struct HudTexturesRecord {
    unsigned tach;
    unsigned shifter;
    unsigned pitboard;
    unsigned title;
};
extern HudTexturesRecord HudTextures;

// What the driver offered before the settings switched anything off.
struct GlCapsProbedRecord {
    int framebufferObject;
    int fragmentShader;
};
extern GlCapsProbedRecord GlCapsProbed;

constexpr int FirstFrameTries = 162;
constexpr int FirstFrameRetryMicroseconds = 62500;

// 1 after the first frame has been drawn and shown, 0 when no frame came
// within the tries (or before a close request) or the frame could not be
// ended.
int StartupFirstFrame(VoskWindow* window);
