// Software mixer: voices in per-level lists, table lookup and addition per
// frame, fixed-point stepping through the samples.
#include "platform/vosk_mixer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Heads of the left (0) and right (1) half lists, one per target level,
// newest at the head; shared by every voice of the process.
VoskMixerHalf* VoskMixerHeads[2][VoskMixerLevels];
// Row L: the signed value of each sample byte at level L; row 0 is silence.
int8_t VoskMixerTable[VoskMixerLevels][256];
bool VoskMixerReady;

// Row 0 keeps its zero start values. The distance from 128 is cut by one before scaling, so bytes
// 127 to 129 are silent on every row. At level 31 byte 0 becomes -(127 * 31 / 32) = -123 and byte
// 255 becomes 126 * 31 / 32 = 122.
void VoskMixerSetUp()
{
    if (VoskMixerReady)
        return;
    for (int level = 1; level < VoskMixerLevels; ++level)
        for (int byte = 0; byte < 256; ++byte) {
            int s = byte - 128;
            int magnitude = s == 0 ? 0 : ((s < 0 ? -s : s) - 1) * level / 32;
            VoskMixerTable[level][byte] = (int8_t)(s < 0 ? -magnitude : magnitude);
        }
    VoskMixerReady = true;
}

// How far a voice moves per output frame: whole + fraction / 2^32 samples. The rates are kept
// beside it for frame counts free of the fraction's rounding.
struct VoskMixerStepping {
    uint32_t whole;
    uint32_t fraction; // added to a 32-bit fraction each frame
    uint32_t sampleRate;
    uint32_t outputRate;
};

// Both rates must be above zero, which VoskMixerCreate and VoskMixerSetRate see to. From 33075 to
// 22050 the result is whole 1 and fraction 11025 * 2 * 97391 = 2147471550, just under half of
// 2^32. The fraction must round down: a step above the true ratio could run past the end that
// VoskMixerSegmentFrames works out.
VoskMixerStepping VoskMixerStepOf(const VoskMixerVoice* voice)
{
    uint32_t r = (uint32_t)voice->sampleRate;
    uint32_t R = (uint32_t)voice->outputRate;
    return {r / R, (uint32_t)((uint64_t)(r % R) * 2 * (0x80000000u / R)), r, R};
}

// Output frames that stay within the samples from a position with samplesLeft
// samples before the end. The last sample is reached but not played.
uint64_t VoskMixerSegmentFrames(uint32_t samplesLeft, const VoskMixerStepping& step)
{
    // With 100 samples left and rates 33075 and 22050 this is 99 * 22050 / 33075 = 66 frames,
    // which move at most 99 samples. The test for zero keeps samplesLeft - 1 from wrapping round.
    return samplesLeft ? (uint64_t)(samplesLeft - 1) * step.outputRate / step.sampleRate : 0;
}

// Adds count frames at one level and moves position and fraction on. The end of the samples is not
// checked, so count must not exceed what VoskMixerSegmentFrames gives for this position.
void VoskMixerRun(const int8_t* row, const uint8_t* samples, uint32_t& position, uint32_t& fraction,
                  const VoskMixerStepping& step, int32_t* accumulator, uint32_t count)
{
    uint32_t pos = position;
    // At equal rates the fraction cannot change, so it is not written back.
    if (step.whole == 1 && step.fraction == 0) {
        for (uint32_t i = 0; i < count; ++i)
            accumulator[i] += row[samples[pos + i]];
        position = pos + count;
        return;
    }
    uint32_t frac = fraction;
    for (uint32_t i = 0; i < count; ++i) {
        accumulator[i] += row[samples[pos]];
        // The 64-bit sum keeps the carry: 0x80000000 added to itself gives 2^32, whose upper half
        // moves pos one sample further.
        uint64_t sum = (uint64_t)frac + step.fraction;
        frac = (uint32_t)sum;
        pos += step.whole + (uint32_t)(sum >> 32);
    }
    position = pos;
    fraction = frac;
}

