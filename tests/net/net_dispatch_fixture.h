// A client that meets the scripted server from the first hello to a running
// race: the track list holds "ravorireve" with the server's digest, and the
// recorded race start, over a flat 64-ft field, seats the own bike in slot 3 and the server's riders
// in slots 0 and 5.
#pragma once

#include "bike/bike_scene_reads.h"
#include "bike/bike_state.h"
#include "game/rider_history.h"
#include "game/track_list.h"
#include "net/fake_lag.h"
#include "net/net_receive.h"
#include "tests/bike/contact_fixture.h"
#include "tests/net/net_client_run.h"
#include "tests/net/race_launch_seam.h"
#include "tests/net/server_datagrams.h"
#include "track/track_load.h"

#include <cstring>
#include <string>
#include <vector>

inline const Bytes ServerDigest = Bytes(20, 0x5a);
constexpr uint32_t TestConn = 0x12345678;
inline const Bytes TestIds = {3, 0, 0, 0, 0x78, 0x56, 0x34, 0x12};

struct NetDispatchRun : ContactTest, NetClientRun {
    BikeHolder own, remote0, remote5;
    BikeHolder scratch;  // stood where a state is wanted
    TrackListState savedList{};
    char* folders[1] = {(char*)"ravorireve"};
    char* names[1] = {(char*)"Ravorireve"};
    static inline NetDispatchRun* current;

    void SetUp() override
    {
        ContactTest::SetUp();
        Begin();
        for (RiderHistorySlot& slot : RiderHistory)
            slot.updateTick = 0, slot.ping = 0;
        RiderHistoryClear();
        FakeLagClear();
        RunOptions.fakeLag = 0;
        RunOptions.fakeLoss = 0;
        own = BikeMake();
        remote0 = BikeMake();
        remote5 = BikeMake();
        scratch = BikeMake();
        savedList = TrackList;
        TrackList = {folders, names, 1};
        memcpy(TrackDigest, ServerDigest.data(), TrackDigestBytes);
        RaceLaunchSeen = {};
        current = this;
        RaceLaunchThen = [] { current->Seat(); };
    }
    void TearDown() override
    {
        End();
        RaceLaunchThen = nullptr;
        TrackList = savedList;
        RunOptions.fakeLag = 0;
        RunOptions.fakeLoss = 0;
        own.reset();
        remote0.reset();
        remote5.reset();
        scratch.reset();
        ContactTest::TearDown();
    }
    void Seat()
    {
        RaceSlots[3] = {own.get(), SlotLocal};
        RaceSlots[0] = {remote0.get(), SlotRemote};
        RaceSlots[5] = {remote5.get(), SlotRemote};
    }
    // The server's datagram, then one step of the client.
    void Step(const Bytes& bytes)
    {
        server.Send(bytes);
        Tick();
    }
    // A packed state with the frame at x, 10 ft up.
    Bytes StateAt(float x)
    {
        BikeResetPose(scratch.get());
        BikeTranslate(scratch.get(), x, 10, 0);
        uint8_t state[BikeStateBytes];
        BikeStatePack(scratch.get(), state);
        return Bytes(state, state + BikeStateBytes);
    }
    std::vector<ScriptedDatagram> Sent(uint8_t type) { return server.OfType(type); }

    // Hello to the first race clock (tick 1000) of race 1, a 2-minute race
    // with 3 extra laps and the gate at tick 1500; own race place as given.
    void JoinRace(uint32_t place = 2)
    {
        Connect();
        Step(WelcomeDg(3, TestConn, 6));
        Step(TrackInfoDg(1, 15360, 3, 1500, ServerDigest, "ravorireve"));
        Step(RiderDescDg(1, 0, "kx250f(2009)||||\n12\nZero"));
        Step(RiderDescDg(1, 5, "kx250f(2009)||||\n55\nFive"));
        Step(RaceStartDg(1, place, "kx250f(2009)||||\n33\nMe"));
        Step(ClockDg(1, 1000, 0));
    }
};
