// Loading a slot's engine sound: the voice, the fresh synthesis state, the
// class template and the bike's ".braap" file.
#include "game/engine_sound.h"

#include "bike/bike_setup.h"
#include "common/data_file.h"
#include "common/data_file_bounded.h"
#include "common/memory.h"
#include "common/program_values.h"
#include "platform/vosk_audio.h"

#include <cstdlib>
#include <cstring>

namespace {

VoskSound* VoiceCreate()
{
    if (!MainAudio)
        return nullptr;
    static uint8_t silence[EngineSoundRingSize];
    memset(silence, 128, sizeof silence);
    VoskSound* voice = VoskSoundCreate(MainAudio, EngineSoundRingSize, silence, 0);
    if (voice) {
        VoskSoundSetLoop(voice, 1);
        VoskSoundSetVolume(voice, 0);
        VoskSoundPlay(voice);
    }
    return voice;
}

// The ".braap" beside the graphics: the extension swapped, then each
// "-suffix" of the last component dropped in turn; one past the bound is
// passed over like a missing one.
DataFile* ModelFileOpen(const char* graphicsName)
{
    if (!graphicsName)
        return nullptr;
    size_t length = strlen(graphicsName);
    char* name = static_cast<char*>(MustMalloc(length + sizeof ".braap"));
    memcpy(name, graphicsName, length + 1);
    const char* slash = strrchr(name, '/');
    char* last = slash ? name + (slash - name) + 1 : name;
    DataFile* file = nullptr;
    char* cut = strrchr(last, '.');
    while (cut) {
        strcpy(cut, ".braap");
        file = DataFileOpenBounded(name, EngineSoundFileBytesMax);
        if (file)
            break;
        *cut = 0;
        cut = strrchr(last, '-');
    }
    free(name);
    return file;
}

void CursorsReset(EngineSound* sound)
{
    const SoundTableCell& first = sound->model.table->cells[0];
    for (SampleCursor& cursor : sound->cursors)
        cursor = {first.samples, 0.0f, 0, 0, (uint32_t)(first.sampleCount - 1)};
}

} // namespace

DataFile* EngineSoundOpenDefault(const Bike* bike) { return EngineSoundOpenClassDefault(BikeClass(bike)); }

void EngineSoundLoadClass(EngineSound* sound, const char* bikeClass, const char* graphicsName)
{
    const EngineModel* model = EngineModelTemplate(bikeClass);
    sound->voice = VoiceCreate();
    memset(sound->ring, 0, sizeof sound->ring);
    sound->firingFrequency = 10.0f;
    sound->gain = 1.0f;
    sound->lastRpm = 1000.0f;
    sound->writePosition = EngineSoundStartWrite;
    sound->firingPhase = 0;
    sound->firingCount = 0;
    sound->model = *model;

    DataFileHolder file(ModelFileOpen(graphicsName));
    if (!file)
        file.reset(EngineSoundOpenClassDefault(bikeClass));
    if (file) {
        // A file describes its own pipe; the template's is silenced first.
        EngineSoundSetPipe(&sound->model, 1.0f, 1.0f, 0.0f, 0, EngineModelTaps - 1);
        char line[EngineSoundLineBytes];
        while (DataFileGets(file.get(), line, sizeof line))
            EngineModelApplyLine(&sound->model, line);
    }
    if (sound->model.biasCount == 0) {
        sound->model.bias[0] = 0.0f;
        sound->model.biasCount = 1;
    }
    if (sound->model.scaleCount == 0) {
        sound->model.scale[0] = 1.0f;
        sound->model.scaleCount = 1;
    }
    CursorsReset(sound);
}

void EngineSoundLoad(EngineSound* sound, Bike* bike, const char* graphicsName)
{
    EngineSoundLoadClass(sound, BikeClass(bike), graphicsName ? graphicsName : BikeGraphicsTextureName(bike));
}
