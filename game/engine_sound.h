// Every bike's engine sound: an engine model (exhaust pipe echo taps, the
// sound table its firings play from, per-firing rpm patterns) read from the
// bike's ".braap" file or its class defaults, and the synthesis that
// streams a train of firings through the pipe into the slot's looping
// voice once a frame, placed by distance, Doppler shift and pan.
#pragma once

#include "game/sound_table.h"
#include "track/race_values.h"

#include <cstdint>

struct Bike;
struct DataFile;
struct SceneCameraRecord;
struct VoskSound;

constexpr int EngineSoundRingSize = 32768;   // samples; a power of two
constexpr int EngineSoundRate = 44100;
constexpr int EngineSoundLead = 4410;        // samples kept ahead of play
constexpr int EngineSoundBlockMax = 8820;    // samples written per call at most
constexpr int EngineSoundStartWrite = 11025;
constexpr float EngineSoundSpeedOfSound = 1140.63f;  // ft/s
constexpr int EngineModelTaps = 16;
constexpr int EngineModelPatternMax = 100;
constexpr int EngineSoundLineBytes = 1024;
// The most a ".braap" may hold: the game's own are under 200 bytes, and a
// line naming a sound table that does not load opens files again.
constexpr int64_t EngineSoundFileBytesMax = 1 << 16;

struct EngineModel {
    const SoundTable* table;
    float firingsPerRevolution;
    float lowTorque;   // maps to load 0
    float highTorque;  // maps to load 1
    float minimumRpm;
    int32_t tapDelay[EngineModelTaps];  // ring size minus the delay in samples
    float tapGain[EngineModelTaps];
    float bias[EngineModelPatternMax];   // rpm added, firing by firing
    float scale[EngineModelPatternMax];  // rpm factor, firing by firing
    int32_t biasCount;
    int32_t scaleCount;
};

// One playing segment of a table cell.
struct SampleCursor {
    const float* samples;
    float gain;
    uint32_t position;  // 22.10 fixed point
    uint32_t step;      // 22.10 fixed point
    uint32_t last;      // the cell's last sample index; reads stop there
};

struct EngineSound {
    VoskSound* voice;  // null without audio
    EngineModel model;
    float ring[EngineSoundRingSize];
    float firingFrequency;  // Hz
    float gain;             // 0 mutes a replayed rider without frames
    float lastRpm;
    int32_t writePosition;
    int32_t firingPhase;  // 24-bit fraction of one firing period
    int32_t firingCount;
    SampleCursor cursors[4];
};

// Taps first..last (clamped to 0..15, last to first..15) of a pipe of
// length ft, the echoes spread over up to spread ft shorter, gain shared
// among them. Delays stay within 0..32767 samples.
void EngineSoundSetPipe(EngineModel* model, float length, float spread, float gain, int first, int last);

// The model a bike class starts from: ending in "f" a four-stroke, "50"
// the small two-stroke, anything else a two-stroke.
const EngineModel* EngineModelTemplate(const char* bikeClass);

// The class default ".braap" ("@default50.braap" ... "@default450f.braap"),
// opened "rb"; null for any other class.
DataFile* EngineSoundOpenDefault(const Bike* bike);
DataFile* EngineSoundOpenClassDefault(const char* bikeClass);

// One ".braap" line (comments already cut or not) applied to the model.
void EngineModelApplyLine(EngineModel* model, const char* line);

// (Re)initialises a slot's record for a bike of that class; graphicsName
// is the bike graphics' data name the ".braap" search starts from. With
// MainAudio open it gets a new looping voice; the caller frees an old one.
void EngineSoundLoadClass(EngineSound* sound, const char* bikeClass, const char* graphicsName);
// The same for a bike; a null graphicsName takes the bike's own graphics
// texture.
void EngineSoundLoad(EngineSound* sound, Bike* bike, const char* graphicsName);

// What the synthesis reads of a bike.
struct EngineSoundInputs {
    float rpm;
    float torque;       // lbf ft
    float position[3];  // of the frame body
    float velocity[3];
};
EngineSoundInputs EngineSoundInputsOf(const Bike* bike);

// Synthesises n samples (at most the ring) at this rpm and torque into the
// ring, carrying the firing train on; the rpm glides from the previous
// call's. The n samples end at the write position.
void EngineSoundSynthesize(EngineSound* sound, float rpm, float torque, int n);
// Ring samples as voice bytes: round(127 s + 127), clamped to 0..255.
void EngineSoundBytes(const EngineSound* sound, int start, int n, uint8_t* bytes);

struct EngineSoundPlacement {
    int rate;    // Hz, the Doppler shift applied
    int volume;  // 0..32767
    int pan;     // positive to the listener's right
};
EngineSoundPlacement EngineSoundPlace(const EngineSoundInputs& source, const SceneCameraRecord& listener, float gain);

// Once a frame for a slot with a bike and a voice: fills the voice up to
// the lead ahead of its play position, then places it relative to
// SceneCamera. slot is not used.
void EngineSoundUpdate(Bike* bike, EngineSound* sound, int slot, float masterGain);
void EngineSoundUpdateWith(EngineSound* sound, const EngineSoundInputs& inputs, float masterGain);

// Every rider slot's engine sound for the whole run (some 21 MB, so static
// storage); every voice none until its slot is loaded.
extern EngineSound EngineSounds[RaceSlotCount];
// The slot's old voice freed, then its record loaded for the slot's bike;
// nothing for an empty slot.
void EngineSoundSlotLoad(int slot);
// The slot's voice freed and set to none; its bike goes with it.
void EngineSoundSlotFree(int slot);
// Once a frame, with an audio handle: every slot with a bike and a voice
// at the frame's engine sound level (0 to 1) times "Volume" / 10, then the
// mixer polled.
void EngineSoundsFrame(float level);
