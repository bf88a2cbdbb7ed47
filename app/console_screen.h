// The console screen (screen 16): the newest fifty lines of the console
// ring, scrolled back by ConsoleScroll, over the "> " command and chat line.
#pragma once

#include "settings/widget.h"

constexpr int ConsoleRows = 50;
constexpr int ConsoleScrollMax = 950;
constexpr int ConsoleFieldMax = 119;
constexpr const char* ConsoleScrollMarker = "^    ^    ^    ^    ^";

// The "> " line; ChatLineInput edits it.
extern MenuTextField ConsoleField;
// How many lines the view is moved back from the newest, 0 to 950.
extern int ConsoleScroll;

// The ring line shown in row i (0 at the top) for the ring's head and a
// scroll, always inside the ring.
int ConsoleRowLine(int head, int scroll, int row);
// What row i shows now: a ring line, or in the last row of a scrolled
// view the marker that newer lines lie below.
const char* ConsoleRowText(int row);
