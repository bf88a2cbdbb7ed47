// The cameras' values kept for the run. Here among the game's values
// because the console's commands (keyframes, the free camera's angles)
// read and change them from below the game.
#include "game/camera.h"

SpectatorChaseState SpectatorChase = {0, 10, 5};
FreeCameraState FreeCamera;
DynArray CameraKeyframes;
int KeyframeSwitch;
