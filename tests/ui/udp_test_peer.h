// A datagram socket of the test's own on 127.0.0.1 standing in for a
// server, with its "host:port" text for UdpResolve.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

struct UdpTestPeer {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    std::string address;
    UdpTestPeer()
    {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof at;
        if (fd < 0 || bind(fd, (sockaddr*)&at, sizeof at) != 0 || getsockname(fd, (sockaddr*)&at, &length) != 0)
            return;
        address = "127.0.0.1:" + std::to_string(ntohs(at.sin_port));
    }
    ~UdpTestPeer()
    {
        if (fd >= 0)
            close(fd);
    }
    UdpTestPeer(const UdpTestPeer&) = delete;
    UdpTestPeer& operator=(const UdpTestPeer&) = delete;
    // 1 when a datagram waits within the milliseconds, else 0.
    int Waiting(int milliseconds) const
    {
        pollfd wait = {fd, POLLIN, 0};
        return poll(&wait, 1, milliseconds);
    }
};
