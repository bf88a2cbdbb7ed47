// Software windows: a pixel buffer of the window's depth copied to the
// window at the end of each frame, and the palettes of depth-8 buffers.
#include "platform/vosk_window_record.h"

#include <SDL.h>
#include <cstdlib>
#include <cstring>

namespace {

// Gives a window an off-screen SDL surface to draw on and copies it to the window when a frame
// ends or a repaint is asked for. VoskSurfaceBeginFrame takes the frame lock and hands out the
// pixels, and VoskSurfaceEndFrame releases it, so each successful begin needs its end. Palettes
// are counted by reference, and VoskSetPalette brings their colours into the surface.
uint32_t VoskSurfaceFormat(int depth)
{
    switch (depth) {
    case 8:
        return SDL_PIXELFORMAT_INDEX8;
    case 15:
        return SDL_PIXELFORMAT_RGB555;
    case 16:
        return SDL_PIXELFORMAT_RGB565;
    case 24:
        return SDL_PIXELFORMAT_BGR24; // bytes blue, green, red
    case 32:
        return SDL_PIXELFORMAT_XRGB8888;
    default:
        return SDL_PIXELFORMAT_UNKNOWN;
    }
}

// Null for a null window and for one without a pixel buffer, so the callers use it as their guard.
SDL_Surface* VoskSurfacePixels(VoskWindow* window)
{
    return window && window->surface ? window->surface->pixels : nullptr;
}

void VoskSurfaceCopy(VoskWindow* window)
{
    // Asked for at each copy, because SDL invalidates a window's surface when the window is
    // resized.
    SDL_Surface* target = SDL_GetWindowSurface(window->handle);
    if (!target)
        return;
    // The blit converts from the buffer's depth to the window's own format, through the palette at
    // depth 8.
    SDL_BlitSurface(window->surface->pixels, nullptr, target, nullptr);
    SDL_UpdateWindowSurface(window->handle);
}

} // namespace

VoskWindow* VoskSurfaceOpen(const char* title, int width, int height, int flags)
{
    uint32_t format = VoskSurfaceFormat(flags & 0xFF);
    if (format == SDL_PIXELFORMAT_UNKNOWN) {
        VoskLog("Unsupported surface depth %d\n", flags & 0xFF);
        return nullptr;
    }
    // The low byte of flags is the depth. The size is fixed because the buffer is made once, at
    // the size the window has now.
    VoskWindow* window = VoskWindowOpen(title, width, height, flags | VoskOpenFixedSize);
    if (!window)
        return nullptr;
    window->surface = (VoskSurfaceState*)calloc(1, sizeof(VoskSurfaceState));
    if (window->surface)
        window->surface->pixels =
            SDL_CreateRGBSurfaceWithFormat(0, window->width, window->height, SDL_BITSPERPIXEL(format), format);
    if (!window->surface || !window->surface->pixels) {
        VoskError("Can't create DC\n");
        VoskWindowClose(window);
        return nullptr;
    }
    // A palette the window got before its buffer existed has not reached the pixels yet, so it is
    // set again.
    if (window->palette)
        VoskSetPalette(window, window->palette);
    return window;
}

void* VoskSurfaceDC(VoskWindow* window) { return VoskSurfacePixels(window); }

VoskFrame* VoskSurfaceBeginFrame(VoskWindow* window)
{
    SDL_Surface* pixels = VoskSurfacePixels(window);
    if (!pixels || window->gl)
        return nullptr;
    if (!VoskFrameLock(window))
        return nullptr;
    // Rows are pitch bytes apart, which may be more than the pixels of a row take.
    window->frame = VoskFrame{pixels->pixels, pixels->w, pixels->h, pixels->pitch, 0};
    window->inFrame = 1;
    return &window->frame;
}

void VoskSurfaceEndFrame(VoskWindow* window, VoskFrame* frame)
{
    // VoskSurfaceBeginFrame takes no lock without a buffer, so there is none to release.
    if (!VoskSurfacePixels(window))
        return;
    // Any other pointer, null included, ends the frame without showing it; the lock is released
    // either way.
    if (frame == &window->frame)
        VoskSurfaceCopy(window);
    window->inFrame = 0;
    VoskMutexUnlock(window->frameMutex);
}

void VoskSurfaceRepaint(VoskWindow* window)
{
    if (VoskSurfacePixels(window))
        VoskSurfaceCopy(window);
}

VoskPalette* VoskPaletteCreate(VoskWindow* window, const VoskPaletteEntry* entries)
{
    auto* palette = (VoskPalette*)calloc(1, sizeof(VoskPalette));
    if (!palette)
        return nullptr;
    // This reference is the creator's. VoskSetPalette adds one for the window, so the creator
    // still has to release its own.
    palette->references = 1;
    SDL_Surface* pixels = VoskSurfacePixels(window);
    SDL_Palette* base = pixels && pixels->format ? pixels->format->palette : nullptr;
    for (int i = 0; i < 256; ++i) {
        // The buffer's present colours come first, and given entries then replace them unless bit
        // 0 of their flags is set. An entry with neither source stays black.
        if (base && i < base->ncolors)
            palette->entries[i] = VoskPaletteEntry{base->colors[i].r, base->colors[i].g, base->colors[i].b, 0};
        if (entries && !(entries[i].flags & 1)) {
            palette->entries[i] = entries[i];
            palette->entries[i].flags = 4;
        }
    }
    return palette;
}

void VoskSetPalette(VoskWindow* window, VoskPalette* palette)
{
    if (!window || !palette)
        return;
    // Counted before the old palette is released, as both may be the same: a count of 1 goes to 2
    // and back, where the other order would free it.
    palette->references++;
    if (window->palette)
        VoskPaletteRelease(window->palette);
    window->palette = palette;
    SDL_Surface* pixels = VoskSurfacePixels(window);
    // Only depth-8 buffers have an SDL palette; at other depths the window just keeps the pointer.
    if (pixels && pixels->format->palette) {
        SDL_Color colors[256];
        for (int i = 0; i < 256; ++i)
            colors[i] = SDL_Color{palette->entries[i].red, palette->entries[i].green, palette->entries[i].blue, 255};
        SDL_SetPaletteColors(pixels->format->palette, colors, 0, 256);
    }
}

void VoskPaletteRelease(VoskPalette* palette)
{
    if (palette && --palette->references <= 0)
        free(palette);
}
