/*
 * Exercises address resolving, datagram exchange and error names over real loopback sockets. The
 * helpers treat the bytes in a UdpAddress as a sockaddr_in, so ports can be compared and a bound
 * socket's own address used as a destination. A receive returns -1 both when nothing waits and
 * when it fails; UdpError, null in the first case, tells them apart, and the polling helper
 * depends on that.
 */
#include "common/udp.h"

#include <arpa/inet.h>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int PortOf(const UdpAddress& address)
{
    sockaddr_in in;
    memcpy(&in, address.address, sizeof in);
    return ntohs(in.sin_port);
}

// A socket of ours bound to a port the system picks on 127.0.0.1.
int BoundSocket(UdpAddress* address)
{
    int s = UdpOpen();
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(s, (sockaddr*)&in, sizeof in) != 0)
        return -1;
    // The bind asked for port 0; reading the name back puts the chosen port into the address that
    // senders will use.
    socklen_t length = sizeof in;
    getsockname(s, (sockaddr*)&in, &length);
    memset(address, 0, sizeof *address);
    address->length = 16;
    memcpy(address->address, &in, sizeof in);
    return s;
}

// Waits a bounded time for a datagram.
int ReceiveWithin(int s, void* buffer, int size, UdpAddress* from)
{
    // At most 200 tries 5 ms apart, about a second, so a lost datagram fails the test instead of
    // hanging it.
    for (int tries = 0; tries < 200; ++tries) {
        int got = UdpReceive(s, buffer, size, from);
        // Only -1 with a null UdpError is worth another try; a real error is returned at once for
        // the caller to check.
        if (got >= 0 || UdpError)
            return got;
        usleep(5000);
    }
    return -1;
}

} // namespace

TEST(UdpResolve, HostAndPortTable)
{
    struct Case {
        const char* text;
        int ok;
        int port;
    };
    // Text without a port takes the default 19800. A port too large keeps its low 16 bits, 70000
    // becoming 4464, while one that is not a number fails.
    const Case cases[] = {
        {"127.0.0.1:4000", 1, 4000},
        {"127.0.0.1", 1, 19800},
        {"localhost", 1, 19800},
        {"127.0.0.1:70000", 1, 70000 & 0xffff},
        {"127.0.0.1:letters", 0, 0},
        {"127.0.0.1:x:4001", 0, 0},
    };
    for (const Case& c : cases) {
        UdpAddress address;
        int ok = UdpResolve(&address, c.text, 19800);
        EXPECT_EQ(ok, c.ok) << c.text;
        // Even a refused text leaves UdpError null; only the return value reports it.
        EXPECT_EQ(UdpError, nullptr) << c.text;
        if (!ok)
            continue;
        EXPECT_EQ(address.length, 16);
        EXPECT_EQ(address.address[0] | address.address[1] << 8, 2) << "family";
        EXPECT_EQ(PortOf(address), c.port) << c.text;
        // The IPv4 address follows two bytes of family and two of port, in network order.
        EXPECT_EQ(memcmp(address.address + 4, "\x7f\0\0\1", 4), 0) << c.text;
    }
}

TEST(Udp, LoopbackRoundTripAndOversizeDatagram)
{
    UdpAddress serverAddress;
    int server = BoundSocket(&serverAddress);
    ASSERT_GE(server, 0);
    int client = UdpOpen();
    ASSERT_GE(client, 0);

    char buffer[1023];
    UdpAddress from;
    EXPECT_EQ(UdpReceive(server, buffer, sizeof buffer, &from), -1);
    EXPECT_EQ(UdpError, nullptr) << "nothing waiting is no error";

    ASSERT_EQ(UdpSend(client, "hello", 5, &serverAddress), 5);
    ASSERT_EQ(ReceiveWithin(server, buffer, sizeof buffer, &from), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_EQ(from.length, 16);

    // The reply goes back to the address the datagram came from.
    ASSERT_EQ(UdpSend(server, "back", 4, &from), 4);
    UdpAddress replyFrom;
    ASSERT_EQ(ReceiveWithin(client, buffer, sizeof buffer, &replyFrom), 4);
    EXPECT_EQ(PortOf(replyFrom), PortOf(serverAddress));

    // 2000 bytes cannot fit the 1023-byte buffer, and the receive must report that as an error,
    // not hand back a shortened datagram.
    std::string big(2000, 'z');
    ASSERT_EQ(UdpSend(client, big.data(), (int)big.size(), &serverAddress), 2000);
    EXPECT_EQ(ReceiveWithin(server, buffer, sizeof buffer, &from), -1);
    EXPECT_STREQ(UdpError, "WSAEMSGSIZE");

    // The oversize datagram is gone; the next one arrives whole.
    ASSERT_EQ(UdpSend(client, "next", 4, &serverAddress), 4);
    EXPECT_EQ(ReceiveWithin(server, buffer, sizeof buffer, &from), 4);

    EXPECT_EQ(UdpClose(client), 0);
    EXPECT_EQ(UdpClose(server), 0);
    UdpShutdown();
}

TEST(Udp, ErrorsHaveNames)
{
    UdpAddress address;
    ASSERT_TRUE(UdpResolve(&address, "127.0.0.1:9", 0));
    char buffer[16];
    EXPECT_EQ(UdpSend(-1, "x", 1, &address), -1);
    EXPECT_STREQ(UdpError, "WSAENOTSOCK");
    EXPECT_EQ(UdpReceive(-1, buffer, sizeof buffer, &address), -1);
    EXPECT_STREQ(UdpError, "WSAENOTSOCK");
}
