// Values that the scene renderer and the progress screen read, beside the
// settings of track/scene_settings.h and the race's clock and standings.
// Defined in track/scene_reads.cpp; start-up loads the title picture, the
// command line (game/run_options.cpp) sets the two switches.
#pragma once

#include "media/frame_size.h"

extern unsigned TitleTexture;  // the title picture, 0 until loaded
extern int CheapRendering;     // 1: no sky box; the colour buffer is cleared instead
extern int PrintOrientation;   // --print-orientation
// The program's version text, shown at the progress screen's foot.
extern const char* const GameVersionText;
