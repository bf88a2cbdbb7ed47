// The "dsnd" driver's decibel laws and buffers, mixed without a device.
#include "platform/vosk_audio.h"
#include "platform/vosk_dsound.h"

#include <climits>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Calls go straight to the driver's table, so these tests need no current driver.
const VoskAudioDriver& Ds = VoskDirectSoundDriver;

// Owns a device that advances only when Mix is called, which makes positions exact. Declare it
// before its sounds: they are then destroyed first, while the device is still open.
struct Detached {
    VoskAudio* handle = VoskDsOpenDetached(44100);
    ~Detached() { Ds.close(handle); }
    std::vector<int16_t> Mix(int frames) const
    {
        // Two values a frame, left then right: out[0] and out[1] are the first frame.
        std::vector<int16_t> out(2 * frames);
        VoskDsMix(handle, out.data(), frames);
        return out;
    }
};

// Owns one sound. The byte vector is often a temporary that dies after construction, so the driver
// must not keep a pointer into it.
struct DsSound {
    VoskSound* sound;
    DsSound(VoskAudio* handle, const std::vector<uint8_t>& bytes, int rate)
        : sound(Ds.soundCreate(handle, (int)bytes.size(), bytes.data(), rate))
    {
    }
    ~DsSound() { Ds.soundFree(sound); }
    VoskDsSound* record() const { return static_cast<VoskDsSound*>(sound); }
    const uint8_t* samples() const { return VoskSampleBytes(record()->sample); }
};

// Byte 128 is silence and 255 the highest level: (255 - 128) * 256 = 32512, the peak seen in the
// mixes below.
std::vector<uint8_t> Constant(int length, uint8_t byte) { return std::vector<uint8_t>(length, byte); }

} // namespace

