// Values that the game loop owns and this subsystem reads. Defined by
// game/common_values.cpp, which the tests link too.
#pragma once

struct VoskWindow;
struct VoskAudio;

extern double GameClock;        // seconds since start, advanced once per frame
extern int DebugLevel;          // 0, 1 with --debug, 2 with --super-debug
extern VoskWindow* MainWindow;  // the game's window once it is open
extern VoskAudio* MainAudio;    // the game's audio handle, null without sound
