// What the client sends: its info, the bike acknowledgement, the own state
// and its gate crossings.
#include "bike/bike_laps.h"
#include "bike/bike_scene_reads.h"
#include "bike/bike_state.h"
#include "bike/net_connection.h"
#include "common/console.h"
#include "game/rider_history.h"
#include "game/run_options.h"
#include "net/net_client.h"
#include "net/rider_desc.h"
#include "track/race_values.h"
#include "ui/menu_state.h"

#include <cstring>

namespace {

// Room for the description after the client info's head in one datagram.
constexpr size_t ClientInfoDescriptionRoom = 982;

// The range check comes before the indexing, so a slot not yet assigned gives null just like a
// slot without a bike.
Bike* OwnBike()
{
    int slot = NetConnection.ownSlot;
    return slot >= 0 && slot < RaceSlotCount ? RaceSlots[slot].bike : nullptr;
}

// Racing, not warming up, on a bike of its own.
Bike* OwnRacingBike() { return NetConnection.ownRacePlace != NetWarmUpPlace ? OwnBike() : nullptr; }

} // namespace

size_t NetClientInfoBytes(std::span<uint8_t> out)
{
    char description[ClientInfoDescriptionRoom];
    RiderDescBuild(description, sizeof description);
    // The proof mixes in the connection id, so this datagram can only be built after the server's
    // welcome has set it.
    uint32_t proof = NetPasswordProof(ServerPassword, NetConnection.connectionId);
    return NetClientInfoBuild(out, NetOwnIds(), proof, description);
}

void NetSendClientInfo()
{
    uint8_t bytes[NetClientInfoHead + ClientInfoDescriptionRoom];
    if (NetSendBytes(std::span(bytes).first(NetClientInfoBytes(bytes))))
        ConsolePrint("Sending client info\n");
    RiderDescriptionChanged = 0;
}

size_t NetBikeAckBytes(std::span<uint8_t> out)
{
    // Tells the server how far its rider descriptions have arrived; NetRiderDescHandle raises the
    // number with each one it takes.
    return NetBikeAckBuild(out, NetOwnIds(), NetConnection.raceId, (uint32_t)NetConnection.highestDescribed);
}

void NetSendBikeAck()
{
    uint8_t bytes[32];
    if (NetSendBytes(std::span(bytes).first(NetBikeAckBytes(bytes))))
        ConsolePrintf("Sending bike acknowledgment %d\n", NetConnection.highestDescribed);
}

size_t NetStateBytesOwn(std::span<uint8_t> out)
{
    Bike* bike = OwnRacingBike();
    // One state goes out every fourth race tick: at 8 and 12, but not at 9, 10 or 11.
    if (!bike || RaceClock.tick % 4 != 0)
        return 0;
    uint8_t state[BikeStateBytes];
    BikeStatePack(bike, state);
    // The race tick sent here is what the server echoes, and NetEchoApply subtracts the echo from
    // the current tick to get the ping.
    return NetStateBuild(out, NetOwnIds(), NetConnection.raceId, NetConnection.serverTickReceived,
                         (uint32_t)RaceClock.tick, state);
}

void NetSendState()
{
    uint8_t bytes[NetStateBytes];
    if (size_t n = NetStateBytesOwn(bytes))
        NetSendBytes(std::span(bytes).first(n));
}

void NetSendGateTime()
{
    if (NetConnection.socket == -1) {
        ConsolePrint("Not connected to server");
        return;
    }
    Bike* bike = OwnRacingBike();
    if (!bike)
        return;
    int count = BikeGateCount(bike);
    if (count == NetConnection.lastGateCount)
        return;
    // Stored before queueing, so later ticks with the same count add nothing; the reliable queue
    // holds the message until the server acknowledges it.
    NetConnection.lastGateCount = count;
    // The newest crossing sits at count - 1: a count of 3 sends gate 2 and its tick. A count that
    // fell back to 0 sends -1 for both, which is 0xffffffff on the wire.
    int32_t tick = count > 0 ? BikeGateTick(bike, count - 1) : -1;
    uint8_t payload[NetGateTimeBytes];
    NetGateTimeBuild(payload, NetConnection.raceId, (uint32_t)(count - 1), (uint32_t)tick);
    NetQueueReliable(NetMsgGateTimes, payload, sizeof payload);
}

void NetOwnStateRecord()
{
    int slot = NetConnection.ownSlot;
    // OwnBike also proves the slot is in range, which the history and slot lookups below rely on.
    if (NetConnection.ownRacePlace >= NetWarmUpPlace || !OwnBike())
        return;
    const RiderHistorySlot& history = RiderHistory[slot];
    // One entry per race tick: a second call within the same tick, as when the clock stands still,
    // appends nothing.
    if (history.ticks[history.head] == RaceClock.tick)
        return;
    uint8_t state[BikeStateBytes];
    BikeStatePack(RaceSlots[slot].bike, state);
    RiderHistoryAppend(slot, RaceClock.tick, state);
}
