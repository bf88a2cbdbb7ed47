// The close signals. The handler only sets a flag and arms the timer (one
// system call each); the timer's handler ends the process at once.
#include "platform/vosk_signals.h"

#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <initializer_list>

namespace {

// Short of the two seconds: a sanitized process takes a while to unmap.
constexpr long CloseLimitMicroseconds = 1500000;

volatile sig_atomic_t CloseSignal;
volatile sig_atomic_t CloseSignalNumber = SIGTERM;
volatile sig_atomic_t CloseLimitArmed;
volatile sig_atomic_t CloseLimitStopped;

void OnCloseSignal(int number)
{
    CloseSignal = 1;
    CloseSignalNumber = number;
    if (!CloseLimitArmed && !CloseLimitStopped) {
        CloseLimitArmed = 1;
        itimerval limit{};
        limit.it_value.tv_sec = CloseLimitMicroseconds / 1000000;
        limit.it_value.tv_usec = CloseLimitMicroseconds % 1000000;
        setitimer(ITIMER_REAL, &limit, nullptr);
    }
}

void OnCloseLimit(int)
{
    if (!CloseLimitStopped)
        _exit(128 + (int)CloseSignalNumber);
}

void Catch(int number, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(number, &action, nullptr);
}

} // namespace

void VoskSignalsCatch()
{
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        Catch(number, OnCloseSignal);
    Catch(SIGALRM, OnCloseLimit);
}

int VoskCloseSignalTake()
{
    if (!CloseSignal)
        return 0;
    CloseSignal = 0;
    return 1;
}

void VoskCloseLimitStop()
{
    CloseLimitStopped = 1;
    itimerval none{};
    setitimer(ITIMER_REAL, &none, nullptr);
}
