/*
 * Checks the engine synthesis from the samples in the ring up to the bytes a voice plays. Tests
 * either call the synthesis directly with a block length of their own, or go through the update,
 * which chooses that length from the play position of a read-back driver rendering on request.
 * Model files put into temporary folders select the pipe, table and limits under test. One test
 * compares the played mix with an independent calculation of the same formulas; the others check
 * rings, firing counts, frequencies or placement. A test that updates a voice needs the driver
 * opened before the sound is loaded, and frees the voice before the driver closes.
 */
#include "tests/game/engine_sound_fixture.h"

#include "common/program_values.h"
#include "media/scene_values.h"
#include "platform/vosk_audio.h"
#include "platform/vosk_mixer.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr int BlockFrames = 441;

// The read-back driver at the synthesis rate as the game's audio, and the
// listener resting at the origin, looking down -z.
struct ReadbackAudio {
    ReadbackAudio() { Open(); }
    ~ReadbackAudio() { VoskAudioClose(MainAudio); }
    void Open()
    {
        MainAudio = VoskAudioOpenReadback(nullptr, EngineSoundRate, BlockFrames);
        SceneCamera = SceneCameraRecord{{0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}};
    }
    // A fresh driver lets a second voice be rendered block for block against an earlier one. The
    // caller frees its voice first, since that voice belonged to the driver closed here.
    void Reopen()
    {
        VoskAudioClose(MainAudio);
        Open();
    }
    // Advances the play position by one block and returns a copy of what was mixed, two bytes to a
    // frame.
    static std::vector<uint8_t> Render()
    {
        const uint8_t* block = VoskAudioRender(MainAudio);
        return std::vector<uint8_t>(block, block + 2 * BlockFrames);
    }
};

// Bike and listener share one place, so the placement is neutral: rate 44100, no pan, and a volume
// that depends on the gain alone.
EngineSoundInputs AtOrigin(float rpm, float torque) { return {rpm, torque, {0, 0, 0}, {0, 0, 0}}; }

const uint8_t* VoiceBytes(VoskSound* voice) { return VoskSampleBytes(static_cast<VoskMixerVoice*>(voice)->sample); }

// The built-in four-stroke's full-load waveform.
const float* FullLoadWave() { return EngineModelTemplate("450f")->table->cells[1].samples; }

// The synthesis of a silent pipe and the built-in four-stroke at full load
// and a steady rpm, written out from the formulas, block by block.
struct Reference {
    std::vector<uint8_t> bytes;
    std::vector<int64_t> firings;   // sample numbers
    std::vector<uint32_t> lastRead; // the last index each firing's cursor read
};

// Takes the block lengths as well as the rpm, because the rpm ramps across each block from the
// previous block's value: the same samples split differently would fire at other places.
Reference FourStrokeFullLoad(const std::vector<int>& blocks, float rpm)
{
    Reference out;
    const float* v = FullLoadWave();
    // The starting state puts the first firing at sample 4410: 10 Hz gives a phase increment of
    // 3804, and 4411 additions are the first to reach 2^24.
    float frequency = 10, last = 1000;
    int32_t phase = 0;
    uint32_t position = 0, step = 0, lastIndex = 0;
    bool playing = false;
    int64_t sample = 0;
    for (int n : blocks) {
        auto inc = (int32_t)std::lround(frequency / 44100 * 16777216);
        for (int i = 0; i < n; ++i, ++sample) {
            float s = 0;
            if (playing) {
                // The cursor has 10 fractional bits over 1024 samples. At 50 Hz the step is 1188,
                // so 881 samples after a firing the cursor stands at 880 * 1188 = 1045440, which
                // is index 1020.
                lastIndex = std::min<uint32_t>(position >> 10, 1023);
                s = v[lastIndex];
            }
            position += step;
            // Silence comes out as 127 here, which tells written silence from the 128 of places
            // not yet written.
            out.bytes.push_back((uint8_t)std::clamp(std::round(127 * s + 127), 0.0f, 255.0f));
            phase += inc;
            if (phase >= 1 << 24) {
                // The sample of a firing is still read with the old cursor, so the index stored
                // here belongs to the firing before, and lastRead is one shorter than firings.
                if (playing)
                    out.lastRead.push_back(lastIndex);
                float e = std::max(last + (rpm - last) * (float)i / (float)n, 1000.0f);
                // Subtracting a whole turn keeps the remainder, so rounding to whole samples does
                // not add up: at 50 Hz the increment is 19022 and a turn takes 881.99 samples,
                // hence gaps of 881 or 882.
                phase -= 1 << 24;
                // A four-stroke fires on alternate revolutions, hence the half: 6000 rpm gives 50
                // Hz. The floor of 5 Hz is separate from the 1000 rpm floor above.
                frequency = std::max(e * 0.5f / 60, 5.0f);
                inc = (int32_t)std::lround(frequency / 44100 * 16777216);
                step = (uint32_t)(frequency / 44100 * 1024 * 1024);
                position = 0;
                playing = true;
                out.firings.push_back(sample);
            }
        }
        last = rpm;
    }
    return out;
}

} // namespace

