// The network client: contacting the server, the state datagram of each
// client state, the reliable message queue and the file transfer, over the
// record in bike/net_connection.h (whose reset and disconnect are defined
// here). Everything runs on the main thread once per tick; nothing waits.
#pragma once

#include "net/net_wire.h"

#include <cstddef>
#include <cstdint>
#include <span>

constexpr double NetStateRepeatSeconds = 1.0;
constexpr double NetResendSeconds = 0.5;
constexpr double NetChunkSeconds = 0.25;
constexpr int NetChunkBytes = 256;

// Once per tick, before the race tick.
void NetUpdate();

// Queues a reliable message of the sub-type with the first 466 bytes of
// bytes; without a socket it only says "Not connected to server".
void NetQueueReliable(uint8_t subType, const void* bytes, size_t n);

// The own slot and connection id as the datagrams carry them.
NetIds NetOwnIds();

// Sends one datagram to the server; a failure with an error text says
// "sendto error (...)". 1 when it went out.
int NetSendBytes(std::span<const uint8_t> bytes);

// The state senders and their datagrams. Each *Bytes builds what its
// sender sends into out and returns the length (0: nothing to send).
size_t NetClientInfoBytes(std::span<uint8_t> out);
size_t NetBikeAckBytes(std::span<uint8_t> out);
size_t NetStateBytesOwn(std::span<uint8_t> out);
void NetSendClientInfo();
void NetSendBikeAck();
void NetSendState();
// Queues the own newest gate crossing when the count changed.
void NetSendGateTime();

// The update's step 4: the own state into the rider history while racing.
void NetOwnStateRecord();
// Ends an outgoing file transfer: not ready, file closed, no closing text.
void NetFileTransferEnd();

// A server NetMsgGateTimes table, message[0] the sub-type byte.
void NetGateTimesApply(const uint8_t* message, size_t length);
// A server NetMsgCommand text.
void NetServerCommand(const char* text);
