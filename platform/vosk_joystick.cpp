// Joysticks (and, when asked for, the mouse and the keyboard) as input
// devices: named axes in -32767..32767 and buttons whose changes are
// buffered and drained by the poll.
#include "platform/vosk_window_record.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Feeds button changes and axis values from SDL into the window's device list. VoskDirectInputOpen
// creates the devices; VoskDevicesTakeEvent then stores button changes in the matching device's
// buffer, and the poll moves those that differ from the last known state into the window's event
// ring. Joystick axes are read straight from SDL, while mouse motion is summed until it is read. A
// device ignores these events until it is acquired, which happens when a key is bound or an axis
// opened.
constexpr int VoskDiMaxAxes = 100;
constexpr int VoskDiMaxButtons = 500;
// A bit in the flags field, not a number of axes.
constexpr int VoskDiRelativeAxes = 2;
// The keyboard's buttons are its scan codes, extended keys at + 0x80.
constexpr int VoskDiKeyboardKeys = 256;

struct VoskDiEntry {
    int32_t button;
    int32_t value;
    // In device time, that is the layer's clock plus timeAdjustment.
    int64_t stampMs;
};

struct VoskDiDevice {
    // Must stay the first member: VoskDi casts a pointer to it into a pointer to the whole record.
    VoskInputDevice common;
    SDL_Joystick* joystick; // null for the mouse and the keyboard
    int16_t* scancodes;     // the keyboard's: SDL scan code per button, -1 for none; else null
    // Stays -1 without a joystick; compared with the instance id in SDL's button events.
    SDL_JoystickID instance;
    // Motion gathered since the last read; used for relative axes.
    int32_t* axisValues;
    // The state last reported to the game, against which new changes are compared.
    uint8_t* keyStates;
    VoskDiEntry buffer[VoskDeviceBufferSize];
    int32_t bufferCount;
    int32_t overflowed; // changes were lost: the poll reads the whole state
    int32_t acquired;
    int32_t timeAdjustment; // ms: device time minus the layer's clock
    int32_t flags;
    // common.name points here, so the name lives exactly as long as the record.
    char name[VoskDeviceNameMax + 1];
};

VoskDiDevice* VoskDi(VoskInputDevice* device) { return (VoskDiDevice*)device; }

int VoskDiButtonNow(VoskDiDevice* di, int button)
{
    if (di->joystick)
        return SDL_JoystickGetButton(di->joystick, button) ? 1 : 0;
    if (di->scancodes) {
        int count = 0;
        const uint8_t* keys = SDL_GetKeyboardState(&count);
        int scancode = di->scancodes[button];
        // A button without a scan code, or one past SDL's table, counts as up.
        return scancode >= 0 && scancode < count && keys[scancode] ? 1 : 0;
    }
    // The order left, right, middle must match the button numbers given out in
    // VoskDevicesTakeEvent and the "mouse-" aliases.
    static constexpr uint32_t masks[3] = {SDL_BUTTON_LMASK, SDL_BUTTON_RMASK, SDL_BUTTON_MMASK};
    return button < 3 && (SDL_GetMouseState(nullptr, nullptr) & masks[button]) ? 1 : 0;
}

int VoskDiAcquire(VoskDiDevice* di)
{
    if (!di->acquired) {
        // What is held when the device is taken is its starting state, not
        // a change.
        for (int i = 0; i < di->common.keyCount; ++i)
            di->keyStates[i] = (uint8_t)VoskDiButtonNow(di, i);
        // Changes left over from an earlier acquisition are dropped, as the states just read
        // already include them.
        di->bufferCount = 0;
        di->overflowed = 0;
        di->acquired = 1;
    }
    return 1;
}

