// What the scene renderer reads from the layers above it.
#include "track/scene_reads.h"

unsigned TitleTexture = 0;
int CheapRendering = 0;
int PrintOrientation = 0;
const char* const GameVersionText = "Trelmo 0.1";
