// The menu values that start-up and the loops use before any screen
// exists, and the mouse position the toolkit reads.
#pragma once

#include "platform/vosk_input.h"

struct VoskWindow;

// Codes resolved by name once at start-up (MenuKeysResolve).
struct MenuKeysRecord {
    VoskInputCode up, down, left, right, enter, keypadEnter, esc, pause, cursorLeft, cursorRight, pageUp,
        pageDown;
};
extern MenuKeysRecord MenuKeys;
void MenuKeysResolve(VoskWindow* window);

extern int MenuScreen;               // -1 no menu, 0 to 18 a screen
extern int QuitRequested;            // set by the exit screen
extern const char* ConnectAddress;   // the server to reach, null offline
extern int RiderDescriptionChanged;  // the network client sends it anew

// Window pixels, y down; read once per frame by the frame loop.
extern int MouseX;
extern int MouseY;
