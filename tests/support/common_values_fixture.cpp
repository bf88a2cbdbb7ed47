// The game loop's values, as lower subsystems' tests see them.
#include "common/game_values.h"

double GameClock;
int DebugLevel;
VoskWindow* MainWindow;
VoskAudio* MainAudio;
