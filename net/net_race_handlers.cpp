// The server's race datagrams: a new track, rider descriptions, race
// start, the riders' state records, and the clock kept in step.
#include "bike/bike_scene_reads.h"
#include "bike/bike_state.h"
#include "bike/net_connection.h"
#include "bike/physics_world.h"
#include "common/console.h"
#include "common/strings.h"
#include "game/race_start.h"
#include "game/race_state.h"
#include "game/rider_history.h"
#include "net/net_bounds.h"
#include "net/net_handlers.h"
#include "net/rider_desc.h"
#include "track/race_values.h"
#include "track/track_load.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// The packed state of a server record: the 39-byte format.
constexpr int StateFormat = 5;

// A new race: nothing of the last one's riders, clock or places stays.
void RaceForget()
{
    NetConnectionState& c = NetConnection;
    for (int slot = 0; slot < RaceSlotCount; ++slot) {
        c.riders[slot] = {};
        c.lineup[slot] = 0;
        RiderHistory[slot].updateTick = 0;
        RiderHistory[slot].ping = 0;
    }
    c.serverTick = 0;
    c.serverTickReceived = 0;
    c.firstServerTick = 0;
    c.ownRacePlace = NetWarmUpPlace;
    c.highestDescribed = NetSlotNone;
    c.lastGateCount = 0;
    RiderHistoryClear();
}

void RaceAnnounce()
{
    const NetConnectionState& c = NetConnection;
    if (c.timeLimit == 0) {
        ConsolePrintf("%d laps", (int)c.extraLaps);
        return;
    }
    int minutes = (int)((double)c.timeLimit * TickSeconds / 60.0 + 0.5);
    if ((int)c.extraLaps > 0)
        ConsolePrintf("%d minutes + %d laps", minutes, (int)c.extraLaps);
    else
        ConsolePrintf("%d minutes", minutes);
}

// One server rider's state: a newer one poses the bike (not in warm-up,
// where the race tick shows the history) and joins the history. One far
// ahead would stop the rider's updates for good.
void StateRecordApply(const NetStateRecord& r, int64_t now)
{
    if (r.slot >= RaceSlotCount || !NetTickFits(r.tick, now))
        return;
    RaceSlot& slot = RaceSlots[r.slot];
    RiderHistorySlot& history = RiderHistory[r.slot];
    if (slot.controller != SlotRemote || !slot.bike || r.tick <= history.updateTick)
        return;
    if (NetConnection.ownRacePlace != NetWarmUpPlace) {
        uint32_t gap = std::min<uint32_t>(r.tick - history.updateTick, INT_MAX);
        BikeStateApply(slot.bike, r.state.data(), StateFormat, (int)gap);
    }
    history.ping = r.ping;
    history.updateTick = r.tick;
    if (history.ticks[history.head] != (int32_t)r.tick)
        RiderHistoryAppend(r.slot, (int32_t)r.tick, r.state.data());
}

} // namespace

void NetTrackInfoHandle(const NetServerDatagram& d, const char* name)
{
    NetConnectionState& c = NetConnection;
    // Unanswered, the server sends it again.
    if (!NetTrackInfoFits(d))
        return;
    c.raceId = d.race;
    c.timeLimit = d.timeLimit;
    c.extraLaps = d.extraLaps;
    c.dropTick = d.dropTick;
    memcpy(c.trackDigest, d.digest.data(), sizeof c.trackDigest);
    const char* folder = RaceTrackAccept(name);
    if (!folder) {
        ConsolePrintf("Can't find track '%.150s'\n", name);
        NetStateMove(NetTypeDisconnect);
        return;
    }
    c.trackName = InternString(folder);
    NetStateMove(NetTypeTrackAck);
    RaceForget();
}

void NetRiderDescHandle(const NetServerDatagram& d, char* text)
{
    NetConnectionState& c = NetConnection;
    // In increasing slot order; a repeat is dropped.
    if (d.slot >= (uint32_t)RaceSlotCount || (c.highestDescribed != NetSlotNone && (uint32_t)c.highestDescribed >= d.slot))
        return;
    int slot = (int)d.slot;
    RiderDescParse(slot, text);
    c.highestDescribed = slot;
    c.lineup[slot] = LineupNetwork;
    NetStateMove(NetTypeBikeAck);
}

void NetRaceStartHandle(const NetServerDatagram& d, char* text)
{
    NetConnectionState& c = NetConnection;
    c.lineup[c.ownSlot] = LineupHuman;
    RiderDescParse(c.ownSlot, text);
    c.ownRacePlace = (int)std::min<uint32_t>(d.place, NetWarmUpPlace);
    NetRaceLaunch();
    NetStateMove(NetTypeRaceStartAck);
    if (memcmp(TrackDigest, c.trackDigest, sizeof c.trackDigest) != 0) {
        ConsolePrintf("Client track modified - does not match server's track (%.100s)\n",
                      c.trackName ? c.trackName : "");
        NetConnection.clientState = NetTypeDisconnect;
    }
}

void NetStateRecordsHandle(const NetServerDatagram& d)
{
    size_t present = NetStateRecordCount(d);
    int64_t now = std::max<int64_t>(NetTickNow(), NetServerTickFits(d.serverTick) ? d.serverTick : 0);
    // The echo goes with each record: a state without records leaves the
    // own ping as it was.
    for (size_t i = 0; i < present; ++i) {
        StateRecordApply(NetStateRecordAt(d, i), now);
        NetEchoApply(d.echo);
    }
    if (d.count > present) {
        ConsolePrint("State packet too small");
        return;
    }
    NetClockUpdate(d.serverTick);
}

void NetEchoApply(uint32_t echo)
{
    if (NetEchoFits(echo))
        RiderHistory[NetConnection.ownSlot].ping = (int32_t)((int64_t)RaceClock.tick - echo);
}

void NetClockUpdate(uint32_t serverTick)
{
    NetConnectionState& c = NetConnection;
    // Dropped, the clock runs on from the last good one: the race tick
    // would overflow, or the extrapolation wrap to 0 and stop the race.
    if (!NetServerTickFits(serverTick))
        return;
    if (c.serverTickReceived == 0) {
        RaceClock.tick = (int32_t)serverTick;
        c.firstServerTick = serverTick;
    }
    if (serverTick > c.serverTickReceived) {
        c.serverTickReceived = serverTick;
        c.serverTick = serverTick;
    }
    if (c.clientState != NetTypeState)
        RaceAnnounce();
    c.clientState = NetTypeState;
}
