// The client connected to the tests' scripted server on 127.0.0.1: the
// socket open, slot 3 and connection 0x11223344 given, the network update
// run one 1/128-s tick at a time.
#pragma once

#include "bike/net_connection.h"
#include "common/console.h"
#include "common/program_values.h"
#include "common/udp.h"
#include "net/net_client.h"
#include "tests/net/net_bytes.h"
#include "tests/net/scripted_server.h"
#include "ui/menu_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// The slot and connection id as the datagrams carry them.
const Bytes OnlineIds = {3, 0, 0, 0, 0x44, 0x33, 0x22, 0x11};

struct OnlineClient {
    ScriptedServer server;
    std::string address = server.Address();

    // state: the client state the connection is in.
    void Open(int state)
    {
        NetConnection = {};
        GameClock = 100.0;
        ConsoleClear();
        NetConnection.socket = UdpOpen();
        ASSERT_NE(NetConnection.socket, -1);
        ASSERT_EQ(UdpResolve(&NetConnection.serverAddress, address.c_str(), 0), 1);
        NetConnection.ownSlot = 3;
        NetConnection.connectionId = 0x11223344;
        NetConnection.clientState = state;
        NetConnection.lastStateTime = GameClock;
        ConnectAddress = address.c_str();
    }
    void Close() { NetConnectionReset(); }
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i) {
            GameClock += 1.0 / 128.0;
            NetUpdate();
        }
        server.Drain();
    }
    // The messages waiting for the server's acknowledgment, oldest first.
    std::vector<Bytes> Queued() const
    {
        std::vector<Bytes> queued;
        for (const ReliableMessage* m = NetConnection.sendQueue; m; m = m->next)
            queued.emplace_back(m->message, m->message + m->length);
        return queued;
    }
};
