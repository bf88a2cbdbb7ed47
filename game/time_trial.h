// The time trial's lap change: the local rider in slot 0 laps alone
// against a ghost of the fastest lap so far, replayed in slots 1 on. Each
// lap is recorded to the track's "lastlap.zqdemo" and, when it beat the
// ghost, copied over "fastlap.zqdemo" for the next lap to replay.
#pragma once

struct Bike;

// The laps of slots 0 and 1 the race tick noted before its bikes moved.
struct TimeTrialNotedLaps {
    int rider;
    int ghost;
};
// The race tick's first look: the current laps of slots 0 and 1 (-1 for
// an empty slot).
TimeTrialNotedLaps TimeTrialNoteLaps();
// The race tick's last step: the ghost's finished lap lowers the best lap;
// the rider's lap change restarts the ghost from the lap line.
void TimeTrialLapChange(const TimeTrialNotedLaps& noted);

// Ticks of the first normal lap (crossings F - 1 to F + L - 1), 0 when
// one of its crossings is missing or the track has no laps.
int TimeTrialLapTicks(const Bike* bike);
// The best lap becomes ticks when that is shorter (or there was none).
void TimeTrialOfferBest(int ticks);
// Copies the lap file over the ghost file through a temporary renamed
// onto it only when every read and write went through. 1 when replaced;
// nothing happens when the lap file will not open or holds more than
// DemoLapFileBytesMax.
int TimeTrialCopyLap(const char* lapName, const char* ghostName);
