// The receive path: datagrams read (through the fake lag), accepted by
// type, client state and race id, and handed to their handlers.
#include "net/net_receive.h"

#include "bike/bike_scene_reads.h"
#include "bike/net_connection.h"
#include "common/console.h"
#include "common/udp.h"
#include "game/rider_history.h"
#include "net/fake_lag.h"
#include "net/net_client.h"
#include "net/net_handlers.h"
#include "net/net_wire.h"

#include <algorithm>
#include <cstring>

namespace {

enum class RaceRule : uint8_t { Any, Match, ZeroOrMatch };

constexpr uint16_t StateBit(int state) { return (uint16_t)(1u << state); }
constexpr uint16_t AnyState = 0xffff;

// When a server datagram is taken: its type, whether the own slot must be
// set, the client states (bits by number) and the race id rule.
struct NetAcceptance {
    uint8_t type;
    bool ownSlot;
    uint16_t states;
    RaceRule race;
};

constexpr uint16_t Joining = StateBit(NetTypeTrackAck) | StateBit(NetTypeBikeAck);
constexpr uint16_t Racing = StateBit(NetTypeRaceStartAck) | StateBit(NetTypeState);

constexpr NetAcceptance NetAcceptances[] = {
    {NetTypeServerFull, false, AnyState, RaceRule::Any},
    {NetTypeWelcome, false, StateBit(NetTypeHello), RaceRule::Any},
    {NetTypeTrackInfo, true, StateBit(NetTypeClientInfo) | StateBit(NetTypeRestart), RaceRule::ZeroOrMatch},
    {NetTypeRiderDesc, true, Joining, RaceRule::Match},
    {NetTypeRaceStart, true, Joining, RaceRule::Match},
    {NetTypeRaceClock, true, Racing, RaceRule::Match},
    {NetTypeState, true, Racing, RaceRule::Match},
    {NetTypeRestartRequest, true, Racing, RaceRule::Any},
    {NetTypeRestart, true, Racing, RaceRule::Any},
    {NetTypeDisconnect, false, AnyState, RaceRule::Any},
    {NetTypeDisconnectText, false, AnyState, RaceRule::Any},
    {NetTypeReliable, false, AnyState, RaceRule::Any},
    {NetTypeAck, false, AnyState, RaceRule::Any},
};

bool Accepted(const NetServerDatagram& d)
{
    const NetConnectionState& c = NetConnection;
    for (const NetAcceptance& a : NetAcceptances) {
        if (a.type != d.type)
            continue;
        if (a.ownSlot && c.ownSlot == NetSlotNone)
            return false;
        if (c.clientState < 0 || c.clientState > 15 || !(a.states & StateBit(c.clientState)))
            return false;
        if (a.race == RaceRule::Match)
            return d.race == c.raceId;
        if (a.race == RaceRule::ZeroOrMatch)
            return c.raceId == 0 || d.race == c.raceId;
        return true;
    }
    return false;
}

void Welcome(const NetServerDatagram& d)
{
    // The slot indexes the lineup, the slot tables and the history.
    if (d.slot >= (uint32_t)RaceSlotCount)
        return;
    NetConnection.ownSlot = (int)d.slot;
    NetConnection.connectionId = d.conn;
    if (d.version == NetServerVersion) {
        NetStateMove(NetTypeClientInfo);
        return;
    }
    ConsolePrint("Server version does not match client version\n");
    NetStateMove(NetTypeDisconnect);
}

void Restart(uint32_t race)
{
    if (race <= NetConnection.raceId)
        return;
    NetConnection.raceId = race;
    // Its acknowledgment waits for the state datagram's second.
    NetConnection.clientState = NetTypeRestart;
}

// IPv4 port and address, bytes 2 to 7 of the socket address.
bool SameSender(const UdpAddress& a, const UdpAddress& b) { return memcmp(a.address + 2, b.address + 2, 6) == 0; }

} // namespace

void NetStateMove(int state)
{
    NetConnection.clientState = state;
    NetConnection.lastStateTime = 0.0;
}

void NetDispatch(std::span<const uint8_t> datagram)
{
    // Every text ends at the datagram's end: a terminator after it.
    uint8_t bytes[NetDatagramMax + 1];
    size_t n = std::min(datagram.size(), NetDatagramMax);
    std::copy_n(datagram.begin(), n, bytes);
    bytes[n] = 0;
    NetServerDatagram d;
    if (NetServerParse(std::span<const uint8_t>(bytes, n), &d) != NetParseStatus::Ok || !Accepted(d))
        return;
    // The text, in our own buffer; the terminator for a type without one.
    char* text = (char*)bytes + (d.text.empty() ? n : (size_t)(d.text.data() - bytes));

    switch (d.type) {
    case NetTypeServerFull:
        ConsolePrint("Server is full\n");
        break;
    case NetTypeWelcome:
        Welcome(d);
        break;
    case NetTypeTrackInfo:
        NetTrackInfoHandle(d, text);
        break;
    case NetTypeRiderDesc:
        NetRiderDescHandle(d, text);
        break;
    case NetTypeRaceStart:
        NetRaceStartHandle(d, text);
        break;
    case NetTypeRaceClock:
        NetEchoApply(d.echo);
        NetClockUpdate(d.serverTick);
        break;
    case NetTypeState:
        NetStateRecordsHandle(d);
        break;
    case NetTypeRestart:
        Restart(d.race);
        break;
    case NetTypeDisconnect:
        ConsolePrint("Disconnected\n");
        NetConnectionReset();
        break;
    case NetTypeDisconnectText:
        ConsolePrint(text);
        NetStateMove(NetTypeDisconnect);
        break;
    case NetTypeReliable:
        NetReliableHandle(d, std::span<const uint8_t>(bytes, n));
        break;
    case NetTypeAck:
        NetAckHandle(d.sequence);
        break;
    default:  // a restart request's value is not used
        break;
    }
}

void NetReceive()
{
    NetConnectionState& c = NetConnection;
    uint8_t bytes[NetDatagramMax];
    int budget = NetReceiveBatchMax;
    while (c.socket != -1 && budget > 0) {
        UdpAddress from;
        int n;
        if (FakeLagActive()) {
            UdpError = nullptr;  // a full queue reads nothing
            budget -= FakeLagFill(c.socket, budget);
            n = FakeLagTake(bytes, sizeof bytes, &from);
        } else {
            n = UdpReceive(c.socket, bytes, (int)sizeof bytes, &from);
            --budget;
        }
        if (n < 0) {
            if (UdpError)
                ConsolePrint(UdpError);
            return;
        }
        if (SameSender(from, c.serverAddress))
            NetDispatch(std::span<const uint8_t>(bytes, (size_t)n));
    }
}

const NetRiderDescription* NetRiderDescriptionOf(int slot)
{
    return slot >= 0 && slot < RaceSlotCount ? &NetConnection.riders[slot] : nullptr;
}

int32_t NetRiderPing(int slot) { return slot >= 0 && slot < RaceSlotCount ? RiderHistory[slot].ping : 0; }
