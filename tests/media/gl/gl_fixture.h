// A window with a GL context for the texture and text tests, drawing into
// a 256 x 256 view with one unit per pixel and y up.
#pragma once

#include <gtest/gtest.h>

#include "media/gl_caps.h"
#include "platform/vosk_window.h"
#include "tests/support/display_missing.h"
#include "tests/support/gl/context_caches.h"

#include <cstdlib>
#include <vector>

// Open can stop half way, with no window or with a window but no frame. The destructor tests each
// pointer separately, so either case is cleaned up.
struct GlWindow {
    VoskWindow* window = nullptr;
    VoskFrame* frame = nullptr;

    bool Open()
    {
        const char* display = getenv("DISPLAY");
        if (!display || !*display)
            return false;
        window = VoskGlOpen("Trelmo media test", 256, 256, 16, 8, 16, 0, 0);
        if (!window)
            return false;
        frame = VoskGlBeginFrame(window);
        if (!frame)
            return false;
        GlCapsProbe();
        glViewport(0, 0, 256, 256);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 256, 0, 256, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0.5f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        return true;
    }
    ~GlWindow()
    {
        if (frame)
            VoskGlEndFrame(window);
        if (window) {
            // Done before the window closes, while its GL context still exists.
            ContextCachesFree();
            VoskGlClose(window);
        }
    }
};

// Declares the window in the test's own scope, so the context lasts until the test ends. The
// return leaves only the function that uses the macro, so it belongs directly in a test body and
// not in a helper.
#define OPEN_GL_OR_SKIP(gl)                                                                                            \
    GlWindow gl;                                                                                                       \
    if (!gl.Open())                                                                                                    \
        return DisplayMissing("no display or no GL context");

// The RGBA bytes of the drawing so far, rows bottom first.
inline std::vector<uint8_t> GlReadScreen()
{
    std::vector<uint8_t> pixels(256 * 256 * 4);
    glFinish();
    // Rows are packed without padding, whatever alignment was set before, to match the size of the
    // buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

struct GlLevel {
    int width, height;
};

// Leaves texture 0 bound on the active unit, so a caller must bind its own texture again before
// drawing. For a 64 x 32 texture, level 1 gives 32 x 16; a level that was never defined gives 0 x
// 0, and GlTextureBytes then returns an empty vector.
inline GlLevel GlTextureLevel(unsigned texture, int level)
{
    GLint w = 0, h = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
    glBindTexture(GL_TEXTURE_2D, 0);
    return {w, h};
}

// Level bytes as RGBA, whatever the texture's own format.
inline std::vector<uint8_t> GlTextureBytes(unsigned texture, int level)
{
    GlLevel size = GlTextureLevel(texture, level);
    std::vector<uint8_t> pixels((size_t)size.width * size.height * 4);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return pixels;
}
