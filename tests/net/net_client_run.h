// The client against the scripted server on a clock of 1/128 s a tick:
// each step advances the clocks, runs NetUpdate and reads what the server
// got. Offline and empty at Begin, reset at End.
#pragma once

#include "bike/net_connection.h"
#include "common/console.h"
#include "common/program_values.h"
#include "game/run_options.h"
#include "net/net_client.h"
#include "tests/net/net_bytes.h"
#include "tests/net/scripted_server.h"
#include "track/race_values.h"
#include "ui/menu_state.h"

#include <gtest/gtest.h>

#include <string>

// slot 3, conn 0x11223344, race 7 once the test has set them.
inline const Bytes Ids = {3, 0, 0, 0, 0x44, 0x33, 0x22, 0x11};
inline const Bytes Race = {7, 0, 0, 0};

// The client against the scripted server, on a clock of 1/128 s a tick.
struct NetClientRun {
    ScriptedServer server;
    std::string address;

    void Begin()
    {
        NetConnection = {};
        ConnectAddress = nullptr;
        ServerPassword = nullptr;
        RiderDescriptionChanged = 0;
        MenuScreen = -1;
        GameClock = 100.0;  // the game has run a while
        RaceClock = {};
        ConsoleClear();
        for (RaceSlot& slot : RaceSlots)
            slot = {nullptr, SlotRemote};
    }
    void End()
    {
        NetConnectionReset();
        for (RaceSlot& slot : RaceSlots)
            slot.bike = nullptr;
    }
    void Tick()
    {
        GameClock += 1.0 / 128.0;
        ++RaceClock.tick;
        NetUpdate();
        server.Drain();
    }
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            Tick();
    }
    void Connect()
    {
        address = server.Address();
        ConnectAddress = address.c_str();
        Tick();
        ASSERT_NE(NetConnection.socket, -1);
    }
    // As the server's welcome and the later datagrams would leave it.
    void Known(int state)
    {
        NetConnection.ownSlot = 3;
        NetConnection.connectionId = 0x11223344;
        NetConnection.raceId = 7;
        NetConnection.highestDescribed = 5;
        NetConnection.clientState = state;
        NetConnection.lastStateTime = 0.0;
    }
};