// The half must still have the targetLevel it was linked under, because that picks the head to
// correct.
void VoskMixerUnlinkHalf(VoskMixerHalf* half, int side)
{
    VoskMixerHalf** head = &VoskMixerHeads[side][half->targetLevel];
    if (half->prev)
        half->prev->next = half->next;
    else if (*head == half)
        *head = half->next;
    if (half->next)
        half->next->prev = half->prev;
    half->next = half->prev = nullptr;
}

void VoskMixerLinkHalf(VoskMixerHalf* half, int side)
{
    VoskMixerHalf** head = &VoskMixerHeads[side][half->targetLevel];
    half->prev = nullptr;
    half->next = *head;
    if (*head)
        (*head)->prev = half;
    *head = half;
}

// Mono voices enter only the left lists. VoskMixerFlagLinked is left to the callers, who must not
// link a voice twice, since that would tie the list into a ring.
void VoskMixerLink(VoskMixerVoice* voice)
{
    VoskMixerLinkHalf(&voice->left, 0);
    if (voice->flags & VoskMixerFlagStereo)
        VoskMixerLinkHalf(&voice->right, 1);
}

void VoskMixerUnlink(VoskMixerVoice* voice)
{
    VoskMixerUnlinkHalf(&voice->left, 0);
    if (voice->flags & VoskMixerFlagStereo)
        VoskMixerUnlinkHalf(&voice->right, 1);
}

// At full volume a centred voice gets 32767 * 32767 >> 26 = 15 on the left and also 15 on the
// right; one fully left gets 65535 * 32767 >> 26 = 31 and 0. The largest product stays below 2^31.
// A linked voice must be unlinked first, as these levels choose its lists.
void VoskMixerApplyLevels(VoskMixerVoice* voice)
{
    uint32_t volume = (uint32_t)voice->volume;
    int32_t pan = (voice->flags & VoskMixerFlagStereo) ? voice->pan : -32768;
    voice->left.targetLevel = (uint8_t)(((uint32_t)(32767 - pan) * volume) >> 26);
    voice->right.targetLevel = (uint8_t)(((uint32_t)(pan + 32768) * volume) >> 26);
}

