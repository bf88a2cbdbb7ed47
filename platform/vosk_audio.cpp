// Audio driver selection and the forwarding entry points.
#include "platform/vosk_audio.h"

#include "platform/vosk_base.h"

namespace {

// Holds the one current driver with the handle it opened, and routes calls to it. Opening sets the
// two together and closing clears them together. Each poll, render or sound call first asks
// VoskAudioDriverFor whether its handle or sound fits the current driver, and returns 0 or null,
// or just returns, when it does not.
const VoskAudioDriver* VoskAudioCurrent;
VoskAudio* VoskAudioCurrentHandle;

VoskSoundKind VoskAudioKindOf(const VoskAudioDriver* driver)
{
    // The waveout and read-back drivers share the Mixer kind, so a sound made under one also
    // passes the kind test under the other.
    return driver == &VoskDirectSoundDriver ? VoskSoundKind::DirectSound : VoskSoundKind::Mixer;
}

// The current driver when the sound is of its kind. Handing a sound to a
// driver of another kind would misread its record.
const VoskAudioDriver* VoskAudioDriverFor(VoskSound* sound)
{
    if (!VoskAudioCurrent || !sound || sound->kind != VoskAudioKindOf(VoskAudioCurrent))
        return nullptr;
    return VoskAudioCurrent;
}

// Handles are matched by address against the one the current driver returned, so a handle from an
// earlier open is refused unless it has the same address.
const VoskAudioDriver* VoskAudioDriverFor(VoskAudio* handle)
{
    if (!VoskAudioCurrent || !handle || handle != VoskAudioCurrentHandle)
        return nullptr;
    return VoskAudioCurrent;
}

// The current pair changes only after open succeeds, so a failed try leaves VoskAudioOpen free to
// go on to the next driver.
int VoskAudioTry(const VoskAudioDriver* driver, VoskWindow* window)
{
    VoskAudio* handle = driver->open(window);
    if (!handle)
        return 0;
    VoskAudioCurrent = driver;
    VoskAudioCurrentHandle = handle;
    return 1;
}

} // namespace

VoskAudio* VoskAudioOpen(VoskWindow* window)
{
    if (VoskAudioCurrent)
        return nullptr;
    if (VoskOptionBool("dsnd", 1) && VoskAudioTry(&VoskDirectSoundDriver, window))
        return VoskAudioCurrentHandle;
    if (VoskOptionBool("waveout", 1) && VoskAudioTry(&VoskWaveOutDriver, window))
        return VoskAudioCurrentHandle;
    return nullptr;
}

// A refused format leaves the current driver running, but a failed openReadback does not bring the
// closed one back: null is returned and no driver is current.
VoskAudio* VoskAudioOpenReadback(VoskWindow* window, int rate, int framesPerBlock)
{
    if (!VoskReadbackFormatOk(rate, framesPerBlock))
        return nullptr;
    // Two drivers alive at once would mix the same voices from two threads.
    if (VoskAudioCurrent)
        VoskAudioClose(VoskAudioCurrentHandle);
    VoskAudio* handle = VoskReadbackDriver.openReadback(window, rate, framesPerBlock);
    if (handle) {
        VoskAudioCurrent = &VoskReadbackDriver;
        VoskAudioCurrentHandle = handle;
    }
    return handle;
}

void VoskAudioClose(VoskAudio* handle)
{
    const VoskAudioDriver* driver = VoskAudioDriverFor(handle);
    if (!driver)
        return;
    // Cleared before the driver shuts down, so an entry point reached during close finds no driver
    // and does nothing. The local copy of driver is what makes the last call possible.
    VoskAudioCurrent = nullptr;
    VoskAudioCurrentHandle = nullptr;
    driver->close(handle);
}

const VoskAudioDriver* VoskAudioCurrentDriver() { return VoskAudioCurrent; }

int VoskAudioPoll(VoskAudio* handle)
{
    const VoskAudioDriver* driver = VoskAudioDriverFor(handle);
    return driver ? driver->poll(handle) : 0;
}

const uint8_t* VoskAudioRender(VoskAudio* handle)
{
    const VoskAudioDriver* driver = VoskAudioDriverFor(handle);
    return driver ? driver->render(handle) : nullptr;
}

VoskSound* VoskSoundCreate(VoskAudio* handle, int length, const uint8_t* samples, int rate)
{
    const VoskAudioDriver* driver = VoskAudioDriverFor(handle);
    return driver ? driver->soundCreate(handle, length, samples, rate) : nullptr;
}

VoskSound* VoskSoundClone(VoskSound* sound)
{
    const VoskAudioDriver* driver = VoskAudioDriverFor(sound);
    return driver ? driver->soundClone(sound) : nullptr;
}

// Reaches the driver only while one of the sound's kind is current. After VoskAudioClose, with
// nothing opened since, this returns without touching the sound.
void VoskSoundFree(VoskSound* sound)
{
    if (const VoskAudioDriver* driver = VoskAudioDriverFor(sound))
        driver->soundFree(sound);
}

int VoskSoundPlay(VoskSound* sound)
{
    const VoskAudioDriver* driver = VoskAudioDriverFor(sound);
    return driver ? driver->soundPlay(sound) : 0;
}

int VoskSoundStop(VoskSound* sound)
{
    const VoskAudioDriver* driver = VoskAudioDriverFor(sound);
    return driver ? driver->soundStop(sound) : 0;
}

int VoskSoundSetRate(VoskSound* sound, int rate)
{
    const VoskAudioDriver* driver = VoskAudioDriverFor(sound);
    return driver ? driver->soundSetRate(sound, rate) : 0;
}

int VoskSoundSetVolume(VoskSound* sound, int volume)
{
    const VoskAudioDriver* driver = VoskAudioDriverFor(sound);
    return driver ? driver->soundSetVolume(sound, volume) : 0;
}

int VoskSoundSetPan(VoskSound* sound, int pan)
{
    const VoskAudioDriver* driver = VoskAudioDriverFor(sound);
    return driver ? driver->soundSetPan(sound, pan) : 0;
}

int VoskSoundSetLoop(VoskSound* sound, int flag)
{
    const VoskAudioDriver* driver = VoskAudioDriverFor(sound);
    return driver ? driver->soundSetLoop(sound, flag) : 0;
}

// A result of 0 is ambiguous: it is the offset of the sound's first byte as well as the answer
// when no fitting driver is current.
int VoskSoundPosition(VoskSound* sound)
{
    const VoskAudioDriver* driver = VoskAudioDriverFor(sound);
    return driver ? driver->soundPosition(sound) : 0;
}

int VoskSoundWrite(VoskSound* sound, int count, const uint8_t* bytes, int position)
{
    const VoskAudioDriver* driver = VoskAudioDriverFor(sound);
    return driver ? driver->soundWrite(sound, count, bytes, position) : 0;
}
