// Frame timing: the real clock, the time the simulation owes after each
// frame, the frame-time histogram and extremes.
#include "game/frame_time.h"

#include "bike/physics_world.h"
#include "common/program_values.h"
#include "game/run_options.h"
#include "platform/vosk_base.h"

#include <algorithm>
#include <cmath>

double SimTime;
double TargetTime;
double FrameTime;
FrameTimeExtremesRecord FrameTimeExtremes;
double FramePreviousStamp;

double FrameClockRealNow()
{
    int seconds, microseconds;
    VoskTime(&seconds, &microseconds);
    return seconds + microseconds * 1e-6;
}

FrameClockRecord FrameClock = {FrameClockRealNow, VoskSleepFor};

void FrameSleep(double seconds)
{
    double whole = std::floor(seconds);
    FrameClock.sleep((int)whole, (int)((seconds - whole) * 1e6));
}

int FrameTimeBin(double dt)
{
    // With dt at 3 ticks, 1 and 2 are not above it but 4 is, giving bin 2.
    for (int k = 0; k < FrameTimeBins - 1; ++k)
        if ((double)(1 << k) * TickSeconds > dt)
            return k;
    return FrameTimeBins - 1;
}

double ClockSlew(double lag, int beforeDrop)
{
    // Ahead of the server the clock slows, down to half speed at one second: a lag of -0.25 gives
    // 0.875.
    if (lag < 0)
        return 0.5 + 0.5 * std::clamp(lag + 1.0, 0.0, 1.0);
    if (beforeDrop)
        return 1.0 + 3.0 * std::clamp(lag, 0.0, 1.0);
    // Once racing, the speed-up stops at 1.125, reached at 0.125 s of lag; before the drop it may
    // reach 4.
    return 1.0 + 0.125 * std::clamp(8.0 * lag, 0.0, 1.0);
}

double FrameTimeMeasure(const FrameOnlineView& online)
{
    double now = FrameClock.now();
    double dt = now - FramePreviousStamp;
    FrameTimeHistogram[FrameTimeBin(dt)]++;
    if (!online.online && RunOptions.lockFps > 0) {
        double frame = 1.0 / RunOptions.lockFps;
        if (frame > dt) {
            FrameSleep(frame - dt);
            now = FrameClock.now();
        }
        // The step is the nominal frame even when the real one took longer, so a slow machine runs
        // the game slower.
        FrameTime = frame;
    } else if (!online.online && RunOptions.warp) {
        FrameTime = WarpTicksPerFrame * TickSeconds;
    } else {
        // Measured again after each sleep, since one may end early; the frame lasts at least a
        // tick.
        while (dt < TickSeconds) {
            FrameSleep(TickSeconds - dt);
            now = FrameClock.now();
            dt = now - FramePreviousStamp;
        }
        FrameTime = std::min(dt, FrameTimeCap);
    }
    FrameTimeExtremes.shortest = std::min(FrameTimeExtremes.shortest, FrameTime);
    FrameTimeExtremes.longest = std::max(FrameTimeExtremes.longest, FrameTime);
    if (online.online)
        FrameTime *= ClockSlew(online.lag, online.beforeDrop);
    // The stamp is taken after the sleeping, so the next dt doesn't count that time again.
    FramePreviousStamp = now;
    TargetTime += FrameTime;
    GameClock += FrameTime;
    return now;
}
