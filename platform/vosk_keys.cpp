// Keyboard keys: SDL scancodes as PC set-1 scan codes, and the names of keys
// and fixed codes.
#include "platform/vosk_window_record.h"

#include <SDL_scancode.h>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// Turns SDL scancodes into key numbers and translates between input codes and names both ways. A
// name passes through VoskAliasResolve, is sought among the fixed codes, system names and built-in
// names, first exactly and then loosely, is then read as a hexadecimal key number, and last goes
// to the devices. VoskKeyName asks the same sources in the other direction and falls back to
// hexadecimal text for an unnamed key. A keyboard code is VoskCodeKeyBase plus the key number,
// while fixed codes stand as they are. Searches take the first match, so the order of the lists
// matters.
struct VoskScancodePair {
    SDL_Scancode scancode;
    int key; // set-1 scan code, + 0x100 for extended keys
};

// Pause and Num Lock as the original platform reported them (0x045, 0x145).
constexpr VoskScancodePair VoskScancodeTable[] = {
    {SDL_SCANCODE_ESCAPE, 0x001}, {SDL_SCANCODE_1, 0x002}, {SDL_SCANCODE_2, 0x003},
    {SDL_SCANCODE_3, 0x004}, {SDL_SCANCODE_4, 0x005}, {SDL_SCANCODE_5, 0x006},
    {SDL_SCANCODE_6, 0x007}, {SDL_SCANCODE_7, 0x008}, {SDL_SCANCODE_8, 0x009},
    {SDL_SCANCODE_9, 0x00A}, {SDL_SCANCODE_0, 0x00B}, {SDL_SCANCODE_MINUS, 0x00C},
    {SDL_SCANCODE_EQUALS, 0x00D}, {SDL_SCANCODE_BACKSPACE, 0x00E}, {SDL_SCANCODE_TAB, 0x00F},
    {SDL_SCANCODE_Q, 0x010}, {SDL_SCANCODE_W, 0x011}, {SDL_SCANCODE_E, 0x012},
    {SDL_SCANCODE_R, 0x013}, {SDL_SCANCODE_T, 0x014}, {SDL_SCANCODE_Y, 0x015},
    {SDL_SCANCODE_U, 0x016}, {SDL_SCANCODE_I, 0x017}, {SDL_SCANCODE_O, 0x018},
    {SDL_SCANCODE_P, 0x019}, {SDL_SCANCODE_LEFTBRACKET, 0x01A}, {SDL_SCANCODE_RIGHTBRACKET, 0x01B},
    {SDL_SCANCODE_RETURN, 0x01C}, {SDL_SCANCODE_LCTRL, 0x01D}, {SDL_SCANCODE_A, 0x01E},
    {SDL_SCANCODE_S, 0x01F}, {SDL_SCANCODE_D, 0x020}, {SDL_SCANCODE_F, 0x021},
    {SDL_SCANCODE_G, 0x022}, {SDL_SCANCODE_H, 0x023}, {SDL_SCANCODE_J, 0x024},
    {SDL_SCANCODE_K, 0x025}, {SDL_SCANCODE_L, 0x026}, {SDL_SCANCODE_SEMICOLON, 0x027},
    {SDL_SCANCODE_APOSTROPHE, 0x028}, {SDL_SCANCODE_GRAVE, 0x029}, {SDL_SCANCODE_LSHIFT, 0x02A},
    {SDL_SCANCODE_BACKSLASH, 0x02B}, {SDL_SCANCODE_Z, 0x02C}, {SDL_SCANCODE_X, 0x02D},
    {SDL_SCANCODE_C, 0x02E}, {SDL_SCANCODE_V, 0x02F}, {SDL_SCANCODE_B, 0x030},
    {SDL_SCANCODE_N, 0x031}, {SDL_SCANCODE_M, 0x032}, {SDL_SCANCODE_COMMA, 0x033},
    {SDL_SCANCODE_PERIOD, 0x034}, {SDL_SCANCODE_SLASH, 0x035}, {SDL_SCANCODE_RSHIFT, 0x036},
    {SDL_SCANCODE_KP_MULTIPLY, 0x037}, {SDL_SCANCODE_LALT, 0x038}, {SDL_SCANCODE_SPACE, 0x039},
    {SDL_SCANCODE_CAPSLOCK, 0x03A}, {SDL_SCANCODE_F1, 0x03B}, {SDL_SCANCODE_F2, 0x03C},
    {SDL_SCANCODE_F3, 0x03D}, {SDL_SCANCODE_F4, 0x03E}, {SDL_SCANCODE_F5, 0x03F},
    {SDL_SCANCODE_F6, 0x040}, {SDL_SCANCODE_F7, 0x041}, {SDL_SCANCODE_F8, 0x042},
    {SDL_SCANCODE_F9, 0x043}, {SDL_SCANCODE_F10, 0x044}, {SDL_SCANCODE_PAUSE, 0x045},
    {SDL_SCANCODE_SCROLLLOCK, 0x046}, {SDL_SCANCODE_KP_7, 0x047}, {SDL_SCANCODE_KP_8, 0x048},
    {SDL_SCANCODE_KP_9, 0x049}, {SDL_SCANCODE_KP_MINUS, 0x04A}, {SDL_SCANCODE_KP_4, 0x04B},
    {SDL_SCANCODE_KP_5, 0x04C}, {SDL_SCANCODE_KP_6, 0x04D}, {SDL_SCANCODE_KP_PLUS, 0x04E},
    {SDL_SCANCODE_KP_1, 0x04F}, {SDL_SCANCODE_KP_2, 0x050}, {SDL_SCANCODE_KP_3, 0x051},
    {SDL_SCANCODE_KP_0, 0x052}, {SDL_SCANCODE_KP_PERIOD, 0x053}, {SDL_SCANCODE_NONUSBACKSLASH, 0x056},
    {SDL_SCANCODE_F11, 0x057}, {SDL_SCANCODE_F12, 0x058}, {SDL_SCANCODE_KP_EQUALS, 0x059},
    {SDL_SCANCODE_F13, 0x064}, {SDL_SCANCODE_F14, 0x065}, {SDL_SCANCODE_F15, 0x066},
    {SDL_SCANCODE_F16, 0x067}, {SDL_SCANCODE_F17, 0x068}, {SDL_SCANCODE_F18, 0x069},
    {SDL_SCANCODE_F19, 0x06A}, {SDL_SCANCODE_F20, 0x06B}, {SDL_SCANCODE_F21, 0x06C},
    {SDL_SCANCODE_F22, 0x06D}, {SDL_SCANCODE_F23, 0x06E}, {SDL_SCANCODE_F24, 0x076},
    {SDL_SCANCODE_INTERNATIONAL2, 0x070}, {SDL_SCANCODE_INTERNATIONAL1, 0x073},
    {SDL_SCANCODE_INTERNATIONAL4, 0x079}, {SDL_SCANCODE_INTERNATIONAL5, 0x07B},
    {SDL_SCANCODE_INTERNATIONAL3, 0x07D}, {SDL_SCANCODE_KP_COMMA, 0x07E},
    {SDL_SCANCODE_AUDIOPREV, 0x110}, {SDL_SCANCODE_AUDIONEXT, 0x119}, {SDL_SCANCODE_KP_ENTER, 0x11C},
    {SDL_SCANCODE_RCTRL, 0x11D}, {SDL_SCANCODE_MUTE, 0x120}, {SDL_SCANCODE_CALCULATOR, 0x121},
    {SDL_SCANCODE_AUDIOPLAY, 0x122}, {SDL_SCANCODE_AUDIOSTOP, 0x124}, {SDL_SCANCODE_VOLUMEDOWN, 0x12E},
    {SDL_SCANCODE_VOLUMEUP, 0x130}, {SDL_SCANCODE_AC_HOME, 0x132}, {SDL_SCANCODE_KP_DIVIDE, 0x135},
    {SDL_SCANCODE_PRINTSCREEN, 0x137}, {SDL_SCANCODE_RALT, 0x138}, {SDL_SCANCODE_NUMLOCKCLEAR, 0x145},
    {SDL_SCANCODE_HOME, 0x147}, {SDL_SCANCODE_UP, 0x148}, {SDL_SCANCODE_PAGEUP, 0x149},
    {SDL_SCANCODE_LEFT, 0x14B}, {SDL_SCANCODE_RIGHT, 0x14D}, {SDL_SCANCODE_END, 0x14F},
    {SDL_SCANCODE_DOWN, 0x150}, {SDL_SCANCODE_PAGEDOWN, 0x151}, {SDL_SCANCODE_INSERT, 0x152},
    {SDL_SCANCODE_DELETE, 0x153}, {SDL_SCANCODE_LGUI, 0x15B}, {SDL_SCANCODE_RGUI, 0x15C},
    {SDL_SCANCODE_APPLICATION, 0x15D}, {SDL_SCANCODE_POWER, 0x15E}, {SDL_SCANCODE_SLEEP, 0x15F},
    {SDL_SCANCODE_AC_SEARCH, 0x165}, {SDL_SCANCODE_AC_BOOKMARKS, 0x166}, {SDL_SCANCODE_AC_REFRESH, 0x167},
    {SDL_SCANCODE_AC_STOP, 0x168}, {SDL_SCANCODE_AC_FORWARD, 0x169}, {SDL_SCANCODE_AC_BACK, 0x16A},
    {SDL_SCANCODE_COMPUTER, 0x16B}, {SDL_SCANCODE_MAIL, 0x16C}, {SDL_SCANCODE_MEDIASELECT, 0x16D},
};

