// The frame's size before the window opens.
#include "media/frame_size.h"

int FrameWidth = 640;
int FrameHeight = 480;
