// SIGTERM, SIGINT and SIGHUP as close requests: the pump turns one into a
// 0xDEAD press, and a game that has not begun its shutdown two seconds
// later (busy in a load, say) is ended there.
#pragma once

// Installed before SDL starts, which then leaves them in place.
void VoskSignalsCatch();
// 1 once for each close signal that arrived since the last call.
int VoskCloseSignalTake();
// The orderly shutdown has begun: the two-second limit no longer runs.
void VoskCloseLimitStop();
