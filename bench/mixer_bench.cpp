// The software mixer under a full field of engine voices: 64 looping
// voices whose rate, volume and pan change every block, streamed into as
// the game does, for 60 s of 44100 Hz stereo. Reported as the share of one
// core that mixing takes while that sound plays (goal: under 0.5 percent).
#include "common/unit_math.h"
#include "platform/vosk_audio.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <vector>

namespace {

constexpr int BenchRate = 44100;
constexpr int BenchFrames = BenchRate / 64;
constexpr int BenchVoices = 64;
constexpr int BenchSeconds = 60;
constexpr int BenchBlocks = BenchSeconds * 64;
constexpr int SoundLength = 32768;

void BM_MixSixtyFourEngineVoices(benchmark::State& state)
{
    VoskAudio* handle = VoskAudioOpenReadback(nullptr, BenchRate, BenchFrames);
    std::vector<uint8_t> wave(SoundLength);
    for (int i = 0; i < SoundLength; ++i)
        wave[i] = (uint8_t)(128 + 100 * std::sin(i * 0.05) + 20 * std::sin(i * 0.31));
    std::vector<VoskSound*> voices;
    for (int v = 0; v < BenchVoices; ++v) {
        VoskSound* sound = VoskSoundCreate(handle, SoundLength, wave.data(), 0);
        VoskSoundSetLoop(sound, 1);
        VoskSoundSetVolume(sound, 0);
        VoskSoundPlay(sound);
        voices.push_back(sound);
    }
    // The changes come from a table so that only the audio calls are timed.
    constexpr int Steps = 512;
    struct Change {
        int rate, volume, pan;
    };
    std::vector<Change> changes(Steps * BenchVoices);
    for (int step = 0; step < Steps; ++step)
        for (int v = 0; v < BenchVoices; ++v) {
            double phase = step * 0.0123 * 2 * PiDouble + v * 0.7;
            changes[step * BenchVoices + v] = {(int)(22050 + 18000 * std::sin(phase)),
                                               (int)(16384 + 16000 * std::sin(phase * 3)),
                                               (int)(32000 * std::sin(phase * 2))};
        }
    double mixing = 0;
    uint64_t checksum = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int block = 0; block < BenchBlocks; ++block) {
            for (int v = 0; v < BenchVoices; ++v) {
                VoskSound* sound = voices[v];
                const Change& change = changes[(block % Steps) * BenchVoices + v];
                int position = VoskSoundPosition(sound);
                VoskSoundWrite(sound, BenchFrames, wave.data() + (block * 97 + v * 31) % (SoundLength - BenchFrames),
                               position + 4096);
                VoskSoundSetRate(sound, change.rate);
                VoskSoundSetVolume(sound, change.volume);
                VoskSoundSetPan(sound, change.pan);
            }
            const uint8_t* out = VoskAudioRender(handle);
            checksum += out[block % (2 * BenchFrames)];
        }
        mixing += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    benchmark::DoNotOptimize(checksum);
    double played = (double)BenchSeconds * (double)state.iterations();
    state.counters["percent_of_core"] = 100.0 * mixing / played;
    state.counters["ms_per_played_second"] = 1000.0 * mixing / played;
    for (VoskSound* sound : voices)
        VoskSoundFree(sound);
    VoskAudioClose(handle);
}

} // namespace

BENCHMARK(BM_MixSixtyFourEngineVoices)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
