// Driver selection and the forwarding entry points. SDL's dummy audio
// driver stands in for a sound device.
#include "platform/vosk_audio.h"
#include "platform/vosk_base.h"
#include "platform/vosk_dsound.h"
#include "tests/support/platform_state.h"
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

// Options and the log, set before anything reads them.
struct AudioEnvironment {
    // Members are built from top to bottom and destroyed in reverse, so the directory exists
    // before any path into it and outlives the log and the settings.
    TempDir dir;
    std::string log = dir / "log.txt";
    TestOptions options;
    TestLog logging{log};
    ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
    explicit AudioEnvironment(const char* text) : options(text) {}
    std::string Log() const { return ReadWholeFile(log); }
};

} // namespace

TEST(VoskAudio, EntryPointsWithoutADriverDoNothing)
{
    // No driver is open, so neither pointer may be followed: the handle is really the address of a
    // stack sound, and a driver given it would read the wrong type.
    VoskSound fake{VoskSoundKind::Mixer};
    auto* handle = reinterpret_cast<VoskAudio*>(&fake);
    const uint8_t byte = 128;
    EXPECT_EQ(VoskAudioCurrentDriver(), nullptr);
    EXPECT_EQ(VoskAudioPoll(handle), 0);
    EXPECT_EQ(VoskAudioRender(handle), nullptr);
    EXPECT_EQ(VoskSoundCreate(handle, 1, &byte, 0), nullptr);
    EXPECT_EQ(VoskSoundClone(&fake), nullptr);
    EXPECT_EQ(VoskSoundPlay(&fake), 0);
    EXPECT_EQ(VoskSoundStop(&fake), 0);
    EXPECT_EQ(VoskSoundSetRate(&fake, 22050), 0);
    EXPECT_EQ(VoskSoundSetVolume(&fake, 1), 0);
    EXPECT_EQ(VoskSoundSetPan(&fake, 1), 0);
    EXPECT_EQ(VoskSoundSetLoop(&fake, 1), 0);
    EXPECT_EQ(VoskSoundPosition(&fake), 0);
    EXPECT_EQ(VoskSoundWrite(&fake, 1, &byte, 0), 0);
    // The sound lives on the stack, so a free that did release it would corrupt memory.
    VoskSoundFree(&fake);
    VoskAudioClose(handle);
    VoskAudioClose(nullptr);
}

TEST(VoskAudio, DsndComesFirstAndASecondOpenChangesNothing)
{
    AudioEnvironment environment("[messagebox:no]");
    VoskAudio* handle = VoskAudioOpen(nullptr);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(VoskAudioCurrentDriver(), &VoskDirectSoundDriver);
    // The second open gives null and not the first handle, so there is one owner to close it.
    EXPECT_EQ(VoskAudioOpen(nullptr), nullptr);
    EXPECT_EQ(VoskAudioCurrentDriver(), &VoskDirectSoundDriver);
    EXPECT_EQ(VoskAudioPoll(handle), 1);
    EXPECT_EQ(VoskAudioRender(handle), nullptr);

    // A bad format leaves it in place.
    EXPECT_EQ(VoskAudioOpenReadback(nullptr, 0, 690), nullptr);
    EXPECT_EQ(VoskAudioOpenReadback(nullptr, 88320, -1), nullptr);
    EXPECT_EQ(VoskAudioCurrentDriver(), &VoskDirectSoundDriver);
    // Polling the old handle shows that it is still open, beyond the driver pointer being
    // unchanged. Arguments must therefore be checked before the current driver is closed.
    EXPECT_EQ(VoskAudioPoll(handle), 1);

    // Read-back replaces it; the old handle no longer reaches any driver.
    VoskAudio* readback = VoskAudioOpenReadback(nullptr, 88320, 690);
    ASSERT_NE(readback, nullptr);
    EXPECT_EQ(VoskAudioCurrentDriver(), &VoskReadbackDriver);
    VoskAudioClose(handle);
    EXPECT_EQ(VoskAudioCurrentDriver(), &VoskReadbackDriver);
    // Closing the current handle leaves no driver, which the next test to open one relies on.
    VoskAudioClose(readback);
    EXPECT_EQ(VoskAudioCurrentDriver(), nullptr);
}

TEST(VoskAudio, DsndOffChoosesWaveOut)
{
    AudioEnvironment environment("[messagebox:no][dsnd:no]");
    VoskAudio* handle = VoskAudioOpen(nullptr);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(VoskAudioCurrentDriver(), &VoskWaveOutDriver);
    EXPECT_EQ(VoskAudioRender(handle), nullptr);

    // The mixing thread must be gone before the read-back driver mixes.
    VoskAudio* readback = VoskAudioOpenReadback(nullptr, 88320, 690);
    ASSERT_NE(readback, nullptr);
    // Read only after the read-back open has returned, so the lines of both the close and the open
    // are in the file.
    std::string log = environment.Log();
    size_t end = log.find("Audio thread end");
    size_t opening = log.find("Opening readback audio...");
    // A failed find gives npos, the largest size_t. A missing end line would let the first
    // comparison below pass, so it is ruled out here, while a missing "Closing audio" fails that
    // comparison by itself.
    ASSERT_NE(end, std::string::npos);
    ASSERT_NE(opening, std::string::npos);
    EXPECT_LT(log.find("Closing audio"), end);
    EXPECT_LT(end, opening);
    VoskAudioClose(readback);
}

TEST(VoskAudio, BothOffOpensNoneSilently)
{
    AudioEnvironment environment("[messagebox:no][dsnd:no][waveout:no]");
    EXPECT_EQ(VoskAudioOpen(nullptr), nullptr);
    EXPECT_EQ(VoskAudioCurrentDriver(), nullptr);
    // Nothing was logged, so the log was never even created.
    EXPECT_FALSE(std::filesystem::exists(environment.log));
}

TEST(VoskAudio, SoundsOfAnotherDriverAreRefused)
{
    // Used through its own table, because the forwarding functions serve the current driver, which
    // will be the read-back one.
    VoskAudio* detached = VoskDsOpenDetached(44100);
    const uint8_t bytes[4] = {128, 128, 128, 128};
    VoskSound* dsSound = VoskDirectSoundDriver.soundCreate(detached, 4, bytes, 0);
    ASSERT_NE(dsSound, nullptr);

    VoskAudio* readback = VoskAudioOpenReadback(nullptr, 88320, 690);
    EXPECT_EQ(VoskSoundPlay(dsSound), 0);
    EXPECT_EQ(VoskSoundSetVolume(dsSound, 1), 0);
    EXPECT_EQ(VoskSoundClone(dsSound), nullptr);
    VoskSoundFree(dsSound); // refused: a mixer free would misread it
    VoskAudioClose(readback);

    // The refused free left the sound alive, so its own driver frees it here, before its device
    // closes. Had the earlier call freed it, this would be a double free.
    VoskDirectSoundDriver.soundFree(dsSound);
    VoskDirectSoundDriver.close(detached);
}
