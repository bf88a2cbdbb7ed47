// The console commands that save and load bike setups and the loaded
// track's ".trackinfo".
#include "app/chat_files.h"

#include "common/console.h"
#include "common/data_file.h"
#include "common/data_file_bounded.h"
#include "common/data_names.h"
#include "common/ripemd160.h"
#include "game/race_state.h"
#include "game/track_list.h"
#include "terrain/terrain_values.h"
#include "track/timing_gates.h"
#include "track/track_load.h"
#include "ui/config_file.h"
#include "ui/menu_state.h"
#include "ui/setup_config.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Saves and loads bike setups by name, and writes the loaded track's details to a text file. The
// setup commands first turn their argument into a bounded path with ChatSetupName. Reading then
// fills the settings line by line and hands them to the viewed bike, while both writers build a
// replacement file and report success only once DataFileCommit has succeeded.
constexpr const char* SetupFolder = "@setups/";
constexpr int SetupNameMax = 1023;

void SetupApplyToViewed()
{
    RiderDescriptionChanged = 1;
    const RaceSlot& viewed = RaceSlots[ViewedSlot];
    // Only a slot ridden locally takes the local settings; a bike under other control is left as
    // it is.
    if (viewed.controller == SlotLocal && viewed.bike)
        BikeApplySetup(viewed.bike);
}

const char* LongNameOf(const char* folder)
{
    for (int i = 0; i < TrackList.count; ++i)
        if (strcmp(TrackList.folders[i], folder) == 0)
            return TrackList.names[i];
    return folder;
}

} // namespace

int ChatSetupName(const char* arguments, char* name, int size)
{
    while (isspace((unsigned char)*arguments))
        ++arguments;
    size_t length = strlen(arguments);
    while (length > 0 && isspace((unsigned char)arguments[length - 1]))
        --length;
    std::string trimmed(arguments, length);
    // An overlong name is cut, not refused: the prefix takes 8 of the 1023 characters, which
    // leaves 1015 for the name. The test below looks at the name alone and at the whole path past
    // its "@".
    std::string whole = (SetupFolder + trimmed).substr(0, SetupNameMax);
    // Only names inside the setups folder: nothing else of the player's is touched.
    if (trimmed.empty() || !DataNameIsSafe(trimmed.c_str()) || !DataNameIsSafe(whole.c_str() + 1) ||
        (int)whole.size() >= size)
        return 0;
    memcpy(name, whole.c_str(), whole.size() + 1);
    return 1;
}

int ChatReadSetup(const char* arguments)
{
    char name[SetupNameMax + 1];
    // A setup file holds the setup block of "@config": the same bound.
    DataFileHolder file(ChatSetupName(arguments, name, sizeof name) ? DataFileOpenBounded(name, ConfigFileBytesMax)
                                                                    : nullptr);
    if (!file) {
        ConsolePrint("Error reading setup");
    } else {
        char line[1024];
        // Lines for which ConfigLineValue gives null are skipped, and a key the file lacks is
        // simply never read here.
        while (DataFileGets(file.get(), line, sizeof line))
            if (char* value = ConfigLineValue(line))
                BikeSetupKeyRead(line, value);
        file.reset();
        ConsolePrint("Setup updated");
    }
    // Runs after a failed read too, so the bike is given the current settings either way.
    SetupApplyToViewed();
    return 1;
}

int ChatWriteSetup(const char* arguments)
{
    char name[SetupNameMax + 1];
    DataFile* file = ChatSetupName(arguments, name, sizeof name) ? DataFileCreateReplacing(name) : nullptr;
    if (file) {
        BikeSetupWrite(file);
        if (DataFileCommit(file)) {
            ConsolePrint("Setup written");
            return 1;
        }
    }
    ConsolePrint("Error writing setup");
    return 1;
}

int ChatSaveTrackInfo()
{
    const char* folder = TrackName.folder;
    if (!folder)
        return 1;
    std::string name = std::string("@") + folder + ".trackinfo";
    DataFile* file = DataFileCreateReplacing(name.c_str());
    if (!file)
        return 1;
    // Two hex digits for each digest byte, then the terminator.
    char hash[2 * TrackDigestBytes + 1];
    DigestToHex(TrackDigest, hash);
    DataFilePrintf(file, "dir=%s\nlongname=%s\nfirstlap=%d\nnormallap=%d\ngatecount=%d\nhash=%s\n", folder,
                   LongNameOf(folder), TimingGates.firstLapCount, TimingGates.normalLapCount, StartingGate.count,
                   hash);
    // A failed save prints nothing, and the line is taken all the same.
    if (DataFileCommit(file))
        ConsolePrintf("Track info saved to %s.trackinfo", folder);
    return 1;
}
