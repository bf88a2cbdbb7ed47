#include "ui/menu_leave.h"

#include "common/console.h"
#include "common/udp.h"
#include "game/net_connection.h"
#include "track/race_values.h"
#include "ui/menu_state.h"

namespace {

constexpr uint8_t NetTypeDisconnectByte = 15;

void PutU32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = (uint8_t)(value >> (8 * i));
}

} // namespace

void NetDisconnectEncode(uint8_t out[NetDisconnectBytes], uint32_t slot, uint32_t connection)
{
    out[0] = NetTypeDisconnectByte;
    PutU32(out + 1, slot);
    PutU32(out + 5, connection);
}

void NetDisconnectSend()
{
    NetConnectionState& c = NetConnection;
    if (c.socket == -1)
        return;
    uint8_t bytes[NetDisconnectBytes];
    NetDisconnectEncode(bytes, (uint32_t)c.ownSlot, c.connectionId);
    if (UdpSend(c.socket, bytes, NetDisconnectBytes, &c.serverAddress) == NetDisconnectBytes)
        ConsolePrint("Disconnecting\n");
    else if (UdpError)
        ConsolePrintf("sendto error (%.100s)", UdpError);
}

void NetConnectionReset()
{
    NetConnectionState& c = NetConnection;
    if (c.socket != -1)
        UdpClose(c.socket);
    c.socket = -1;
    c.ownSlot = RaceSlotCount;  // none
    c.ownRacePlace = NetWarmUpPlace;
    c.connectionId = 0;
    c.noArcade = 0;
    c.offCourseBias = 10.0f;
    c.offCourseScale = 1.5f;
    ConnectAddress = nullptr;
    RiderDescriptionChanged = 0;
}

void MenuLeaveServer()
{
    NetDisconnectSend();
    NetConnectionReset();
}
