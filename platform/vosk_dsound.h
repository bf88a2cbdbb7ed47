// The "dsnd" driver: one SDL callback device that mixes every sound from its
// own 8-bit buffer at the sound's own rate, resampled to the device's, with
// volume and pan kept in hundredths of a decibel. Its table is
// VoskDirectSoundDriver (platform/vosk_audio.h).
#pragma once

#include "platform/vosk_audio.h"
#include "platform/vosk_sample.h"

#include <cstdint>

// What the device is asked for; the driver plays at whatever rate it gets.
constexpr int VoskDsDeviceRate = 44100;
// Sounds made with rate 0 play at this rate until it is set.
constexpr int VoskDsDefaultRate = 22050;
constexpr int VoskDsLowestRate = 100;
constexpr int VoskDsHighestRate = 200000;

struct VoskDsDriver;

struct VoskDsSound : VoskSound {
    VoskDsDriver* driver; // null once the driver has closed
    VoskDsSound* next;
    VoskDsSound* prev;
    VoskSample* sample;   // exactly as given, shared with clones
    int32_t volume;       // as set, not clamped
    int32_t pan;          // -32767..32767
    uint8_t loop;         // takes effect at the next play
    uint8_t rateControl;  // made with rate 0
    uint8_t playing;
    uint8_t playingLoop;
    int32_t rate;
    uint64_t cursor;      // play position, 32.32 fixed point in samples
    int32_t bufferVolume; // hundredths of a decibel, -10000..0
    int32_t bufferPan;    // hundredths of a decibel: < 0 quietens the right
    float gainLeft;
    float gainRight;
};

// Hundredths of a decibel for an amplitude 0..32767 (32767 is 0 dB).
int VoskDsDecibels(int value);
// A driver record with no device behind it: sounds are mixed only by
// VoskDsMix. Closed with VoskDirectSoundDriver.close.
VoskAudio* VoskDsOpenDetached(int deviceRate);
// Mixes the playing sounds into frames of signed 16-bit stereo. The device
// callback calls it with the device locked.
void VoskDsMix(VoskAudio* handle, int16_t* out, int frames);
