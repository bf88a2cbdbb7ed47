/*
 * Feeds made-up device input into a window and checks what the layer hands back. Pads are SDL
 * virtual joysticks attached before the window opens; mouse and keyboard input are SDL events
 * pushed with the window's ID. Both then come out through name lookups, the timed event queue and
 * axis handles. Tests drain the queue before they inject input, so that the opening's events do
 * not upset the counts. The last test draws frames in memory and reads a pixel back from SDL's
 * window surface.
 */
#include "tests/platform/window/window_test.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Virtual pads last as long as the joystick subsystem, which the layer
// keeps for the run: a test detaches the pads it attached, so the windows
// of later tests in the process do not find them.
struct AttachedPads {
    // Runs on an early return from a failed ASSERT as well, so the pads go away however the test
    // ends.
    ~AttachedPads()
    {
        // Counts down because detaching a pad shifts the indices of the devices after it; counting
        // up would skip some.
        for (int i = SDL_NumJoysticks() - 1; i >= 0; --i)
            if (SDL_JoystickIsVirtual(i))
                SDL_JoystickDetachVirtual(i);
        // SDL counts subsystem users, so this gives back just the reference the test took with
        // SDL_InitSubSystem.
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
};

// Returns the new pad's device index, or a negative number on failure. The index is what
// SDL_JoystickOpen takes.
int AttachPad(const char* name, int axes, int buttons)
{
    SDL_VirtualJoystickDesc desc{};
    // SDL refuses a description whose version does not match.
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = (Uint16)axes;
    desc.nbuttons = (Uint16)buttons;
    desc.name = name;
    return SDL_JoystickAttachVirtualEx(&desc);
}

// The name list ends with a null pointer, so an empty list is one whose first entry is null.
int HasAxisName(VoskWindow* window, const std::string& name)
{
    for (const char* const* at = VoskAxisNames(window); *at; ++at) {
        if (name == *at)
            return 1;
    }
    return 0;
}

// Spaces and dots drop out of a pad's name, so "Test Pad 1.0" is looked up as "TestPad10", and a
// second pad of that name becomes "TestPad10#2". Buttons and axes answer to two spellings:
// ".key[1]" or " button 1", ".axis[0]" or " axis 0".
TEST(VoskJoysticks, NamedNumberedAndLimited)
{
    SKIP_WITHOUT_DISPLAY();
    // Joysticks speak to the focused window only; other tests' windows on
    // the same display may hold the focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
    // Stands after the successful init, which its destructor undoes, and before the first attach,
    // so a failed attach still cleans up.
    AttachedPads pads;
    std::string longName(90, 'L');
    int first = AttachPad("Test Pad 1.0", 2, 4);
    ASSERT_GE(first, 0) << SDL_GetError();
    ASSERT_GE(AttachPad("Test Pad 1.0", 1, 1), 0);
    ASSERT_GE(AttachPad(longName.c_str(), 1, 0), 0);
    ASSERT_GE(AttachPad(longName.c_str(), 1, 0), 0);
    ASSERT_GE(AttachPad("Dunsel", 0, 0), 0);

    VoskWindow* window = VoskGlOpen("Trelmo", 320, 240, 16, 0, 16, 0, 0);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(HasAxisName(window, "TestPad10 axis 0"));
    EXPECT_TRUE(HasAxisName(window, "TestPad10 axis 1"));
    EXPECT_TRUE(HasAxisName(window, "TestPad10#2 axis 0"));
    EXPECT_FALSE(HasAxisName(window, "TestPad10#2 axis 1"));
    // Long names are cut so that the "#n" suffix still fits the lookups.
    std::string cut(63, 'L');
    // 61 letters plus the two of "#2" make 63, the same length as the first pad's cut name.
    std::string cutSecond = std::string(61, 'L') + "#2";
    EXPECT_TRUE(HasAxisName(window, cut + " axis 0"));
    EXPECT_TRUE(HasAxisName(window, cutSecond + " axis 0"));
    VoskAxisHandle* cutAxis = VoskAxisOpen(window, (cutSecond + ".axis[0]").c_str());
    EXPECT_NE(cutAxis, nullptr);
    VoskAxisClose(cutAxis);

    VoskInputCode a = 0, b = 0;
    ASSERT_TRUE(VoskKeyLookup(window, &a, "TestPad10.key[1]"));
    ASSERT_TRUE(VoskKeyLookup(window, &b, "TestPad10#2 button 0"));
    // The upper 16 bits tell the pads apart; the lower 16 hold the button's number, here 1.
    EXPECT_NE(a & 0xFFFF0000u, b & 0xFFFF0000u);
    EXPECT_EQ(a & 0xFFFF, 1u);
    EXPECT_STREQ(VoskKeyName(window, a), "TestPad10 button 1");
    // The pad has four buttons, 0 to 3, so 4 is the first number out of range.
    EXPECT_FALSE(VoskKeyLookup(window, &b, "TestPad10.key[4]"));
    EXPECT_FALSE(VoskKeyLookup(window, &b, "Dunsel.key[0]"));

    // The test's own handle to the same joystick moves its buttons and axes.
    SDL_Joystick* pad = SDL_JoystickOpen(first);
    ASSERT_NE(pad, nullptr);
    DrainEvents(window);
    // A virtual button's new state takes effect at the next SDL_JoystickUpdate.
    SDL_JoystickSetVirtualButton(pad, 1, SDL_PRESSED);
    SDL_JoystickUpdate();
    auto seen = TakeEvents(window, 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].code, a);
    EXPECT_TRUE(seen[0].pressed);
    SDL_JoystickSetVirtualButton(pad, 1, SDL_RELEASED);
    SDL_JoystickUpdate();
    // Asks for one event more than expected, so the wait runs its full 300 ms and a stray second
    // event would show.
    seen = TakeEvents(window, 2, 300);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].code, a);
    EXPECT_FALSE(seen[0].pressed);

    // More changes between polls than the buffer holds: the poll reads the
    // whole state, so no button is left held.
    for (int i = 0; i < 40; ++i) {
        // Even passes press and odd ones release, so the last pass, 39, leaves the button up.
        SDL_JoystickSetVirtualButton(pad, 1, i % 2 ? SDL_RELEASED : SDL_PRESSED);
        SDL_JoystickUpdate();
        VoskPumpMessages(window);
    }
    seen = TakeEvents(window, 100, 300);
    ASSERT_FALSE(seen.empty());
    // How many events survive is left open; what counts is that the last one is a release.
    EXPECT_FALSE(seen.back().pressed);

    VoskAxisHandle* axis = VoskAxisOpen(window, "TestPad10.axis[0]");
    VoskAxisHandle* alias = VoskAxisOpen(window, "TestPad10 axis 1");
    ASSERT_NE(axis, nullptr);
    ASSERT_NE(alias, nullptr);
    // The lowest raw value reads back as -32767, which keeps the range symmetric; 12345 on the
    // other axis comes through unchanged.
    SDL_JoystickSetVirtualAxis(pad, 0, -32768);
    SDL_JoystickSetVirtualAxis(pad, 1, 12345);
    SDL_JoystickUpdate();
    VoskPumpMessages(window);
    EXPECT_EQ(VoskAxisRead(axis), -32767);
    EXPECT_EQ(VoskAxisRead(alias), 12345);
    VoskAxisClose(axis);
    VoskAxisClose(alias);
    SDL_JoystickClose(pad);
    VoskGlClose(window);
}

