// One mixed block per race tick into the capture file.
#include "game/audio_capture.h"

#include "common/data_file.h"
#include "platform/vosk_audio.h"

void AudioCaptureBlock(VoskAudio* audio, DataFile* file)
{
    const uint8_t* block = VoskAudioRender(audio);
    if (block && file)
        DataFileWrite(file, block, AudioCaptureBlockBytes);
}
