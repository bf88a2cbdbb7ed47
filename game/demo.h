// Demo files: a recorded race, played back with every rider moving as
// recorded. A text header (the race, its track, each recorded rider's
// models and textures) followed by one packed state per recorded rider per
// race tick, frame set j belonging to tick j. Written as version 5 (39-byte
// frames); versions 4 (26 bytes) and 5 are read.
#pragma once

#include "track/race_values.h"

#include <cstdint>
#include <string>

struct DataFile;

constexpr int DemoVersion = 5;  // the version written
constexpr const char* DemoDefaultName = "@demos/default.zqdemo";
constexpr const char* DemoDirectory = "@demos/";
constexpr int DemoLineBytes = 1024;
constexpr int DemoNumberLength = 3;
constexpr int32_t DemoDefaultDropTick = 1792;  // 14 s: a header without one
// Bytes a demo may hold. A recorded rider grows 299,520 bytes a minute
// (39 bytes, 128 ticks a second). A race: the shipped demo, 4 riders for a
// minute, is 1,198,337 bytes; this holds 89 minutes of a full gate of 40.
constexpr int64_t DemoFileBytesMax = (int64_t)1 << 30;
// A time trial's lap and ghost files, one rider for a lap: 3.7 hours.
constexpr int64_t DemoLapFileBytesMax = (int64_t)64 << 20;

// A recorded rider of the playback header; null texts are absent (the
// model's defaults).
struct DemoRider {
    const char* model;
    const char* ridingGear;
    const char* bikeGraphics;
    const char* wheelGraphics;
    const char* helmet;
    char number[DemoNumberLength + 1];
};

struct DemoStateRecord {
    DataFile* recording;        // null when not recording
    DataFile* playback;         // null when not playing
    int32_t riderCount;         // recorded riders of the playback file
    int32_t version;            // 4 or 5
    int32_t firstFrameOffset;   // bytes of the playback header
    const char* trackName;      // interned, null when none
    DemoRider riders[RaceSlotCount];
    // The slots the recording writes, fixed when it opens so that every
    // frame set matches its header however riders come and go online.
    int32_t recordedSlots[RaceSlotCount];
    int32_t recordedCount;
    // The name the recording gets when it closes (namedemo), empty for none.
    char pendingName[DemoLineBytes];
};
extern DemoStateRecord DemoState;

// The file a recording writes: "@demos/default.zqdemo", in a time trial
// the track's "lastlap.zqdemo". The file playback reads: PlayDemoName when
// set, else in a time trial the track's "fastlap.zqdemo", else
// "@demos/default.zqdemo".
std::string DemoRecordingName();
std::string DemoPlaybackName();
// The bound of the file playback reads: the lap bound for the time trial's
// ghost, else the race bound.
int64_t DemoPlaybackBytesMax();

// Bytes of a frame: 39 for version 5, 26 for version 4, 0 otherwise.
int DemoFrameSize(int version);
// 1 for a slot a recording made now would write: a slot with a bike, and
// offline a local rider or a robot; online while racing any rider, in
// warm-up the remote riders and robots (not the warming-up local rider).
int DemoRecordsSlot(int slot);

// Opens "@demos/default.zqdemo" (a time trial: the track's
// "lastlap.zqdemo") and writes its header; nothing is recorded when it
// cannot be opened.
void DemoRecordOpen();
// Closes the recording; with a pending name, renames it to "@demos/" and
// that name (never over an existing file) and empties the name.
void DemoRecordClose();
// One tick of frames into the recording, when there is one: offline the
// recorded bikes' states, online DemoRecordFrame.
void DemoRecordTick();
// Online: the recorded slots' states 127 ticks behind from the rider
// histories; a remote rider unheard for 1 s is written without position
// and rpm.
void DemoRecordFrame();

// Opens PlayDemoName (a time trial: the track's "fastlap.zqdemo"; else
// "@demos/default.zqdemo") and reads its header into DemoState and the
// race length and gate drop. 0, with nothing open, when the file will not
// open, holds more than DemoPlaybackBytesMax (said on the console) or its
// header is not a demo's.
int DemoPlaybackOpen();
// Closes the playback file; no recorded riders.
void DemoPlaybackClose();
// One tick of frames from the playback file, when there is one: every
// replayed slot (controller 1) in slot order takes the next recorded
// rider's frame and is posed from it, its engine sound (EngineSounds) at
// full gain while frames come and muted once they run out.
void DemoPlaybackTick();
// Pure playback only: jumps seconds on (back when negative), lands two
// ticks after the frame jumped to with the bikes posed; crossings made
// after it are undone. With --accurate-skip a forward skip runs the race
// ticks instead.
void DemoSeek(float seconds);
