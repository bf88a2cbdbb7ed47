// The event ring and the game's event getters.
#include "platform/vosk_window_record.h"

namespace {

// Queues input events in a fixed ring and hands them to the game oldest first. An entry is a code
// with its release flag in the top bit, plus a time in seconds and microseconds. The functions
// that take a ring do no locking; those that take a window hold its eventMutex around the ring
// call. A getter pumps messages and tries the ring, and when that yields nothing it polls the
// devices and tries once more.
uint32_t VoskRingIndex(const VoskEventRing* ring, uint32_t n) { return (ring->head + n) % VoskEventRingSize; }

// True for the entries that may be dropped when the ring is full. The close request is stored
// without the release bit, so it has to be excluded by its code.
int VoskRingIsKeptPress(uint32_t stored) { return !(stored & VoskCodeReleased) && stored != VoskCodeClose; }

// Removes the n-th queued entry, closing the gap so arrival order holds.
void VoskRingRemove(VoskEventRing* ring, uint32_t n)
{
    // Copies run from the gap towards the tail, so an entry is read before it is overwritten.
    for (uint32_t i = n; i + 1 < ring->count; ++i) {
        uint32_t to = VoskRingIndex(ring, i), from = VoskRingIndex(ring, i + 1);
        ring->code[to] = ring->code[from];
        ring->seconds[to] = ring->seconds[from];
        ring->microseconds[to] = ring->microseconds[from];
    }
    ring->count--;
}

void VoskRingTake(VoskEventRing* ring, VoskInputCode* code, int* pressed, int* seconds, int* microseconds)
{
    // The ring must not be empty here; the callers check the count first.
    uint32_t at = ring->head;
    uint32_t stored = ring->code[at];
    *code = stored & ~VoskCodeReleased;
    *pressed = !(stored & VoskCodeReleased);
    if (seconds)
        *seconds = (int)ring->seconds[at];
    if (microseconds)
        *microseconds = (int)ring->microseconds[at];
    ring->head = (ring->head + 1) % VoskEventRingSize;
    ring->count--;
}

} // namespace

void VoskEventPush(VoskEventRing* ring, VoskInputCode code, int pressed, int seconds, int microseconds)
{
    // The top bit comes from pressed alone: a release of 0x2000 is stored as 0x80002000.
    uint32_t stored = (code & ~VoskCodeReleased) | (pressed ? 0 : VoskCodeReleased);
    if (ring->count >= VoskEventRingSize) {
        // A lost release would leave a control held and a lost close request
        // would keep the game running, so those make room; presses don't.
        if (VoskRingIsKeptPress(stored))
            return;
        uint32_t n = 0;
        // Looks for the oldest press to give up. Its release may still be queued, so a reader can
        // meet a release without its press.
        while (n < ring->count && !VoskRingIsKeptPress(ring->code[VoskRingIndex(ring, n)]))
            ++n;
        // The ring holds nothing but releases and close requests, so the new entry is lost after
        // all.
        if (n == ring->count)
            return;
        VoskRingRemove(ring, n);
    }
    uint32_t at = VoskRingIndex(ring, ring->count);
    ring->code[at] = stored;
    ring->seconds[at] = (uint32_t)seconds;
    ring->microseconds[at] = (uint32_t)microseconds;
    ring->count++;
}

void VoskEventPushNow(VoskEventRing* ring, VoskInputCode code, int pressed)
{
    int s, us;
    VoskTime(&s, &us);
    VoskEventPush(ring, code, pressed, s, us);
}

int VoskEventPop(VoskEventRing* ring, VoskInputCode* code, int* pressed, int* seconds, int* microseconds)
{
    if (ring->count == 0)
        return 0;
    VoskRingTake(ring, code, pressed, seconds, microseconds);
    return 1;
}

int VoskEventPopUntimed(VoskEventRing* ring, VoskInputCode* code, int* pressed)
{
    return VoskEventPop(ring, code, pressed, nullptr, nullptr);
}

int VoskEventPopBefore(VoskEventRing* ring, VoskInputCode* code, int* pressed, int seconds, int microseconds)
{
    if (ring->count == 0)
        return 0;
    uint32_t s = ring->seconds[ring->head], us = ring->microseconds[ring->head];
    // The limit is inclusive: with 5 s and 200 us, a head stamped 5/200 is taken and 5/201 stays.
    // Entries behind the head are not looked at, even if their stamps are earlier.
    if (s > (uint32_t)seconds || (s == (uint32_t)seconds && us > (uint32_t)microseconds))
        return 0;
    VoskRingTake(ring, code, pressed, nullptr, nullptr);
    return 1;
}

void VoskPushEventLocked(VoskWindow* window, VoskInputCode code, int pressed, int seconds, int microseconds)
{
    VoskMutexLock(window->eventMutex);
    VoskEventPush(&window->ring, code, pressed, seconds, microseconds);
    VoskMutexUnlock(window->eventMutex);
}

void VoskPushEventNowLocked(VoskWindow* window, VoskInputCode code, int pressed)
{
    int s, us;
    // The time is taken before the lock, so waiting for the mutex doesn't make the event look
    // later.
    VoskTime(&s, &us);
    VoskPushEventLocked(window, code, pressed, s, us);
}

namespace {

int VoskPopLocked(VoskWindow* window, VoskInputCode* code, int* pressed, int* seconds, int* microseconds,
                  int limited, int limitSeconds, int limitMicroseconds)
{
    VoskMutexLock(window->eventMutex);
    int got;
    if (limited) {
        // The limited form leaves seconds and microseconds unwritten.
        got = VoskEventPopBefore(&window->ring, code, pressed, limitSeconds, limitMicroseconds);
    } else {
        got = VoskEventPop(&window->ring, code, pressed, seconds, microseconds);
    }
    VoskMutexUnlock(window->eventMutex);
    return got;
}

int VoskGetEventFrom(VoskWindow* window, VoskInputCode* code, int* pressed, int* seconds, int* microseconds,
                     int limited, int limitSeconds, int limitMicroseconds)
{
    if (!window)
        return 0;
    VoskPumpMessages(window);
    if (VoskPopLocked(window, code, pressed, seconds, microseconds, limited, limitSeconds, limitMicroseconds))
        return 1;
    // The mutex is free here, as it must be: a device's poll may push through VoskPushEventLocked,
    // which takes it. A head that is later than the limit also leads here.
    VoskPollDevices(window->devices);
    return VoskPopLocked(window, code, pressed, seconds, microseconds, limited, limitSeconds, limitMicroseconds);
}

} // namespace

int VoskGetEventBefore(VoskWindow* window, VoskInputCode* code, int* pressed, int seconds, int microseconds)
{
    return VoskGetEventFrom(window, code, pressed, nullptr, nullptr, 1, seconds, microseconds);
}

int VoskGetEventTimed(VoskWindow* window, VoskInputCode* code, int* pressed, int* seconds, int* microseconds)
{
    return VoskGetEventFrom(window, code, pressed, seconds, microseconds, 0, 0, 0);
}

int VoskGetEvent(VoskWindow* window, VoskInputCode* code, int* pressed)
{
    return VoskGetEventTimed(window, code, pressed, nullptr, nullptr);
}