// The key is a whole input code in VoskFixedNames but a bare key number in VoskBuiltInNames, where
// VoskCodeKeyBase is still to be added.
struct VoskKeyNameEntry {
    int key;
    const char* name;
};

// Complete input codes, stored and compared without VoskCodeKeyBase. Both directions search this
// list before the keyboard names.
constexpr VoskKeyNameEntry VoskFixedNames[] = {
    {(int)VoskCodeClose, "Close"},
    {(int)VoskCodeMouseLeft, "Mouse Left"},
    {(int)VoskCodeMouseMiddle, "Mouse Middle"},
    {(int)VoskCodeMouseRight, "Mouse Right"},
};

// Searched in this order; no Alt, Print Screen, Scroll Lock or system keys.
// Every name reads back to the key it names: N is 0x031 and M 0x032, the
// codes those keys really send.
constexpr VoskKeyNameEntry VoskBuiltInNames[] = {
    {0x001, "Esc"}, {0x00B, "0"}, {0x002, "1"}, {0x003, "2"}, {0x004, "3"}, {0x005, "4"},
    {0x006, "5"}, {0x007, "6"}, {0x008, "7"}, {0x009, "8"}, {0x00A, "9"}, {0x01E, "A"},
    {0x030, "B"}, {0x02E, "C"}, {0x020, "D"}, {0x012, "E"}, {0x021, "F"}, {0x022, "G"},
    {0x023, "H"}, {0x017, "I"}, {0x024, "J"}, {0x025, "K"}, {0x026, "L"}, {0x032, "M"},
    {0x031, "N"}, {0x018, "O"}, {0x019, "P"}, {0x010, "Q"}, {0x013, "R"}, {0x01F, "S"},
    {0x014, "T"}, {0x016, "U"}, {0x02F, "V"}, {0x011, "W"}, {0x02D, "X"}, {0x015, "Y"},
    {0x02C, "Z"}, {0x00C, "-"}, {0x00D, "="}, {0x01A, "["}, {0x01B, "]"}, {0x027, ";"},
    {0x028, "'"}, {0x029, "`"}, {0x02B, "\\"}, {0x033, ","}, {0x034, "."}, {0x035, "/"},
    {0x00E, "Backspace"}, {0x00F, "Tab"}, {0x01C, "Enter"}, {0x01D, "Left Ctrl"},
    {0x02A, "Left Shift"}, {0x036, "Right Shift"}, {0x039, "Space"}, {0x039, " "},
    {0x03A, "Caps Lock"}, {0x11D, "Right Ctrl"}, {0x152, "Insert"}, {0x153, "Delete"},
    {0x147, "Home"}, {0x14F, "End"}, {0x149, "Page Up"}, {0x151, "Page Down"}, {0x148, "Up"},
    {0x150, "Down"}, {0x14B, "Left"}, {0x14D, "Right"}, {0x03B, "F1"}, {0x03C, "F2"},
    {0x03D, "F3"}, {0x03E, "F4"}, {0x03F, "F5"}, {0x040, "F6"}, {0x041, "F7"}, {0x042, "F8"},
    {0x043, "F9"}, {0x044, "F10"}, {0x057, "F11"}, {0x058, "F12"}, {0x045, "Pause"},
    {0x145, "Num Lock"}, {0x135, "Keypad /"}, {0x037, "Keypad *"}, {0x04A, "Keypad -"},
    {0x047, "Keypad 7"}, {0x048, "Keypad 8"}, {0x049, "Keypad 9"}, {0x04E, "Keypad +"},
    {0x04B, "Keypad 4"}, {0x04C, "Keypad 5"}, {0x04D, "Keypad 6"}, {0x04F, "Keypad 1"},
    {0x050, "Keypad 2"}, {0x051, "Keypad 3"}, {0x11C, "Keypad Enter"}, {0x052, "Keypad 0"},
    {0x053, "Keypad ."},
};
// These are 97 different keys plus a second entry for 0x039. An entry added or dropped stops the
// build until this number is changed with it.
static_assert(sizeof VoskBuiltInNames / sizeof VoskBuiltInNames[0] == 98);

