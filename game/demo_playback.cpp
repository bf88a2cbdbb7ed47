// Demo playback: the header read and checked, and each tick's frames
// posing the replayed bikes.
#include "game/demo.h"

#include "bike/bike.h"
#include "bike/bike_state.h"
#include "common/data_file.h"
#include "common/data_file_bounded.h"
#include "common/strings.h"
#include "game/engine_sound.h"
#include "game/race_lineup.h"
#include "game/race_outcome.h"
#include "game/race_start.h"
#include "media/texture.h"

#include <cstring>

namespace {

void ClearTables()
{
    DemoState.trackName = nullptr;
    for (DemoRider& rider : DemoState.riders)
        rider = {};
}

// A line that ends with its line feed, which is cut off.
int ReadLine(DataFile* file, char line[DemoLineBytes])
{
    if (!DataFileGets(file, line, DemoLineBytes))
        return 0;
    size_t length = strlen(line);
    if (length == 0 || line[length - 1] != '\n')
        return 0;
    line[length - 1] = 0;
    return 1;
}

const char* Interned(const char* text) { return text[0] ? InternString(text) : nullptr; }

// Texture names from a file go only where the game's own data lies.
const char* TextureText(const char* text)
{
    return text[0] && TextureNameIsAcceptable(text) ? InternString(text) : nullptr;
}

// "model|gear|graphics|wheels|helmet": up to four cuts, the last piece
// keeps the rest; missing pieces stay null.
void ReadRiderLine(char* line, DemoRider* rider)
{
    char* pieces[5] = {line, nullptr, nullptr, nullptr, nullptr};
    for (int i = 1; i < 5; i++) {
        char* bar = strchr(pieces[i - 1], '|');
        if (!bar)
            break;
        *bar = 0;
        pieces[i] = bar + 1;
    }
    rider->model = Interned(pieces[0]);
    const char** textures[4] = {&rider->ridingGear, &rider->bikeGraphics, &rider->wheelGraphics, &rider->helmet};
    for (int i = 0; i < 4; i++)
        *textures[i] = pieces[i + 1] ? TextureText(pieces[i + 1]) : nullptr;
}

struct DemoHeader {
    int version;
    int riderCount;
    int timeLimitTicks;
    int extraLaps;
    int dropTick;
};

// "ZQ" and up to five numbers on the first line, each after any blanks;
// the rest of the line is passed over. The count of numbers read; 0 for a
// line longer than the other lines may be.
int ReadHeaderNumbers(DataFile* file, int* const (&numbers)[5])
{
    int count = 0;
    int32_t start = DataFileTell(file);
    if (DataFileGetc(file) != 'Z' || DataFileGetc(file) != 'Q')
        return 0;
    while (count < 5) {
        DataFileScanf(file, "%*[ \t\v\f\r]");
        if (DataFilePeekc(file) == '\n' || DataFileScanf(file, "%d", numbers[count]) != 1)
            break;
        ++count;
    }
    DataFileScanf(file, "%*[^\n]");
    if (DataFileTell(file) - start >= DemoLineBytes)
        return 0;
    return DataFileGetc(file) == '\n' ? count : 0;
}

int ReadHeader(DataFile* file, DemoHeader* header)
{
    char line[DemoLineBytes];
    *header = {0, 0, 0, 0, DemoDefaultDropTick};
    int numbers = ReadHeaderNumbers(file, {&header->version, &header->riderCount, &header->timeLimitTicks,
                                           &header->extraLaps, &header->dropTick});
    if (numbers < 3 || DemoFrameSize(header->version) == 0)
        return 0;
    // Lengths and a drop tick past what the race arithmetic holds would
    // overflow it.
    if (!RaceLengthAcceptable(header->timeLimitTicks, header->extraLaps) || header->dropTick < 0 ||
        header->dropTick > RaceTimeLimitTicksMax)
        return 0;
    // More riders than slots would overrun the tables, fewer than none
    // would seek backwards.
    if (header->riderCount < 0 || header->riderCount > RaceSlotCount)
        return 0;
    if (!ReadLine(file, line) || !RaceTrackAccept(line))
        return 0;
    DemoState.trackName = InternString(line);
    for (int i = 0; i < header->riderCount; i++) {
        DemoRider* rider = &DemoState.riders[i];
        if (!ReadLine(file, line))
            return 0;
        ReadRiderLine(line, rider);
        if (!ReadLine(file, line))
            return 0;
        size_t kept = strnlen(line, DemoNumberLength);
        memcpy(rider->number, line, kept);
        rider->number[kept] = 0;
    }
    return 1;
}

}  // namespace

int DemoPlaybackOpen()
{
    DemoPlaybackClose();
    ClearTables();
    std::string name = DemoPlaybackName();
    // A path from the command line may be a FIFO.
    DataFileHolder file(DataFileOpenBoundedAsGiven(name.c_str(), DemoPlaybackBytesMax()));
    if (!file)
        return 0;
    DemoHeader header;
    if (!ReadHeader(file.get(), &header)) {
        ClearTables();
        return 0;
    }
    DemoState.playback = file.release();
    DemoState.riderCount = header.riderCount;
    DemoState.version = header.version;
    DemoState.firstFrameOffset = DataFileTell(DemoState.playback);
    RaceLength.timeLimitTicks = header.timeLimitTicks;
    RaceLength.extraLaps = header.extraLaps;
    RaceClock.startTick = header.dropTick;
    return 1;
}

void DemoPlaybackClose()
{
    if (DemoState.playback)
        DataFileClose(DemoState.playback);
    DemoState.playback = nullptr;
    DemoState.riderCount = 0;
}

void DemoPlaybackTick()
{
    if (!DemoState.playback)
        return;
    int size = DemoFrameSize(DemoState.version);
    uint8_t frame[BikeStateBytes];
    int left = DemoState.riderCount;
    for (int slot = 0; slot < RaceSlotCount && left > 0; slot++) {
        RaceSlot& race = RaceSlots[slot];
        if (!race.bike || race.controller != SlotRemote)
            continue;
        // A short read is the end of the demo: the rider stands and falls silent.
        int whole = DataFileRead(DemoState.playback, frame, size) == size;
        if (whole)
            BikeStateApply(race.bike, frame, DemoState.version, 1);
        EngineSounds[slot].gain = whole ? 1.0f : 0.0f;
        left--;
    }
    for (; left > 0; left--)
        DataFileRead(DemoState.playback, frame, size);
}