// Mixes one half into its accumulator for one block. A level change and a
// restart wait until the waveform crosses zero, so neither clicks.
void VoskMixerMixVoice(VoskMixerHalf* half, int32_t* accumulator, uint32_t frames, int audible)
{
    VoskMixerVoice* voice = half->voice;
    const uint8_t* samples = VoskSampleBytes(voice->sample);
    const uint32_t length = (uint32_t)voice->sample->length;
    const VoskMixerStepping step = VoskMixerStepOf(voice);
    uint32_t pos = half->position < length ? half->position : 0;
    uint32_t frac = half->fraction;
    uint32_t done = 0;
    // A stopping voice, or one beyond the budget, heads for level 0 like for any other new level.
    int aim = audible && !(voice->flags & VoskMixerFlagStop) ? half->targetLevel : 0;

    // A half that is silent now has nothing to finish and skips this wait.
    if (half->currentLevel != 0 && (half->currentLevel != aim || (voice->flags & VoskMixerFlagRestart))) {
        // Carry on at the old level up to the sign change, the fraction
        // kept in 31 bits.
        const int8_t* row = VoskMixerTable[half->currentLevel];
        uint64_t segment = VoskMixerSegmentFrames(length - pos, step);
        uint32_t count = (uint32_t)std::min<uint64_t>(segment, frames);
        // Sample bytes from 128 up have the top bit set, so a change of this bit marks the
        // crossing.
        uint8_t sign = samples[pos] & 0x80;
        uint32_t fraction31 = frac >> 1;
        // The step is always even, so halving it loses nothing. Two 31-bit parts add up within 32
        // bits, which leaves the top bit as the carry into pos.
        uint32_t step31 = step.fraction >> 1;
        while (done < count && (samples[pos] & 0x80) == sign) {
            accumulator[done++] += row[samples[pos]];
            fraction31 += step31;
            pos += step.whole + (fraction31 >> 31);
            fraction31 &= 0x7FFFFFFF;
        }
        frac = fraction31 << 1;
        if (done == segment && segment < frames) {
            // The samples ended before the waveform crossed zero.
            pos = 0;
            frac = 0;
            if (!(voice->flags & VoskMixerFlagLoop))
                voice->flags |= VoskMixerFlagStop;
        }
    }

    // If the block was used up without a sign change, the wait ends here and the next block begins
    // at the new level.
    half->currentLevel = (uint8_t)aim;
    // The flag is left set because the voice's other half has yet to see it; VoskMixerMixBlock
    // clears it after the mixing.
    if (voice->flags & VoskMixerFlagRestart) {
        pos = 0;
        frac = 0;
    }
    if (!(voice->flags & VoskMixerFlagStop) && done < frames) {
        // At a ratio of 3 / 2, 512 frames move 768 samples. A sound that is not heard still
        // reaches its end and stops on time.
        if (aim == 0) {
            // Silent halves only move on, whole samples at a time.
            uint64_t to = pos + (uint64_t)(frames - done) * step.sampleRate / step.outputRate;
            frac = 0;
            if (to >= length) {
                if (voice->flags & VoskMixerFlagLoop) {
                    to %= length;
                } else {
                    voice->flags |= VoskMixerFlagStop;
                    to = 0;
                }
            }
            pos = (uint32_t)to;
        } else {
            const int8_t* row = VoskMixerTable[aim];
            // Each pass plays up to the last sample. A loop keeps its fraction when it wraps, and
            // the rate limit in VoskMixerSetRate gives a pass from the start at least one frame,
            // so this always finishes.
            while (done < frames) {
                uint32_t left = frames - done;
                uint64_t segment = VoskMixerSegmentFrames(length - pos, step);
                uint32_t count = (uint32_t)std::min<uint64_t>(segment, left);
                VoskMixerRun(row, samples, pos, frac, step, accumulator + done, count);
                done += count;
                if (count < left) {
                    // End of the samples: a loop goes on from the start.
                    pos = 0;
                    if (!(voice->flags & VoskMixerFlagLoop)) {
                        voice->flags |= VoskMixerFlagStop;
                        frac = 0;
                        break;
                    }
                }
            }
        }
    }
    half->position = pos < length ? pos : 0;
    half->fraction = frac;
}

// Clamping comes before scaling, so loud sums flatten instead of wrapping: 200 becomes 127, which
// is 32512 in 16 bits and 255 in unsigned 8 bits. Stereo output alternates left and right; mono
// reads the left accumulator alone.
template <typename T>
void VoskMixerConvert(const VoskMixerOutput* output, T* out, int lowest, int highest, int scale)
{
    const uint32_t frames = (uint32_t)output->frames;
    const int offset = sizeof(T) == 1 ? 128 : 0;
    if (output->stereo) {
        for (uint32_t i = 0; i < frames; ++i) {
            out[2 * i] = (T)(std::clamp(output->left[i], lowest, highest) * scale + offset);
            out[2 * i + 1] = (T)(std::clamp(output->right[i], lowest, highest) * scale + offset);
        }
    } else {
        for (uint32_t i = 0; i < frames; ++i)
            out[i] = (T)(std::clamp(output->left[i], lowest, highest) * scale + offset);
    }
}

} // namespace

// Fills the table if no voice has done so yet. A level or byte out of range gives 0.
int VoskMixerLevelValue(int level, int byte)
{
    VoskMixerSetUp();
    if (level < 0 || level >= VoskMixerLevels || byte < 0 || byte > 255)
        return 0;
    return VoskMixerTable[level][byte];
}