TEST(EngineSynthesis, BlocksFillTheLeadThenFollowThePlayPosition)
{
    EngineSoundFolders folders;
    ReadbackAudio audio;
    auto sound = EngineSoundMake();
    EngineSoundLoadClass(sound.get(), "999f", nullptr);
    ASSERT_NE(sound->voice, nullptr);

    // Silence until the first firing, at sample 4410 of the first block;
    // the samples before the first write keep the voice's 128.
    EngineSoundUpdateWith(sound.get(), AtOrigin(6000, 10), 1.0f);
    const uint8_t* bytes = VoiceBytes(sound->voice);
    EXPECT_EQ(std::count(bytes, bytes + 11025, 128), 11025);
    EXPECT_EQ(std::count(bytes + 11025, bytes + 11025 + 4411, 127), 4411);
    EXPECT_LT(std::count(bytes + 11025 + 4411, bytes + 11025 + 8820, 127), 8820 - 4411);
    // By the formulas in FourStrokeFullLoad, the ramp from 1000 to 6000 rpm has reached 3500 at
    // sample 4410, so the next firings follow after about 1512, 1215 and 1049 samples. A fifth
    // would fall near 9124, past the block's 8820.
    EXPECT_EQ(sound->firingCount, 4);

    // Each call writes towards a point 4410 samples past the play position, at most 8820 at a
    // time. With nothing played, 28665 to 32768 + 4410 leaves 8513. After 3 blocks the play
    // position is 1323 and the target 5733; 30 more ask for 13230 samples, which the limit cuts to
    // 8820.
    struct Step {
        int renders;  // blocks of 441 frames played before the call
        int written;
        int writePosition;
    } steps[] = {
        {0, 8820, 28665}, {0, 8513, 4410}, {0, 0, 4410}, {1, 441, 4851}, {2, 882, 5733}, {0, 0, 5733}, {30, 8820, 14553},
    };
    for (const Step& step : steps) {
        for (int r = 0; r < step.renders; ++r)
            ReadbackAudio::Render();
        int before = sound->writePosition;
        int firings = sound->firingCount;
        EngineSoundUpdateWith(sound.get(), AtOrigin(6000, 10), 1.0f);
        // Adding the ring size before the remainder undoes a wrap, as from 28665 to 4410. It is
        // unambiguous because one call writes far less than a ring.
        EXPECT_EQ((sound->writePosition - before + 32768) % 32768, step.written) << step.writePosition;
        EXPECT_EQ(sound->writePosition, step.writePosition);
        if (step.written == 0) {
            EXPECT_EQ(sound->firingCount, firings);
        }
    }
    VoskSoundFree(sound->voice);
}

