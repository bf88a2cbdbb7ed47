// Rider history: the ring walk and the field-by-field blend of two packed
// states.
#include "game/rider_history.h"

#include "bike/bike_scene_reads.h"
#include "bike/bike_state.h"
#include "common/little_endian.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

double Top(int count) { return (double)((1u << (8 * count)) - 1u); }

double Lerp(double a, double b, float t) { return a + (b - a) * (double)t; }

// A count-byte fraction of its range, clamped to [0, 1].
void BlendFraction(uint8_t* out, const uint8_t* a, const uint8_t* b, int count, float t)
{
    double top = Top(count);
    double u = Lerp(LittleEndianGet(a, count) / top, LittleEndianGet(b, count) / top, t);
    LittleEndianPut(out, (uint32_t)std::floor(std::clamp(u, 0.0, 1.0) * top), count);
}

// Four 16-bit values, each (q + 1) / 2 of the range; the older rotation is
// taken with the sign that lies nearer the newer one, so a blend of q and
// -q (the same rotation) does not swing through the other way round.
void BlendQuaternion(uint8_t* out, const uint8_t* a, const uint8_t* b, float t)
{
    double qa[4], qb[4], q[4];
    double dot = 0.0;
    for (int i = 0; i < 4; i++) {
        qa[i] = LittleEndianGet(a + 2 * i, 2) / 65535.0 * 2.0 - 1.0;
        qb[i] = LittleEndianGet(b + 2 * i, 2) / 65535.0 * 2.0 - 1.0;
        dot += qa[i] * qb[i];
    }
    double squares = 0.0;
    for (int i = 0; i < 4; i++) {
        q[i] = Lerp(dot < 0.0 ? -qa[i] : qa[i], qb[i], t);
        squares += q[i] * q[i];
    }
    double length = std::sqrt(squares);
    for (int i = 0; i < 4; i++) {
        double qi = length > 0.0 ? q[i] / length : q[i];
        qi = std::clamp(qi, -1.0, 1.0);
        LittleEndianPut(out + 2 * i, (uint32_t)std::floor((qi + 1.0) * 0.5 * 65535.0), 2);
    }
}

// A turn of the wheel is the whole byte: the shorter way round forwards,
// or back by no more than an eighth of a turn.
uint8_t BlendWheel(uint8_t a, uint8_t b, float t)
{
    double ua = a / 255.0, ub = b / 255.0;
    if (ub < ua - 0.125)
        ua -= 1.0;
    else if (ub > ua + 0.875)
        ub -= 1.0;
    double u = Lerp(ua, ub, t);
    if (u < 0.0)
        u += 1.0;
    return (uint8_t)std::floor(std::clamp(u, 0.0, 1.0) * 255.0);
}

// Low nibble: gear (bits 0-2) and foot down (bit 3); 7 marks a crash. The
// gears blend only with the same foot bit: across it the nibble would pass
// through 7 and the bike would seem to crash.
uint8_t BlendStateByte(uint8_t a, uint8_t b, float t)
{
    int low = a & 15;
    if ((a & 8) == (b & 8))
        low = (int)Lerp(a & 15, b & 15, t);
    return (uint8_t)((a & 0xf0) | (low & 15));
}

void LiveState(int slot, uint8_t out[BikeStateBytes])
{
    if (RaceSlots[slot].bike)
        BikeStatePack(RaceSlots[slot].bike, out);
    else
        memset(out, 0, BikeStateBytes);
}

}  // namespace

void RiderHistoryAppend(int slot, int32_t tick, const uint8_t state[BikeStateBytes])
{
    RiderHistorySlot& history = RiderHistory[slot];
    history.head = (history.head + 1) % RiderHistoryLength;
    history.ticks[history.head] = tick;
    memcpy(history.frames[history.head], state, BikeStateBytes);
}

void RiderHistoryClear()
{
    for (RiderHistorySlot& history : RiderHistory) {
        history.head = 0;
        std::fill(std::begin(history.ticks), std::end(history.ticks), -1);
    }
}

void RiderHistoryStateAt(int slot, uint8_t out[BikeStateBytes], int32_t T)
{
    const RiderHistorySlot& history = RiderHistory[slot];
    int f = history.head, n = history.head;
    int walked = 0;
    while (walked < RiderHistoryLength && history.ticks[f] >= T) {
        n = f;
        f = (f + RiderHistoryLength - 1) % RiderHistoryLength;
        walked++;
    }
    if (walked == 0) {
        if (history.ticks[f] < 0)
            LiveState(slot, out);
        else
            memcpy(out, history.frames[f], BikeStateBytes);
        return;
    }
    if (walked == RiderHistoryLength) {
        LiveState(slot, out);
        return;
    }
    int32_t tf = history.ticks[f], tn = history.ticks[n];
    if (tf < 0 && tn < 0)
        LiveState(slot, out);
    else if (tf < 0 || tn == T)
        memcpy(out, history.frames[n], BikeStateBytes);
    else if (tn <= tf || T <= tf)
        memcpy(out, history.frames[f], BikeStateBytes);
    else
        InterpolatePackedState(out, history.frames[f], history.frames[n],
                               (float)((int64_t)T - tf) / (float)((int64_t)tn - tf));
}

int32_t RiderHistoryUpdateAge(int slot)
{
    return (int32_t)((uint32_t)RaceClock.tick - RiderHistory[slot].updateTick);
}

void InterpolatePackedState(uint8_t out[BikeStateBytes], const uint8_t a[BikeStateBytes],
                            const uint8_t b[BikeStateBytes], float t)
{
    uint8_t blend[BikeStateBytes];
    if (t == 0.0f) {
        memmove(out, a, BikeStateBytes);
        return;
    }
    for (int at = BikeStateFrameAt; at < BikeStateFrameTurnAt; at += 3)
        BlendFraction(blend + at, a + at, b + at, 3, t);
    BlendQuaternion(blend + BikeStateFrameTurnAt, a + BikeStateFrameTurnAt, b + BikeStateFrameTurnAt, t);
    for (int k = BikeStateSteerAt; k <= BikeStateForkAt; k++)
        BlendFraction(blend + k, a + k, b + k, 1, t);
    for (int at = BikeStateRiderAt; at < BikeStateRiderTurnAt; at += 2)
        BlendFraction(blend + at, a + at, b + at, 2, t);
    BlendQuaternion(blend + BikeStateRiderTurnAt, a + BikeStateRiderTurnAt, b + BikeStateRiderTurnAt, t);
    blend[BikeStateFrontWheelAt] = BlendWheel(a[BikeStateFrontWheelAt], b[BikeStateFrontWheelAt], t);
    blend[BikeStateRearWheelAt] = BlendWheel(a[BikeStateRearWheelAt], b[BikeStateRearWheelAt], t);
    blend[BikeStateFlagsAt] = BlendStateByte(a[BikeStateFlagsAt], b[BikeStateFlagsAt], t);
    BlendFraction(blend + BikeStateRpmAt, a + BikeStateRpmAt, b + BikeStateRpmAt, 2, t);
    memcpy(out, blend, BikeStateBytes);
}
