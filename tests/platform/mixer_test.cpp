// The software mixer, mostly driven through the read-back driver.
#include "platform/vosk_audio.h"
#include "platform/vosk_mixer.h"
#include "tests/support/platform_state.h"

#include <climits>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr int TickRate = 88320;
// 88320 / 690 is exactly 128 blocks a second.
constexpr int TickFrames = 690;

// Owns an open read-back output. Declare it before any Sound in a test: locals are destroyed in
// reverse order, so the sounds are then freed while the output is still open.
struct Readback {
    VoskAudio* handle;
    int frames;
    explicit Readback(int rate = TickRate, int blockFrames = TickFrames) : frames(blockFrames)
    {
        handle = VoskAudioOpenReadback(nullptr, rate, blockFrames);
    }
    ~Readback() { VoskAudioClose(handle); }
    // Renders one block and returns a copy, left and right bytes alternating, so frame f is at 2 *
    // f and 2 * f + 1. A null block becomes an empty vector, which the size checks can catch.
    std::vector<uint8_t> Render() const
    {
        const uint8_t* block = VoskAudioRender(handle);
        return block ? std::vector<uint8_t>(block, block + 2 * frames) : std::vector<uint8_t>();
    }
};

// A sound freed at the end of the test, so the leak checker stays quiet.
struct Sound {
    VoskSound* sound;
    // The bytes may be a temporary, since the sound keeps its own copy. Rate 0 means the samples
    // are already at the output's rate.
    Sound(VoskAudio* handle, const std::vector<uint8_t>& bytes, int rate = 0)
        : sound(VoskSoundCreate(handle, (int)bytes.size(), bytes.data(), rate))
    {
    }
    ~Sound() { VoskSoundFree(sound); }
    VoskMixerVoice* voice() const { return static_cast<VoskMixerVoice*>(sound); }
    // These are the stored samples, after any resampling, so their count can differ from the bytes
    // passed in.
    const uint8_t* samples() const { return VoskSampleBytes(voice()->sample); }
};

std::vector<uint8_t> Constant(int length, uint8_t byte) { return std::vector<uint8_t>(length, byte); }

// The output byte expected when a single voice is heard on a side: silence is 128, and the table
// value is added to it.
uint8_t Out(int level, int byte) { return (uint8_t)(128 + VoskMixerLevelValue(level, byte)); }

} // namespace