void VoskDiPushChange(VoskDiDevice* di, int button, int value, int64_t stampMs)
{
    // A change to the state already known is dropped, so the game doesn't see two presses in a row
    // from one button.
    if (button < 0 || button >= di->common.keyCount || (di->keyStates[button] != 0) == (value != 0))
        return;
    di->keyStates[button] = (uint8_t)(value != 0);
    int64_t now = VoskTimeMs();
    int64_t t = stampMs - di->timeAdjustment;
    // No event may lie in the future. With adjustment 0, stamp 1050 and clock 1000, the adjustment
    // becomes 50 and the event is dated 1000; the adjustment can only grow here.
    if (t > now) {
        di->timeAdjustment = (int32_t)(stampMs - now);
        t = now;
    }
    // 12345 ms becomes 12 s and 345000 us.
    VoskPushEventLocked(di->common.window, di->common.id + (uint32_t)button, value != 0, (int)(t / 1000),
                        (int)(t % 1000) * 1000);
}

void VoskDiPoll(VoskInputDevice* device)
{
    VoskDiDevice* di = VoskDi(device);
    if (!di->acquired)
        return;
    for (int i = 0; i < di->bufferCount; ++i)
        VoskDiPushChange(di, di->buffer[i].button, di->buffer[i].value, di->buffer[i].stampMs);
    di->bufferCount = 0;
    // Done after the buffer is drained, so the older changes come out first. Buttons whose state
    // now differs get one event; a press and release that were both lost leave no trace.
    if (di->overflowed) {
        int64_t now = VoskTimeMs();
        // The adjustment is added because VoskDiPushChange takes it off again, which dates the
        // event now.
        for (int i = 0; i < di->common.keyCount; ++i)
            VoskDiPushChange(di, i, VoskDiButtonNow(di, i), now + di->timeAdjustment);
        di->overflowed = 0;
    }
}

// The result becomes keysEnabled, which puts the device into the poll round.
int VoskDiEnableKeys(VoskInputDevice* device) { return VoskDiAcquire(VoskDi(device)); }

int VoskDiOpenAxes(VoskInputDevice* device) { return VoskDiAcquire(VoskDi(device)); }

void VoskDiCloseAxes(VoskInputDevice* device)
{
    // Bound keys still need the buffer, so the device is let go only when none are.
    if (!device->keysEnabled)
        VoskDi(device)->acquired = 0;
}

int32_t VoskDiReadAxis(VoskInputDevice* device, int index)
{
    VoskDiDevice* di = VoskDi(device);
    // Reading an axis also drains the buttons, so a device with open axes but no bound keys
    // doesn't fill its buffer between reads.
    VoskDiPoll(device);
    if (index < 0 || index >= device->axisCount)
        return 0;
    if (di->flags & VoskDiRelativeAxes) {
        int32_t motion = di->axisValues[index];
        // Reading takes the motion away, so two handles on one relative axis share it between
        // them.
        di->axisValues[index] = 0;
        return motion;
    }
    int value = SDL_JoystickGetAxis(di->joystick, index);
    // SDL's range reaches -32768; cutting it by one makes both directions equal.
    return value < -32767 ? -32767 : value;
}

// Frees the record and what it holds.
void VoskDiFree(VoskDiDevice* di)
{
    // Members that were never allocated are null, which free accepts, so a half-built record can
    // be passed in too.
    free(di->axisValues);
    free(di->keyStates);
    free(di->scancodes);
    if (di->joystick)
        SDL_JoystickClose(di->joystick);
    free(di);
}

// Besides cleaning up, this function's address marks a record as a VoskDiDevice:
// VoskDevicesTakeEvent compares against it before casting.
void VoskDiDestroy(VoskInputDevice* device)
{
    VoskDiDevice* di = VoskDi(device);
    VoskLog("Killing %s\n", di->name);
    if (di->timeAdjustment > 0)
        VoskLog("Timestamp adjustment was %d\n", di->timeAdjustment);
    VoskDiFree(di);
}

// Blanks and points go, so the name reads back through "name.key[n]".
void VoskDiCleanName(char* out, size_t room, const char* name)
{
    size_t n = 0;
    // One byte is kept for the terminator, so a long name is cut. "USB Pad v1.0" becomes
    // "USBPadv10".
    for (const char* p = name; *p && n + 1 < room; ++p) {
        if (*p != ' ' && *p != '.')
            out[n++] = *p;
    }
    out[n] = 0;
}

// Names must differ because devices are looked up by name and the first match wins.
int VoskDiNameTaken(VoskWindow* window, const char* name)
{
    for (VoskInputDevice* device = window->devices; device; device = device->next) {
        if (strcmp(device->name, name) == 0)
            return 1;
    }
    return 0;
}

