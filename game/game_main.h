// The game's entry: start-up, and later the frame loop and shutdown.
#pragma once

// Set DataIdentityDigest first. Returns the exit code.
int GameMain(int argc, char** argv);
