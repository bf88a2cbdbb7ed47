// The connection record; offline until a server is met.
#include "game/net_connection.h"

NetConnectionState NetConnection;