TEST(EngineSynthesis, SteadyFourStrokeRendersAsTheFormulasSay)
{
    EngineSoundFolders folders;
    folders.Put("silent.braap", "# a silent pipe\n");
    ReadbackAudio audio;
    auto sound = EngineSoundMake();
    EngineSoundLoadClass(sound.get(), "450f", "@silent.png");

    const float* v = FullLoadWave();
    // The reference reads the same table as the synthesis, so a wrong waveform would pass the
    // comparison below. These two values pin the waveform itself.
    EXPECT_NEAR(v[0], 0.000433f, 1e-6f);
    EXPECT_NEAR(v[100], -0.35061f, 1e-5f);

    // Within the voice's first time round, so every byte played is the
    // last one written to its place before it was played.
    constexpr int Blocks = 32767 / BlockFrames;
    std::vector<int> written;
    std::vector<uint8_t> heard;
    for (int b = 0; b < Blocks; ++b) {
        int before = sound->writePosition;
        EngineSoundUpdateWith(sound.get(), AtOrigin(6000, 2.5f), 1.0f);
        // The reference needs the length of each call's block, and the first calls write more than
        // the 441 frames played between them while the lead fills.
        written.push_back((sound->writePosition - before + 32768) % 32768);
        std::vector<uint8_t> block = ReadbackAudio::Render();
        heard.insert(heard.end(), block.begin(), block.end());
    }
    VoskSoundFree(sound->voice);

    Reference reference = FourStrokeFullLoad(written, 6000);
    ASSERT_GT(reference.firings.size(), 50u);
    EXPECT_EQ(reference.firings[0], 4410);
    // Steady at 50 Hz: every 881 or 882 samples, each firing playing the
    // whole waveform.
    for (size_t f = 5; f < reference.firings.size(); ++f) {
        // Checked from the fifth gap on: the first four firings fall in the opening ramp, and the
        // gap after the fourth still has its slower rate.
        int64_t gap = reference.firings[f] - reference.firings[f - 1];
        EXPECT_TRUE(gap == 881 || gap == 882) << f << ": " << gap;
        EXPECT_GE(reference.lastRead[f - 1], 1020u) << f;
    }
    EXPECT_EQ(sound->firingFrequency, 50.0f);

    // The bytes as played, in a plain voice, give the same mix byte for
    // byte: sample j went to ring place 11025 + j, and each block plays
    // what the calls before it wrote there last.
    std::vector<uint8_t> stream;
    int64_t writtenBefore = 0;
    for (int b = 0; b < Blocks; ++b) {
        writtenBefore += written[b];
        for (int p = b * BlockFrames; p < (b + 1) * BlockFrames; ++p) {
            // j is the number of the first sample written to ring place p. For p = 0 it is 21743,
            // beyond the 8820 samples of the first call, so that place still plays 128.
            int64_t j = (p - EngineSoundStartWrite + 32768) % 32768;
            if (j >= writtenBefore) {
                stream.push_back(128);
                continue;
            }
            // Moves on by whole rings to the latest sample written there. For p = 11025, in block
            // 25, 37178 samples have been written, so j goes from 0 to 32768.
            j += (writtenBefore - 1 - j) / 32768 * 32768;
            stream.push_back(reference.bytes[j]);
        }
    }
    stream.push_back(128);
    audio.Reopen();
    VoskSound* plain = VoskSoundCreate(MainAudio, (int)stream.size(), stream.data(), 0);
    VoskSoundSetRate(plain, 44100);
    // Full volume, centre and 44100 repeat the placement the engine voice had at the listener, so
    // any difference in the mix comes from the bytes.
    VoskSoundSetVolume(plain, 32767);
    VoskSoundSetPan(plain, 0);
    VoskSoundPlay(plain);
    std::vector<uint8_t> expected;
    for (int b = 0; b < Blocks; ++b) {
        std::vector<uint8_t> block = ReadbackAudio::Render();
        expected.insert(expected.end(), block.begin(), block.end());
    }
    VoskSoundFree(plain);
    EXPECT_EQ(heard, expected);
    // Guards against two renders that agree only because both hold nothing but 128.
    EXPECT_NE(std::count(heard.begin(), heard.end(), 128), (long)heard.size());
}

TEST(EngineSynthesis, APipeTapAddsItsGainTimesTheRingBack)
{
    EngineSoundFolders folders;
    folders.Put("silent.braap", "# a silent pipe\n");
    folders.Put("tap.braap", "pipe 5 0 -0.5 0 0\n");
    auto plain = EngineSoundMake(), piped = EngineSoundMake();
    EngineSoundLoadClass(plain.get(), "450f", "@silent.png");
    EngineSoundLoadClass(piped.get(), "450f", "@tap.png");
    ASSERT_EQ(piped->model.tapDelay[0], 32768 - 386);
    for (int b = 0; b < 3; ++b) {
        EngineSoundSynthesize(plain.get(), 6000, 3, 8820);
        EngineSoundSynthesize(piped.get(), 6000, 3, 8820);
    }
    int checked = 0;
    // Three blocks make 26460 samples, less than one ring, so no place read here, 386 back
    // included, has been overwritten since it was used.
    for (int w = 11025; w < 11025 + 3 * 8820; ++w) {
        float back = piped->ring[(w - 386) & 32767];
        ASSERT_EQ(piped->ring[w & 32767], -0.5f * back + plain->ring[w & 32767]) << w;
        checked += back != 0;
    }
    // Without this a silent ring would satisfy the equation. The first firing and the delay leave
    // at most 21663 samples with something to echo.
    EXPECT_GT(checked, 20000);
}

