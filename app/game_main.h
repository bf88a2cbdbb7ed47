// The game's entry: start-up, and later the frame loop and shutdown.
#pragma once

// Set DataIdentityDigest first. Returns the exit code.
int GameMain(int argc, char** argv);

struct DataFile;
struct VoskAxisHandle;

// The --record-audio file, null when nothing is recorded.
extern DataFile* AudioCaptureFile;
// "cursor-x" and "cursor-y", null when absent.
extern VoskAxisHandle* CursorAxes[2];
