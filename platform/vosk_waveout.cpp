// The "waveout" driver on an SDL queue device, fed by our own mixing thread.
#include "platform/vosk_waveout.h"

#include "platform/vosk_audio.h"
#include "platform/vosk_base.h"
#include "platform/vosk_mixer.h"

#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace {

// Mixes sound in fixed fragments on a thread of its own and queues them on an SDL device, with a
// bounded number waiting ahead. Opening fills one static state and starts the thread, which mixes,
// queues and waits in turn until closing sets the stop bit and joins it. The per-sound calls go to
// the mixer under the same mutex that the thread holds while mixing. Because that state is shared
// by everything here, one device can be open at a time.
constexpr int VoskWaveOutError = 1;
constexpr int VoskWaveOutStopRequested = 2;
// A fragment queued this long ago and still not played means the device
// has stalled.
constexpr int VoskWaveOutTimeoutSleeps = 67;

// The handle returned by a successful open is the static object of this type, so closing resets it
// and never frees it.
struct VoskWaveOutState : VoskAudio {
    SDL_AudioDeviceID device;
    int subsystemStarted;
    int fragmentsWritten;
    int mixahead;
    // Bits of the two constants above. Atomic because the closing thread sets the stop bit while
    // the audio thread reads the status and may add the error bit.
    std::atomic<int> status;
    // Accumulators, then the fragment being mixed.
    void* memory;
    uint8_t* fragment;
    uint32_t fragmentBytes;
    SDL_Thread* thread;
    VoskMutex* mutex;
    VoskMixerOutput output;
};

VoskWaveOutState VoskWaveOut;

// Members are set one by one because the atomic status rules out assigning a fresh struct.
void VoskWaveOutReset()
{
    VoskWaveOut.device = 0;
    VoskWaveOut.subsystemStarted = 0;
    VoskWaveOut.fragmentsWritten = 0;
    VoskWaveOut.mixahead = 0;
    VoskWaveOut.status = 0;
    VoskWaveOut.memory = nullptr;
    VoskWaveOut.fragment = nullptr;
    VoskWaveOut.fragmentBytes = 0;
    VoskWaveOut.thread = nullptr;
    VoskWaveOut.mutex = nullptr;
    VoskWaveOut.output = VoskMixerOutput{};
}

// Holds the audio mutex, when there is one, for one sound operation.
struct VoskWaveOutLock {
    // Read once, so the destructor unlocks exactly the mutex that the constructor locked.
    VoskMutex* mutex = VoskWaveOut.mutex;
    VoskWaveOutLock()
    {
        if (mutex)
            VoskMutexLock(mutex);
    }
    ~VoskWaveOutLock()
    {
        if (mutex)
            VoskMutexUnlock(mutex);
    }
    VoskWaveOutLock(const VoskWaveOutLock&) = delete;
    VoskWaveOutLock& operator=(const VoskWaveOutLock&) = delete;
};

int SDLCALL VoskWaveOutThread(void*)
{
    VoskWaveOutState& state = VoskWaveOut;
    VoskLog("Audio thread begin\n");
    // Bytes that may remain queued before the next fragment is mixed. In stereo at 22050 Hz a
    // fragment is 688 bytes, so a mixahead of 8 keeps 7 * 688 = 4816; a mixahead of 1 keeps 0 and
    // waits for an empty queue.
    const uint32_t keep = (uint32_t)(state.mixahead - 1) * state.fragmentBytes;
    while (!(state.status & VoskWaveOutStopRequested)) {
        ++state.fragmentsWritten;
        // Held for the mixing alone, so sound calls don't wait through the queueing or the sleeps
        // below.
        VoskMutexLock(state.mutex);
        VoskMixerMixBlock(&state.output);
        VoskMutexUnlock(state.mutex);
        // SDL copies the bytes into its queue, so the one fragment buffer can be mixed into again
        // straight away.
        if (SDL_QueueAudio(state.device, state.fragment, state.fragmentBytes) != 0) {
            VoskLog("Audio thread: Write error\n");
            state.status |= VoskWaveOutError;
        }
        // The first mixahead - 1 fragments go out without a wait, to build up the lead.
        if (state.fragmentsWritten < state.mixahead)
            continue;
        // Wait until the fragment queued mixahead fragments ago has played.
        int sleeps = 0;
        while (SDL_GetQueuedAudioSize(state.device) > keep && !(state.status & VoskWaveOutStopRequested)) {
            VoskSleepFor(0, 15000);
            // 67 sleeps of 15 ms make about one second. Emptying the queue brings its size below
            // keep, which ends the wait and lets mixing resume.
            if (++sleeps == VoskWaveOutTimeoutSleeps) {
                SDL_ClearQueuedAudio(state.device);
                VoskLog("Audio thread: Timeout on fragment %d\n", state.fragmentsWritten);
                sleeps = 0;
            }
        }
    }
    VoskLog("Audio thread end\n");
    return 0;
}

