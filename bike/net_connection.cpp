// The connection record; offline until a server is met.
#include "bike/net_connection.h"

NetConnectionState NetConnection;
