#include "net/net_client.h"

// The server's datagrams are read and dispatched here; until that code
// exists the client only sends, and what arrives waits in the socket.
void NetReceive() {}
