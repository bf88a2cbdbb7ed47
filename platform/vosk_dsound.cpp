// The "dsnd" driver on one SDL callback device. Every sound is a buffer of
// its own played at its own rate; the callback resamples each to the device
// rate and applies the gains its decibel values give.
#include "platform/vosk_dsound.h"

#include <SDL.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

// Plays 8-bit sounds by mixing them in software. Sounds hang on the driver's linked list; the SDL
// callback runs VoskDsMix, which adds up the playing ones in floating point and writes clamped
// 16-bit stereo. Volume and pan are turned into two ready gains whenever they change, so the mixer
// just multiplies. Changes to state that the callback reads are made under VoskDsLock. A sound may
// outlive its driver: closing clears the sound's driver pointer, after which it can still be
// changed or freed but not played.
struct VoskDsDriver : VoskAudio {
    SDL_AudioDeviceID device; // 0 for a detached record
    // Stays 0 in a detached record, so closing that one leaves SDL's audio subsystem alone.
    int subsystemStarted;
    // Must be above 0: the mixer divides by it to get the step through a sound.
    int deviceRate;
    VoskDsSound* sounds;
};

namespace {

// Holds the device lock, so the callback never sees a sound half changed.
struct VoskDsLock {
    SDL_AudioDeviceID device;
    // A null driver, as a sound has after its driver closed, gives device 0 and the lock does
    // nothing.
    explicit VoskDsLock(const VoskDsDriver* driver) : device(driver ? driver->device : 0)
    {
        if (device)
            SDL_LockAudioDevice(device);
    }
    ~VoskDsLock()
    {
        if (device)
            SDL_UnlockAudioDevice(device);
    }
    // A copy would unlock the device a second time.
    VoskDsLock(const VoskDsLock&) = delete;
    VoskDsLock& operator=(const VoskDsLock&) = delete;
};

// Entry i: 2000 log10(i / 1024), truncated toward zero; entry 0 is silence.
const std::array<int16_t, 1025>& VoskDsTable()
{
    static const std::array<int16_t, 1025> table = [] {
        std::array<int16_t, 1025> t{};
        // Set by hand because the logarithm of 0 is minus infinity.
        t[0] = -10000;
        for (int i = 1; i < 1024; ++i)
            t[i] = (int16_t)(2000.0 * std::log10(i / 1024.0));
        // The extra entry lets VoskDsDecibels read entry i + 1 when i is 1023.
        t[1024] = 0;
        return t;
    }();
    return table;
}

// -602 gives about 0.5. The floor of -10000 is made true silence, where the formula would still
// give 0.00001.
float VoskDsGain(int hundredths) { return hundredths <= -10000 ? 0.0f : std::pow(10.0f, (float)hundredths / 2000.0f); }

void VoskDsApplyVolumePan(VoskDsSound* sound)
{
    int pan = sound->pan;
    // The side away from the pan is quietened. Pan 16383 gives -VoskDsDecibels(16384) = 602, which
    // halves the left; pan 32767 gives 10000, which silences it.
    sound->bufferPan = pan < 0 ? VoskDsDecibels(32767 + pan) : -VoskDsDecibels(32767 - pan);
    // A centred sound plays at half amplitude, a fully panned one at full
    // amplitude on its side. The volume is not clamped, so 64 bits.
    int64_t amplitude = (int64_t)sound->volume * (std::abs(pan) / 2 + 16384) / 32768;
    // The clamp brings the value back into int range and lets VoskDsDecibels turn the ends into
    // silence or full level. Volume 32767 when centred gives 32767 * 16384 / 32768 = 16383, which
    // is -603, a gain of about 0.5.
    sound->bufferVolume = VoskDsDecibels((int)std::clamp<int64_t>(amplitude, -1, 32768));
    float gain = VoskDsGain(sound->bufferVolume);
    sound->gainLeft = gain * (sound->bufferPan > 0 ? VoskDsGain(-sound->bufferPan) : 1.0f);
    sound->gainRight = gain * (sound->bufferPan < 0 ? VoskDsGain(sound->bufferPan) : 1.0f);
}

void VoskDsLink(VoskDsSound* sound)
{
    VoskDsDriver* driver = sound->driver;
    // A clone of a sound whose driver has closed has no list to join.
    if (!driver)
        return;
    VoskDsLock lock(driver);
    sound->prev = nullptr;
    sound->next = driver->sounds;
    if (driver->sounds)
        driver->sounds->prev = sound;
    driver->sounds = sound;
}

void VoskDsUnlink(VoskDsSound* sound)
{
    VoskDsDriver* driver = sound->driver;
    if (!driver)
        return;
    VoskDsLock lock(driver);
    // Without a predecessor the sound is the list's head, so the driver's pointer moves on
    // instead.
    if (sound->prev)
        sound->prev->next = sound->next;
    else
        driver->sounds = sound->next;
    if (sound->next)
        sound->next->prev = sound->prev;
    sound->next = sound->prev = nullptr;
}

// Linear interpolation between neighbouring samples.
void VoskDsMixSound(VoskDsSound* sound, int deviceRate, float* accumulator, int frames)
{
    const uint8_t* samples = VoskSampleBytes(sound->sample);
    const uint64_t length = (uint64_t)sound->sample->length;
    const uint64_t end = length << 32;
    // Source samples per output frame in 32.32 fixed point: rate 22050 on a 44100 device gives
    // 0x80000000, half a sample.
    const uint64_t step = ((uint64_t)sound->rate << 32) / (uint64_t)deviceRate;
    const float left = sound->gainLeft;
    const float right = sound->gainRight;
    uint64_t cursor = sound->cursor < end ? sound->cursor : 0;
    for (int i = 0; i < frames; ++i) {
        uint64_t index = cursor >> 32;
        // The cast keeps the low 32 bits, the fraction, which is then scaled to 0..1.
        float fraction = (float)(uint32_t)cursor * (1.0f / 4294967296.0f);
        int s0 = samples[index];
        // At the last sample a loop blends into its first one, so the seam is smooth; a single
        // play holds the last value.
        int s1 = index + 1 < length ? samples[index + 1] : sound->playingLoop ? samples[0] : s0;
        // Samples are unsigned with silence at 128. Between 128 and 192 at fraction 0.5 the value
        // is 32.
        float value = (float)(s0 - 128) + (float)(s1 - s0) * fraction;
        accumulator[2 * i] += value * left;
        accumulator[2 * i + 1] += value * right;
        cursor += step;
        if (cursor >= end) {
            if (sound->playingLoop) {
                // A remainder, not one subtraction, because a step can be longer than a very short
                // sound.
                cursor %= end;
            } else {
                // Ending rewinds too, so the position then reads 0. The remaining frames keep what
                // other sounds added.
                sound->playing = 0;
                cursor = 0;
                break;
            }
        }
    }
    sound->cursor = cursor;
}

void SDLCALL VoskDsCallback(void* user, Uint8* stream, int bytes)
{
    // One frame is two 16-bit values, so 4 bytes.
    VoskDsMix(static_cast<VoskDsDriver*>(user), reinterpret_cast<int16_t*>(stream), bytes / 4);
}

VoskAudio* VoskDsOpen(VoskWindow*)
{
    auto* driver = new (std::nothrow) VoskDsDriver{};
    if (!driver)
        return nullptr;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        delete driver;
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = VoskDsDeviceRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = VoskDsCallback;
    want.userdata = driver;
    SDL_AudioSpec have{};
    // Only the rate may differ from the request; the mixer relies on getting 16-bit stereo.
    driver->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!driver->device || have.freq <= 0) {
        if (driver->device)
            SDL_CloseAudioDevice(driver->device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        delete driver;
        return nullptr;
    }
    driver->subsystemStarted = 1;
    driver->deviceRate = have.freq;
    // SDL opens the device paused, so the callback can't run before deviceRate is set.
    SDL_PauseAudioDevice(driver->device, 0);
    return driver;
}

void VoskDsClose(VoskAudio* handle)
{
    auto* driver = static_cast<VoskDsDriver*>(handle);
    if (!driver)
        return;
    // The device closes first, so no callback is walking the list while it is taken apart.
    if (driver->device)
        SDL_CloseAudioDevice(driver->device);
    if (driver->subsystemStarted)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Sounds outlive their driver; they must not reach back into it.
    VoskDsSound* next;
    for (VoskDsSound* sound = driver->sounds; sound; sound = next) {
        next = sound->next;
        sound->driver = nullptr;
        sound->playing = 0;
        sound->next = sound->prev = nullptr;
    }
    delete driver;
}

// Mixing happens in the callback, so poll has no work, and there is no readback to open or render.
VoskAudio* VoskDsOpenReadback(VoskWindow*, int, int) { return nullptr; }
int VoskDsPoll(VoskAudio*) { return 1; }
const uint8_t* VoskDsRender(VoskAudio*) { return nullptr; }

// The cast is unchecked: the handle must be a sound made by this driver, and not null.
VoskDsSound* VoskDsSoundOf(VoskSound* sound) { return static_cast<VoskDsSound*>(sound); }

// Fields not set here start at zero: stopped, centred, not looping. The sample's reference is not
// raised; the caller must see to that.
VoskDsSound* VoskDsNewSound(VoskDsDriver* driver, VoskSample* sample)
{
    auto* sound = new (std::nothrow) VoskDsSound{};
    if (!sound)
        return nullptr;
    sound->kind = VoskSoundKind::DirectSound;
    sound->driver = driver;
    sound->sample = sample;
    return sound;
}

VoskSound* VoskDsSoundCreate(VoskAudio* handle, int length, const uint8_t* samples, int rate)
{
    if (length < 1 || !samples || (rate != 0 && (rate < VoskDsLowestRate || rate > VoskDsHighestRate)))
        return nullptr;
    VoskSample* sample = VoskSampleCreate(length);
    if (!sample)
        return nullptr;
    memcpy(VoskSampleBytes(sample), samples, (size_t)length);
    VoskDsSound* sound = VoskDsNewSound(static_cast<VoskDsDriver*>(handle), sample);
    if (!sound) {
        VoskSampleRelease(sample);
        return nullptr;
    }
    sound->volume = 32767;
    sound->rateControl = rate == 0;
    sound->rate = rate ? rate : VoskDsDefaultRate;
    VoskDsApplyVolumePan(sound);
    // Linked last, so the record is complete once the callback can reach it.
    VoskDsLink(sound);
    return sound;
}

VoskSound* VoskDsSoundClone(VoskSound* original)
{
    VoskDsSound* source = VoskDsSoundOf(original);
    VoskDsSound* sound = VoskDsNewSound(source->driver, source->sample);
    if (!sound)
        return nullptr;
    // The clone shares the bytes, so VoskDsSoundWrite through either sound changes both. The
    // reference is taken after the allocation, so a failed clone leaves the count unchanged.
    VoskSampleRetain(source->sample);
    sound->loop = source->loop;
    sound->rateControl = source->rateControl;
    sound->rate = source->rate;
    // Kept so that a later pan change re-applies the right volume.
    sound->volume = source->volume;
    sound->pan = source->pan;
    VoskDsApplyVolumePan(sound);
    VoskDsLink(sound);
    return sound;
}

void VoskDsSoundFree(VoskSound* handle)
{
    VoskDsSound* sound = VoskDsSoundOf(handle);
    // Unlinking under the lock must come first, or the callback could still be reading the record
    // and its sample.
    VoskDsUnlink(sound);
    VoskSampleRelease(sound->sample);
    delete sound;
}

int VoskDsSoundPlay(VoskSound* handle)
{
    VoskDsSound* sound = VoskDsSoundOf(handle);
    if (!sound->driver)
        return 0;
    VoskDsLock lock(sound->driver);
    sound->cursor = 0;
    // The loop setting is latched here, so VoskDsSoundSetLoop leaves a sound that is already
    // playing as it is.
    sound->playingLoop = sound->loop;
    sound->playing = 1;
    return 1;
}

int VoskDsSoundStop(VoskSound* handle)
{
    VoskDsSound* sound = VoskDsSoundOf(handle);
    VoskDsLock lock(sound->driver);
    // The cursor stays, so the position can still be read, but the next play starts from 0.
    sound->playing = 0;
    return sound->driver != nullptr;
}

int VoskDsSoundSetRate(VoskSound* handle, int rate)
{
    VoskDsSound* sound = VoskDsSoundOf(handle);
    if (!sound->rateControl || rate < VoskDsLowestRate || rate > VoskDsHighestRate)
        return 0;
    VoskDsLock lock(sound->driver);
    sound->rate = rate;
    return 1;
}

int VoskDsSoundSetVolume(VoskSound* handle, int volume)
{
    VoskDsSound* sound = VoskDsSoundOf(handle);
    VoskDsLock lock(sound->driver);
    sound->volume = volume;
    VoskDsApplyVolumePan(sound);
    return 1;
}

int VoskDsSoundSetPan(VoskSound* handle, int pan)
{
    VoskDsSound* sound = VoskDsSoundOf(handle);
    VoskDsLock lock(sound->driver);
    // Keeps 32767 + pan and 32767 - pan from going below 0 on the side that is quietened.
    sound->pan = std::clamp(pan, -32767, 32767);
    VoskDsApplyVolumePan(sound);
    return 1;
}

int VoskDsSoundSetLoop(VoskSound* handle, int flag)
{
    // Needs no lock because the mixer reads playingLoop, not this field.
    VoskDsSoundOf(handle)->loop = flag != 0;
    return 1;
}

int VoskDsSoundPosition(VoskSound* handle)
{
    VoskDsSound* sound = VoskDsSoundOf(handle);
    VoskDsLock lock(sound->driver);
    return (int)(sound->cursor >> 32);
}

int VoskDsSoundWrite(VoskSound* handle, int count, const uint8_t* bytes, int position)
{
    VoskDsSound* sound = VoskDsSoundOf(handle);
    VoskDsLock lock(sound->driver);
    return VoskSampleWrite(sound->sample, count, bytes, position);
}

} // namespace

