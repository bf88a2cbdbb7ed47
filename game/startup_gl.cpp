// OpenGL start-up: the capabilities probed and logged, the state set, and
// the fonts, HUD and title pictures loaded.
#include "game/startup_gl.h"

#include "common/close_request.h"
#include "game/frame_time.h"
#include "game/run_options.h"
#include "media/font.h"
#include "media/gl_caps.h"
#include "media/shaders.h"
#include "media/texture.h"
#include "platform/vosk_base.h"
#include "platform/vosk_window.h"
#include "settings/settings_store.h"
#include "track/scene_reads.h"

#include <GL/gl.h>

// Waits for the window to give its first frame, then sets OpenGL up inside that frame: GlSetUp
// fills GlCaps and trims it by the settings, and the fonts and pictures load before the frame is
// ended. The texture names are kept in HudTextures, the title's in TitleTexture as well.
HudTexturesRecord HudTextures;

namespace {

void GlSetUp()
{
    GlCapsProbe();
    VoskLog("GL_VENDOR: %s\n", GlCaps.vendor);
    VoskLog("GL_RENDERER: %s\n", GlCaps.renderer);
    VoskLog("GL_VERSION: %s\n", GlCaps.version);
    VoskLog("GL_EXTENSIONS: %s\n", GlCaps.extensions);
    // Copied before the settings below zero fields of GlCaps, or the driver's own answer would be
    // lost.
    GlCapsProbed = {GlCaps.framebufferObject, GlCaps.fragmentShader};
    if (SettingsStore.groundMipmaps.index == 0)
        GlCaps.generateMipmap = 0;
    if (SettingsStore.useShader.index == 0) {
        GlCaps.vertexShader = 0;
        GlCaps.fragmentShader = 0;
    } else if (GlCaps.fragmentShader) {
        ShaderProgramsInit();
    }
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0.196078f, 0.6f, 0.8f, 0.0f);
    glEnable(GL_CULL_FACE);
    // Rows without padding: 5 RGB pixels take 15 bytes, where GL's default alignment of 4 would
    // step 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (CheapRendering)
        glShadeModel(GL_FLAT);
}

} // namespace

int StartupFirstFrame(VoskWindow* window)
{
    VoskFrame* frame = nullptr;
    // Each failed try sleeps 62500 microseconds, so 162 of them wait about 10 seconds. A frame in
    // hand ends the loop even when a close was requested.
    for (int attempt = 0; attempt < FirstFrameTries; ++attempt) {
        frame = VoskGlBeginFrame(window);
        if (frame || CloseRequested())
            break;
        FrameClock.sleep(0, FirstFrameRetryMicroseconds);
    }
    if (!frame)
        return 0;
    GlSetUp();
    // The fonts take the first texture names.
    FontsLoad();
    HudTextures.tach = TextureLoad("!@tach.png");
    HudTextures.shifter = TextureLoad("!@shifter.png");
    HudTextures.pitboard = TextureLoad("!@pitboard.png");
    HudTextures.title = TextureLoad("!@title.ppm");
    TitleTexture = HudTextures.title;
    return VoskGlEndFrame(window) != 0;
}
