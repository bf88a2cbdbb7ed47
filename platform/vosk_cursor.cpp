// The cursor device: the mouse position inside the window, in drawable
// pixels.
#include "platform/vosk_window_record.h"

#include <SDL.h>
#include <cstdlib>

namespace {

int VoskCursorYes(VoskInputDevice*) { return 1; }

void VoskCursorNothing(VoskInputDevice*) {}

int32_t VoskCursorReadAxis(VoskInputDevice* device, int index)
{
    SDL_Window* handle = device->window->handle;
    int x, y, left = 0, top = 0, width, height, drawableWidth, drawableHeight;
    // Over the window its own motion events place the mouse; the global
    // state may be a cached answer that only real device motion renews
    // (a pointer warped by another program would never reach it).
    if (SDL_GetMouseFocus() == handle) {
        SDL_GetMouseState(&x, &y);
    } else {
        SDL_GetGlobalMouseState(&x, &y);
        SDL_GetWindowPosition(handle, &left, &top);
    }
    SDL_GetWindowSize(handle, &width, &height);
    if (device->window->gl)
        SDL_GL_GetDrawableSize(handle, &drawableWidth, &drawableHeight);
    else
        drawableWidth = width, drawableHeight = height;
    if (index == 0)
        return width > 0 ? (int32_t)((int64_t)(x - left) * drawableWidth / width) : x - left;
    return height > 0 ? (int32_t)((int64_t)(y - top) * drawableHeight / height) : y - top;
}

void VoskCursorDestroy(VoskInputDevice* device) { free(device); }

} // namespace

int VoskCursorDevice(VoskWindow* window)
{
    auto* device = (VoskInputDevice*)calloc(1, sizeof(VoskInputDevice));
    if (!device)
        return 0;
    device->name = "cursor";
    device->id = VoskDeviceId(window, device->name);
    device->axisCount = 2;
    device->enableKeys = VoskCursorYes;
    device->openAxesOp = VoskCursorYes;
    device->closeAxesOp = VoskCursorNothing;
    device->readAxis = VoskCursorReadAxis;
    device->poll = VoskCursorNothing;
    device->destroy = VoskCursorDestroy;
    VoskDeviceAdd(window, device);
    VoskAlias("cursor-x", "cursor.axis[0]");
    VoskAlias("cursor-y", "cursor.axis[1]");
    return 1;
}
