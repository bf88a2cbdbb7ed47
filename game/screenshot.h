// Screenshots: "screenshot%03d.png" in the per-user folder, numbered on
// from the highest found at the first one. The key press only asks; the
// next drawn frame is read back just before its swap, so the picture is
// the frame the player saw.
#pragma once

#include <cstdint>

// 0 until the first screenshot of the run; then the number the next gets.
extern int ScreenshotNext;

// The number after the highest of the names "screenshot<digits>..." (what
// follows the digits does not matter); 1 when there is none. A number that
// does not fit an int is passed over.
int ScreenshotNumberAfter(const char* const* names);

// Saves rgb (width x height, bottom row first) under the first free
// number from *number on, never replacing a file, and moves *number past
// it. The number written, 0 when nothing was (the number is used up).
int ScreenshotSave(int* number, const uint8_t* rgb, int width, int height);

// The "Screenshot" key: the next drawn frame is saved.
void Screenshot();
// Just before a frame's swap: the frame's back buffer saved when asked,
// and "Saved \"screenshot%03d.png\"" shown.
void ScreenshotFrame(int width, int height);
