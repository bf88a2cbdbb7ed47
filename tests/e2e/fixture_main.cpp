// The game with the data-identity digest given by the test that runs it.
// With TRELMO_TEST_CLOSE_AT_LOOK=k, the k-th look at the close request
// raises SIGTERM first; the errors note each look, the raise, and the
// first tick's ask for events.
#include "app/game_main.h"
#include "app/tick_loop.h"
#include "common/close_request.h"
#include "common/data_names.h"
#include "platform/vosk_signals.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

int Looks, CloseAtLook;
TickEventSourceRecord GameEvents;

int CountedLook()
{
    fprintf(stderr, "close look %d\n", ++Looks);
    if (Looks == CloseAtLook) {
        fprintf(stderr, "close raised\n");
        raise(SIGTERM);
    }
    return VoskCloseSignalPending();
}

void NoteTicking()
{
    static int noted;
    if (!noted++)
        fprintf(stderr, "ticking\n");
}

int EventsGet(VoskInputCode* code, int* pressed)
{
    NoteTicking();
    return GameEvents.get(code, pressed);
}

int EventsGetBefore(VoskInputCode* code, int* pressed, int seconds, int microseconds)
{
    NoteTicking();
    return GameEvents.getBefore(code, pressed, seconds, microseconds);
}

} // namespace

int main(int argc, char** argv)
{
    DataIdentityDigest = getenv("TRELMO_TEST_DATA_DIGEST");
    if (const char* look = getenv("TRELMO_TEST_CLOSE_AT_LOOK")) {
        CloseAtLook = atoi(look);
        CloseRequested = CountedLook;
        GameEvents = TickEvents;
        TickEvents = {EventsGet, EventsGetBefore};
    }
    return GameMain(argc, argv);
}