// Also unwinds an open that failed after the device was opened, when the thread, mutex or memory
// may not exist yet.
void VoskWaveOutClose(VoskAudio*)
{
    VoskWaveOutState& state = VoskWaveOut;
    if (!state.device) {
        VoskLog("Can't close audio, not open\n");
        return;
    }
    VoskLog("Closing audio\n");
    if (state.thread) {
        state.status |= VoskWaveOutStopRequested;
        // The thread uses the mutex, the fragment and the device, so it must have ended before
        // they are released below.
        SDL_WaitThread(state.thread, nullptr);
    }
    VoskMutexClose(state.mutex);
    SDL_ClearQueuedAudio(state.device);
    SDL_CloseAudioDevice(state.device);
    free(state.memory);
    if (state.subsystemStarted)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Zeroes the device too, so a second close only logs and a new open is accepted.
    VoskWaveOutReset();
}

// Stereo unless the default device says it has one channel.
int VoskWaveOutFindDevice()
{
    char* name = nullptr;
    SDL_AudioSpec deviceFormat{};
    if (SDL_GetDefaultAudioInfo(&name, &deviceFormat, 0) == 0) {
        VoskLog("Found a %s\n", name ? name : "default audio device");
        SDL_free(name);
        return deviceFormat.channels == 1 ? 1 : 2;
    }
    // Without default device information these names serve the log line alone; the answer is
    // stereo whatever they are.
    const char* device = SDL_GetNumAudioDevices(0) > 0 ? SDL_GetAudioDeviceName(0, 0) : nullptr;
    const char* driver = SDL_GetCurrentAudioDriver();
    VoskLog("Found a %s\n", device ? device : driver ? driver : "default audio device");
    return 2;
}

VoskAudio* VoskWaveOutOpen(VoskWindow*)
{
    VoskWaveOutState& state = VoskWaveOut;
    VoskLog("Opening waveOut audio...\n");
    if (state.device) {
        VoskLog("Audio already open\n");
        return nullptr;
    }
    VoskWaveOutReset();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        VoskLog("No audio device\n");
        return nullptr;
    }
    int channels = VoskWaveOutFindDevice();

    VoskWaveOutSettings settings = VoskWaveOutSettingsFrom(
        VoskOptionInt("sound-channels", 16), VoskOptionInt("sound-rate", 22050), VoskOptionInt("sound-mixahead", 125));
    VoskLog("Waveout rate: %d\n", settings.rate);
    VoskLog("Waveout channels: %d\n", settings.audibleLimit);
    VoskLog("Waveout mixahead: %d\n", settings.mixahead * 1000 / 64);

    SDL_AudioSpec want{};
    want.freq = settings.rate;
    // One byte per sample: fragmentBytes below has no sample-size factor, and output.sixteenBit
    // has to stay 0 to match.
    want.format = AUDIO_U8;
    want.channels = (Uint8)channels;
    want.samples = 1;
    // Finds the largest power of two not above the fragment's frames: 344 gives 256.
    while (want.samples * 2 <= settings.frames)
        want.samples *= 2;
    SDL_AudioSpec have{};
    // No format changes are allowed, so SDL converts if the hardware differs and the queue takes
    // exactly the format in want.
    state.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!state.device) {
        VoskLog("Can't open waveOut\n");
        // subsystemStarted isn't set yet and VoskWaveOutClose would stop at the missing device, so
        // the subsystem is released here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    state.subsystemStarted = 1;
    state.mixahead = settings.mixahead;
    state.fragmentBytes = (uint32_t)(settings.frames * channels);

    // One 32-bit accumulator per frame and channel. Stereo with 344 frames takes 2752 bytes, and
    // the 688-byte fragment follows; putting the accumulators first keeps them aligned.
    size_t accumulatorBytes = (size_t)settings.frames * 4 * channels;
    state.memory = malloc(accumulatorBytes + state.fragmentBytes);
    if (!state.memory) {
        VoskLog("malloc() failed\n");
        VoskWaveOutClose(&state);
        return nullptr;
    }
    auto* memory = static_cast<uint8_t*>(state.memory);
    state.fragment = memory + accumulatorBytes;
    VoskMixerOutput& output = state.output;
    output.buffer = state.fragment;
    output.left = reinterpret_cast<int32_t*>(memory);
    output.right = channels == 2 ? reinterpret_cast<int32_t*>(memory + (size_t)settings.frames * 4) : nullptr;
    output.audibleLimit = settings.audibleLimit;
    output.stereo = channels == 2;
    output.rate = settings.rate;
    output.frames = settings.frames;
    output.sixteenBit = 0;

    state.mutex = VoskMutexCreate();
    if (!state.mutex) {
        VoskLog("Can't create mutex\n");
        VoskWaveOutClose(&state);
        return nullptr;
    }
    // Comes after every field is filled in, because the thread reads the state as soon as it
    // starts.
    state.thread = SDL_CreateThread(VoskWaveOutThread, "waveout", nullptr);
    if (!state.thread) {
        VoskLog("Can't create thread\n");
        VoskWaveOutClose(&state);
        return nullptr;
    }
    // SDL opens devices paused, so playback begins only once there is a thread to feed it.
    SDL_PauseAudioDevice(state.device, 0);
    VoskLog("Audio opened!\n");
    return &state;
}

