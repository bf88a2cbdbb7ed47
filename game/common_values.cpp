// Definitions of the values lower subsystems read. Kept in an object
// library so that they resolve whatever order the static libraries link in.
#include "game/game_values.h"

double GameClock;
int DebugLevel;
VoskWindow* MainWindow;
VoskAudio* MainAudio;