// The cleaned name, or with "#2", "#3", ... while another device has it; the
// base is cut so the suffix always fits.
void VoskDiUniqueName(VoskWindow* window, char* name, const char* instanceName)
{
    char base[VoskDeviceNameMax + 1];
    VoskDiCleanName(base, sizeof base, instanceName);
    snprintf(name, VoskDeviceNameMax + 1, "%s", base);
    // Two devices called "Pad" become "Pad" and "Pad#2". The suffix is always put on the base, so
    // a third gets "Pad#3", not "Pad#2#3".
    for (int n = 2; VoskDiNameTaken(window, name) && n < 100000; ++n) {
        char suffix[16];
        int suffixLength = snprintf(suffix, sizeof suffix, "#%d", n);
        int keep = (int)strlen(base);
        if (keep > VoskDeviceNameMax - suffixLength)
            keep = VoskDeviceNameMax - suffixLength;
        snprintf(name, VoskDeviceNameMax + 1, "%.*s%s", keep, base, suffix);
    }
}

// Counts, limits and axis names; 0 drops the device.
int VoskDiSetUp(VoskWindow* window, VoskDiDevice* di, int axes, int buttons, int relative)
{
    // A device with neither axes nor buttons is of no use as input and is left out.
    if (axes <= 0 && buttons <= 0) {
        VoskLog("Ignoring Dunsel device\n");
        return 0;
    }
    // SDL reports a failed count as a negative number, which is treated as none.
    if (axes < 0)
        axes = 0;
    if (buttons < 0)
        buttons = 0;
    VoskLog("%d axes, %d keys\n", axes, buttons);
    if (axes > VoskDiMaxAxes) {
        VoskLog("Wow! This thing has a lot of axes!\nThe first ignored axis is called \"%.200s axis %d\"\n",
                di->name, VoskDiMaxAxes);
        axes = VoskDiMaxAxes;
    }
    if (buttons > VoskDiMaxButtons) {
        VoskLog("Wow! This thing has a lot of buttons!\nThe first ignored button is called \"%.200s button "
                "%d\"\n",
                di->name, VoskDiMaxButtons);
        buttons = VoskDiMaxButtons;
    }
    di->common.axisCount = axes;
    di->common.keyCount = buttons;
    if (relative)
        di->flags |= VoskDiRelativeAxes;
    for (int i = 0; i < axes; ++i)
        VoskLog("axis %d is %s\n", i, relative ? "relative" : "absolute");
    // The extra element avoids a request for zero bytes, which may return null and would look like
    // running out of memory.
    di->axisValues = (int32_t*)calloc((size_t)axes + 1, sizeof(int32_t));
    di->keyStates = (uint8_t*)calloc((size_t)buttons + 1, 1);
    // Whatever was allocated stays in the record; the caller frees it with VoskDiFree.
    if (!di->axisValues || !di->keyStates) {
        VoskLog("Out of memory\n");
        return 0;
    }
    // Relative axes can still be opened by name but are not put on the window's axis list.
    if (!relative) {
        for (int i = 0; i < axes; ++i) {
            char axisName[256];
            // The "name axis n" form can be read back by VoskAxisOpen, which needs a device name
            // without blanks.
            snprintf(axisName, sizeof axisName, "%.200s axis %d", di->name, i);
            VoskLog("Adding axis \"%s\"\n", axisName);
            VoskAddAxisName(window, axisName);
        }
    }
    return 1;
}

VoskDiDevice* VoskDiCreate(VoskWindow* window, const char* instanceName, const char* productName)
{
    auto* di = (VoskDiDevice*)calloc(1, sizeof(VoskDiDevice));
    if (!di) {
        VoskLog("Out of memory\n");
        return nullptr;
    }
    VoskLog("%s (%s)\n", instanceName, productName);
    VoskDiUniqueName(window, di->name, instanceName);
    di->common.name = di->name;
    // The id is worked out from the name, so the name must be final first.
    di->common.id = VoskDeviceId(window, di->name);
    di->common.window = window;
    di->common.enableKeys = VoskDiEnableKeys;
    di->common.openAxesOp = VoskDiOpenAxes;
    di->common.closeAxesOp = VoskDiCloseAxes;
    di->common.readAxis = VoskDiReadAxis;
    di->common.poll = VoskDiPoll;
    di->common.destroy = VoskDiDestroy;
    // SDL's instance ids start at 0, so the zero left by calloc could match a real joystick.
    di->instance = -1;
    return di;
}