// Nine bits: 0x00 to 0xFF, and the same again with 0x100 added for extended keys. The limit of 511
// in VoskKeyboardLookup is this count less one, so the two must change together.
constexpr int VoskKeyCount = 512;

// The system's own key names. They stay empty here, so names stored in a
// configuration never depend on the keyboard layout.
const char* VoskKeyNames[VoskKeyCount];

// Turns an unset name into an empty string, so callers test the first character instead of a
// pointer. The key is not checked here: it must lie in 0 to VoskKeyCount - 1, as both callers
// ensure.
const char* VoskSystemKeyName(int key)
{
    const char* name = VoskKeyNames[key];
    return name ? name : "";
}

using VoskCompare = int (*)(const char*, const char*);

// Runs one comparison through the three lists and stores the first match. When nothing matches it
// returns 0 and leaves code untouched, so the caller can try again with another comparison.
int VoskLookupWith(VoskCompare compare, VoskInputCode* code, const char* name)
{
    for (const auto& entry : VoskFixedNames) {
        if (compare(entry.name, name) == 0) {
            *code = (VoskInputCode)entry.key;
            return 1;
        }
    }
    // Same order as in VoskKeyName: should both lists hold the same name, the system's meaning
    // wins.
    for (int k = 0; k < VoskKeyCount; ++k) {
        const char* system = VoskSystemKeyName(k);
        // Unset keys are passed over; otherwise an empty name would match the first of them.
        if (*system && compare(system, name) == 0) {
            *code = VoskCodeKeyBase + (VoskInputCode)k;
            return 1;
        }
    }
    for (const auto& entry : VoskBuiltInNames) {
        if (compare(entry.name, name) == 0) {
            *code = VoskCodeKeyBase + (VoskInputCode)entry.key;
            return 1;
        }
    }
    return 0;
}

