// Values from above that the scene renderer and the progress screen read,
// beside the settings of track/scene_settings.h and the race's clock and
// standings. Defined by the game (game/render_values.cpp).
#pragma once

extern int FrameWidth;         // the frame's size in pixels
extern int FrameHeight;
extern unsigned TitleTexture;  // the title picture, 0 until loaded
extern int CheapRendering;     // 1: no sky box; the colour buffer is cleared instead
extern int PrintOrientation;   // --print-orientation
// The program's version text, shown at the progress screen's foot.
extern const char* const GameVersionText;