// Returns 0 only when memory ran out, which ends the roll call.
int VoskDirectInputAddDevice(VoskWindow* window, int index)
{
    const char* name = SDL_JoystickNameForIndex(index);
    if (!name)
        name = "Joystick";
    VoskDiDevice* di = VoskDiCreate(window, name, name);
    if (!di)
        return 0;
    di->joystick = SDL_JoystickOpen(index);
    if (!di->joystick) {
        VoskLog("Can't create \"%s\"\n", di->name);
        // A plain free is enough, as nothing else has been allocated yet. Returning 1 lets the
        // roll call go on with the next joystick.
        free(di);
        return 1;
    }
    di->instance = SDL_JoystickInstanceID(di->joystick);
    if (!VoskDiSetUp(window, di, SDL_JoystickNumAxes(di->joystick), SDL_JoystickNumButtons(di->joystick), 0)) {
        VoskDiFree(di);
        return 1;
    }
    // The device joins the list only when complete; from then on VoskCloseDevices destroys it.
    VoskDeviceAdd(window, &di->common);
    return 1;
}

// The system mouse with relative axes x, y and wheel and buttons left,
// right, middle.
int VoskDirectInputAddMouse(VoskWindow* window)
{
    VoskDiDevice* di = VoskDiCreate(window, "Mouse", "Mouse");
    if (!di)
        return 0;
    // The two threes are axes and buttons; the last argument makes the axes relative.
    if (!VoskDiSetUp(window, di, 3, 3, 1)) {
        VoskDiFree(di);
        return 1;
    }
    VoskDeviceAdd(window, &di->common);
    return 1;
}

int VoskDiKeyboardButton(int scancode)
{
    int key = VoskScancodeKey(scancode);
    // Folds the extended flag 0x100 into 0x80: key 0x1C stays 0x1C and 0x11C becomes 0x9C. The
    // result fits the 256 buttons; -1 means the key has no code.
    return key < 0 ? -1 : (key & 0x7F) | (key & 0x100 ? 0x80 : 0);
}

// The keyboard with one button per scan code and no axes; SDL's keyboard
// state and key events serve it.
int VoskDirectInputAddKeyboard(VoskWindow* window)
{
    VoskDiDevice* di = VoskDiCreate(window, "Keyboard", "Keyboard");
    if (!di)
        return 0;
    // A non-null table is also what marks the record as the keyboard.
    di->scancodes = (int16_t*)malloc(VoskDiKeyboardKeys * sizeof(int16_t));
    if (!di->scancodes) {
        VoskLog("Out of memory\n");
        VoskDiFree(di);
        return 0;
    }
    if (!VoskDiSetUp(window, di, 0, VoskDiKeyboardKeys, 0)) {
        VoskDiFree(di);
        return 1;
    }
    for (int i = 0; i < VoskDiKeyboardKeys; ++i)
        di->scancodes[i] = -1;
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        int button = VoskDiKeyboardButton(scancode);
        // If several SDL scan codes lead to one button, the lowest is kept for reading its state.
        if (button >= 0 && di->scancodes[button] < 0)
            di->scancodes[button] = (int16_t)scancode;
    }
    VoskDeviceAdd(window, &di->common);
    return 1;
}

void VoskDiBuffer(VoskDiDevice* di, int button, int value)
{
    if (!di->acquired)
        return;
    // Nothing is overwritten: the buffered changes stay valid and the flag makes the next poll
    // compare the whole state.
    if (di->bufferCount == VoskDeviceBufferSize) {
        di->overflowed = 1;
        return;
    }
    // Stamped in device time, so the poll can subtract the same adjustment.
    di->buffer[di->bufferCount++] = VoskDiEntry{button, value, VoskTimeMs() + di->timeAdjustment};
}

} // namespace