int VoskDsDecibels(int value)
{
    if (value < 0)
        return -10000;
    if (value > 32767)
        return 0;
    const auto& table = VoskDsTable();
    // The upper bits pick the entry and the low 5 the way to the next one. 16400 gives i = 512, j
    // = 16, between -602 and -600, so -601.
    int i = value >> 5;
    int j = value & 31;
    return table[i] + (((table[i + 1] - table[i]) * j) >> 5);
}

VoskAudio* VoskDsOpenDetached(int deviceRate)
{
    if (deviceRate <= 0)
        return nullptr;
    // With device 0 the locks do nothing, so the caller must not mix and change sounds from
    // different threads at once.
    auto* driver = new (std::nothrow) VoskDsDriver{};
    if (driver)
        driver->deviceRate = deviceRate;
    return driver;
}

void VoskDsMix(VoskAudio* handle, int16_t* out, int frames)
{
    auto* driver = static_cast<VoskDsDriver*>(handle);
    constexpr int Chunk = 512;
    float accumulator[2 * Chunk];
    while (frames > 0) {
        // Working in pieces keeps the stack buffer fixed however many frames are asked for.
        int count = std::min(frames, Chunk);
        std::fill(accumulator, accumulator + 2 * count, 0.0f);
        for (VoskDsSound* sound = driver->sounds; sound; sound = sound->next)
            if (sound->playing)
                VoskDsMixSound(sound, driver->deviceRate, accumulator, count);
        // Scales -128..127 to the 16-bit range; several loud sounds together are cut at the limits
        // instead of wrapping round.
        for (int i = 0; i < 2 * count; ++i)
            out[i] = (int16_t)std::clamp(std::lrintf(accumulator[i] * 256.0f), -32768L, 32767L);
        out += 2 * count;
        frames -= count;
    }
}

// Filled by position, so the order must follow the members of VoskAudioDriver.
const VoskAudioDriver VoskDirectSoundDriver = {
    VoskDsOpen,         VoskDsOpenReadback, VoskDsClose,          VoskDsPoll,
    VoskDsRender,       VoskDsSoundCreate,  VoskDsSoundClone,     VoskDsSoundFree,
    VoskDsSoundPlay,    VoskDsSoundStop,    VoskDsSoundSetRate,   VoskDsSoundSetVolume,
    VoskDsSoundSetPan,  VoskDsSoundSetLoop, VoskDsSoundPosition,  VoskDsSoundWrite,
};
