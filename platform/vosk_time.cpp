// Clock and sleep.
#include "platform/vosk_base.h"

#include <SDL.h>
#include <sched.h>
#include <time.h>

namespace {

// Supplies a millisecond clock whose source can be swapped, and a sleep measured against it. The
// sleep rests in the kernel for most of the time, then yields until the clock reaches the
// deadline, so a replacement source has to keep advancing for it to return.
int64_t VoskTimeReal() { return (int64_t)SDL_GetTicks64(); }

int64_t (*VoskTimeSource)() = VoskTimeReal;

} // namespace

void VoskTimeSetSource(int64_t (*msNow)()) { VoskTimeSource = msNow ? msNow : VoskTimeReal; }

int64_t VoskTimeMs() { return VoskTimeSource(); }

int VoskTime(int* seconds, int* microseconds)
{
    int64_t ms = VoskTimeSource();
    *seconds = (int)(ms / 1000);
    *microseconds = (int)(ms % 1000) * 1000;
    return 1;
}

void VoskSleepFor(int seconds, int microseconds)
{
    if (seconds < 0 || microseconds < 0 || (seconds == 0 && microseconds == 0))
        return;
    int startS, startUs;
    VoskTime(&startS, &startUs);
    int64_t deadline = ((int64_t)startS + seconds) * 1000000 + startUs + microseconds;

    int64_t n = (int64_t)seconds * 1000 + microseconds / 1000;
    // Stops a millisecond early: 15000 microseconds sleep 14 ms and the loop below yields away the
    // rest.
    int64_t sleepMs = n >= 2 ? n - 1 : n;
    if (sleepMs > 0) {
        timespec ts{(time_t)(sleepMs / 1000), (long)(sleepMs % 1000) * 1000000L};
        // A signal leaves the unslept time in ts, so the next pass sleeps only the remainder.
        while (clock_nanosleep(CLOCK_MONOTONIC, 0, &ts, &ts) != 0) {
        }
    }
    for (;;) {
        int s, us;
        VoskTime(&s, &us);
        if ((int64_t)s * 1000000 + us >= deadline)
            return;
        sched_yield();
    }
}
