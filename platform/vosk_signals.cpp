// The close signals. The handler only sets a flag: whatever the main loop
// is doing then, it is the loop that ends the game, after the settings
// are saved.
#include "platform/vosk_signals.h"

#include <signal.h>

#include <initializer_list>

namespace {

volatile sig_atomic_t CloseSignal;

void OnCloseSignal(int) { CloseSignal = 1; }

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
}

int VoskCloseSignalTake()
{
    if (!CloseSignal)
        return 0;
    CloseSignal = 0;
    return 1;
}

int VoskCloseSignalPending() { return CloseSignal; }
