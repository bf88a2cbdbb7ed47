#include "tests/platform/window/window_test.h"
#include "tests/support/temp_dir.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <X11/Xlib.h>
#include <csignal>
#include <cstring>
#include <initializer_list>

namespace {

VoskWindow* OpenGame(int width = 320, int height = 240)
{
    return VoskGlOpen("Trelmo", width, height, 16, 0, 16, 0, 0);
}

TEST(VoskGlWindow, OpensACompatibilityContextOnLlvmpipe)
{
    SKIP_WITHOUT_DISPLAY();
    VoskWindow* window = OpenGame();
    ASSERT_NE(window, nullptr);
    const char* renderer = (const char*)glGetString(GL_RENDERER);
    ASSERT_NE(renderer, nullptr);
    EXPECT_NE(strstr(renderer, "llvmpipe"), nullptr) << renderer;
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_FALSE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GE(depthBits, 16);

    for (int i = 0; i < 2; ++i) {
        VoskFrame* frame = VoskGlBeginFrame(window);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->width, 320);
        EXPECT_EQ(frame->height, 240);
        EXPECT_EQ(frame->pixels, nullptr);
        EXPECT_EQ(frame->pitch, 0);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_EQ(VoskGlEndFrame(window), 1);
    }

    // No frame while the window is hidden.
    SDL_HideWindow((SDL_Window*)VoskWindowHandle(window));
    EXPECT_EQ(VoskGlBeginFrame(window), nullptr);
    SDL_ShowWindow((SDL_Window*)VoskWindowHandle(window));
    VoskFrame* frame = VoskGlBeginFrame(window);
    ASSERT_NE(frame, nullptr);
    VoskGlEndFrame(window);
    VoskGlClose(window);
}

TEST(VoskGlWindow, ZeroSizeOpensAtTheDesktopSize)
{
    SKIP_WITHOUT_DISPLAY();
    int width, height;
    ASSERT_TRUE(VoskDesktopSize(&width, &height));
    VoskWindow* window = OpenGame(0, 0);
    ASSERT_NE(window, nullptr);
    VoskFrame* frame = VoskGlBeginFrame(window);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->width, width);
    EXPECT_EQ(frame->height, height);
    VoskGlEndFrame(window);
    VoskGlClose(window);

    // Fullscreen from the start, at the best mode for the size asked for.
    int chosenWidth = width, chosenHeight = height;
    VoskChooseMode(VoskDisplayModes(), 640, 480, &chosenWidth, &chosenHeight);
    window = VoskGlOpen("Trelmo", 640, 480, 16 | VoskOpenFullscreen, 0, 16, 0, 0);
    ASSERT_NE(window, nullptr);
    frame = VoskGlBeginFrame(window);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->width, chosenWidth);
    EXPECT_EQ(frame->height, chosenHeight);
    VoskGlEndFrame(window);
    VoskGlClose(window);

    const VoskDisplayMode* modes = VoskDisplayModes();
    ASSERT_NE(modes, nullptr);
    EXPECT_EQ(modes[0].width, width);
    EXPECT_EQ(modes[0].height, height);
}

TEST(VoskGlWindow, TypedKeysArriveWithCodesNamesAndCharacters)
{
    SKIP_WITHOUT_DISPLAY();
    VoskWindow* window = OpenGame();
    ASSERT_NE(window, nullptr);
    DrainEvents(window); // whatever the window's opening produced
    ASSERT_EQ(RunXdotool(window, "key --window WINDOW a Tab alt+F10 BackSpace"), 0);

    const SeenEvent expected[] = {
        {0x101E, 1, 0, 0}, {'a', 1, 0, 0},    {0x101E, 0, 0, 0}, {0x100F, 1, 0, 0}, {9, 1, 0, 0},
        {0x100F, 0, 0, 0}, {0x1038, 1, 0, 0}, {0x1044, 1, 0, 0}, {0x1038, 0, 0, 0}, {0x1044, 0, 0, 0},
        {0x100E, 1, 0, 0}, {8, 1, 0, 0},      {0x100E, 0, 0, 0},
    };
    const size_t count = sizeof expected / sizeof expected[0];
    auto seen = TakeEvents(window, count);
    ASSERT_EQ(seen.size(), count);
    for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(seen[i].code, expected[i].code) << i;
        EXPECT_EQ(seen[i].pressed, expected[i].pressed) << i;
    }
    // A typed character shares its key's stamp.
    EXPECT_EQ(seen[1].seconds, seen[0].seconds);
    EXPECT_EQ(seen[1].microseconds, seen[0].microseconds);
    EXPECT_STREQ(VoskKeyName(window, seen[0].code), "A");
    EXPECT_STREQ(VoskKeyName(window, seen[7].code), "F10");
    VoskGlClose(window);
}

