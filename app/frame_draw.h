// Drawing one frame inside the platform's frame lock.
#pragma once

struct VoskFrame;

// The view of ViewMode, the video frame and "Paused"; 0 when the swap
// failed.
int FrameDraw(VoskFrame* frame);
