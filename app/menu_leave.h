// Leaving a server: the one NetDisconnect datagram, then the connection
// back to offline. The screens that start an offline race, start-up and
// shutdown perform it; both halves are the network client's
// (bike/net_connection.h).
#pragma once

// NetDisconnectSend, then NetConnectionReset, connected or not.
void MenuLeaveServer();