// The underscore counts as a space, so Page_Up matches Page Up. The argument must be an unsigned
// char value, as isspace requires.
int VoskLooseSpace(int c) { return isspace(c) || c == '_'; }

} // namespace

// Searches from the front and returns the extended bit as part of the key: SDL_SCANCODE_RETURN
// gives 0x01C, SDL_SCANCODE_KP_ENTER 0x11C. A scancode without an entry gives -1, which is no key
// number and must not be used as an index.
int VoskScancodeKey(int scancode)
{
    for (const auto& pair : VoskScancodeTable) {
        if ((int)pair.scancode == scancode)
            return pair.key;
    }
    return -1;
}

// Orders names like strcmp, but without regard to case or to the kind of blank: LEFT_CTRL equals
// Left Ctrl. Blanks are matched one for one, so two in a row do not equal a single one.
int VoskNameCompare(const char* a, const char* b)
{
    // A plain char above 127 may be negative, and tolower and isspace are undefined for such
    // values.
    const unsigned char* x = (const unsigned char*)a;
    const unsigned char* y = (const unsigned char*)b;
    for (; *x && *y; ++x, ++y) {
        int cx = VoskLooseSpace(*x) ? ' ' : tolower(*x);
        int cy = VoskLooseSpace(*y) ? ' ' : tolower(*y);
        if (cx != cy)
            return cx - cy;
    }
    // At least one string has ended here, so the result is 0 only when both have. A name that is
    // merely the beginning of the other one sorts before it.
    return (int)*x - (int)*y;
}

