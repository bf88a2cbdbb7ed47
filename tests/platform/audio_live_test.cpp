// Both live drivers playing into SDL's disk audio driver, which consumes
// sound at the device's rate and writes it to a file.
#include "platform/vosk_audio.h"
#include "platform/vosk_dsound.h"
#include "platform/vosk_waveout.h"
#include "tests/support/platform_state.h"
#include "tests/support/temp_dir.h"

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

struct DiskRun {
    TempDir dir;
    std::string file = dir / "out.raw";
    std::string log = dir / "log.txt";
    double seconds = 0;
    double closeSeconds = 0;
    ScopedEnv audioDriver{"SDL_AUDIODRIVER", "disk"};
    ScopedEnv output{"SDL_DISKAUDIOFILE", file.c_str()};
    ScopedEnv delay{"SDL_DISKAUDIODELAY", nullptr};
    TestOptions options;
    TestLog logging{log};

    explicit DiskRun(const char* text) : options(text) {}

    // Plays a looping constant-255 centred sound for about a second.
    const VoskAudioDriver* Play()
    {
        VoskAudio* handle = VoskAudioOpen(nullptr);
        if (!handle)
            return nullptr;
        // The device starts consuming as the open returns.
        auto start = std::chrono::steady_clock::now();
        const VoskAudioDriver* driver = VoskAudioCurrentDriver();
        std::vector<uint8_t> bytes(32768, 255);
        VoskSound* sound = VoskSoundCreate(handle, (int)bytes.size(), bytes.data(), 0);
        VoskSoundSetLoop(sound, 1);
        VoskSoundPlay(sound);
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        VoskSoundFree(sound);
        auto closing = std::chrono::steady_clock::now();
        VoskAudioClose(handle);
        auto end = std::chrono::steady_clock::now();
        seconds = std::chrono::duration<double>(closing - start).count();
        closeSeconds = std::chrono::duration<double>(end - closing).count();
        return driver;
    }
};

// The device was opened at the rate and sample format asked for: the disk
// device takes bytes at that pace for as long as it is open (silence when
// the queue runs dry), so what it wrote tells the rate from the next ones a
// driver could fall back to (22050 Hz is 0.69 of 32000, 44100 Hz 1.38) and
// from a wrong sample size or channel count (0.5 or 2). It may still write
// while the close runs, so the time up to the close's end bounds it from
// above; its thread sleeps a buffer's time between buffers, so a loaded
// machine makes it write less than the time open before the close asks.
void ExpectDeviceRate(size_t written, const DiskRun& run, double bytesPerSecond)
{
    double most = (run.seconds + run.closeSeconds) * bytesPerSecond * 1.1, least = run.seconds * bytesPerSecond * 0.8;
    EXPECT_LT((double)written, most) << written << " bytes in " << run.seconds << " s and a close of "
                                     << run.closeSeconds << " s at " << bytesPerSecond << " bytes a second";
    EXPECT_GT((double)written, least) << written << " bytes in " << run.seconds << " s at " << bytesPerSecond
                                      << " bytes a second";
}

// Waits up to 10 s for the log to hold the text.
bool LogShows(const std::string& log, const char* text)
{
    for (int tries = 0; tries < 1000; ++tries) {
        if (ReadWholeFile(log).find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

TEST(VoskWaveOut, SettingsFromTheOptions)
{
    struct Case {
        int rate, mixaheadMs;
        int expectRate, frames, mixahead;
    };
    const Case cases[] = {
        {22050, 125, 22050, 344, 8},   {22050, 10, 22050, 344, 1},   {22050, 1000, 22050, 344, 32},
        {44100, 125, 44100, 689, 8},   {192000, 125, 192000, 3000, 8}, {5000, 125, 22050, 344, 8},
        {500000, 125, 22050, 344, 8},  {-1, 125, 22050, 344, 8},     {22050, INT_MAX, 22050, 344, 32},
        {22050, -100, 22050, 344, 1},
    };
    for (const Case& c : cases) {
        VoskWaveOutSettings s = VoskWaveOutSettingsFrom(16, c.rate, c.mixaheadMs);
        EXPECT_EQ(s.audibleLimit, 16);
        EXPECT_EQ(s.rate, c.expectRate) << c.rate;
        EXPECT_EQ(s.frames, c.frames) << c.rate;
        EXPECT_EQ(s.mixahead, c.mixahead) << c.mixaheadMs;
    }
}

TEST(VoskWaveOut, BadRateIsLoggedAsUnrecognized)
{
    TempDir dir;
    std::string log = dir / "log.txt";
    TestLog logging(log);
    VoskWaveOutSettingsFrom(16, 4000, 125);
    EXPECT_NE(ReadWholeFile(log).find("unrecognized setting for sound-rate\n"), std::string::npos);
}

TEST(VoskWaveOut, PlaysThroughADiskDevice)
{
    DiskRun run("[messagebox:no][dsnd:no][sound-rate:32000]");
    ASSERT_EQ(run.Play(), &VoskWaveOutDriver);
    std::string bytes = ReadWholeFile(run.file);
    // 8-bit stereo at 32000 Hz.
    ExpectDeviceRate(bytes.size(), run, 32000 * 2);
    // The mixing thread kept the queue fed: the later half is all sound.
    ASSERT_GT(bytes.size(), 1000u);
    for (size_t i = bytes.size() / 2; i < bytes.size() - 1000; ++i)
        ASSERT_EQ((uint8_t)bytes[i], 187) << "byte " << i << " of " << bytes.size();
    EXPECT_LT(run.closeSeconds, 0.5);

    std::string log = ReadWholeFile(run.log);
    size_t at = 0;
    for (const char* line : {"Opening waveOut audio...\n", "Found a ", "Waveout rate: 32000\n", "Waveout channels: 16\n",
                             "Waveout mixahead: 125\n", "Audio opened!\n", "Closing audio\n", "Audio thread end\n"}) {
        size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " in\n" << log;
        at = found;
    }
    EXPECT_NE(log.find("Audio thread begin\n"), std::string::npos);
    EXPECT_EQ(log.find("Timeout"), std::string::npos);
}

TEST(VoskDs, PlaysThroughADiskDevice)
{
    DiskRun run("[messagebox:no]");
    ASSERT_EQ(run.Play(), &VoskDirectSoundDriver);
    std::string bytes = ReadWholeFile(run.file);
    // Signed 16-bit stereo at the device rate.
    ExpectDeviceRate(bytes.size(), run, VoskDsDeviceRate * 4.0);
    std::vector<int16_t> words(bytes.size() / 2);
    memcpy(words.data(), bytes.data(), words.size() * 2);
    ASSERT_GT(words.size(), 8192u);
    // Played at the end of the run, but it was freed before the device
    // closed, so the last buffer may be silent.
    for (size_t i = words.size() / 2; i < words.size() - 4096; ++i)
        ASSERT_NEAR(words[i], 16238, 2) << "word " << i << " of " << words.size();
    EXPECT_LT(run.closeSeconds, 0.5);
}

TEST(VoskWaveOut, AStalledDeviceIsResetEverySecond)
{
    DiskRun run("[messagebox:no][dsnd:no]");
    // The disk device takes one buffer, then nothing for 1.5 s.
    run.delay.Set("1500");
    VoskAudio* handle = VoskAudioOpen(nullptr);
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(LogShows(run.log, "Audio thread: Timeout on fragment 8\n")) << ReadWholeFile(run.log);
    VoskAudioClose(handle);
    EXPECT_NE(ReadWholeFile(run.log).find("Audio thread end\n"), std::string::npos);
}
