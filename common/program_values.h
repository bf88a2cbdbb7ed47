// Values of the whole program that every subsystem may read. Defined in
// common/program_values.cpp; start-up sets the window, the audio and the
// debug level, the frame loop advances the clock.
#pragma once

struct VoskWindow;
struct VoskAudio;

extern double GameClock;        // seconds since start, advanced once per frame
extern int DebugLevel;          // 0, 1 with --debug, 2 with --super-debug
extern VoskWindow* MainWindow;  // the game's window once it is open
extern VoskAudio* MainAudio;    // the game's audio handle, null without sound
