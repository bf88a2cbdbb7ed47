// The frame's time measurement: how far the simulation must run after a
// frame, the frame-time histogram and extremes, and the online slew.
#pragma once

constexpr int FrameTimeBins = 8;
// The most one frame may simulate offline without --warp.
constexpr double FrameTimeCap = 0.125;
constexpr int WarpTicksPerFrame = 100;

extern double SimTime;     // grows by a tick per tick
extern double TargetTime;  // grows by FrameTime per frame
extern double FrameTime;   // what the current frame advanced
extern int FrameTimeHistogram[FrameTimeBins];
struct FrameTimeExtremesRecord {
    double shortest = 1.0;  // unslewed FrameTime
    double longest = 0.0;
};
extern FrameTimeExtremesRecord FrameTimeExtremes;
// VoskTime of the previous frame's measurement, seconds.
extern double FramePreviousStamp;

// The clock and the sleep the loop uses; tests put their own in.
struct FrameClockRecord {
    double (*now)();                   // seconds
    void (*sleep)(int seconds, int microseconds);
};
extern FrameClockRecord FrameClock;
double FrameClockRealNow();

// A sleep of x seconds, split as the platform's sleep takes it.
void FrameSleep(double seconds);

// The smallest k in 0..6 with 2^k ticks above dt, else 7.
int FrameTimeBin(double dt);

// The frame-time factor that brings the local race clock to the server's:
// lag in seconds (positive: behind), beforeDrop while the gate is up.
double ClockSlew(double lag, int beforeDrop);

// What the online slew needs of the race and the server.
struct FrameOnlineView {
    int online;      // a socket is open
    double lag;      // (server tick - race tick - 1) ticks, in seconds
    int beforeDrop;  // the race tick is before the gate drops
};
// Steps 5.1 to 5.8 of a frame: returns now, the frame's stamp.
double FrameTimeMeasure(const FrameOnlineView& online);
