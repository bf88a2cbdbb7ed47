// The frame-rate histogram, here among the game's values because the
// console's "fpshist" command shows and clears it.
#include "game/frame_time.h"

int FrameTimeHistogram[FrameTimeBins];
