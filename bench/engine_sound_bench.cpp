// Engine sound synthesis for a full field: 40 engines, each synthesised
// for 60 s of 44100 Hz sound in frame-sized blocks with its rpm and load
// sweeping, reported as the share of one core it takes while that sound
// plays. Beside it, in the same run, the floor: the 16 tap and 4 cursor
// multiply-adds a sample, written plainly. Goal: at most 1.5 x the floor.
#include "game/engine_sound.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int BenchEngines = 40;
constexpr int BenchSeconds = 60;
constexpr int BenchBlock = EngineSoundRate / 60;  // one frame at 60 fps
constexpr int BenchBlocks = BenchSeconds * 60;

struct Field {
    std::vector<std::unique_ptr<EngineSound>> engines;
    Field()
    {
        const char* classes[] = {"450f", "250f", "250", "125", "50"};
        for (int e = 0; e < BenchEngines; ++e) {
            engines.push_back(std::make_unique<EngineSound>());
            EngineSoundLoadClass(engines.back().get(), classes[e % 5], nullptr);
        }
    }
};

// The plain floor's state: the same ring, taps and cursors.
struct Floor {
    float ring[EngineSoundRingSize] = {};
    int32_t delay[EngineModelTaps];
    float tapGain[EngineModelTaps];
    const float* samples[4];
    float gain[4];
    uint32_t position[4] = {};
    uint32_t step[4];
    int w = 0;
};

void FloorRun(Floor& f, int n)
{
    for (int i = 0; i < n; ++i) {
        float s = 0;
        for (int t = 0; t < EngineModelTaps; ++t)
            s += f.tapGain[t] * f.ring[(f.delay[t] + f.w) & (EngineSoundRingSize - 1)];
        for (int c = 0; c < 4; ++c) {
            s += f.gain[c] * f.samples[c][(f.position[c] >> 10) & 1023];
            f.position[c] += f.step[c];
        }
        f.ring[f.w] = s;
        f.w = (f.w + 1) & (EngineSoundRingSize - 1);
    }
}

void BM_FortyEnginesBesideTheFloor(benchmark::State& state)
{
    Field field;
    std::vector<Floor> floors(BenchEngines);
    for (int e = 0; e < BenchEngines; ++e) {
        const EngineModel& model = field.engines[e]->model;
        Floor& f = floors[e];
        for (int t = 0; t < EngineModelTaps; ++t) {
            f.delay[t] = model.tapDelay[t];
            f.tapGain[t] = model.tapGain[t];
        }
        for (int c = 0; c < 4; ++c) {
            f.samples[c] = EngineModelTemplate("450f")->table->cells[1].samples;
            f.gain[c] = 0.25f;
            f.step[c] = 1100 + 37 * (uint32_t)c;
        }
    }
    static uint8_t bytes[EngineSoundBlockMax];
    double synthesis = 0, floor = 0;
    uint64_t checksum = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int block = 0; block < BenchBlocks; ++block)
            for (int e = 0; e < BenchEngines; ++e) {
                EngineSound* sound = field.engines[e].get();
                float sweep = std::sin((float)block * 0.01f + (float)e);
                float rpm = 7000 + 5000 * sweep;
                float torque = 10 * std::cos((float)block * 0.013f + (float)e);
                EngineSoundSynthesize(sound, rpm, torque, BenchBlock);
                EngineSoundBytes(sound, sound->writePosition - BenchBlock, BenchBlock, bytes);
                checksum += bytes[block % BenchBlock];
            }
        auto middle = std::chrono::steady_clock::now();
        for (int block = 0; block < BenchBlocks; ++block)
            for (int e = 0; e < BenchEngines; ++e) {
                FloorRun(floors[e], BenchBlock);
                checksum += (uint64_t)(floors[e].ring[block % 1024] > 0);
            }
        auto end = std::chrono::steady_clock::now();
        synthesis += std::chrono::duration<double>(middle - start).count();
        floor += std::chrono::duration<double>(end - middle).count();
    }
    benchmark::DoNotOptimize(checksum);
    double played = (double)BenchSeconds * (double)state.iterations();
    state.counters["percent_of_core"] = 100.0 * synthesis / played;
    state.counters["floor_percent_of_core"] = 100.0 * floor / played;
    state.counters["times_the_floor"] = synthesis / floor;
}

} // namespace

BENCHMARK(BM_FortyEnginesBesideTheFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
