// Audio output through interchangeable drivers: the SDL callback device
// ("dsnd"), the software mixer fed by its own thread into an SDL queue
// ("waveout"), and the read-back driver that mixes into memory on request.
// Exactly one driver is current at a time; the entry points forward to it.
#pragma once

#include <cstdint>

struct VoskWindow;

// Every driver's record begins with this; its address is the audio handle.
struct VoskAudio {};

// Which driver family made a sound, so that a sound is never handed to a
// driver of another kind.
enum class VoskSoundKind : uint8_t { Mixer = 1, DirectSound = 2 };

// Every sound record begins with this.
struct VoskSound {
    VoskSoundKind kind;
};

// Samples are unsigned 8-bit mono (0x80 silence); volume 0..32767; pan
// -32768 (left) .. 32767 (right); positions are byte offsets.
struct VoskAudioDriver {
    VoskAudio* (*open)(VoskWindow* window);
    VoskAudio* (*openReadback)(VoskWindow* window, int rate, int framesPerBlock);
    void (*close)(VoskAudio* handle);
    int (*poll)(VoskAudio* handle);
    const uint8_t* (*render)(VoskAudio* handle);
    VoskSound* (*soundCreate)(VoskAudio* handle, int length, const uint8_t* samples, int rate);
    VoskSound* (*soundClone)(VoskSound* sound);
    void (*soundFree)(VoskSound* sound);
    int (*soundPlay)(VoskSound* sound);
    int (*soundStop)(VoskSound* sound);
    int (*soundSetRate)(VoskSound* sound, int rate);
    int (*soundSetVolume)(VoskSound* sound, int volume);
    int (*soundSetPan)(VoskSound* sound, int pan);
    int (*soundSetLoop)(VoskSound* sound, int flag);
    int (*soundPosition)(VoskSound* sound);
    int (*soundWrite)(VoskSound* sound, int count, const uint8_t* bytes, int position);
};

extern const VoskAudioDriver VoskWaveOutDriver;
extern const VoskAudioDriver VoskDirectSoundDriver;
extern const VoskAudioDriver VoskReadbackDriver;

// Tries "dsnd", then "waveout" (options [dsnd:no], [waveout:no]); 0 when a
// driver is already current or none opens.
VoskAudio* VoskAudioOpen(VoskWindow* window);
// Replaces whatever driver is current (closing it first) with the read-back
// driver: 8-bit stereo at the given rate, mixed one block per render. A bad
// format is refused before the current driver is touched.
VoskAudio* VoskAudioOpenReadback(VoskWindow* window, int rate, int framesPerBlock);
// 1 when the read-back driver can mix at this rate and block size; logs
// why not.
int VoskReadbackFormatOk(int rate, int framesPerBlock);
// Closes the current driver; callers pass the handle they opened.
void VoskAudioClose(VoskAudio* handle);
// The current driver, null when none is.
const VoskAudioDriver* VoskAudioCurrentDriver();

// Forwarded to the current driver. Without one, or for a handle or sound
// that does not belong to it, they do nothing and return 0.
int VoskAudioPoll(VoskAudio* handle);
// One mixed block (2 bytes a frame) from the read-back driver; 0 otherwise.
const uint8_t* VoskAudioRender(VoskAudio* handle);
// Rate 0: the samples play at the output rate (22050 Hz on "dsnd") and
// their rate can be changed.
VoskSound* VoskSoundCreate(VoskAudio* handle, int length, const uint8_t* samples, int rate);
VoskSound* VoskSoundClone(VoskSound* sound);
void VoskSoundFree(VoskSound* sound);
int VoskSoundPlay(VoskSound* sound);
int VoskSoundStop(VoskSound* sound);
int VoskSoundSetRate(VoskSound* sound, int rate);
int VoskSoundSetVolume(VoskSound* sound, int volume);
int VoskSoundSetPan(VoskSound* sound, int pan);
int VoskSoundSetLoop(VoskSound* sound, int flag);
int VoskSoundPosition(VoskSound* sound);
// Copies count bytes from position on, wrapping at the sound's end.
int VoskSoundWrite(VoskSound* sound, int count, const uint8_t* bytes, int position);
