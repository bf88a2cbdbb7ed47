// SIGTERM, SIGINT and SIGHUP as close requests: the pump turns one into a
// 0xDEAD press. A long step the pump does not run in (a track load, say)
// looks at the request between its stages and stops early, so the game
// always ends through its orderly shutdown.
#pragma once

// Installed before SDL starts, which then leaves them in place.
void VoskSignalsCatch();
// 1 when a close signal arrived since the last call; several that
// arrived between two calls give a single 1.
int VoskCloseSignalTake();
// 1 while a close signal waits for VoskCloseSignalTake; it stays waiting.
int VoskCloseSignalPending();
