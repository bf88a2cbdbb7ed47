// The handlers of the server's datagrams that take more than a line. The
// dispatch (net_receive.cpp) has checked the type's state and race id; each
// text ends at the datagram's end with a terminator.
#pragma once

#include "net/net_wire.h"

#include <cstdint>

// The server moves the client on: the new state's datagram goes out at
// the next update.
void NetStateMove(int state);

void NetTrackInfoHandle(const NetServerDatagram& d, const char* name);
void NetRiderDescHandle(const NetServerDatagram& d, char* text);
void NetRaceStartHandle(const NetServerDatagram& d, char* text);
// The records, then the clock update unless they ran past the end.
void NetStateRecordsHandle(const NetServerDatagram& d);
// The server's race clock: the first of a race sets the local tick, a
// newer one the server tick; the first also announces the race.
void NetClockUpdate(uint32_t serverTick);
// A race tick of ours the server echoes: the own slot's ping.
void NetEchoApply(uint32_t echo);

// datagram: the whole NetReliable with a terminator after it.
void NetReliableHandle(const NetServerDatagram& d, std::span<const uint8_t> datagram);
void NetAckHandle(uint32_t sequence);

// RaceStart for the server's lineup, time limit and laps, robot skill 0,
// the "Record Demo" setting: its own file, a seam the tests replace.
void NetRaceLaunch();
