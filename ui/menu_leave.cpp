#include "ui/menu_leave.h"

#include "game/net_connection.h"

void MenuLeaveServer()
{
    NetDisconnectSend();
    NetConnectionReset();
}
