// The two tables every model can fall back on: one row, a quiet and a
// full-load column, one firing of 1024 samples each.
#include "game/sound_table.h"

#include "common/unit_math.h"

#include <cmath>

namespace {

// Both tables are computed from formulas on the first request and kept in static storage, where
// each table and its cells point into their own BuiltInTable, so a copy would still refer to the
// original.
constexpr int BuiltInSamples = 1024;

struct BuiltInTable {
    SoundTable table;
    SoundTableCell cells[2];
    float quiet[BuiltInSamples];
    float full[BuiltInSamples];
};

BuiltInTable BuiltIns[2];
bool BuiltInsMade;

float FourStrokeWave(float x)
{
    // At x 0 and x 1 the sine's magnitude is about 0.5, so the wave starts and ends near 0 and
    // repeats without a jump.
    float v = (std::fabs(std::sin(3 * Pi * x + 0.5246f)) - 0.5f) * 0.5f;
    if (x < 0.25f)
        v += (1 - 4 * x) * std::sin(16 * Pi * x);
    return v;
}

// One sine cycle fades to 0 at x 0.25, so the change to silence has no step.
float TwoStrokeWave(float x) { return x < 0.25f ? (1 - 4 * x) * std::sin(8 * Pi * x) : 0.0f; }

void BuiltInMake(BuiltInTable& built, const char* name, float (*wave)(float))
{
    for (int i = 0; i < BuiltInSamples; ++i) {
        // Dividing by 1023 puts the last sample exactly at x 1.
        float x = (float)i / (float)(BuiltInSamples - 1);
        built.full[i] = wave(x);
        built.quiet[i] = 0.25f * built.full[i];
    }
    built.cells[0] = {built.quiet, BuiltInSamples, 1, nullptr, 0, 0.0f, 0.0f};
    built.cells[1] = {built.full, BuiltInSamples, 1, nullptr, 0, 0.0f, 1.0f};
    built.table = {nullptr, name, built.cells, 1, 2};
}

} // namespace

const SoundTable* SoundTableBuiltIn(int twoStroke)
{
    if (!BuiltInsMade) {
        BuiltInMake(BuiltIns[0], "default_four_stroke", FourStrokeWave);
        BuiltInMake(BuiltIns[1], "default_two_stroke", TwoStrokeWave);
        BuiltInsMade = true;
    }
    return &BuiltIns[twoStroke ? 1 : 0].table;
}
