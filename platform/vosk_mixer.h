// The software mixer of the "waveout" and read-back drivers: unsigned 8-bit
// mono sounds at any rate, 32 volume levels a side, level changes and
// restarts only where the waveform crosses zero, at most a budget of voice
// halves heard (the loudest first), 8-bit unsigned or 16-bit signed output.
// It takes no lock: callers serialise every call.
#pragma once

#include "platform/vosk_audio.h"
#include "platform/vosk_sample.h"

#include <cstdint>

// Voice flags.
constexpr uint8_t VoskMixerFlagLoop = 1;
constexpr uint8_t VoskMixerFlagLinked = 2;
constexpr uint8_t VoskMixerFlagStereo = 4;
constexpr uint8_t VoskMixerFlagRestart = 8;
constexpr uint8_t VoskMixerFlagStop = 16;

constexpr int VoskMixerLevels = 32;

struct VoskMixerVoice;

// One side of a voice, linked into the list of its target level.
struct VoskMixerHalf {
    VoskMixerVoice* voice;
    VoskMixerHalf* next;
    VoskMixerHalf* prev;
    uint32_t position; // index of the next sample to play
    uint32_t fraction;
    uint8_t targetLevel;
    uint8_t currentLevel;
};

struct VoskMixerVoice : VoskSound {
    VoskMixerHalf left;
    VoskMixerHalf right;
    int32_t outputRate;
    int32_t sampleRate;
    int32_t volume;
    int32_t pan;
    uint8_t flags;
    VoskSample* sample;
};

struct VoskMixerOutput {
    void* buffer;   // frames bytes (or 16-bit words), twice that for stereo
    int32_t* left;  // accumulators, one a frame
    int32_t* right; // unused on mono output
    int32_t audibleLimit;
    int32_t stereo;
    int32_t rate;
    int32_t frames;
    int32_t sixteenBit;
};

// Rate 0 keeps the samples as they are (played at the output rate); any
// other rate resamples them once to the output rate. Null for lengths that
// come out below 2 samples, bad arguments or no memory.
VoskMixerVoice* VoskMixerCreate(const VoskMixerOutput* output, int length, const uint8_t* samples, int rate);
VoskMixerVoice* VoskMixerClone(VoskMixerVoice* voice);
void VoskMixerFree(VoskMixerVoice* voice);
int VoskMixerPlay(VoskMixerVoice* voice);
int VoskMixerStop(VoskMixerVoice* voice);
// Rates of 0 or below are refused (result 0).
int VoskMixerSetRate(VoskMixerVoice* voice, int rate);
int VoskMixerSetVolume(VoskMixerVoice* voice, int volume);
int VoskMixerSetPan(VoskMixerVoice* voice, int pan);
int VoskMixerSetLoop(VoskMixerVoice* voice, int flag);
int VoskMixerPosition(VoskMixerVoice* voice);
int VoskMixerWrite(VoskMixerVoice* voice, int count, const uint8_t* bytes, int position);
void VoskMixerMixBlock(VoskMixerOutput* output);

// Table value of a sample byte at a level (1..31; 0 is silence).
int VoskMixerLevelValue(int level, int byte);
