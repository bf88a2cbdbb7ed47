// The menu values that start-up and the loops use before any screen
// exists, and the mouse position the toolkit reads.
#pragma once

#include "platform/vosk_input.h"

struct VoskWindow;
struct KeyBinding;

// Codes resolved by name once at start-up (MenuKeysResolve).
struct MenuKeysRecord {
    VoskInputCode up, down, left, right, enter, keypadEnter, esc, pause, cursorLeft, cursorRight, pageUp,
        pageDown;
};
extern MenuKeysRecord MenuKeys;
void MenuKeysResolve(VoskWindow* window);

extern int MenuScreen;               // -1 no menu, 0 to 18 a screen
enum MenuScreenId : int {
    MenuNone = -1,
    MenuMainScreen = 0,
    MenuNewRaceScreen = 1,
    MenuChooserScreen = 2,
    MenuPlaybackScreen = 3,
    MenuPointsSeriesScreen = 4,
    MenuTimeTrialScreen = 6,
    MenuBikeSetupScreen = 7,
    MenuSuspensionScreen = 8,
    MenuStabilityScreen = 9,
    MenuControlsScreen = 10,
    MenuGraphicsScreen = 11,
    MenuAdvancedGraphicsScreen = 12,
    MenuMultiplayerScreen = 13,
    MenuConsoleScreen = 16,
    MenuExitScreen = 18,
    MenuScreenIds = 19,
};

// The cursor row all screens share, and what the input around it keeps.
struct MenuStateRecord {
    int cursor;           // the item of the screen's hit list that is selected
    KeyBinding* capture;  // the binding being captured, null when idle
    int skipInput;        // while set MenuRun ignores every code
    int hoverX, hoverY;   // the mouse at the last hover test
    int dragX, dragY;     // the mouse at the previous frame
};
extern MenuStateRecord MenuState;
extern int QuitRequested;            // set by the exit screen
extern const char* ConnectAddress;   // the server to reach, null offline
extern int RiderDescriptionChanged;  // the network client sends it anew

// Window pixels, y down; read once per frame by the frame loop.
extern int MouseX;
extern int MouseY;
