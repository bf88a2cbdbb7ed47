// The slots' engine voices: loaded with a slot's bike, freed with it, and
// brought up to date each frame at the frame's level and "Volume".
#include "common/program_values.h"
#include "game/engine_sound.h"
#include "game/race_state.h"
#include "media/scene_values.h"
#include "platform/vosk_audio.h"
#include "platform/vosk_mixer.h"
#include "settings/settings_store.h"
#include "tests/bike/bike_fixture.h"
#include "tests/ui/settings_fixture.h"

namespace {

int VoiceVolume(VoskSound* voice) { return static_cast<VoskMixerVoice*>(voice)->volume; }

} // namespace

TEST_F(PhysicsTest, EngineVoicesGoWithTheSlotsBikes)
{
    StoreSnapshot kept;
    RaceSlots[4] = {BikeCreate("crf450(2011)", 4, "7", nullptr, nullptr, nullptr, nullptr), SlotRobot};
    ASSERT_NE(RaceSlots[4].bike, nullptr);
    // Without sound the record is loaded but has no voice, and frames pass
    // it by.
    EngineSoundSlotLoad(4);
    EXPECT_EQ(EngineSounds[4].voice, nullptr);
    EXPECT_EQ(EngineSounds[4].model.minimumRpm, 1200.0f);
    EngineSoundsFrame(1.0f);

    MainAudio = VoskAudioOpenReadback(nullptr, EngineSoundRate, 441);
    ASSERT_NE(MainAudio, nullptr);
    SceneCamera = SceneCameraRecord{{0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}};
    EngineSoundSlotLoad(4);
    EngineSoundSlotLoad(4);  // the first voice freed, not leaked
    EngineSoundSlotLoad(5);
    ASSERT_NE(EngineSounds[4].voice, nullptr);
    EXPECT_EQ(EngineSounds[5].voice, nullptr);

    // Level 1, then "Volume" 0 silences it.
    SettingsStore.volume.value = 10;
    EngineSoundsFrame(1.0f);
    EXPECT_GT(VoiceVolume(EngineSounds[4].voice), 0);
    SettingsStore.volume.value = 0;
    EngineSoundsFrame(1.0f);
    EXPECT_EQ(VoiceVolume(EngineSounds[4].voice), 0);

    RaceSlotFree(4);
    EXPECT_EQ(RaceSlots[4].bike, nullptr);
    EXPECT_EQ(EngineSounds[4].voice, nullptr);
    VoskAudioClose(MainAudio);
    MainAudio = nullptr;
}
