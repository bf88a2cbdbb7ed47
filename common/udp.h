// Non-blocking IPv4 datagram sockets for the network client.
#pragma once

#include <cstdint>

struct UdpAddress {
    int32_t length;              // bytes of the socket address in use (16)
    unsigned char address[32];   // family 2, port and address in network order
};

// Name of the last socket error, or null for none (including "would block").
extern const char* UdpError;

// host, host:port; a port that does not read as a number leaves the whole
// text as the host name and keeps the default port.
int UdpResolve(UdpAddress* address, const char* text, int defaultPort);
int UdpOpen();
int UdpSend(int socket, const void* bytes, int length, const UdpAddress* address);
// -1 with UdpError null: nothing waiting. A datagram longer than size is
// reported as "WSAEMSGSIZE", never silently cut.
int UdpReceive(int socket, void* buffer, int size, UdpAddress* address);
int UdpClose(int socket);
void UdpShutdown();