TEST(VoskGlWindow, CloseRequestsArriveOnceEach)
{
    SKIP_WITHOUT_DISPLAY();
    VoskWindow* window = OpenGame();
    ASSERT_NE(window, nullptr);
    DrainEvents(window);

    // What a window manager sends for the close box.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = (Window)X11WindowOf(window);
    message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    message.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, message.xclient.window, False, NoEventMask, &message);
    XFlush(display);
    XCloseDisplay(display);

    auto seen = TakeEvents(window, 2, 300);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].code, VoskCodeClose);
    EXPECT_TRUE(seen[0].pressed);
    // The window stays until the game closes it.
    EXPECT_NE(VoskGlBeginFrame(window), nullptr);
    VoskGlEndFrame(window);

    raise(SIGTERM);
    seen = TakeEvents(window, 2, 300);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].code, VoskCodeClose);
    VoskGlClose(window);
}

TEST(VoskGlWindow, VideoModeChangesAtTheNextPump)
{
    SKIP_WITHOUT_DISPLAY();
    VoskWindow* window = OpenGame();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(VoskSetVideoMode(window, 640, 480, 0), 1);
    VoskFrame* frame = VoskGlBeginFrame(window);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->width, 320);
    // A pump inside a frame leaves the switch for later.
    VoskPumpMessages(window);
    EXPECT_EQ(VoskGlBeginFrame(window)->width, 320);
    VoskGlEndFrame(window);
    VoskGlEndFrame(window);

    VoskPumpMessages(window);
    frame = VoskGlBeginFrame(window);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->width, 640);
    EXPECT_EQ(frame->height, 480);
    VoskGlEndFrame(window);

    // Fullscreen at the desktop mode, then back to a window.
    int desktopWidth, desktopHeight;
    VoskDesktopSize(&desktopWidth, &desktopHeight);
    EXPECT_EQ(VoskSetVideoMode(window, 0, 0, VoskOpenFullscreen), 1);
    VoskPumpMessages(window);
    frame = VoskGlBeginFrame(window);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->width, desktopWidth);
    EXPECT_EQ(frame->height, desktopHeight);
    VoskGlEndFrame(window);
    EXPECT_EQ(VoskSetVideoMode(window, 400, 300, 0), 1);
    VoskPumpMessages(window);
    frame = VoskGlBeginFrame(window);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->width, 400);
    EXPECT_EQ(frame->height, 300);
    VoskGlEndFrame(window);

    EXPECT_EQ(VoskSetVideoMode(window, 70000, 480, 0), 0);
    EXPECT_EQ(VoskSetVideoMode(window, -1, 480, 0), 0);
    VoskGlClose(window);
}

TEST(VoskGlWindow, AFixedSizeWindowStaysWindowed)
{
    SKIP_WITHOUT_DISPLAY();
    VoskWindow* window = VoskGlOpen("Trelmo", 320, 240, 16 | VoskOpenFixedSize, 0, 16, 0, 0);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(VoskSetVideoMode(window, 0, 0, VoskOpenFullscreen), 1);
    VoskPumpMessages(window);
    auto* handle = (SDL_Window*)VoskWindowHandle(window);
    EXPECT_FALSE(SDL_GetWindowFlags(handle) & SDL_WINDOW_FULLSCREEN);
    VoskFrame* frame = VoskGlBeginFrame(window);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->width, 320);
    EXPECT_EQ(frame->height, 240);
    VoskGlEndFrame(window);
    VoskGlClose(window);
}

// 1 when a frame was handed out (and ended), pumping first.
bool FrameGiven(VoskWindow* window)
{
    VoskPumpMessages(window);
    if (!VoskGlBeginFrame(window))
        return false;
    VoskGlEndFrame(window);
    return true;
}

// Waits up to three seconds for FrameGiven to become the wanted value.
bool FramesBecome(VoskWindow* window, bool wanted)
{
    for (int tries = 0; tries < 300; ++tries) {
        if (FrameGiven(window) == wanted)
            return true;
        SDL_Delay(10);
    }
    return false;
}

