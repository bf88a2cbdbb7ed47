// The synthesis: a train of firings, each playing the next recorded firing
// of the four table cells around the engine's rpm and load, stretched to
// one firing period and fed back through the pipe's echo taps.
#include "game/engine_sound.h"

#include "bike/bike.h"
#include "bike/bike_drivetrain.h"
#include "bike/bike_setup.h"
#include "media/scene_values.h"
#include "platform/vosk_audio.h"

#include <cmath>

namespace {

constexpr int RingMask = EngineSoundRingSize - 1;
constexpr float PhaseOne = 16777216.0f;  // one firing period, 24 bits
constexpr int32_t PhaseWrap = 1 << 24;
constexpr float FiringFloor = 5.0f;
// Just below one firing a sample: the phase and the cursor steps stay in
// range whatever a model file asks for.
constexpr float FiringCeiling = 44099.0f;
constexpr float RingLimit = 16.0f;

// Within [0, 1], with NaN and -0 at +0 (unlike Clamp01).
float UnitFraction(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

int32_t PhaseIncrement(float frequency) { return (int32_t)std::lround(frequency / (float)EngineSoundRate * PhaseOne); }

// Leading keys not above the value; the bracketing pair, both clamped.
void Bracket(const SoundTable* table, int count, int stride, float value, bool rows, int* low, int* high)
{
    int r = 0;
    while (r < count) {
        const SoundTableCell& cell = table->cells[r * stride];
        if ((rows ? cell.rowRpm : cell.columnLoad) > value)
            break;
        ++r;
    }
    *low = r - 1 < 0 ? 0 : r - 1;
    *high = r > count - 1 ? count - 1 : r;
}

float Weight(float value, float lowKey, float highKey, int low, int high)
{
    return low == high ? 1.0f : UnitFraction((value - lowKey) / (highKey - lowKey));
}

void CursorStart(SampleCursor& cursor, const SoundTableCell& cell, float gain, uint32_t firing, float frequency)
{
    uint32_t j = firing;
    if (cell.remap)
        j = (uint32_t)cell.remap[j % (uint32_t)cell.remapCount];
    uint32_t m = j % (uint32_t)cell.cycles;
    float segment = (float)cell.sampleCount / (float)cell.cycles;
    float step = frequency / (float)EngineSoundRate * segment * 1024.0f;
    cursor.samples = cell.samples;
    cursor.gain = gain;
    cursor.position = (uint32_t)((float)m * segment) << 10;
    cursor.step = step < 4294967296.0f ? (uint32_t)step : 0xFFFFFFFFu;
    cursor.last = (uint32_t)(cell.sampleCount - 1);
}

// A firing at sample i of a block of n: picks the cells and restarts the
// cursors. Returns the new phase increment.
int32_t Fire(EngineSound* sound, float rpm, float load, int i, int n)
{
    const EngineModel& model = sound->model;
    const SoundTable* table = model.table;
    const uint32_t k = (uint32_t)sound->firingCount;
    float e = (sound->lastRpm + (rpm - sound->lastRpm) * (float)i / (float)n + model.bias[k % (uint32_t)model.biasCount]) *
              model.scale[k % (uint32_t)model.scaleCount];
    if (!(e > model.minimumRpm))
        e = model.minimumRpm;

    int lowRow, highRow, lowColumn, highColumn;
    Bracket(table, table->rows, table->columns, e, true, &lowRow, &highRow);
    Bracket(table, table->columns, 1, load, false, &lowColumn, &highColumn);

    sound->firingPhase -= PhaseWrap;
    sound->firingCount = (int32_t)(k + 1);

    float frequency = e * model.firingsPerRevolution / 60.0f;
    frequency = frequency > FiringFloor ? frequency : FiringFloor;
    frequency = frequency < FiringCeiling ? frequency : FiringCeiling;
    sound->firingFrequency = frequency;

    const SoundTableCell* cells = table->cells;
    const int C = table->columns;
    float fr = Weight(e, cells[lowRow * C].rowRpm, cells[highRow * C].rowRpm, lowRow, highRow);
    float fc = Weight(load, cells[lowColumn].columnLoad, cells[highColumn].columnLoad, lowColumn, highColumn);
    const SoundTableCell* corner[4] = {&cells[lowRow * C + lowColumn], &cells[highRow * C + lowColumn],
                                       &cells[lowRow * C + highColumn], &cells[highRow * C + highColumn]};
    const float gains[4] = {(1 - fr) * (1 - fc), fr * (1 - fc), (1 - fr) * fc, fr * fc};
    for (int c = 0; c < 4; ++c)
        CursorStart(sound->cursors[c], *corner[c], gains[c], k + 1, frequency);
    return PhaseIncrement(frequency);
}

// count samples from ring place w on: the pipe's taps of the output so far
// plus the four cursors.
void RingRun(EngineSound* sound, int w, int count)
{
    float* ring = sound->ring;
    float tapGain[EngineModelTaps];
    int32_t tapDelay[EngineModelTaps];
    for (int t = 0; t < EngineModelTaps; ++t) {
        tapGain[t] = sound->model.tapGain[t];
        tapDelay[t] = sound->model.tapDelay[t];
    }
    SampleCursor cursors[4];
    for (int c = 0; c < 4; ++c)
        cursors[c] = sound->cursors[c];
    for (int k = 0; k < count; ++k) {
        float s = 0.0f;
        for (int t = 0; t < EngineModelTaps; ++t)
            s += tapGain[t] * ring[(tapDelay[t] + w) & RingMask];
        for (SampleCursor& cursor : cursors) {
            uint32_t index = cursor.position >> 10;
            s += cursor.gain * cursor.samples[index < cursor.last ? index : cursor.last];
            cursor.position += cursor.step;
        }
        // NaN from runaway gains ends at -16, never in the ring.
        s = s < RingLimit ? s : RingLimit;
        ring[w] = s > -RingLimit ? s : -RingLimit;
        w = (w + 1) & RingMask;
    }
    for (int c = 0; c < 4; ++c)
        sound->cursors[c].position = cursors[c].position;
}

// round(127 s + 127) to nearest, halves away from zero, within 0..255;
// the half added in double is exact, so no float rounding creeps in.
uint8_t SampleByte(float s)
{
    double v = (double)(127.0f * s + 127.0f) + 0.5;
    // NaN reads as 0.
    return !(v >= 1.0) ? (uint8_t)0 : (v < 255.0 ? (uint8_t)v : (uint8_t)255);
}

} // namespace

void EngineSoundSynthesize(EngineSound* sound, float rpm, float torque, int n)
{
    const EngineModel& model = sound->model;
    // Equal torques would divide by zero: load 0 then.
    const float span = model.highTorque - model.lowTorque;
    const float load = span != 0.0f ? UnitFraction((torque - model.lowTorque) / span) : 0.0f;
    int32_t inc = PhaseIncrement(sound->firingFrequency);
    int w = sound->writePosition & RingMask;
    // From firing to firing the phase only counts, so the samples between
    // run without it, on copies the ring cannot alias.
    for (int i = 0; i < n;) {
        int64_t toFiring = ((int64_t)PhaseWrap - sound->firingPhase + inc - 1) / inc;
        int count = toFiring < n - i ? (int)toFiring : n - i;
        RingRun(sound, w, count);
        sound->firingPhase += inc * count;
        i += count;
        w = (w + count) & RingMask;
        if (sound->firingPhase >= PhaseWrap)
            inc = Fire(sound, rpm, load, i - 1, n);
    }
    sound->writePosition = w;
    sound->lastRpm = rpm;
}

void EngineSoundBytes(const EngineSound* sound, int start, int n, uint8_t* bytes)
{
    for (int j = 0; j < n; ++j)
        bytes[j] = SampleByte(sound->ring[(start + j) & RingMask]);
}

EngineSoundPlacement EngineSoundPlace(const EngineSoundInputs& source, const SceneCameraRecord& listener, float gain)
{
    float d[3], d2 = 0.0f;
    for (int k = 0; k < 3; ++k) {
        d[k] = listener.eye[k] - source.position[k];
        d2 += d[k] * d[k];
    }
    const bool apart = d2 >= 1.0f / 1024.0f;
    const float distance = std::sqrt(d2);
    float factor = 1.0f;
    if (apart) {
        float q = 1.0f / distance;
        float heard = 0.0f, moving = 0.0f;
        for (int k = 0; k < 3; ++k) {
            heard += listener.velocity[k] * d[k];
            moving += source.velocity[k] * d[k];
        }
        float num = 1.0f - heard * q / EngineSoundSpeedOfSound;
        float den = 1.0f - moving * q / EngineSoundSpeedOfSound;
        factor = num <= 8.0f * den ? num / den : 0.125f;
    }
    float rate = factor * (float)EngineSoundRate;
    rate = rate >= 100.0f ? (rate <= 1000000.0f ? rate : 1000000.0f) : 100.0f;

    float attenuation = 1.0f + (distance - 1.0f) / 48.0f;
    attenuation = attenuation >= 1.0f ? attenuation : 1.0f;
    float volume = gain * 32767.0f / attenuation;
    volume = volume > 0.0f ? (volume < 32767.0f ? volume : 32767.0f) : 0.0f;

    float pan = 0.0f;
    if (apart)
        pan = -(d[0] / distance * listener.rotation[0] + d[1] / distance * listener.rotation[3] +
                d[2] / distance * listener.rotation[6]);
    return {(int)rate, (int)volume, (int)(pan * 32767.0f)};
}

void EngineSoundUpdateWith(EngineSound* sound, const EngineSoundInputs& inputs, float masterGain)
{
    static uint8_t bytes[EngineSoundBlockMax];
    int played = VoskSoundPosition(sound->voice);
    int n = ((played + EngineSoundLead - sound->writePosition) % EngineSoundRingSize + EngineSoundRingSize) %
            EngineSoundRingSize;
    if (n > 0) {
        n = n < EngineSoundBlockMax ? n : EngineSoundBlockMax;
        EngineSoundSynthesize(sound, inputs.rpm, inputs.torque, n);
        int start = (sound->writePosition - n + EngineSoundRingSize) & RingMask;
        EngineSoundBytes(sound, start, n, bytes);
        VoskSoundWrite(sound->voice, n, bytes, start);
    }
    EngineSoundPlacement placed = EngineSoundPlace(inputs, SceneCamera, masterGain * sound->gain);
    VoskSoundSetRate(sound->voice, placed.rate);
    VoskSoundSetVolume(sound->voice, placed.volume);
    VoskSoundSetPan(sound->voice, placed.pan);
}

EngineSoundInputs EngineSoundInputsOf(const Bike* bike)
{
    EngineSoundInputs inputs{};
    inputs.rpm = BikeEngineRpm(bike);
    inputs.torque = BikeEngineTorque(bike);
    dBodyID frame = BikeFrameBody(bike);
    const dReal* position = dBodyGetPosition(frame);
    const dReal* velocity = dBodyGetLinearVel(frame);
    for (int k = 0; k < 3; ++k) {
        inputs.position[k] = (float)position[k];
        inputs.velocity[k] = (float)velocity[k];
    }
    return inputs;
}

void EngineSoundUpdate(Bike* bike, EngineSound* sound, int, float masterGain)
{
    EngineSoundUpdateWith(sound, EngineSoundInputsOf(bike), masterGain);
}
