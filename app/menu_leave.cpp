#include "app/menu_leave.h"

#include "bike/net_connection.h"

void MenuLeaveServer()
{
    NetDisconnectSend();
    NetConnectionReset();
}