VoskAudio* VoskWaveOutOpenReadback(VoskWindow*, int, int) { return nullptr; }
int VoskWaveOutPoll(VoskAudio*) { return 1; }
const uint8_t* VoskWaveOutRender(VoskAudio*) { return nullptr; }

// Valid only for sounds made by this driver, which come from the mixer's create and clone calls.
VoskMixerVoice* VoskWaveOutVoice(VoskSound* sound) { return static_cast<VoskMixerVoice*>(sound); }

VoskSound* VoskWaveOutCreate(VoskAudio* handle, int length, const uint8_t* samples, int rate)
{
    VoskWaveOutLock lock;
    return VoskMixerCreate(&static_cast<VoskWaveOutState*>(handle)->output, length, samples, rate);
}

VoskSound* VoskWaveOutClone(VoskSound* sound)
{
    VoskWaveOutLock lock;
    return VoskMixerClone(VoskWaveOutVoice(sound));
}

void VoskWaveOutFree(VoskSound* sound)
{
    VoskWaveOutLock lock;
    VoskMixerFree(VoskWaveOutVoice(sound));
}

int VoskWaveOutPlay(VoskSound* sound)
{
    VoskWaveOutLock lock;
    return VoskMixerPlay(VoskWaveOutVoice(sound));
}

int VoskWaveOutStop(VoskSound* sound)
{
    VoskWaveOutLock lock;
    return VoskMixerStop(VoskWaveOutVoice(sound));
}

int VoskWaveOutSetRate(VoskSound* sound, int rate)
{
    VoskWaveOutLock lock;
    return VoskMixerSetRate(VoskWaveOutVoice(sound), rate);
}

int VoskWaveOutSetVolume(VoskSound* sound, int volume)
{
    VoskWaveOutLock lock;
    return VoskMixerSetVolume(VoskWaveOutVoice(sound), volume);
}

int VoskWaveOutSetPan(VoskSound* sound, int pan)
{
    VoskWaveOutLock lock;
    return VoskMixerSetPan(VoskWaveOutVoice(sound), pan);
}

int VoskWaveOutSetLoop(VoskSound* sound, int flag)
{
    VoskWaveOutLock lock;
    return VoskMixerSetLoop(VoskWaveOutVoice(sound), flag);
}

int VoskWaveOutPosition(VoskSound* sound)
{
    VoskWaveOutLock lock;
    return VoskMixerPosition(VoskWaveOutVoice(sound));
}

int VoskWaveOutWrite(VoskSound* sound, int count, const uint8_t* bytes, int position)
{
    VoskWaveOutLock lock;
    return VoskMixerWrite(VoskWaveOutVoice(sound), count, bytes, position);
}

} // namespace

VoskWaveOutSettings VoskWaveOutSettingsFrom(int soundChannels, int soundRate, int soundMixaheadMs)
{
    if (soundRate < 8000 || soundRate > 192000) {
        VoskLog("unrecognized setting for sound-rate\n");
        soundRate = 22050;
    }
    // 125 ms gives 125 * 64 / 1000 = 8 fragments. 10 ms gives 0, raised to 1, and 1000 ms gives
    // 64, cut to 32. The 64-bit product can't overflow for any int.
    int64_t mixahead = std::clamp<int64_t>((int64_t)soundMixaheadMs * 64 / 1000, 1, 32);
    return {soundChannels, soundRate, soundRate / 64, (int)mixahead};
}

// The entries are positional, so their order must follow the fields of VoskAudioDriver.
const VoskAudioDriver VoskWaveOutDriver = {
    VoskWaveOutOpen,   VoskWaveOutOpenReadback, VoskWaveOutClose,    VoskWaveOutPoll,
    VoskWaveOutRender, VoskWaveOutCreate,       VoskWaveOutClone,    VoskWaveOutFree,
    VoskWaveOutPlay,   VoskWaveOutStop,         VoskWaveOutSetRate,  VoskWaveOutSetVolume,
    VoskWaveOutSetPan, VoskWaveOutSetLoop,      VoskWaveOutPosition, VoskWaveOutWrite,
};
