// The game's outer loop: one pass draws a frame, measures the real time it
// took and runs the ticks that catch the simulation up with it.
#pragma once

#include "game/frame_time.h"

// The engine sounds' level for this frame: 0 paused or in the editor, 1
// with no menu, under a menu 0 over the local rider and 0.25 otherwise.
float EngineSoundLevel();

// The view-mode rules before a frame is drawn.
void ViewModeCorrect();

// With --warp, the next race once the leader has ridden the race's laps:
// the lineup turned on by one gate, the menus' race settings.
void FrameWarpRestart();

// What the frame time's online slew reads: online while a socket is open,
// the race tick's lag behind the server's (modular, like the ticks) and
// whether the gate is still up.
FrameOnlineView FrameOnlineNow();

// Runs until a quit request or a failed swap, then shuts down; returns the
// exit code.
int FrameLoop();
