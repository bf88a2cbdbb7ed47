// One full-screen status frame while a track loads or a race is set up:
// black, the title picture, the message and the version line. The caller
// opens the frame, sets the projection and swaps.
#pragma once

// An empty message draws no text and logs nothing.
void ProgressScreen(const char* message);
// A frame of its own on MainWindow, when one can be begun: the projection
// for the frame's size and "Field Of View", the screen, the swap.
void ProgressScreenShow(const char* message);
