// Recursive mutexes: the thread that holds one may take it again.
#include "platform/vosk_base.h"

#include <mutex>
#include <new>

struct VoskMutex {
    std::recursive_mutex mutex;
};

VoskMutex* VoskMutexCreate() { return new (std::nothrow) VoskMutex; }

void VoskMutexClose(VoskMutex* mutex) { delete mutex; }

int VoskMutexLock(VoskMutex* mutex)
{
    if (!mutex)
        return 0;
    mutex->mutex.lock();
    return 1;
}

void VoskMutexUnlock(VoskMutex* mutex)
{
    if (mutex)
        mutex->mutex.unlock();
}