TEST(VoskJoysticks, OptionsTurnThemOff)
{
    SKIP_WITHOUT_DISPLAY();
    // Has to come before the window opens, since the options apply to windows opened afterwards.
    UseOptions("[messagebox:no][dinput:no]");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
    AttachedPads pads;
    ASSERT_GE(AttachPad("Test Pad", 1, 1), 0);
    VoskWindow* window = VoskGlOpen("Trelmo", 320, 240, 16, 0, 16, 0, 0);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(VoskAxisNames(window)[0], nullptr);
    VoskInputCode code;
    EXPECT_FALSE(VoskKeyLookup(window, &code, "TestPad.key[0]"));
    VoskGlClose(window);
}

TEST(VoskJoysticks, MouseAsADeviceReadsRelativeMotion)
{
    SKIP_WITHOUT_DISPLAY();
    UseOptions("[messagebox:no][dinputsticksonly:no]");
    VoskWindow* window = VoskGlOpen("Trelmo", 320, 240, 16, 0, 16, 0, 0);
    ASSERT_NE(window, nullptr);
    VoskAxisHandle* x = VoskAxisOpen(window, "mouse-x");
    VoskAxisHandle* y = VoskAxisOpen(window, "Mouse axis 1");
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    // Mouse axes are relative, so they are not offered as axis names.
    EXPECT_EQ(VoskAxisNames(window)[0], nullptr);
    DrainEvents(window);
    // A read returns the motion gathered since the last one and resets it, so these two discard
    // whatever came before.
    VoskAxisRead(x);
    VoskAxisRead(y);

    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = SDL_GetWindowID((SDL_Window*)VoskWindowHandle(window));
    motion.motion.xrel = 30;
    motion.motion.yrel = -4;
    SDL_PushEvent(&motion);
    // SDL copies a pushed event, so the struct can be reused. Only xrel changes: x adds up to 30 +
    // 5 = 35, while y gets -4 twice, -8.
    motion.motion.xrel = 5;
    SDL_PushEvent(&motion);
    VoskPumpMessages(window);
    EXPECT_EQ(VoskAxisRead(x), 35);
    EXPECT_EQ(VoskAxisRead(x), 0);
    EXPECT_EQ(VoskAxisRead(y), -8);

    VoskInputCode right = 0;
    ASSERT_TRUE(VoskKeyLookup(window, &right, "mouse-right"));
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.windowID = motion.motion.windowID;
    button.button.button = SDL_BUTTON_RIGHT;
    button.button.state = SDL_PRESSED;
    SDL_PushEvent(&button);
    // One press arrives twice: first as the window's own mouse code, then as the device's button.
    auto seen = TakeEvents(window, 2, 300);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].code, VoskCodeMouseRight);
    EXPECT_EQ(seen[1].code, right);
    EXPECT_TRUE(seen[1].pressed);
    VoskAxisClose(x);
    VoskAxisClose(y);
    VoskGlClose(window);
}

