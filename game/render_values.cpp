// What the scene renderer reads from the game loop; start-up fills them.
#include "track/scene_reads.h"

int FrameWidth = 640;
int FrameHeight = 480;
unsigned TitleTexture = 0;
int CheapRendering = 0;
int PrintOrientation = 0;
const char* const GameVersionText = "Trelmo 0.1";
