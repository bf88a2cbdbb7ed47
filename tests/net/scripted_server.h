// A game server of the tests' own: a real UDP socket on 127.0.0.1 at a
// port the kernel picks, which records every datagram it receives with the
// GameClock time it was read at, and sends datagrams the test writes as
// literal bytes, from its socket or from a second one.
#pragma once

#include "common/program_values.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

struct ScriptedDatagram {
    std::vector<uint8_t> bytes;
    double time;
    sockaddr_in from;
};

struct ScriptedServer {
    int socket = -1;
    int second = -1;  // another peer sending from another port
    int port = 0;
    std::vector<ScriptedDatagram> received;
    sockaddr_in peer{};  // who last sent to us
    bool met = false;

    ScriptedServer()
    {
        socket = Bound(&port);
        int ignored;
        second = Bound(&ignored);
    }
    ~ScriptedServer()
    {
        close(socket);
        close(second);
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port); }

    // Reads all that is waiting; loopback delivery is immediate.
    void Drain()
    {
        for (;;) {
            ScriptedDatagram d;
            d.bytes.resize(2048);
            d.time = GameClock;
            socklen_t length = sizeof d.from;
            ssize_t got = recvfrom(socket, d.bytes.data(), d.bytes.size(), 0, (sockaddr*)&d.from, &length);
            if (got < 0)
                return;
            d.bytes.resize((size_t)got);
            peer = d.from;
            met = true;
            received.push_back(std::move(d));
        }
    }
    // The datagrams of one type byte.
    std::vector<ScriptedDatagram> OfType(uint8_t type) const
    {
        std::vector<ScriptedDatagram> found;
        for (const ScriptedDatagram& d : received)
            if (!d.bytes.empty() && d.bytes[0] == type)
                found.push_back(d);
        return found;
    }
    // To the peer that last sent to us, even after received was cleared.
    void Send(const std::vector<uint8_t>& bytes, bool fromSecond = false)
    {
        if (!met)
            return;
        sendto(fromSecond ? second : socket, bytes.data(), bytes.size(), 0, (const sockaddr*)&peer, sizeof peer);
    }

private:
    static int Bound(int* port)
    {
        int s = ::socket(AF_INET, SOCK_DGRAM, 0);
        fcntl(s, F_SETFL, fcntl(s, F_GETFL, 0) | O_NONBLOCK);
        sockaddr_in in{};
        in.sin_family = AF_INET;
        in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(s, (sockaddr*)&in, sizeof in);
        socklen_t length = sizeof in;
        getsockname(s, (sockaddr*)&in, &length);
        *port = ntohs(in.sin_port);
        return s;
    }
};