TEST(VoskMixer, LevelTable)
{
    struct Case {
        int level, byte, value;
    };
    // Every row fits (|byte - 128| - 1) * level / 32, rounded toward zero and given the sign of
    // byte - 128. Level 31 with byte 255 is 126 * 31 / 32 = 122, and level 1 with byte 32 is 95 /
    // 32 = 2, negated. The two sides mirror each other around 128.
    const Case cases[] = {
        {31, 255, 122}, {31, 1, -122}, {31, 0, -123}, {31, 128, 0}, {31, 129, 0},
        {1, 0, -3},     {1, 31, -3},   {1, 32, -2},   {1, 63, -2},  {1, 64, -1},
        {1, 95, -1},    {1, 96, 0},    {1, 160, 0},   {1, 161, 1},  {1, 192, 1},
        {1, 193, 2},    {1, 224, 2},   {1, 225, 3},   {1, 255, 3},  {15, 255, 59},
        {0, 255, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VoskMixerLevelValue(c.level, c.byte), c.value) << "level " << c.level << " byte " << c.byte;
}

TEST(VoskMixer, TargetLevelsFromVolumeAndPan)
{
    Readback out;
    Sound s(out.handle, Constant(100, 128));
    struct Case {
        int volume, pan, left, right;
    };
    // At full volume a centred voice gets 15 a side and a hard pan puts 31 on one side. Volume is
    // clamped to 0..32767 and pan to -32768..32767, so 40000 acts as 32767 and -5 as 0. At half
    // volume the sides round differently, 7 and 8.
    const Case cases[] = {
        {32767, 0, 15, 15},  {32767, -32768, 31, 0}, {32767, 32767, 0, 31}, {16384, 0, 7, 8},
        {0, 0, 0, 0},        {40000, 0, 15, 15},     {-5, 0, 0, 0},         {32767, 99999, 0, 31},
        {32767, -99999, 31, 0},
    };
    for (const Case& c : cases) {
        VoskSoundSetVolume(s.sound, c.volume);
        VoskSoundSetPan(s.sound, c.pan);
        // The setters update the target at once, with no playing or rendering needed; the level
        // actually heard may follow later.
        EXPECT_EQ(s.voice()->left.targetLevel, c.left) << c.volume << " " << c.pan;
        EXPECT_EQ(s.voice()->right.targetLevel, c.right) << c.volume << " " << c.pan;
    }
}

TEST(VoskMixer, ConstantVoicesRenderTheirTableValues)
{
    Readback out;
    struct Case {
        uint8_t byte;
        int pan;
        uint8_t left, right;
    };
    // Centred, byte 255 gives 128 + 59 = 187; panned hard left it gives 128 + 122 = 250 and leaves
    // the right at 128.
    const Case cases[] = {
        {255, 0, 187, 187}, {255, -32768, 250, 128}, {1, -32768, 6, 128},
        {0, -32768, 5, 128}, {0, 32767, 128, 5},     {128, 0, 128, 128},
    };
    for (const Case& c : cases) {
        // Freed at the end of each pass, so that every block holds one voice only.
        Sound s(out.handle, Constant(4000, c.byte));
        VoskSoundSetLoop(s.sound, 1);
        VoskSoundSetPan(s.sound, c.pan);
        // A fresh start must take its level at once: a constant 255 never goes negative, so
        // waiting for a crossing would leave the block silent.
        VoskSoundPlay(s.sound);
        std::vector<uint8_t> block = out.Render();
        ASSERT_EQ(block.size(), 2u * TickFrames);
        for (int f = 0; f < TickFrames; ++f) {
            ASSERT_EQ(block[2 * f], c.left) << "byte " << (int)c.byte << " frame " << f;
            ASSERT_EQ(block[2 * f + 1], c.right) << "byte " << (int)c.byte << " frame " << f;
        }
    }
}

TEST(VoskMixer, BudgetHearsTheNewestHalvesOfALevelInTurn)
{
    Readback out; // sound-channels 16
    // Held by pointer because a copied Sound would free the same sound twice.
    std::vector<Sound*> voices;
    // The eight linked first are louder, so hearing them would show.
    for (int i = 0; i < 16; ++i) {
        // At level 15 byte 136 adds 3 and byte 132 adds 1, so hearing the first eight voices would
        // give 128 + 24 = 152.
        voices.push_back(new Sound(out.handle, Constant(4000, i < 8 ? 136 : 132)));
        VoskSoundSetLoop(voices.back()->sound, 1);
        VoskSoundPlay(voices.back()->sound);
    }
    std::vector<uint8_t> block = out.Render();
    // Eight halves a side at level 15, each adding 1.
    EXPECT_EQ(block[0], 136);
    // Sixteen voices offer 32 halves for 16 places. Taking them left and right in turn gives each
    // side eight.
    EXPECT_EQ(block[1], 136);
    // The same voices must still be heard late in the block.
    EXPECT_EQ(block[2 * 500], 136);
    for (Sound* s : voices)
        delete s;
}

TEST(VoskMixer, LouderHalvesComeFirst)
{
    Readback out;
    // Level 31 on the left only, adding 10 a frame.
    Sound loud(out.handle, Constant(4000, 140));
    VoskSoundSetLoop(loud.sound, 1);
    // The right half is at level 0 and takes none of the 16 places.
    VoskSoundSetPan(loud.sound, -32768);
    // Played first, this is the oldest voice; newest-first order alone would leave it out behind
    // the 16 that follow.
    VoskSoundPlay(loud.sound);
    std::vector<Sound*> voices;
    for (int i = 0; i < 16; ++i) {
        voices.push_back(new Sound(out.handle, Constant(4000, 132)));
        VoskSoundSetLoop(voices.back()->sound, 1);
        VoskSoundPlay(voices.back()->sound);
    }
    std::vector<uint8_t> block = out.Render();
    // Fifteen places left at level 15: eight left halves, seven right.
    EXPECT_EQ(block[0], 128 + 10 + 8);
    EXPECT_EQ(block[1], 128 + 7);
    for (Sound* s : voices)
        delete s;
}

TEST(VoskMixer, SmallBudgetTakesLeftThenRight)
{
    // Set before the output is opened, so that the limit of 3 already applies to it.
    TestOptions options("[messagebox:no][sound-channels:3]");
    Readback out;
    std::vector<Sound*> voices;
    for (int i = 0; i < 3; ++i) {
        voices.push_back(new Sound(out.handle, Constant(4000, 132)));
        VoskSoundSetLoop(voices.back()->sound, 1);
        VoskSoundPlay(voices.back()->sound);
    }
    std::vector<uint8_t> block = out.Render();
    // Three places among halves of equal level go left, right, left: two voices on the left make
    // 130 and one on the right 129.
    EXPECT_EQ(block[0], 130);
    EXPECT_EQ(block[1], 129);
    for (Sound* s : voices)
        delete s;
}

TEST(VoskMixer, LevelChangeWaitsForTheFirstNegativeSample)
{
    Readback out;
    std::vector<uint8_t> bytes = Constant(2000, 50);
    // Bytes above 128 are positive and 50 is negative. The first block uses samples 0 to 689,
    // which leaves 100 positive ones for the second.
    for (int i = 0; i < 790; ++i)
        bytes[i] = 200;
    Sound s(out.handle, bytes);
    VoskSoundSetLoop(s.sound, 1);
    VoskSoundSetPan(s.sound, -32768);
    VoskSoundPlay(s.sound);
    std::vector<uint8_t> block = out.Render();
    EXPECT_EQ(block[0], Out(31, 200));
    EXPECT_EQ(block[2 * 689], Out(31, 200));

    VoskSoundSetVolume(s.sound, 0);
    block = out.Render();
    // Samples 690 to 789 keep the old level. Sample 790 is the first negative one, so the new
    // level of 0 takes hold at frame 100.
    for (int f = 0; f < TickFrames; ++f)
        ASSERT_EQ(block[2 * f], f < 100 ? Out(31, 200) : 128) << "frame " << f;
}

TEST(VoskMixer, RestartWaitsForTheZeroCrossing)
{
    Readback out;
    std::vector<uint8_t> bytes = Constant(2000, 50);
    // The ten bytes of 150 mark the start of the sound, so a restart can be told from playing on.
    // The first negative sample is number 1000.
    for (int i = 0; i < 1000; ++i)
        bytes[i] = i < 10 ? 150 : 200;
    Sound s(out.handle, bytes);
    VoskSoundSetLoop(s.sound, 1);
    VoskSoundSetPan(s.sound, -32768);
    VoskSoundPlay(s.sound);
    out.Render();
    EXPECT_EQ(VoskSoundPosition(s.sound), 690);

    VoskSoundPlay(s.sound);
    EXPECT_EQ(VoskSoundPosition(s.sound), 0); // a restart is pending
    std::vector<uint8_t> block = out.Render();
    // Samples 690..999 still play, then the sound starts again at sample 0.
    for (int f = 0; f < TickFrames; ++f) {
        // Frame 310 would have been sample 1000, but it already plays sample 0: the negative
        // sample triggers the restart and is not heard itself.
        uint8_t expected = f < 310 ? Out(31, 200) : f < 320 ? Out(31, 150) : Out(31, 200);
        ASSERT_EQ(block[2 * f], expected) << "frame " << f;
    }
    // 690 - 310 = 380 frames were played since the restart.
    EXPECT_EQ(VoskSoundPosition(s.sound), 380);
}

TEST(VoskMixer, LoopPlaysAllButItsLastSample)
{
    Readback out;
    std::vector<uint8_t> bytes;
    // The bytes all differ, so a repeated or skipped sample would show.
    for (int i = 0; i < 10; ++i)
        bytes.push_back((uint8_t)(130 + 10 * i));
    Sound s(out.handle, bytes);
    VoskSoundSetLoop(s.sound, 1);
    VoskSoundSetPan(s.sound, -32768);
    VoskSoundPlay(s.sound);
    std::vector<uint8_t> block = out.Render();
    // Ten samples repeat with a period of nine: frame 9 plays sample 0 again, not sample 9.
    for (int f = 0; f < TickFrames; ++f)
        ASSERT_EQ(block[2 * f], Out(31, bytes[f % 9])) << "frame " << f;
}

TEST(VoskMixer, OneShotPlaysAllButItsLastSampleAndLeavesTheLists)
{
    Readback out;
    Sound s(out.handle, Constant(100, 200));
    VoskSoundSetPan(s.sound, -32768);
    VoskSoundPlay(s.sound);
    std::vector<uint8_t> block = out.Render();
    // Of 100 samples, 0 to 98 are heard and the rest of the block is silence.
    for (int f = 0; f < TickFrames; ++f)
        ASSERT_EQ(block[2 * f], f < 99 ? Out(31, 200) : 128) << "frame " << f;
    EXPECT_EQ(VoskSoundPosition(s.sound), 0);
    // By the end of the block the voice has unlinked itself, without a call to VoskSoundStop.
    EXPECT_FALSE(s.voice()->flags & VoskMixerFlagLinked);

    // Play links it again from the start.
    VoskSoundPlay(s.sound);
    block = out.Render();
    EXPECT_EQ(block[0], Out(31, 200));
    EXPECT_EQ(block[2 * 99], 128);
}

TEST(VoskMixer, StopSilencesAtTheZeroCrossingAndUnlinks)
{
    Readback out;
    std::vector<uint8_t> bytes = Constant(4000, 50);
    // The first block ends after sample 689, leaving ten positive samples, 690 to 699, before the
    // crossing.
    for (int i = 0; i < 700; ++i)
        bytes[i] = 200;
    Sound s(out.handle, bytes);
    VoskSoundSetLoop(s.sound, 1);
    VoskSoundSetPan(s.sound, -32768);
    VoskSoundPlay(s.sound);
    out.Render();
    VoskSoundStop(s.sound);
    std::vector<uint8_t> block = out.Render();
    // A stop is not immediate: frames 0 to 9 still sound, and silence starts with the negative
    // sample at frame 10.
    EXPECT_EQ(block[2 * 9], Out(31, 200));
    EXPECT_EQ(block[2 * 10], 128);
    EXPECT_FALSE(s.voice()->flags & VoskMixerFlagLinked);
    EXPECT_EQ(VoskSoundPosition(s.sound), 0);
}

TEST(VoskMixer, CreationResamplesToTheOutputRate)
{
    Readback out(22050, 690);
    std::vector<uint8_t> source(1000);
    // Neighbouring samples differ by 7 modulo 256, so picking the wrong neighbour would show.
    for (int i = 0; i < 1000; ++i)
        source[i] = (uint8_t)(i * 7);
    struct Case {
        int rate, length;
    };
    // The new length is 1000 * 22050 / rate: 30000 gives 735. Rate 0 keeps all 1000 samples.
    for (Case c : {Case{11025, 2000}, Case{44100, 500}, Case{30000, 735}, Case{0, 1000}}) {
        Sound s(out.handle, source, c.rate);
        ASSERT_NE(s.sound, nullptr);
        ASSERT_EQ(s.voice()->sample->length, c.length) << "rate " << c.rate;
        // Each output sample is the source sample at or before its place, with no blending. At
        // length 2000, samples 0 and 1 both come from source sample 0.
        for (int i = 0; i < c.length; ++i)
            ASSERT_EQ(s.samples()[i], source[(int64_t)i * 1000 / c.length]) << "rate " << c.rate << " sample " << i;
    }
}

TEST(VoskMixer, CreationRefusesWhatCannotPlay)
{
    Readback out;
    std::vector<uint8_t> bytes = Constant(10, 128);
    // A sound plays all but its last sample, so a single sample would leave nothing to hear.
    EXPECT_EQ(VoskSoundCreate(out.handle, 1, bytes.data(), 0), nullptr);
    EXPECT_EQ(VoskSoundCreate(out.handle, 0, bytes.data(), 0), nullptr);
    EXPECT_EQ(VoskSoundCreate(out.handle, -5, bytes.data(), 0), nullptr);
    EXPECT_EQ(VoskSoundCreate(out.handle, 10, nullptr, 0), nullptr);
    EXPECT_EQ(VoskSoundCreate(out.handle, 10, bytes.data(), -1), nullptr);
    // Ten samples at a rate far above the output's shrink to nothing.
    EXPECT_EQ(VoskSoundCreate(out.handle, 10, bytes.data(), INT_MAX), nullptr);
}

TEST(VoskMixer, SteppingFollowsTheRate)
{
    Readback out;
    struct Case {
        int rate, position;
    };
    // The fraction step rounds down, so half rate falls a hair short of 345.
    for (Case c : {Case{0, 690}, Case{88320, 690}, Case{44160, 344}, Case{176640, 1380}, Case{66240, 517}}) {
        // Unlike rates given at creation, VoskSoundSetRate leaves the samples as they are and
        // changes how far each frame steps. 176640 is twice the output rate, so 690 frames advance
        // 1380 samples; 66240 steps 0.75, and 517.5 is reported as 517.
        Sound s(out.handle, Constant(4000, 200));
        VoskSoundSetLoop(s.sound, 1);
        if (c.rate) {
            EXPECT_EQ(VoskSoundSetRate(s.sound, c.rate), 1);
        }
        VoskSoundPlay(s.sound);
        out.Render();
        EXPECT_EQ(VoskSoundPosition(s.sound), c.position) << "rate " << c.rate;
    }
}

TEST(VoskMixer, SetRateRefusesZeroAndSurvivesHugeRates)
{
    Readback out;
    Sound s(out.handle, Constant(1000, 200));
    VoskSoundSetLoop(s.sound, 1);
    EXPECT_EQ(VoskSoundSetRate(s.sound, 0), 0);
    EXPECT_EQ(VoskSoundSetRate(s.sound, -44100), 0);
    // A refused rate must leave the old one in force, here the output's own rate.
    EXPECT_EQ(s.voice()->sampleRate, TickRate);
    // This steps about 24314 samples a frame, many times round a loop of 1000, so the position has
    // to be brought back inside the sample.
    EXPECT_EQ(VoskSoundSetRate(s.sound, INT_MAX), 1);
    VoskSoundSetPan(s.sound, -32768);
    VoskSoundPlay(s.sound);
    for (int i = 0; i < 3; ++i)
        out.Render();
    EXPECT_LT(VoskSoundPosition(s.sound), 1000);
    // The same holds for a voice below the audible budget's reach.
    VoskSoundSetVolume(s.sound, 0);
    out.Render();
    EXPECT_LT(VoskSoundPosition(s.sound), 1000);
}

TEST(VoskMixer, WriteKeepsTheLastLengthBytesAndWraps)
{
    Readback out;
    Sound s(out.handle, Constant(32768, 128));
    std::vector<uint8_t> bytes(40000);
    // The pattern repeats every 768 bytes, which does not divide 32768, so data misplaced by a
    // whole buffer length would show.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = (uint8_t)(i / 3);
    // Only the last 32768 of the 40000 bytes are kept, so the first 7232 are dropped. Byte n lands
    // at n modulo 32768; bytes 32768 to 39999 therefore wrap to the front.
    EXPECT_EQ(VoskSoundWrite(s.sound, 40000, bytes.data(), 0), 1);
    for (int t = 0; t < 32768; ++t)
        ASSERT_EQ(s.samples()[(7232 + t) % 32768], bytes[7232 + t]) << t;

    struct Case {
        int position, first; // where the 4 bytes start
    };
    // Negative positions count back from the end: -32770 + 2 * 32768 = 32766. Four bytes from
    // there fill 32766, 32767, 0 and 1.
    for (Case c : {Case{32766, 32766}, Case{-1, 32767}, Case{-32770, 32766}, Case{INT_MAX, INT_MAX % 32768}}) {
        const uint8_t four[4] = {1, 2, 3, 4};
        EXPECT_EQ(VoskSoundWrite(s.sound, 4, four, c.position), 1);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(s.samples()[(c.first + i) % 32768], four[i]) << "position " << c.position;
    }
    EXPECT_EQ(VoskSoundWrite(s.sound, -1, bytes.data(), 0), 0);
    // Writing nothing succeeds even with a null source, while a negative length fails.
    EXPECT_EQ(VoskSoundWrite(s.sound, 0, nullptr, 0), 1);
}

TEST(VoskMixer, ClonesShareSamplesAndKeepSettings)
{
    Readback out;
    // On the heap so that it can be deleted while its clone lives on.
    auto* original = new Sound(out.handle, Constant(4000, 255));
    VoskSoundSetLoop(original->sound, 1);
    VoskSoundSetPan(original->sound, -32768);
    VoskSoundPlay(original->sound);
    out.Render();
    VoskSound* clone = VoskSoundClone(original->sound);
    auto* voice = static_cast<VoskMixerVoice*>(clone);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->sample, original->voice()->sample);
    EXPECT_EQ(voice->sample->references, 2);
    EXPECT_EQ(voice->left.targetLevel, 31);
    EXPECT_EQ(voice->left.position, 690u);
    // The loop flag is copied but the linked flag is not: a clone of a playing sound stays silent
    // until it is played itself.
    EXPECT_EQ(voice->flags & (VoskMixerFlagLinked | VoskMixerFlagLoop), VoskMixerFlagLoop);
    // Drops one of the two references; the samples must survive for the clone, which the 250 in
    // the next block confirms.
    delete original;

    VoskSoundPlay(clone);
    std::vector<uint8_t> block = out.Render();
    EXPECT_EQ(block[0], 250);
    VoskSoundFree(clone);
}

