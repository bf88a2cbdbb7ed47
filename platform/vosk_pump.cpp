// The pump: SDL's events become the layer's input events, stamped on the
// layer's clock when they are pumped.
#include "platform/vosk_signals.h"
#include "platform/vosk_window_record.h"

#include <SDL.h>

namespace {

// Drains SDL's event queue and pushes the matching input codes to a window, while key, mouse and
// joystick events also go to the devices of every open window. VoskPumpMessages drives it: it
// clears the key stamps, sends each event through VoskTakeEvent, then handles a close signal and
// pending video modes. A key press leaves its stamp in the window, and text that follows in the
// same pump takes that stamp over.
void VoskPushAt(VoskWindow* window, VoskInputCode code, int pressed, int64_t stampMs)
{
    // The stamp is split into seconds and microseconds: 12345 ms goes in as 12 and 345000.
    VoskPushEventLocked(window, code, pressed, (int)(stampMs / 1000), (int)(stampMs % 1000) * 1000);
}

VoskWindow* VoskEventWindow(uint32_t windowId)
{
    // Input that names no window, or one that is not known, falls to the first window; the result
    // is null only when there is none.
    VoskWindow* window = windowId ? VoskWindowForId(windowId) : nullptr;
    return window ? window : VoskWindowFirst();
}

// Text input carries no control characters, so these come from their keys.
int VoskControlCharacter(SDL_Scancode scancode)
{
    switch (scancode) {
    case SDL_SCANCODE_BACKSPACE:
        return 8;
    case SDL_SCANCODE_TAB:
        return 9;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return 13;
    case SDL_SCANCODE_ESCAPE:
        return 27;
    case SDL_SCANCODE_DELETE:
        return 127;
    default:
        return -1;
    }
}

void VoskTakeKey(const SDL_KeyboardEvent& key)
{
    VoskWindow* window = VoskEventWindow(key.windowID);
    if (!window)
        return;
    // Read once, so the key code and its control character carry the same time.
    int64_t stamp = VoskTimeMs();
    int pressed = key.type == SDL_KEYDOWN;
    int k = VoskScancodeKey(key.keysym.scancode);
    // A negative result means the scancode has no key code; a control character may still follow
    // below.
    if (k >= 0)
        VoskPushAt(window, VoskCodeKeyBase + (VoskInputCode)k, pressed, stamp);
    if (pressed) {
        // Kept for the text event that SDL queues after the press. Releases leave it alone, and
        // held keys that repeat renew it.
        window->keyStampMs = stamp;
        window->keyStampValid = 1;
        int character = VoskControlCharacter(key.keysym.scancode);
        if (character >= 0)
            VoskPushAt(window, (VoskInputCode)character, 1, stamp);
    }
}

void VoskTakeText(const SDL_TextInputEvent& text)
{
    VoskWindow* window = VoskEventWindow(text.windowID);
    if (!window)
        return;
    // Text without a key press earlier in this pump, such as a commit from an input method, is
    // stamped with the current time.
    int64_t stamp = window->keyStampValid ? window->keyStampMs : VoskTimeMs();
    // One slot a byte is enough, since each character takes at least one byte.
    uint32_t characters[sizeof text.text];
    int count = VoskTextCharacters(text.text, (int)sizeof text.text, characters, (int)sizeof text.text);
    for (int i = 0; i < count; ++i)
        VoskPushAt(window, characters[i], 1, stamp);
}

void VoskTakeWindowEvent(const SDL_WindowEvent& event)
{
    // There is no fallback to the first window here: resizing or closing an unknown window must
    // not touch another one.
    VoskWindow* window = VoskWindowForId(event.windowID);
    if (!window)
        return;
    switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // A frame in progress on another thread holds this mutex until it ends, so the size can't
        // change under it.
        VoskMutexLock(window->frameMutex);
        // On high-density displays an OpenGL drawable can have more pixels than the window's
        // nominal size.
        if (window->gl)
            SDL_GL_GetDrawableSize(window->handle, &window->width, &window->height);
        else
            SDL_GetWindowSize(window->handle, &window->width, &window->height);
        VoskMutexUnlock(window->frameMutex);
        VoskLog("WM_SIZE message %dx%d\n", window->width, window->height);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        VoskPushAt(window, VoskCodeClose, 1, VoskTimeMs());
        break;
    default:
        break;
    }
}

