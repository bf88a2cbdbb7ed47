// The connection record the settings read; offline until a server is met.
#include "game/net_connection.h"

NetConnectionState NetConnection = {.noArcade = 0, .socket = -1, .ownSlot = 160};
