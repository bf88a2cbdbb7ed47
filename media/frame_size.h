// The frame's size in pixels, read by the overlay, the scene and the
// progress screen. Defined in media/frame_size.cpp; start-up and the frame
// loop write it when the window opens or changes size.
#pragma once

extern int FrameWidth;
extern int FrameHeight;
