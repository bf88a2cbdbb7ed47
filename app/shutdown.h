// The orderly end of the game: everything start-up made is freed in turn,
// "@config" is written and the log closed.
#pragma once

// Frees only what exists, so it serves a start-up that stopped half way.
// Returns exitCode.
int Shutdown(int exitCode);
