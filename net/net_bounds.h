// The ranges the race holds for the numbers a server sends. Each message's
// numbers are checked once, where it is received, before any of them takes
// part in int arithmetic; what lies outside is not taken.
#pragma once

#include "net/net_wire.h"
#include "track/race_values.h"

#include <cstdint>

// The latest server tick, gate drop or crossing the client takes: about 97
// days of ticks, half of int's range, so that the race tick running on from
// it, and sums and differences of two such ticks, stay within int.
constexpr uint32_t NetTickMax = 1u << 30;
// How far a tick from the wire may lie beyond ours (a minute): peers' clocks
// chase the server's within a second or two, lag included.
constexpr uint32_t NetTickAhead = TicksPerSecond * 60;
// -1 on the wire, as gate or tick: no crossing (a reset peer sends both).
constexpr uint32_t NetTickNone = 0xffffffffu;

// The race's latest tick as the client knows it: the local race tick or
// the server's as extrapolated, whichever is later; NetTickMax before the
// race's first server tick.
int64_t NetTickNow();
// A track info whose race length, time limit and gate drop the race holds.
int NetTrackInfoFits(const NetServerDatagram& d);
// A server race-clock tick that leaves room to run on (0: no clock yet).
int NetServerTickFits(uint32_t tick);
// A state's or a crossing's tick: not beyond now by more than NetTickAhead.
int NetTickFits(uint32_t tick, int64_t now);
// An echoed race tick of ours (not 0) no later than the race tick and no
// older than NetTickAhead, so the ping it makes is one.
int NetEchoFits(uint32_t echo);
