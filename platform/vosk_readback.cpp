// The read-back driver: plays nothing, mixes one block of 8-bit stereo into
// memory whenever the game asks, so recorded sound keeps step with the
// simulation however slowly frames are drawn.
#include "platform/vosk_audio.h"
#include "platform/vosk_base.h"
#include "platform/vosk_mixer.h"

#include <cstdlib>

namespace {

// Mixes sound into a block of memory on request and hands out a pointer to it, with no audio
// device behind it. All calls work on the one static output below: opening allocates its memory,
// rendering and creating sounds return null without it, and closing frees and zeroes it. Calls on
// a sound cast it to a mixer voice and go straight to the mixer, and the table at the end offers
// the whole as a driver.
struct VoskReadbackState : VoskAudio {
    VoskMixerOutput output;
    // Left and right accumulators (4 bytes a frame each), then the block.
    void* memory;
};

VoskReadbackState VoskReadbackOutput;

// The cast holds only for sounds made by this driver's create and clone, which come from the
// mixer; a sound of another kind must not get here.
VoskMixerVoice* VoskReadbackVoice(VoskSound* sound) { return static_cast<VoskMixerVoice*>(sound); }

// Null, since this driver has no live output; it opens through VoskReadbackOpen alone.
VoskAudio* VoskReadbackOpenLive(VoskWindow*) { return nullptr; }

// Ignores its argument and does no harm when nothing is open, as free accepts null.
void VoskReadbackClose(VoskAudio*)
{
    free(VoskReadbackOutput.memory);
    VoskReadbackOutput = VoskReadbackState{};
}

VoskAudio* VoskReadbackOpen(VoskWindow*, int rate, int frames)
{
    VoskLog("Opening readback audio...\n");
    if (!VoskReadbackFormatOk(rate, frames))
        return nullptr;
    // Frees the block of an earlier open, which would leak otherwise. A refused format returns
    // before this and leaves that output open.
    VoskReadbackClose(nullptr);
    // Ten bytes a frame: 4 for each accumulator and 2 for the 8-bit stereo block. With 1024
    // frames, right starts at byte 4096 and the block at 8192; the 32-bit parts come first so that
    // they stay aligned.
    auto* memory = static_cast<uint8_t*>(malloc((size_t)frames * 10));
    if (!memory) {
        VoskLog("Malloc failed\n");
        return nullptr;
    }
    VoskMixerOutput& output = VoskReadbackOutput.output;
    VoskReadbackOutput.memory = memory;
    output.left = reinterpret_cast<int32_t*>(memory);
    output.right = reinterpret_cast<int32_t*>(memory + (size_t)frames * 4);
    output.buffer = memory + (size_t)frames * 8;
    output.audibleLimit = VoskOptionInt("sound-channels", 16);
    output.stereo = 1;
    output.rate = rate;
    output.frames = frames;
    output.sixteenBit = 0;
    VoskLog("Audio opened!\n");
    return &VoskReadbackOutput;
}

// A block can be had at any time, as no device has to drain the last one.
int VoskReadbackPoll(VoskAudio*) { return 1; }

const uint8_t* VoskReadbackRender(VoskAudio*)
{
    if (!VoskReadbackOutput.memory)
        return nullptr;
    // Each call overwrites the same buffer, so the caller must use or copy a block before it asks
    // for the next or closes the output.
    VoskMixerMixBlock(&VoskReadbackOutput.output);
    return static_cast<const uint8_t*>(VoskReadbackOutput.output.buffer);
}

VoskSound* VoskReadbackCreate(VoskAudio*, int length, const uint8_t* samples, int rate)
{
    // The mixer needs an open output, whose rate it resamples to.
    if (!VoskReadbackOutput.memory)
        return nullptr;
    return VoskMixerCreate(&VoskReadbackOutput.output, length, samples, rate);
}

VoskSound* VoskReadbackClone(VoskSound* sound) { return VoskMixerClone(VoskReadbackVoice(sound)); }
void VoskReadbackFree(VoskSound* sound) { VoskMixerFree(VoskReadbackVoice(sound)); }
int VoskReadbackPlay(VoskSound* sound) { return VoskMixerPlay(VoskReadbackVoice(sound)); }
int VoskReadbackStop(VoskSound* sound) { return VoskMixerStop(VoskReadbackVoice(sound)); }
int VoskReadbackSetRate(VoskSound* sound, int rate) { return VoskMixerSetRate(VoskReadbackVoice(sound), rate); }
int VoskReadbackSetVolume(VoskSound* sound, int volume) { return VoskMixerSetVolume(VoskReadbackVoice(sound), volume); }
int VoskReadbackSetPan(VoskSound* sound, int pan) { return VoskMixerSetPan(VoskReadbackVoice(sound), pan); }
int VoskReadbackSetLoop(VoskSound* sound, int flag) { return VoskMixerSetLoop(VoskReadbackVoice(sound), flag); }
int VoskReadbackPosition(VoskSound* sound) { return VoskMixerPosition(VoskReadbackVoice(sound)); }

int VoskReadbackWrite(VoskSound* sound, int count, const uint8_t* bytes, int position)
{
    return VoskMixerWrite(VoskReadbackVoice(sound), count, bytes, position);
}

} // namespace

int VoskReadbackFormatOk(int rate, int framesPerBlock)
{
    if (rate > 0 && framesPerBlock > 0)
        return 1;
    VoskLog("Bad readback format: %d Hz, %d frames\n", rate, framesPerBlock);
    return 0;
}

// The entries are matched by position, so their order must follow the fields of VoskAudioDriver.
const VoskAudioDriver VoskReadbackDriver = {
    VoskReadbackOpenLive, VoskReadbackOpen,    VoskReadbackClose,     VoskReadbackPoll,
    VoskReadbackRender,   VoskReadbackCreate,  VoskReadbackClone,     VoskReadbackFree,
    VoskReadbackPlay,     VoskReadbackStop,    VoskReadbackSetRate,   VoskReadbackSetVolume,
    VoskReadbackSetPan,   VoskReadbackSetLoop, VoskReadbackPosition,  VoskReadbackWrite,
};
