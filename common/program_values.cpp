// The program's clock, debug level, window and audio, unset until start-up.
#include "common/program_values.h"

double GameClock;
int DebugLevel;
VoskWindow* MainWindow;
VoskAudio* MainAudio;
