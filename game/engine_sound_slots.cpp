// The rider slots' engine sounds: loaded with each slot's bike, freed with
// it, and brought up to date once a frame.
#include "game/engine_sound.h"

#include "common/program_values.h"
#include "platform/vosk_audio.h"
#include "settings/settings_store.h"
#include "track/race_values.h"

EngineSound EngineSounds[RaceSlotCount];

namespace {

bool SlotValid(int slot) { return slot >= 0 && slot < RaceSlotCount; }

} // namespace

void EngineSoundSlotFree(int slot)
{
    if (!SlotValid(slot) || !EngineSounds[slot].voice)
        return;
    VoskSoundFree(EngineSounds[slot].voice);
    EngineSounds[slot].voice = nullptr;
}

void EngineSoundSlotLoad(int slot)
{
    if (!SlotValid(slot) || !RaceSlots[slot].bike)
        return;
    EngineSoundSlotFree(slot);
    EngineSoundLoad(&EngineSounds[slot], RaceSlots[slot].bike, nullptr);
}

void EngineSoundsFrame(float level)
{
    if (!MainAudio)
        return;
    // "Volume" runs 0 to 10.
    float gain = level * (float)SettingsStore.volume.value * 0.1f;
    for (int slot = 0; slot < RaceSlotCount; ++slot)
        if (RaceSlots[slot].bike && EngineSounds[slot].voice)
            EngineSoundUpdate(RaceSlots[slot].bike, &EngineSounds[slot], slot, gain);
    VoskAudioPoll(MainAudio);
}