void VoskToDevices(const SDL_Event& event)
{
    for (int i = 0; i < VoskWindowSlots; ++i) {
        if (VoskWindow* window = VoskWindowAt(i))
            VoskDevicesTakeEvent(window, &event);
    }
}

void VoskTakeEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        VoskTakeKey(event.key);
        VoskToDevices(event);
        break;
    case SDL_TEXTINPUT:
        VoskTakeText(event.text);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        VoskWindow* window = VoskEventWindow(event.button.windowID);
        uint8_t button = event.button.button;
        // SDL numbers left, middle and right 1 to 3, which become offsets 0 to 2 from
        // VoskCodeMouseLeft. Further buttons push no code but still reach the devices.
        if (window && button >= SDL_BUTTON_LEFT && button <= SDL_BUTTON_RIGHT)
            VoskPushAt(window, VoskCodeMouseLeft + (button - SDL_BUTTON_LEFT), event.type == SDL_MOUSEBUTTONDOWN,
                       VoskTimeMs());
        VoskToDevices(event);
        break;
    }
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        VoskToDevices(event);
        break;
    case SDL_WINDOWEVENT:
        VoskTakeWindowEvent(event.window);
        break;
    case SDL_SYSWMEVENT:
        VoskX11TakeEvent(event.syswm.msg);
        break;
    case SDL_QUIT: {
        // The last window closed: the game shuts down in order.
        VoskWindow* window = VoskWindowFirst();
        if (window)
            VoskPushAt(window, VoskCodeClose, 1, VoskTimeMs());
        break;
    }
    default:
        break;
    }
}

} // namespace

// Decodes UTF-8 until the bytes, a zero byte or the room in out runs out. For example C3 A9 gives
// 3 << 6 | 0x29 = 233.
int VoskTextCharacters(const char* text, int bytes, uint32_t* out, int max)
{
    const unsigned char* p = (const unsigned char*)text;
    const unsigned char* end = p + bytes;
    int count = 0;
    while (p < end && *p && count < max) {
        uint32_t point;
        int length;
        if (*p < 0x80)
            point = *p, length = 1;
        else if ((*p & 0xE0) == 0xC0)
            point = *p & 0x1Fu, length = 2;
        else if ((*p & 0xF0) == 0xE0)
            point = *p & 0x0Fu, length = 3;
        else if ((*p & 0xF8) == 0xF0)
            point = *p & 0x07u, length = 4;
        else {
            // A continuation byte without a lead, or a byte that can't start a sequence, is
            // skipped alone.
            ++p;
            continue;
        }
        // A sequence cut off by the end of the text is bad, and its missing bytes are not read.
        int good = end - p >= length;
        for (int i = 1; good && i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                good = 0;
            else
                point = point << 6 | (p[i] & 0x3Fu);
        }
        if (!good) {
            // Only the lead byte is dropped, so a valid character after it survives: C3 41 still
            // yields 65.
            ++p;
            continue;
        }
        p += length;
        // Anything above 255 has no character code here.
        if (point >= 32 && point <= 255 && point != 127)
            out[count++] = point;
    }
    return count;
}

// The argument is unused, because SDL has one queue for all windows.
void VoskPumpMessages(VoskWindow*)
{
    for (int i = 0; i < VoskWindowSlots; ++i) {
        // A stamp must not outlive its pump, or later text without a key press would carry an old
        // time.
        if (VoskWindow* window = VoskWindowAt(i))
            window->keyStampValid = 0;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event))
        VoskTakeEvent(event);
    // Taking the request clears it, so one signal gives one close press.
    if (VoskCloseSignalTake())
        if (VoskWindow* window = VoskWindowFirst())
            VoskPushAt(window, VoskCodeClose, 1, VoskTimeMs());
    // Done once the queue is empty, so a mode change comes after the events of this pump and not
    // between them.
    for (int i = 0; i < VoskWindowSlots; ++i) {
        if (VoskWindow* window = VoskWindowAt(i))
            VoskApplyPendingVideoMode(window);
    }
}