// No frame while another window covers this one whole; frames again once
// it is uncovered, and a part left showing is enough. Both stand in the
// screen's far corner, away from the whole-game tests' windows, and the
// cover is narrower than any of those.
TEST(VoskGlWindow, NoFramesWhileFullyCovered)
{
    SKIP_WITHOUT_DISPLAY();
    UseOptions("[messagebox:no][windowx:920][windowy:740]");
    // Never the process's first window: one before it opened and closed.
    VoskGlClose(OpenGame());
    VoskWindow* window = OpenGame();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(FramesBecome(window, true));

    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    Window cover = XCreateSimpleWindow(display, DefaultRootWindow(display), 900, 720, 360, 280, 0, 0, 0);
    XMapRaised(display, cover);
    XFlush(display);
    EXPECT_TRUE(FramesBecome(window, false));

    XMoveWindow(display, cover, 1000, 720);
    XFlush(display);
    EXPECT_TRUE(FramesBecome(window, true));
    XMoveWindow(display, cover, 900, 720);
    XFlush(display);
    EXPECT_TRUE(FramesBecome(window, false));
    XUnmapWindow(display, cover);
    XFlush(display);
    EXPECT_TRUE(FramesBecome(window, true));
    XDestroyWindow(display, cover);
    XCloseDisplay(display);
    VoskGlClose(window);
}

// Each line found after the one before it in the log.
testing::AssertionResult LinesInOrder(const std::string& log, std::initializer_list<const char*> lines)
{
    size_t at = 0;
    for (const char* line : lines) {
        size_t found = log.find(line, at);
        if (found == std::string::npos)
            return testing::AssertionFailure() << line << " after " << at << " in\n" << log;
        at = found + 1;
    }
    return testing::AssertionSuccess();
}

// The log tells each window's own steps first, then the pixel format and
// the context; a format that no visual offers is a logged failure of the GL
// step, not of the window. The display modes and the options come once, at
// the process's first window, wherever that was in the run.
TEST(VoskGlWindow, LogOrderOfTheFirstAndEveryWindow)
{
    SKIP_WITHOUT_DISPLAY();
    size_t before = ReadWholeFile(WindowTestsLog()).size();
    VoskWindow* window = OpenGame();
    ASSERT_NE(window, nullptr);
    // The number for the format is the X visual the window was made with.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(display, (Window)X11WindowOf(window), &attributes));
    std::string formatLine = "Setting pixel format " + std::to_string(XVisualIDFromVisual(attributes.visual)) + "\n";
    XCloseDisplay(display);
    VoskGlClose(window);
    EXPECT_EQ(VoskGlOpen("Trelmo", 320, 240, 16, 64, 16, 0, 0), nullptr);
    std::string whole = ReadWholeFile(WindowTestsLog());
    ASSERT_GE(whole.size(), before);
    std::string log = whole.substr(before);
    EXPECT_NE(log.find("] " + formatLine), std::string::npos) << log;

    EXPECT_TRUE(LinesInOrder(log, {"Creating window", "DirectInput roll call...", "End of DirectInput roll call",
                                   "Choosing pixel format", "Setting pixel format", "Creating OpenGL context",
                                   "Deleting OpenGL context", "Window shutdown complete", "Creating window",
                                   "Choosing pixel format", "No suitable pixel formats found",
                                   "Window shutdown complete"}));
    EXPECT_EQ(log.find("Can't create window!"), std::string::npos) << log;
    EXPECT_EQ(log.find("Error:"), std::string::npos) << log;

    EXPECT_TRUE(LinesInOrder(whole, {"Registry mode is", "Options:", "Creating window"}));
    for (const char* once : {"Registry mode is", "Options:"})
        EXPECT_EQ(whole.find(once, whole.find(once) + 1), std::string::npos) << once << " twice in\n" << whole;
}

TEST(VoskGlWindow, CursorAxesAndMouseButtons)
{
    SKIP_WITHOUT_DISPLAY();
    VoskWindow* window = OpenGame();
    ASSERT_NE(window, nullptr);
    VoskAxisHandle* x = VoskAxisOpen(window, "cursor-x");
    VoskAxisHandle* y = VoskAxisOpen(window, "cursor.axis[1]");
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    // With the default options the mouse and the keyboard are no devices of
    // their own.
    EXPECT_EQ(VoskAxisOpen(window, "mouse-x"), nullptr);
    VoskInputCode code;
    EXPECT_FALSE(VoskKeyLookup(window, &code, "Keyboard.key[30]"));
    DrainEvents(window);
    ASSERT_EQ(RunXdotool(window, "mousemove --window WINDOW 10 20 click --window WINDOW 3"), 0);
    auto seen = TakeEvents(window, 2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].code, VoskCodeMouseRight);
    EXPECT_TRUE(seen[0].pressed);
    EXPECT_FALSE(seen[1].pressed);
    EXPECT_EQ(VoskAxisRead(x), 10);
    EXPECT_EQ(VoskAxisRead(y), 20);
    VoskAxisClose(x);
    VoskAxisClose(y);
    VoskGlClose(window);
}

} // namespace
