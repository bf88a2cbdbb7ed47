// The close request's check, the platform's own unless a test's.
#include "common/close_request.h"

#include "platform/vosk_signals.h"

int (*CloseRequested)() = VoskCloseSignalPending;