TEST(VoskDs, DecibelTable)
{
    struct Case {
        int value, hundredths;
    };
    // Hundredths of a decibel below 32767: 16384 is half, 2000 * log10(0.5) = -602. Larger values
    // give 0, and zero or less gives the floor of -10000. Between the powers of two the results
    // can lie under the true curve: 31 gives -6145 where the logarithm gives about -6048, so a
    // plain formula would fail here.
    const Case cases[] = {
        {32767, 0},      {16384, -602}, {8192, -1204}, {1024, -3010}, {0, -10000},
        {-1, -10000},    {40000, 0},    {31, -6145},   {16383, -603}, {INT_MIN, -10000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VoskDsDecibels(c.value), c.hundredths) << c.value;
}

TEST(VoskDs, VolumeAndPanLaws)
{
    Detached ds;
    DsSound s(ds.handle, Constant(100, 128), 22050);
    struct Case {
        int volume, pan, storedPan, bufferVolume, bufferPan;
    };
    // The expected volumes fit the decibels of volume * (32768 + |pan|) / 65536, and the pans
    // those of 32767 - |pan|, signed towards the louder side. For volume 32767 and pan 16384,
    // three quarters of the volume gives -250, and 16383 gives 603. Pan -32768 is stored as
    // -32767, which keeps both sides symmetrical.
    const Case cases[] = {
        {16384, 0, 0, -1204, 0},
        {32767, 0, 0, -603, 0},
        {32767, -32768, -32767, 0, -10000},
        {32767, 32767, 32767, 0, 10000},
        {32767, 16384, 16384, -250, 603},
        // Volumes are not clamped; the product must not wrap.
        {INT_MAX, 0, 0, 0, 0},
        {100000, 0, 0, 0, 0},
        {-5, 0, 0, -10000, 0},
    };
    for (const Case& c : cases) {
        // One sound serves all cases, so between these two calls it still has the pan of the case
        // before. Check only after both.
        EXPECT_EQ(Ds.soundSetVolume(s.sound, c.volume), 1);
        EXPECT_EQ(Ds.soundSetPan(s.sound, c.pan), 1);
        EXPECT_EQ(s.record()->pan, c.storedPan) << c.volume << " " << c.pan;
        EXPECT_EQ(s.record()->volume, c.volume);
        EXPECT_EQ(s.record()->bufferVolume, c.bufferVolume) << c.volume << " " << c.pan;
        EXPECT_EQ(s.record()->bufferPan, c.bufferPan) << c.volume << " " << c.pan;
    }
}

TEST(VoskDs, GainsShowInTheMix)
{
    Detached ds;
    DsSound s(ds.handle, Constant(1000, 255), 44100);
    Ds.soundSetLoop(s.sound, 1);
    Ds.soundPlay(s.sound);
    // Centred at full volume: half amplitude (-6.03 dB) on each side.
    std::vector<int16_t> out = ds.Mix(100);
    // 32512 * 10^(-603 / 2000) is about 16238.
    EXPECT_NEAR(out[0], 16238, 2);
    EXPECT_NEAR(out[1], 16238, 2);
    Ds.soundSetPan(s.sound, -32768);
    out = ds.Mix(100);
    // Fully left loses nothing, so the peak comes through exactly, and the floor of -10000 on the
    // right is true silence.
    EXPECT_EQ(out[0], 32512);
    EXPECT_EQ(out[1], 0);
    Ds.soundSetVolume(s.sound, 0);
    out = ds.Mix(100);
    EXPECT_EQ(out[0], 0);
}

TEST(VoskDs, RateZeroPlaysAt22050UntilSet)
{
    Detached ds;
    DsSound free(ds.handle, Constant(32768, 128), 0);
    DsSound fixed(ds.handle, Constant(32768, 128), 11025);
    Ds.soundPlay(free.sound);
    Ds.soundPlay(fixed.sound);
    ds.Mix(4410);
    // 4410 frames are a tenth of a second: 2205 bytes at 22050 Hz and 1102.5 at 11025 Hz, reported
    // as 1102.
    EXPECT_EQ(Ds.soundPosition(free.sound), 2205);
    EXPECT_EQ(Ds.soundPosition(fixed.sound), 1102);

    EXPECT_EQ(Ds.soundSetRate(free.sound, 44100), 1);
    // A rate given at creation cannot be changed later. The refused rates that follow must leave
    // the 44100 just set in force.
    EXPECT_EQ(Ds.soundSetRate(fixed.sound, 22050), 0);
    EXPECT_EQ(Ds.soundSetRate(free.sound, 0), 0);
    EXPECT_EQ(Ds.soundSetRate(free.sound, 1000000), 0);
    ds.Mix(4410);
    EXPECT_EQ(Ds.soundPosition(free.sound), 2205 + 4410);
    // Twice 1102.5 is 2205: the half byte is carried from one mix to the next. Dropping it would
    // give 2204.
    EXPECT_EQ(Ds.soundPosition(fixed.sound), 2205);
}

TEST(VoskDs, OneShotStopsAtItsEndAndLoopsWrap)
{
    Detached ds;
    DsSound once(ds.handle, Constant(100, 200), 44100);
    DsSound looped(ds.handle, Constant(100, 200), 44100);
    Ds.soundSetLoop(looped.sound, 1);
    Ds.soundPlay(once.sound);
    Ds.soundPlay(looped.sound);
    ds.Mix(250);
    EXPECT_FALSE(once.record()->playing);
    // Reaching the end rewinds a one-shot sound. The looped one has gone round twice: 250 - 2 *
    // 100 = 50.
    EXPECT_EQ(Ds.soundPosition(once.sound), 0);
    EXPECT_TRUE(looped.record()->playing);
    EXPECT_EQ(Ds.soundPosition(looped.sound), 50);
    // The loop flag counts from the next play.
    Ds.soundSetLoop(looped.sound, 0);
    // From 50, another 100 frames pass the end at 100, so the sound would stop here if the cleared
    // flag already counted.
    ds.Mix(100);
    EXPECT_TRUE(looped.record()->playing);
}

TEST(VoskDs, WritesWrapAndKeepTheLastLengthBytes)
{
    Detached ds;
    DsSound s(ds.handle, Constant(8, 128), 0);
    const uint8_t four[4] = {1, 2, 3, 4};
    // Offset 6 of 8 leaves room for 1 and 2; then 3 and 4 go to the start.
    EXPECT_EQ(Ds.soundWrite(s.sound, 4, four, 6), 1);
    EXPECT_EQ(std::vector<uint8_t>(s.samples(), s.samples() + 8), (std::vector<uint8_t>{3, 4, 128, 128, 128, 128, 1, 2}));

    const uint8_t ten[10] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    EXPECT_EQ(Ds.soundWrite(s.sound, 10, ten, -2), 1);
    // The first two bytes are dropped; the rest starts at -2 + 2 = 0.
    EXPECT_EQ(std::vector<uint8_t>(s.samples(), s.samples() + 8), (std::vector<uint8_t>{12, 13, 14, 15, 16, 17, 18, 19}));
    EXPECT_EQ(Ds.soundWrite(s.sound, -3, ten, 0), 0);
}

TEST(VoskDs, ClonesShareSamplesAndCopyVolumeAndPan)
{
    Detached ds;
    // On the heap so that it can be freed before its clone, which must keep the shared samples
    // alive.
    auto* original = new DsSound(ds.handle, Constant(100, 255), 0);
    Ds.soundSetLoop(original->sound, 1);
    Ds.soundSetVolume(original->sound, 16384);
    Ds.soundSetPan(original->sound, -32768);
    Ds.soundSetRate(original->sound, 44100);
    VoskSound* clone = Ds.soundClone(original->sound);
    auto* record = static_cast<VoskDsSound*>(clone);
    EXPECT_EQ(record->sample, original->record()->sample);
    EXPECT_EQ(record->volume, 16384);
    EXPECT_EQ(record->pan, -32767);
    EXPECT_EQ(record->bufferVolume, original->record()->bufferVolume);
    EXPECT_EQ(record->rate, 44100);
    EXPECT_FALSE(record->playing);
    delete original;

    // A pan change re-applies the copied volume.
    Ds.soundSetPan(clone, 0);
    EXPECT_EQ(record->bufferVolume, -1204);
    Ds.soundPlay(clone);
    std::vector<int16_t> out = ds.Mix(10);
    // Half volume, halved again at the centre: 32512 / 4 = 8128. The samples are read after the
    // original is gone.
    EXPECT_NEAR(out[0], 32512 / 4, 4);
    Ds.soundFree(clone);
}

TEST(VoskDs, CreationRefusesBadArguments)
{
    Detached ds;
    const uint8_t bytes[4] = {128, 128, 128, 128};
    EXPECT_EQ(Ds.soundCreate(ds.handle, 0, bytes, 0), nullptr);
    EXPECT_EQ(Ds.soundCreate(ds.handle, -4, bytes, 0), nullptr);
    EXPECT_EQ(Ds.soundCreate(ds.handle, 4, nullptr, 0), nullptr);
    // Rate 0 is valid and means 22050 until set, but 50 and negative rates are refused.
    EXPECT_EQ(Ds.soundCreate(ds.handle, 4, bytes, 50), nullptr);
    EXPECT_EQ(Ds.soundCreate(ds.handle, 4, bytes, -22050), nullptr);
    EXPECT_EQ(VoskDsOpenDetached(0), nullptr);
}

TEST(VoskDs, SoundsOutliveTheirDriver)
{
    VoskAudio* handle = VoskDsOpenDetached(44100);
    VoskSound* sound = Ds.soundCreate(handle, 4, Constant(4, 128).data(), 0);
    Ds.soundPlay(sound);
    // Closed while the sound plays. The sound must stay valid, answer 0 to calls and still be
    // freed by its owner, without reaching the closed device.
    Ds.close(handle);
    EXPECT_EQ(Ds.soundPlay(sound), 0);
    EXPECT_EQ(Ds.soundPosition(sound), 0);
    Ds.soundFree(sound);
}
