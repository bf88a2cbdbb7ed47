// GL capabilities, probed once.
#include "media/gl_caps.h"

#include "platform/vosk_base.h"
#include "platform/vosk_window.h"

#include <cstdio>
#include <cstring>

// One texture unit is assumed from the start, and the figure stands when multitexture is absent;
// everything else starts at zero.
GlCapsRecord GlCaps = [] {
    GlCapsRecord caps{};
    caps.textureUnits = 1;
    return caps;
}();

namespace {

const char* GlCapsString(const char* text) { return text ? text : "NULL"; }

const char* GlCapsDriverString(GLenum name) { return (const char*)glGetString(name); }

} // namespace

// Matches whole words of the space-separated list. Looking for GL_EXT_texture in "GL_EXT_texture3D
// GL_EXT_texture", the first hit is followed by '3' and rejected, and the search goes on one byte
// later.
int GlCapsHasExtension(const char* extensions, const char* name)
{
    size_t length = strlen(name);
    if (!extensions || length == 0)
        return 0;
    for (const char* at = strstr(extensions, name); at; at = strstr(at + 1, name)) {
        // The start of the list is tested first, so at[-1] is not read before the string.
        int starts = at == extensions || at[-1] == ' ';
        int ends = at[length] == ' ' || at[length] == 0;
        if (starts && ends)
            return 1;
    }
    return 0;
}

// GlCaps keeps the version and extensions pointers, so those strings must outlive it.
void GlCapsFromStrings(const char* vendor, const char* renderer, const char* version, const char* extensions)
{
    GlCaps.vendor = GlCapsString(vendor);
    GlCaps.renderer = GlCapsString(renderer);
    GlCaps.version = GlCapsString(version);
    GlCaps.extensions = GlCapsString(extensions);
    int major = 0, minor = 0;
    // "2.1 Mesa" gives 2 and 1; a text that does not begin with two numbers gives 0 and 0.
    if (sscanf(GlCaps.version, "%d.%d", &major, &minor) != 2)
        major = minor = 0;
    GlCaps.majorVersion = major;
    GlCaps.minorVersion = minor;
    GlCaps.generateMipmap = GlCapsHasExtension(GlCaps.extensions, "GL_SGIS_generate_mipmap");
    GlCaps.framebufferObject = GlCapsHasExtension(GlCaps.extensions, "GL_EXT_framebuffer_object");
    GlCaps.multitexture = GlCapsHasExtension(GlCaps.extensions, "GL_ARB_multitexture");
    GlCaps.fragmentShader = GlCapsHasExtension(GlCaps.extensions, "GL_ARB_fragment_shader");
    GlCaps.vertexShader = GlCapsHasExtension(GlCaps.extensions, "GL_ARB_vertex_shader");
}

// Needs a current GL context, without which the driver gives no strings.
void GlCapsProbe()
{
    // A compatibility context still answers the one-string query.
    GlCapsFromStrings(GlCapsDriverString(GL_VENDOR), GlCapsDriverString(GL_RENDERER), GlCapsDriverString(GL_VERSION),
                      GlCapsDriverString(GL_EXTENSIONS));
    if (GlCaps.multitexture) {
        GLint units = 0;
        glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
        VoskLog("%d texture units\n", units);
        GlCaps.textureUnits = units;
    }
// The field name is also the text looked up, so it must be the GL function's exact name. Every
// entry point is asked for, whatever the extension flags say.
#define GL_CAPS_LOAD(type, name) GlCaps.name = (type)VoskGlProcAddress(#name);
    GL_CAPS_ENTRY_POINTS(GL_CAPS_LOAD)
#undef GL_CAPS_LOAD
}
