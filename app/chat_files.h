// The console commands that read and write the player's files: bike setups
// under "@setups/" and the loaded track's ".trackinfo". Each returns 1 (the
// line is taken) and reports through ConsolePrint.
#pragma once

// "@setups/" + the arguments without their outer white space, whole name at
// most 1023 characters. 0 for an empty name or one the data layer refuses.
int ChatSetupName(const char* arguments, char* name, int size);
int ChatReadSetup(const char* arguments);
int ChatWriteSetup(const char* arguments);
// "@" + the loaded track's folder + ".trackinfo"; nothing without a track.
int ChatSaveTrackInfo();
