// The audio capture (--record-audio): raw unsigned 8-bit stereo, one block
// mixed by the read-back driver after each race tick, so the sound keeps
// step with the race however slowly frames are drawn.
#pragma once

struct DataFile;
struct VoskAudio;

constexpr int AudioCaptureRate = 88320;        // frames per second: 690 a tick
constexpr int AudioCaptureBlockFrames = 690;
constexpr int AudioCaptureBlockBytes = AudioCaptureBlockFrames * 2;

// One block mixed and appended to the file (none when the file could not
// be created: the sound is still mixed, so nothing is heard either way).
void AudioCaptureBlock(VoskAudio* audio, DataFile* file);
