// The client's receive path: the server's datagrams taken from the socket
// (through the fake lag and loss when asked), checked against the server's
// address and dispatched by type, and what they leave for the rest of the
// game to read: the server's riders' descriptions and pings.
#pragma once

#include "bike/net_connection.h"

#include <cstddef>
#include <cstdint>
#include <span>

// One NetReceive handles at most this many datagrams and leaves the rest
// in the socket for the next tick: a flood never holds the frame loop.
constexpr int NetReceiveBatchMax = 4096;
// A reliable message further than this past the expected one is neither
// held nor acknowledged: the server sends it again.
constexpr uint32_t NetHoldWindow = 256;

// NetUpdate's receive step (declared with it in net/net_client.h too):
// every datagram waiting, up to NetReceiveBatchMax.
void NetReceive();

// One datagram from the server's address, handled as its type and the
// connection's state say; its first NetDatagramMax bytes are used.
void NetDispatch(std::span<const uint8_t> datagram);

// The slot's description as the server last sent it (all empty before);
// null for a slot outside 0..159.
const NetRiderDescription* NetRiderDescriptionOf(int slot);
// The slot's ping in ticks: a server rider's as its state records say,
// the own slot's from the server's echo of our race tick. 0 outside
// 0..159.
int32_t NetRiderPing(int slot);
