// A datagram socket of the test's own on 127.0.0.1 standing in for the
// server, and the network client connected to it.
#pragma once

#include "bike/net_connection.h"
#include "common/udp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

struct TestPeer {
    int socket = -1;
    std::string address;  // "127.0.0.1:port"
    TestPeer()
    {
        socket = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof at;
        if (socket < 0 || bind(socket, (sockaddr*)&at, sizeof at) != 0 ||
            getsockname(socket, (sockaddr*)&at, &length) != 0)
            return;
        address = "127.0.0.1:" + std::to_string(ntohs(at.sin_port));
    }
    ~TestPeer()
    {
        if (socket >= 0)
            close(socket);
    }
    // The client's socket opened and aimed at the peer; 1 when both are.
    int Connect() const
    {
        NetConnection.socket = UdpOpen();
        return !address.empty() && NetConnection.socket >= 0 &&
               UdpResolve(&NetConnection.serverAddress, address.c_str(), 19800) == 1;
    }
};
