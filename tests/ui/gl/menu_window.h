// A 640 x 480 window of the test command's Xvfb with the generated font,
// for drawing widgets and screens; and a screen drawn through the driver,
// kept as "ui_screen_<name>.ppm" to look at.
#pragma once

#include "app/menu_driver.h"
#include "media/font.h"
#include "media/view_projection.h"
#include "platform/vosk_window.h"
#include "tests/support/generated_data.h"
#include "tests/support/gl/context_caches.h"
#include "track/scene_reads.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

constexpr int MenuWindowWidth = 640, MenuWindowHeight = 480;

struct MenuWindow {
    GeneratedData data;
    VoskWindow* window = nullptr;
    // False without a display or a GL context: the test skips.
    bool Open(const char* title)
    {
        const char* display = getenv("DISPLAY");
        if (!display || !*display)
            return false;
        window = VoskGlOpen(title, MenuWindowWidth, MenuWindowHeight, VoskOpenFixedSize | 32, 0, 24, 0, 0);
        if (!window || !VoskGlBeginFrame(window))
            return false;
        FontsLoad();
        FrameWidth = MenuWindowWidth;
        FrameHeight = MenuWindowHeight;
        SetViewProjection(MenuWindowWidth, MenuWindowHeight, 110);
        return MainFont.texture != 0;
    }
    ~MenuWindow()
    {
        if (window) {
            VoskGlEndFrame(window);
            ContextCachesFree();
            VoskGlClose(window);
        }
    }
};

// The screen drawn over black with culling on, as the game draws; its RGB
// rows, top first.
inline std::vector<unsigned char> MenuScreenDrawn(int screen, const char* name)
{
    const int width = MenuWindowWidth, height = MenuWindowHeight;
    SetViewProjection(width, height, 110);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    MenuScreen = screen;
    DrawMenuScreen();
    std::vector<unsigned char> up((size_t)width * height * 3), rgb(up.size());
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, up.data());
    for (int y = 0; y < height; ++y)
        std::copy_n(&up[(size_t)(height - 1 - y) * width * 3], width * 3, &rgb[(size_t)y * width * 3]);
    if (FILE* out = fopen((std::string(TRELMO_BINARY_DIR "/ui_screen_") + name + ".ppm").c_str(), "wb")) {
        fprintf(out, "P6\n%d %d\n255\n", width, height);
        fwrite(rgb.data(), 1, rgb.size(), out);
        fclose(out);
    }
    return rgb;
}

inline int MenuPixelBrightness(const std::vector<unsigned char>& rgb, int x, int y)
{
    const unsigned char* p = &rgb[((size_t)y * MenuWindowWidth + (size_t)x) * 3];
    return p[0] + p[1] + p[2];
}