int VoskKeyboardLookup(VoskInputCode* code, const char* name)
{
    if (!name)
        return 0;
    // The exact pass covers all three lists before the loose one starts, so an exact name is never
    // lost to a loose match further up. For "esc" the first pass fails and the second finds Esc,
    // key 0x001.
    if (VoskLookupWith(strcmp, code, name) || VoskLookupWith(VoskNameCompare, code, name))
        return 1;
    unsigned value;
    // Reads back the text that VoskKeyName makes for unnamed keys: "0x56" becomes key 0x056. The
    // last number accepted is 0x1ff; 0x200 is refused.
    if (sscanf(name, "0x%x", &value) == 1 && value <= 511) {
        *code = VoskCodeKeyBase + value;
        return 1;
    }
    return 0;
}

// The alias is resolved once and its result serves both searches. The keyboard goes first, so a
// device control that shares its name with a key is not found this way.
int VoskKeyLookup(VoskWindow* window, VoskInputCode* code, const char* name)
{
    if (!name)
        return 0;
    name = VoskAliasResolve(name);
    return VoskKeyboardLookup(code, name) || VoskDeviceKeyLookup(window, code, name);
}

const char* VoskKeyName(VoskWindow* window, VoskInputCode code)
{
    for (const auto& entry : VoskFixedNames) {
        if ((VoskInputCode)entry.key == code)
            return VoskIntern(entry.name);
    }
    // Only after this range test can the difference serve as an index into VoskKeyNames.
    if (code >= VoskCodeKeyBase && code < VoskCodeKeyBase + VoskKeyCount) {
        int key = (int)(code - VoskCodeKeyBase);
        const char* system = VoskSystemKeyName(key);
        if (*system)
            return system;
        // The first entry for a key wins, so 0x039 is named Space and not by the single blank.
        for (const auto& entry : VoskBuiltInNames) {
            if (entry.key == key)
                return VoskIntern(entry.name);
        }
        char text[16];
        snprintf(text, sizeof text, "0x%x", key);
        // The buffer ends with this call, so the interned string is handed out in its place.
        return VoskIntern(text);
    }
    // A device code has the device id in its upper 16 bits and the button in its lower 16: 0x30002
    // is button 2 of the device whose id is 0x30000. Without a window such a code has no name.
    if (window && code >= 0x10000) {
        for (VoskInputDevice* device = window->devices; device; device = device->next) {
            if (device->id == (code & 0xFFFF0000u))
                return VoskButtonName(device, (int)(code & 0xFFFF));
        }
    }
    return nullptr;
}