TEST(VoskMixer, SixteenBitOutputClampsAtPlusMinus32512)
{
    // The mixer is driven directly here, with no audio handle. A block is 8 frames, and words
    // needs 16 entries because left and right alternate.
    int32_t left[8], right[8];
    int16_t words[16];
    VoskMixerOutput output{words, left, right, 16, 1, 22050, 8, 1};
    std::vector<VoskMixerVoice*> voices;
    // Two voices of 255 go hard left and two of 0 hard right. Each pair adds up to 244 or -246,
    // past the range of 127, and 32512 is 127 * 256.
    for (uint8_t byte : {uint8_t{255}, uint8_t{255}, uint8_t{0}, uint8_t{0}}) {
        std::vector<uint8_t> bytes = Constant(100, byte);
        // The local bytes are gone after each pass, so the voice must hold its own copy.
        voices.push_back(VoskMixerCreate(&output, 100, bytes.data(), 0));
        VoskMixerSetLoop(voices.back(), 1);
        VoskMixerSetPan(voices.back(), byte ? -32768 : 32767);
        VoskMixerPlay(voices.back());
    }
    VoskMixerMixBlock(&output);
    EXPECT_EQ(words[0], 32512);
    EXPECT_EQ(words[1], -32512);
    // Entry 14 is the left side of the last frame, showing that the whole block was clamped.
    EXPECT_EQ(words[14], 32512);
    for (VoskMixerVoice* voice : voices)
        VoskMixerFree(voice);
}

