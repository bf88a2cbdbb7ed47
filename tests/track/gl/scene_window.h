// The window both scene test programs draw in: a fixed-size frame begun,
// the GL probed with its shader programs built, the scene's frame size and
// settings at rest, and empty object lists.
#pragma once

#include "track/race_values.h"
#include "track/scene_reads.h"
#include "track/track_objects.h"

#include "media/gl_caps.h"
#include "media/shaders.h"
#include "platform/vosk_window.h"

#include "tests/support/generated_data.h"
#include "tests/support/gl/context_caches.h"
#include "tests/support/scene_settings_fixture.h"

#include <cstdlib>

struct SceneWindow {
    GeneratedData data;
    VoskWindow* window = nullptr;
    // False without a display or a GL context.
    bool Open(const char* title, int width, int height)
    {
        const char* display = getenv("DISPLAY");
        if (!display || !*display)
            return false;
        window = VoskGlOpen(title, width, height, VoskOpenFixedSize | 32, 0, 24, 0, 0);
        if (!window || !VoskGlBeginFrame(window))
            return false;
        GlCapsProbe();
        ShaderProgramsInit();
        FrameWidth = width;
        FrameHeight = height;
        SceneSettingsFixture = {};
        CheapRendering = 0;
        RaceClock = {};
        Standings.count = 0;
        TrackObjectsCreate();
        return true;
    }
    ~SceneWindow()
    {
        TrackObjectsFree();
        if (window) {
            VoskGlEndFrame(window);
            ContextCachesFree();
            VoskGlClose(window);
        }
    }
};