TEST(EngineSynthesis, FiringRatesAtRestAndTheFloor)
{
    EngineSoundFolders folders;
    folders.Put("slow.braap", "minrpm 100\n");
    struct Case {
        const char* bikeClass;
        const char* graphics;
        float frequency;
    } cases[] = {
        {"125", nullptr, 1000.0f / 60},       // two-stroke at its 1000 rpm floor
        {"450f", nullptr, 1000.0f * 0.5f / 60},
        {"450f", "@slow.png", 5.0f},          // 0.83 Hz raised to 5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bikeClass);
        auto sound = EngineSoundMake();
        EngineSoundLoadClass(sound.get(), c.bikeClass, c.graphics);
        // Lets the opening 10 Hz give way to the resting rate. The next five blocks are 44100
        // samples, one second, so the firings counted then equal the frequency to within one.
        for (int b = 0; b < 5; ++b)
            EngineSoundSynthesize(sound.get(), 0, 0, 8820);
        EXPECT_FLOAT_EQ(sound->firingFrequency, c.frequency);
        int before = sound->firingCount;
        for (int b = 0; b < 5; ++b)
            EngineSoundSynthesize(sound.get(), 0, 0, 8820);
        EXPECT_NEAR(sound->firingCount - before, c.frequency, 1.0f);
    }
}

TEST(EngineSynthesis, BiasAlternatesTheRpmOfSuccessiveFirings)
{
    EngineSoundFolders folders;
    folders.Put("lumpy.braap", "bias 0 200\nscale 1\n");
    auto sound = EngineSoundMake();
    EngineSoundLoadClass(sound.get(), "450f", "@lumpy.png");
    // Starting at the target rpm removes the ramp, so only the bias can change the frequency: 50
    // Hz, then 6200 * 0.5 / 60 = 51.67 Hz.
    sound->lastRpm = 6000;
    std::vector<float> heard;
    for (int i = 0; i < 44100 && heard.size() < 6; ++i) {
        int before = sound->firingCount;
        // One sample a call shows each firing by itself; a longer block could hide one behind the
        // next.
        EngineSoundSynthesize(sound.get(), 6000, 0, 1);
        if (sound->firingCount != before)
            heard.push_back(sound->firingFrequency);
    }
    const float low = 6000 * 0.5f / 60, high = 6200 * 0.5f / 60;
    EXPECT_EQ(heard, (std::vector<float>{low, high, low, high, low, high}));
}