int VoskDirectInputOpen(VoskWindow* window)
{
    if (!VoskOptionBool("dinput", 1)) {
        VoskLog("DirectInput disabled\n");
        return 0;
    }
    // Shared by all windows of the process, so the subsystem is started once; a failed start is
    // tried again on the next call.
    static int joysticksReady = 0;
    if (!joysticksReady) {
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
            VoskLog("Can't open direct input library\n");
            return 0;
        }
        joysticksReady = 1; // kept for the run
    }
    int sticksOnly = VoskOptionBool("dinputsticksonly", 1);
    VoskLog("DirectInput roll call...\n");
    // A 0 from the keyboard or the mouse also keeps the joystick loop from running.
    int going = sticksOnly || (VoskDirectInputAddKeyboard(window) && VoskDirectInputAddMouse(window));
    for (int i = 0; going && i < SDL_NumJoysticks(); ++i)
        going = VoskDirectInputAddDevice(window, i);
    VoskLog("End of DirectInput roll call\n");

    // The targets use the "device.axis[n]" and "device.key[n]" forms. An alias may name a device
    // that isn't there; looking it up then just finds nothing.
    static constexpr const char* aliases[][2] = {
        {"mouse-x", "Mouse.axis[0]"},        {"mouse-y", "Mouse.axis[1]"},
        {"mouse-left", "Mouse.key[0]"},      {"mouse-right", "Mouse.key[1]"},
        {"mouse-middle", "Mouse.key[2]"},    {"joystick-a-x", "Joystick1.axis[0]"},
        {"joystick-a-y", "Joystick1.axis[1]"}, {"joystick-a-1", "Joystick1.key[0]"},
        {"joystick-a-2", "Joystick1.key[1]"}, {"joystick-b-x", "Joystick2.axis[0]"},
        {"joystick-b-y", "Joystick2.axis[1]"}, {"joystick-b-1", "Joystick2.key[0]"},
        {"joystick-b-2", "Joystick2.key[1]"},
    };
    for (const auto& alias : aliases)
        VoskAlias(alias[0], alias[1]);
    return 1;
}

void VoskDevicesTakeEvent(VoskWindow* window, const SDL_Event* event)
{
    for (VoskInputDevice* device = window->devices; device; device = device->next) {
        // Other kinds of device, such as the cursor, are not VoskDiDevice records and must not be
        // cast.
        if (device->destroy != VoskDiDestroy)
            continue;
        VoskDiDevice* di = VoskDi(device);
        switch (event->type) {
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            // With several joysticks, the instance id picks the one the event belongs to.
            if (di->joystick && event->jbutton.which == di->instance)
                VoskDiBuffer(di, event->jbutton.button, event->type == SDL_JOYBUTTONDOWN);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Repeats of a held key are not changes and would only use up the buffer.
            if (di->scancodes && !event->key.repeat && VoskDiKeyboardButton(event->key.keysym.scancode) >= 0)
                VoskDiBuffer(di, VoskDiKeyboardButton(event->key.keysym.scancode), event->type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // A record with neither a joystick nor a scan code table is the mouse.
            if (!di->joystick && !di->scancodes) {
                // SDL numbers the middle button before the right one, so the codes are mapped by
                // hand; further buttons are ignored.
                int button = event->button.button == SDL_BUTTON_LEFT    ? 0
                             : event->button.button == SDL_BUTTON_RIGHT ? 1
                             : event->button.button == SDL_BUTTON_MIDDLE ? 2
                                                                         : -1;
                if (button >= 0)
                    VoskDiBuffer(di, button, event->type == SDL_MOUSEBUTTONDOWN);
            }
            break;
        case SDL_MOUSEMOTION:
            if (!di->joystick && !di->scancodes && di->acquired) {
                di->axisValues[0] += event->motion.xrel;
                di->axisValues[1] += event->motion.yrel;
            }
            break;
        case SDL_MOUSEWHEEL:
            // A wheel step counts as 120, so two steps back add -240 to the third axis.
            if (!di->joystick && !di->scancodes && di->acquired)
                di->axisValues[2] += event->wheel.y * 120;
            break;
        default:
            break;
        }
    }
}