TEST(VoskMixer, MonoOutputIgnoresPan)
{
    int32_t left[8];
    uint8_t bytes[8];
    // A mono output has no right buffer and writes one byte a frame.
    VoskMixerOutput output{bytes, left, nullptr, 16, 0, 22050, 8, 0};
    std::vector<uint8_t> samples = Constant(100, 255);
    VoskMixerVoice* voice = VoskMixerCreate(&output, 100, samples.data(), 0);
    VoskMixerSetPan(voice, 32767);
    VoskMixerPlay(voice);
    VoskMixerMixBlock(&output);
    // In stereo this pan would put the left at 0. In mono the single side gets the full level of
    // 31, and byte 255 renders as 128 + 122 = 250.
    EXPECT_EQ(voice->left.targetLevel, 31);
    for (uint8_t b : bytes)
        EXPECT_EQ(b, 250);
    VoskMixerFree(voice);
}

TEST(VoskReadback, SilenceIsOneTickOf0x80)
{
    Readback out;
    ASSERT_NE(out.handle, nullptr);
    EXPECT_EQ(VoskAudioCurrentDriver(), &VoskReadbackDriver);
    EXPECT_EQ(VoskAudioPoll(out.handle), 1);
    std::vector<uint8_t> block = out.Render();
    // 690 frames of two bytes each.
    ASSERT_EQ(block.size(), 1380u);
    for (uint8_t b : block)
        ASSERT_EQ(b, 0x80);
}

TEST(VoskReadback, BadFormatsAreRefused)
{
    EXPECT_EQ(VoskAudioOpenReadback(nullptr, 0, 690), nullptr);
    EXPECT_EQ(VoskAudioOpenReadback(nullptr, 88320, 0), nullptr);
    // With both values negative their product is positive, so each has to be checked by itself.
    EXPECT_EQ(VoskAudioOpenReadback(nullptr, -1, -1), nullptr);
    // A refused open must leave no driver current. This also needs outputs opened earlier to have
    // been closed.
    EXPECT_EQ(VoskAudioCurrentDriver(), nullptr);
}
