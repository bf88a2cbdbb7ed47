// The "waveout" driver: the software mixer on a thread of its own, queueing
// 1/64-second fragments on an SDL audio device and keeping a set amount of
// sound queued ahead. Its table is VoskWaveOutDriver (platform/vosk_audio.h).
#pragma once

struct VoskWaveOutSettings {
    int audibleLimit;  // sound-channels
    int rate;          // sound-rate, Hz
    int frames;        // frames per fragment
    int mixahead;      // fragments queued ahead, 1..32
};

// From the option values as read; a rate outside 8000..192000 is logged as
// unrecognized and the default 22050 is used.
VoskWaveOutSettings VoskWaveOutSettingsFrom(int soundChannels, int soundRate, int soundMixaheadMs);