TEST(EngineSynthesis, RemapChoosesTheSegmentEachFiringPlays)
{
    EngineSoundFolders folders;
    // Four firings of 256 samples, segment m holding (m + 1) / 8.
    std::string samples;
    for (int m = 0; m < 4; ++m)
        for (int i = 0; i < 256; ++i)
            samples += RawSamples({(m + 1) * 4096});
    folders.Put("seg.raw", samples);
    // The two zeros before -1 are this cell's remap, which sends the firings to segment 0. The
    // plain table has none, and its first firing plays segment 1, then 2, 3, 0 and 1.
    folders.Put("same.table", "SOUNDTABLE 1 1 0 0 0 0 -1 4 @seg.raw\n");
    folders.Put("plain.table", "SOUNDTABLE 1 1 0 0 -1 4 @seg.raw\n");
    folders.Put("same.braap", "soundtable @same.table\n");
    folders.Put("plain.braap", "soundtable @plain.table\n");
    struct Case {
        const char* graphics;
        std::vector<float> segments;
    } cases[] = {
        {"@same.png", {0.125f, 0.125f, 0.125f, 0.125f, 0.125f}},
        {"@plain.png", {0.25f, 0.375f, 0.5f, 0.125f, 0.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.graphics);
        auto sound = EngineSoundMake();
        EngineSoundLoadClass(sound.get(), "450f", c.graphics);
        std::vector<float> heard;
        bool fired = false;
        for (int i = 0; i < 44100 && heard.size() < c.segments.size(); ++i) {
            int before = sound->firingCount;
            int w = sound->writePosition;
            EngineSoundSynthesize(sound.get(), 6000, 0, 1);
            if (fired)
                heard.push_back(sound->ring[w]);
            // The new segment sounds from the sample after the firing, so the ring is read one
            // call later, at the place noted before that call wrote it.
            fired = sound->firingCount != before;
        }
        EXPECT_EQ(heard, c.segments);
    }
}

TEST(EngineSynthesis, TheRingSaturatesAndTheBytesClamp)
{
    EngineSoundFolders folders;
    // A gain of magnitude 30 feeds the ring back into itself and grows on each pass, so both
    // limits are soon reached.
    folders.Put("loud.braap", "pipe 1 0 -30 0 0\n");
    auto sound = EngineSoundMake();
    EngineSoundLoadClass(sound.get(), "450f", "@loud.png");
    for (int b = 0; b < 4; ++b)
        EngineSoundSynthesize(sound.get(), 6000, 3, 8820);
    auto [low, high] = std::minmax_element(sound->ring, sound->ring + EngineSoundRingSize);
    EXPECT_EQ(*low, -16.0f);
    EXPECT_EQ(*high, 16.0f);

    // The byte is 127 * s + 127, rounded and held to 0..255: 0.0039 gives 127.495 and so 127,
    // 0.0041 gives 127.52 and so 128. NaN comes out as 0.
    struct Case {
        float sample;
        uint8_t byte;
    } cases[] = {{-16, 0}, {-1.01f, 0}, {-1, 0}, {-0.99f, 1}, {0, 127}, {0.0039f, 127},
                 {0.0041f, 128}, {1, 254}, {1.0041f, 255}, {16, 255}, {NAN, 0}};
    for (const Case& c : cases) {
        sound->ring[7] = c.sample;
        uint8_t byte = 99;
        // The place is given one ring too low, so this also checks that negative positions wrap to
        // place 7.
        EngineSoundBytes(sound.get(), 7 - 32768, 1, &byte);
        EXPECT_EQ(byte, c.byte) << c.sample;
    }
}

TEST(EngineSynthesis, HostileModelsCannotBreakTheRing)
{
    EngineSoundFolders folders;
    // A cell whose segments (333.3 samples) round past its end.
    std::string samples;
    for (int i = 0; i < 1000; ++i)
        samples += RawSamples({(i * 37) % 60000 - 30000});
    folders.Put("odd.raw", samples);
    folders.Put("odd.table", "SOUNDTABLE 2 2 1000 9000 0 1\n"
                             "-1 3 @odd.raw -1 3 @odd.raw 7 -1 3 @odd.raw -1 1 @odd.raw\n");
    const char* models[] = {
        "soundtable @odd.table\n",
        "soundtable @odd.table\npipe 1000\n",
        "soundtable @odd.table\nminrpm 1e9\n",
        "soundtable @odd.table\nscale 1e9\n",
        "soundtable @odd.table\nbias 3e38\nscale 3e38\n",
        "soundtable @odd.table\npipe 1 0 3e38 0 7\npipe 2 0 -3e38 8 15\n",
        "soundtable @odd.table\nlowtorque 2\nhightorque 2\n",
        "pipe -1e30 1e30 -0.5\nminrpm -1e30\n",
    };
    const float rpms[] = {0, 3000, 8999, 20000, 1e30f, -1e30f, NAN};
    for (const char* text : models) {
        SCOPED_TRACE(text);
        folders.Put("m.braap", text);
        for (float rpm : rpms) {
            // A new record for each rpm, so that state left by one value cannot hide or cause a
            // failure at the next.
            auto sound = EngineSoundMake();
            EngineSoundLoadClass(sound.get(), "250f", "@m.png");
            for (int b = 0; b < 6; ++b)
                EngineSoundSynthesize(sound.get(), rpm, rpm / 1000, 8820);
            EXPECT_GE(sound->firingFrequency, 5.0f);
            // Below one firing a sample the phase increment stays under a whole turn, which a
            // single subtraction can then take off.
            EXPECT_LT(sound->firingFrequency, 44100.0f);
            // Both comparisons are false for NaN, so a NaN in the ring fails here as well as a
            // value out of range.
            EXPECT_TRUE(std::all_of(sound->ring, sound->ring + EngineSoundRingSize,
                                    [](float s) { return s >= -16 && s <= 16; }))
                << rpm;
        }
    }
}

TEST(EngineSynthesis, PlacementByDistanceDopplerAndPan)
{
    constexpr float C = EngineSoundSpeedOfSound;
    const SceneCameraRecord still{{0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}};
    // Turned a quarter right: its right-hand axis is world (0, 0, 1).
    const SceneCameraRecord turned{{0, 0, 0}, {0, 0, -1, 0, 1, 0, 1, 0, 0}, {0, 0, 0}};
    const SceneCameraRecord walking{{0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, -0.5f * C}};
    // Volume is 32767 * gain * 48 / (47 + distance), with distances under 1 ft counted as 1: at 49
    // ft that is half, 16383. Pan is the sideways share of the full distance, height included: 3 /
    // 13 gives 7561. At 0.5 c, an approaching bike doubles the rate, while an approaching listener
    // raises it by half. The rate does not go below 100.
    struct Case {
        const char* what;
        EngineSoundInputs bike;
        const SceneCameraRecord& listener;
        float gain;
        EngineSoundPlacement placed;
    } cases[] = {
        {"at the listener", {0, 0, {0, 0, 0}, {300, 0, 0}}, still, 1, {44100, 32767, 0}},
        {"within 1/32 ft", {0, 0, {0.02f, 0.02f, 0}, {0, 0, 900}}, still, 1, {44100, 32767, 0}},
        {"1 ft ahead", {0, 0, {0, 0, -1}, {0, 0, 0}}, still, 1, {44100, 32767, 0}},
        {"49 ft ahead", {0, 0, {0, 0, -49}, {0, 0, 0}}, still, 1, {44100, 16383, 0}},
        {"97 ft ahead, half gain", {0, 0, {0, 0, -97}, {0, 0, 0}}, still, 0.5f, {44100, 5461, 0}},
        {"approaching at 0.9 c", {0, 0, {0, 0, -100}, {0, 0, 0.9f * C}}, still, 1, {5512, 10699, 0}},
        {"approaching at 0.5 c", {0, 0, {0, 0, -100}, {0, 0, 0.5f * C}}, still, 1, {88200, 10699, 0}},
        {"leaving at 0.5 c", {0, 0, {0, 0, -100}, {0, 0, -0.5f * C}}, still, 1, {29400, 10699, 0}},
        {"leaving at 1000 c", {0, 0, {0, 0, -100}, {0, 0, -1000 * C}}, still, 1, {100, 10699, 0}},
        {"listener walking up", {0, 0, {0, 0, -100}, {0, 0, 0}}, walking, 1, {66150, 10699, 0}},
        {"on the right", {0, 0, {10, 0, 0}, {0, 0, 0}}, still, 1, {44100, 27593, 32767}},
        {"on the left", {0, 0, {-10, 0, 0}, {0, 0, 0}}, still, 1, {44100, 27593, -32767}},
        {"right of a turned listener", {0, 0, {0, 0, 10}, {0, 0, 0}}, turned, 1, {44100, 27593, 32767}},
        {"ahead right, above", {0, 0, {3, 4, -12}, {0, 0, 0}}, still, 1, {44100, 26213, 7561}},
        {"muted", {0, 0, {0, 0, -5}, {0, 0, 0}}, still, 0, {44100, 0, 0}},
        {"over-loud", {0, 0, {0, 0, -5}, {0, 0, 0}}, still, 4, {44100, 32767, 0}},
    };
    for (const Case& c : cases) {
        EngineSoundPlacement placed = EngineSoundPlace(c.bike, c.listener, c.gain);
        EXPECT_NEAR(placed.rate, c.placed.rate, 1) << c.what;  // float rounding
        EXPECT_EQ(placed.volume, c.placed.volume) << c.what;
        EXPECT_EQ(placed.pan, c.placed.pan) << c.what;
    }
}

TEST(EngineSynthesis, TheVoiceIsPlacedAndAMutedRiderStillSynthesises)
{
    EngineSoundFolders folders;
    ReadbackAudio audio;
    auto sound = EngineSoundMake();
    EngineSoundLoadClass(sound.get(), "450f", nullptr);
    auto* voice = static_cast<VoskMixerVoice*>(sound->voice);
    EXPECT_EQ(voice->volume, 0);
    SceneCamera.eye[0] = -10;  // the bike is on the listener's right
    EngineSoundUpdateWith(sound.get(), AtOrigin(6000, 3), 0.5f);
    EXPECT_EQ(voice->sampleRate, 44100);
    // Ten feet away gives 27593 at full gain, and the frame's gain of 0.5 halves it.
    EXPECT_EQ(voice->volume, 13796);
    EXPECT_EQ(voice->pan, 32767);

    // The record's own gain multiplies the frame's, so zero mutes this voice alone, while the
    // write position must still move on.
    sound->gain = 0;
    int before = sound->writePosition;
    EngineSoundUpdateWith(sound.get(), AtOrigin(6000, 3), 0.5f);
    EXPECT_NE(sound->writePosition, before);
    EXPECT_EQ(voice->volume, 0);
    VoskSoundFree(sound->voice);
}