// Copies the samples at the output's rate, so a new voice steps one sample per frame and the
// caller's buffer is no longer needed. The voice is not in the lists until VoskMixerPlay.
VoskMixerVoice* VoskMixerCreate(const VoskMixerOutput* output, int length, const uint8_t* samples, int rate)
{
    if (!output || output->rate <= 0 || length <= 0 || !samples || rate < 0)
        return nullptr;
    // 1000 samples at 11025 become 2000 for an output at 22050. Rate 0 takes the samples
    // unchanged.
    int64_t n = rate ? (int64_t)length * output->rate / rate : length;
    // Below two samples a voice could never advance.
    if (n < 2 || n > VoskSampleMaxLength)
        return nullptr;
    VoskMixerSetUp();
    VoskSample* sample = VoskSampleCreate(n);
    if (!sample)
        return nullptr;
    auto* voice = new (std::nothrow) VoskMixerVoice{};
    if (!voice) {
        VoskSampleRelease(sample);
        return nullptr;
    }
    // Nearest earlier source sample: source index floor(i * length / n).
    uint8_t* out = VoskSampleBytes(sample);
    // Adding quotient and remainder avoids a division per sample. For length 3 and n 6 the parts
    // are 0 and 3, and the source indices run 0, 0, 1, 1, 2, 2.
    const int64_t whole = length / n;
    const int64_t part = length % n;
    int64_t source = 0;
    int64_t remainder = 0;
    for (int64_t i = 0; i < n; ++i) {
        out[i] = samples[source];
        source += whole;
        remainder += part;
        if (remainder >= n) {
            remainder -= n;
            ++source;
        }
    }
    voice->kind = VoskSoundKind::Mixer;
    voice->left.voice = voice;
    voice->right.voice = voice;
    voice->outputRate = output->rate;
    voice->sampleRate = output->rate;
    voice->flags = output->stereo ? VoskMixerFlagStereo : 0;
    voice->sample = sample;
    voice->volume = 32767;
    voice->pan = output->stereo ? 0 : -32768;
    // Needs flags, volume and pan, so it comes after them.
    VoskMixerApplyLevels(voice);
    return voice;
}

// The clone shares the sample under a reference of its own and keeps volume, pan, rate and loop.
// It starts outside the lists even when the original is playing.
VoskMixerVoice* VoskMixerClone(VoskMixerVoice* voice)
{
    auto* clone = new (std::nothrow) VoskMixerVoice(*voice);
    if (!clone)
        return nullptr;
    clone->flags &= (uint8_t)~(VoskMixerFlagLinked | VoskMixerFlagRestart | VoskMixerFlagStop);
    for (VoskMixerHalf* half : {&clone->left, &clone->right}) {
        // The copied pointers still lead to the original and its neighbours in the lists;
        // unlinking through them would damage those lists.
        half->voice = clone;
        half->next = half->prev = nullptr;
        half->currentLevel = 0;
    }
    VoskSampleRetain(clone->sample);
    return clone;
}

void VoskMixerFree(VoskMixerVoice* voice)
{
    if (!voice)
        return;
    // The lists point into the voice itself, so it has to leave them before it is deleted.
    if (voice->flags & VoskMixerFlagLinked)
        VoskMixerUnlink(voice);
    VoskSampleRelease(voice->sample);
    delete voice;
}

// Also cancels a stop that is still pending. A voice already in the lists keeps its place and only
// restarts.
int VoskMixerPlay(VoskMixerVoice* voice)
{
    voice->flags |= VoskMixerFlagRestart;
    voice->flags &= (uint8_t)~VoskMixerFlagStop;
    if (!(voice->flags & VoskMixerFlagLinked)) {
        VoskMixerLink(voice);
        voice->flags |= VoskMixerFlagLinked;
    }
    return 1;
}

// Only asks for the stop: the next VoskMixerMixBlock brings the voice down and takes it out of the
// lists.
int VoskMixerStop(VoskMixerVoice* voice)
{
    voice->flags |= VoskMixerFlagStop;
    return 1;
}

int VoskMixerSetRate(VoskMixerVoice* voice, int rate)
{
    if (rate <= 0)
        return 0;
    // Above this one output frame would step over the whole sound, and a
    // looping voice could never finish its block.
    int64_t highest = std::min<int64_t>(0x7FFFFFFF, (int64_t)(voice->sample->length - 1) * voice->outputRate);
    voice->sampleRate = (int32_t)std::min<int64_t>(rate, highest);
    return 1;
}

