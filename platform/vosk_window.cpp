// The window and its OpenGL context.
#include "platform/vosk_window.h"

void VoskGlClose(VoskWindow*) {}