// With every device kind asked for, the keyboard is a device too: its
// buttons are the scan codes (extended keys at + 0x80) and follow the keys.
TEST(VoskJoysticks, KeyboardAsADeviceFollowsTheKeys)
{
    SKIP_WITHOUT_DISPLAY();
    UseOptions("[messagebox:no][dinputsticksonly:no]");
    VoskWindow* window = VoskGlOpen("Trelmo", 320, 240, 16, 0, 16, 0, 0);
    ASSERT_NE(window, nullptr);
    VoskInputCode a = 0, rightCtrl = 0;
    // 30 is 0x1E, the scan code of A. Right Ctrl is an extended key: 0x1D + 0x80 = 0x9D, or 157.
    ASSERT_TRUE(VoskKeyLookup(window, &a, "Keyboard.key[30]"));
    ASSERT_TRUE(VoskKeyLookup(window, &rightCtrl, "Keyboard.key[157]"));
    EXPECT_FALSE(VoskKeyLookup(window, &a, "Keyboard.key[256]"));
    // Looked up again because the failed lookup above was handed the same variable.
    ASSERT_TRUE(VoskKeyLookup(window, &a, "Keyboard.key[30]"));
    DrainEvents(window);

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = SDL_GetWindowID((SDL_Window*)VoskWindowHandle(window));
    key.key.state = SDL_PRESSED;
    key.key.keysym.scancode = SDL_SCANCODE_A;
    SDL_PushEvent(&key);
    key.key.keysym.scancode = SDL_SCANCODE_RCTRL;
    SDL_PushEvent(&key);
    key.type = SDL_KEYUP;
    key.key.state = SDL_RELEASED;
    key.key.keysym.scancode = SDL_SCANCODE_A;
    SDL_PushEvent(&key);
    std::vector<SeenEvent> seen = TakeEvents(window, 20, 300);
    std::vector<std::pair<VoskInputCode, int>> device;
    // The keys also send their ordinary key codes, so the device's codes are picked out before the
    // order is compared.
    for (const SeenEvent& event : seen)
        if (event.code == a || event.code == rightCtrl)
            device.push_back({event.code, event.pressed});
    EXPECT_EQ(device, (std::vector<std::pair<VoskInputCode, int>>{{a, 1}, {rightCtrl, 1}, {a, 0}}));
    VoskGlClose(window);
}

