// The window, its OpenGL context or software surface, display modes and the
// frame lock.
#pragma once

#include <cstdint>

struct VoskWindow;

// Open flags: bits 0-7 the colour depth in bits.
constexpr int VoskOpenFixedSize = 0x100;
constexpr int VoskOpenFullscreen = 0x200;

// What a begin-frame call hands out; pixels and pitch are 0 for OpenGL.
struct VoskFrame {
    void* pixels;
    int32_t width;
    int32_t height;
    int32_t pitch;
    int32_t reserved;
};

// A list of them ends with an all-zero entry.
struct VoskDisplayMode {
    int32_t width;
    int32_t height;
    int32_t depth;
};

// A mode as the display reports it, before the list drops repeats.
struct VoskModeInfo {
    int32_t width;
    int32_t height;
    int32_t depth;
    int32_t refresh;
};

// A width and height of 0 mean the desktop size.
VoskWindow* VoskWindowOpen(const char* title, int width, int height, int flags);
void VoskWindowClose(VoskWindow* window);

// Compatibility profile only; the bits asked for are minimums.
VoskWindow* VoskGlOpen(const char* title, int width, int height, int flags, int alphaBits, int depthBits,
                       int stencilBits, int accumBits);
// Deletes the context and closes the window.
void VoskGlClose(VoskWindow* window);
// Null while the window is hidden, minimised or switching modes; otherwise
// the frame with the frame lock held until VoskGlEndFrame.
VoskFrame* VoskGlBeginFrame(VoskWindow* window);
int VoskGlEndFrame(VoskWindow* window);

// The SDL_Window.
void* VoskWindowHandle(VoskWindow* window);
// 1 while a GL context is current on this thread: GL objects are made only
// then, so data loads run without a window.
int VoskGlContextCurrent();
// The address of a GL entry point of the current context, or null.
void* VoskGlProcAddress(const char* name);

// Built once, kept for the run; null when it can't be allocated.
const VoskDisplayMode* VoskDisplayModes();
// The registry mode first (when its depth is usable), then every other
// usable mode once. A new block the caller frees.
VoskDisplayMode* VoskDisplayModesMake(const VoskModeInfo& registry, const VoskModeInfo* found, int foundCount);
// The listed mode at least width x height with the least excess, the earlier
// on a tie; 0 when none is large enough.
int VoskChooseMode(const VoskDisplayMode* modes, int width, int height, int* chosenWidth, int* chosenHeight);
// 1 and the desktop size, or 0 and 640 x 480.
int VoskDesktopSize(int* width, int* height);

// Asks for a switch that the next pump makes between frames. With 0x200
// fullscreen at the best mode for width x height, otherwise windowed; 0 x 0
// means the desktop. Both must be below 65536.
int VoskSetVideoMode(VoskWindow* window, int width, int height, int flags);

// Null-terminated interned names of every device axis made at open.
const char* const* VoskAxisNames(VoskWindow* window);

// Turns every pending system event into input events; the event getters
// call it.
void VoskPumpMessages(VoskWindow* window);

// Software windows: a fixed-size window with a pixel surface of its depth
// (8, 15, 16, 24 or 32), rows top-down, pitch padded to 4 bytes.
VoskWindow* VoskSurfaceOpen(const char* title, int width, int height, int flags);
// The surface's pixel buffer as an SDL_Surface, or null.
void* VoskSurfaceDC(VoskWindow* window);
VoskFrame* VoskSurfaceBeginFrame(VoskWindow* window);
void VoskSurfaceEndFrame(VoskWindow* window, VoskFrame* frame);
void VoskSurfaceRepaint(VoskWindow* window);

// 256 colours for depth-8 surfaces; an entry whose flags lack bit 0 is the
// caller's colour, the others keep the base palette's.
struct VoskPaletteEntry {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t flags;
};
struct VoskPalette {
    int32_t references;
    VoskPaletteEntry entries[256];
};
// The creator holds one reference; VoskSetPalette takes its own.
VoskPalette* VoskPaletteCreate(VoskWindow* window, const VoskPaletteEntry* entries);
void VoskSetPalette(VoskWindow* window, VoskPalette* palette);
void VoskPaletteRelease(VoskPalette* palette);
