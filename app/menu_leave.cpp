// Leaving a server: the disconnect sent and the connection reset.
#include "app/menu_leave.h"

#include "bike/net_connection.h"

void MenuLeaveServer()
{
    NetDisconnectSend();
    NetConnectionReset();
}