TEST(VoskSurfaceWindow, FramesReachTheWindowInItsDepth)
{
    SKIP_WITHOUT_DISPLAY();
    for (int depth : {32, 8}) {
        VoskWindow* window = VoskSurfaceOpen("surface", 64, 32, depth);
        ASSERT_NE(window, nullptr) << depth;
        if (depth == 8) {
            VoskPaletteEntry entries[256] = {};
            entries[5] = VoskPaletteEntry{0, 255, 0, 0};
            entries[6] = VoskPaletteEntry{9, 9, 9, 1}; // kept from the base palette
            VoskPalette* palette = VoskPaletteCreate(window, entries);
            ASSERT_NE(palette, nullptr);
            // The entry went in with flags 0 and comes back with 4, unlike entry 6, whose flag of
            // 1 asks for the base palette's colour.
            EXPECT_EQ(palette->entries[5].flags, 4);
            VoskSetPalette(window, palette);
            // Released before any drawing: the window must go on showing these colours without the
            // test's reference.
            VoskPaletteRelease(palette);
        }
        VoskFrame* frame = VoskSurfaceBeginFrame(window);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->width, 64);
        EXPECT_EQ(frame->height, 32);
        EXPECT_EQ(frame->pitch % 4, 0);
        // A row needs at least 64 * 32 / 8 = 256 bytes at depth 32 and 64 at depth 8. It may be
        // longer, so rows are stepped by pitch.
        EXPECT_GE(frame->pitch, 64 * depth / 8);
        // A surface window hands out no GL frame.
        EXPECT_EQ(VoskGlBeginFrame(window), nullptr);
        for (int y = 0; y < 32; ++y) {
            uint8_t* row = (uint8_t*)frame->pixels + y * frame->pitch;
            if (depth == 32) {
                for (int x = 0; x < 64; ++x)
                    ((uint32_t*)row)[x] = 0x00FF0000; // red
            } else {
                // Each byte is a palette index; entry 5 is the pure green set above.
                memset(row, 5, 64);
            }
        }
        VoskSurfaceEndFrame(window, frame);
        SDL_Surface* shown = SDL_GetWindowSurface((SDL_Window*)VoskWindowHandle(window));
        ASSERT_NE(shown, nullptr);
        uint8_t r, g, b;
        SDL_LockSurface(shown);
        // Samples the pixel at (10, 10). SDL_GetRGB then applies the surface's own masks, so the
        // check does not depend on the channel order.
        Uint32 pixel = *(Uint32*)((uint8_t*)shown->pixels + 10 * shown->pitch + 10 * shown->format->BytesPerPixel);
        SDL_UnlockSurface(shown);
        SDL_GetRGB(pixel, shown->format, &r, &g, &b);
        EXPECT_EQ(r, depth == 32 ? 255 : 0) << depth;
        EXPECT_EQ(g, depth == 32 ? 0 : 255) << depth;
        EXPECT_EQ(b, 0) << depth;
        VoskWindowClose(window);
    }
}

} // namespace
