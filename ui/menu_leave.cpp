// Leaving a server: the disconnect sent and the connection reset.
#include "ui/menu_leave.h"

#include "game/net_connection.h"

void MenuLeaveServer()
{
    NetDisconnectSend();
    NetConnectionReset();
}
