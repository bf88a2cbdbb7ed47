// Leaving a server: the one NetDisconnect datagram, then the connection
// back to offline. The screens that start an offline race, start-up and
// shutdown perform it; the network client completes the reset as its
// record grows.
#pragma once

#include <cstdint>

constexpr int NetDisconnectBytes = 9;
// Type 15, the own slot and the connection id, each u32 little-endian.
void NetDisconnectEncode(uint8_t out[NetDisconnectBytes], uint32_t slot, uint32_t connection);
// With a socket open: the datagram to the server, "Disconnecting\n" once
// sent, "sendto error (...)" when the socket layer names a failure.
void NetDisconnectSend();
// The socket closed and every connection field as after start-up;
// ConnectAddress and RiderDescriptionChanged cleared too.
void NetConnectionReset();
// NetDisconnectSend, then NetConnectionReset, connected or not.
void MenuLeaveServer();