int VoskMixerSetVolume(VoskMixerVoice* voice, int volume)
{
    voice->volume = std::clamp(volume, 0, 32767);
    // The target level decides the list, so a playing voice is taken out under its old level and
    // put back under the new one.
    bool linked = voice->flags & VoskMixerFlagLinked;
    if (linked)
        VoskMixerUnlink(voice);
    VoskMixerApplyLevels(voice);
    if (linked)
        VoskMixerLink(voice);
    return 1;
}

int VoskMixerSetPan(VoskMixerVoice* voice, int pan)
{
    voice->pan = (voice->flags & VoskMixerFlagStereo) ? std::clamp(pan, -32768, 32767) : -32768;
    // Setting the current volume again works out both levels from the new pan and moves the halves
    // to their lists.
    return VoskMixerSetVolume(voice, voice->volume);
}

int VoskMixerSetLoop(VoskMixerVoice* voice, int flag)
{
    if (flag & 1)
        voice->flags |= VoskMixerFlagLoop;
    else
        voice->flags &= (uint8_t)~VoskMixerFlagLoop;
    return 1;
}

// Gives the left half's position, which the right one follows. It is 0 while a restart is pending,
// as the stored position then belongs to the earlier run.
int VoskMixerPosition(VoskMixerVoice* voice)
{
    if ((voice->flags & VoskMixerFlagLinked) && !(voice->flags & VoskMixerFlagRestart))
        return (int)voice->left.position;
    return 0;
}

int VoskMixerWrite(VoskMixerVoice* voice, int count, const uint8_t* bytes, int position)
{
    return VoskSampleWrite(voice->sample, count, bytes, position);
}

void VoskMixerMixBlock(VoskMixerOutput* output)
{
    const uint32_t frames = output->frames > 0 ? (uint32_t)output->frames : 0;
    const bool stereo = output->stereo;
    memset(output->left, 0, frames * sizeof(int32_t));
    if (stereo)
        memset(output->right, 0, frames * sizeof(int32_t));

    // Loudest first, left and right halves in turn, until the budget of
    // audible halves is spent; the rest only advance.
    int budget = output->audibleLimit;
    // The budget counts halves, not voices, so a stereo voice can use two. Level 0 halves use
    // none.
    for (int level = VoskMixerLevels - 1; level >= 0; --level) {
        VoskMixerHalf* left = VoskMixerHeads[0][level];
        VoskMixerHalf* right = stereo ? VoskMixerHeads[1][level] : nullptr;
        // The lists stay as they are during this walk: mixing only sets the stop flag, and
        // unlinking waits for the second pass.
        while (left || right) {
            if (left) {
                int audible = budget > 0 && level > 0;
                budget -= audible;
                VoskMixerMixVoice(left, output->left, frames, audible);
                left = left->next;
            }
            if (right) {
                int audible = budget > 0 && level > 0;
                budget -= audible;
                VoskMixerMixVoice(right, output->right, frames, audible);
                right = right->next;
            }
        }
    }

    // The left half leads: the right half follows its position, and stopped
    // voices leave the lists.
    for (int level = VoskMixerLevels - 1; level >= 0; --level) {
        VoskMixerHalf* next;
        for (VoskMixerHalf* half = VoskMixerHeads[0][level]; half; half = next) {
            // Fetched beforehand because unlinking clears the half's own next pointer.
            next = half->next;
            VoskMixerVoice* voice = half->voice;
            voice->flags &= (uint8_t)~VoskMixerFlagRestart;
            voice->right.position = half->position;
            voice->right.fraction = half->fraction;
            if (voice->flags & VoskMixerFlagStop) {
                VoskMixerUnlink(voice);
                voice->flags &= (uint8_t)~(VoskMixerFlagStop | VoskMixerFlagLinked);
            }
        }
    }

    if (output->sixteenBit)
        VoskMixerConvert(output, static_cast<int16_t*>(output->buffer), -127, 127, 256);
    else
        VoskMixerConvert(output, static_cast<uint8_t*>(output->buffer), -128, 127, 1);
}
