// What the scene renderer reads from the game loop; the command line, the
// start-up and the frame loop set them (game/run_options.h declares the
// two switches for the options).
#include "track/scene_reads.h"

int FrameWidth = 640;
int FrameHeight = 480;
unsigned TitleTexture = 0;
int CheapRendering = 0;
int PrintOrientation = 0;
const char* const GameVersionText = "Trelmo 0.1";
