// A race server of the whole-game tests' own, on the scripted server's
// socket: it answers the client's datagrams as they come (welcome, track
// info, a rider of its own in slot 5, the race start, the race clock) and,
// once the race runs, sends its clock with rider 5's state every 4 ticks.
#pragma once

#include "tests/e2e/game_window.h"

#include "bike/bike.h"
#include "bike/bike_state.h"
#include "bike/physics_world.h"
#include "game/race_lineup.h"
#include "game/race_start.h"
#include "net/net_wire.h"
#include "terrain/terrain.h"
#include "terrain/terrain_values.h"
#include "tests/net/scripted_server.h"
#include "tests/net/server_datagrams.h"
#include "track/track_load.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

// The track as the server has it: its digest, the own rider's start place,
// and packed states of a bike stood on its ground. What it loads into the
// test program's own state goes again with it, for the tests after it in
// the same process.
struct ServerTrack {
    GeneratedData data;
    Bytes digest;
    RaceStartPose first{};
    ServerTrack()
    {
        PhysicsLibraryInit();
        PhysicsWorld = dWorldCreate();
        ContactGroup = dJointGroupCreate(0);
        TrackName.folder = strdup("ravorireve");
        if (!TrackLoad())
            return;
        digest.assign(TrackDigest, TrackDigest + TrackDigestBytes);
        first = RaceStartPlace(0, ActiveTerrain->extent);
    }
    ~ServerTrack()
    {
        TrackUnload();
        dJointGroupDestroy(ContactGroup);
        ContactGroup = nullptr;
        dWorldDestroy(PhysicsWorld);
        PhysicsWorld = nullptr;
        dCloseODE();
    }
    // A rider stood at (x, z) facing along heading.
    Bytes StateAt(float x, float z, float heading) const
    {
        Bike* bike = BikeCreate("kx250f(2009)", 5, "55", nullptr, nullptr, nullptr, nullptr);
        RaceBikePlace(bike, x, z, heading);
        uint8_t state[BikeStateBytes];
        BikeStatePack(bike, state);
        BikeDestroy(bike);
        dJointGroupEmpty(ContactGroup);
        return Bytes(state, state + BikeStateBytes);
    }
};

struct OnlineServer {
    using Clock = std::chrono::steady_clock;
    ScriptedServer udp;
    const Bytes& digest;
    size_t handled = 0;
    std::vector<double> wall;  // seconds since the server began, per datagram handled
    Clock::time_point began = Clock::now();
    uint32_t race = 1;
    uint32_t place = 0;
    Clock::time_point raceFrom{};
    bool racing = false;
    uint32_t lastSentTick = 0;
    Bytes remote;             // rider 5's state; none sent while empty
    uint32_t remotePing = 0;  // ticks, as each state record reports it
    bool ackReliables = false;
    explicit OnlineServer(const Bytes& d) : digest(d) {}

    uint32_t ServerTick() const
    {
        return 1000 + (uint32_t)(std::chrono::duration<double>(Clock::now() - raceFrom).count() * 128.0);
    }
    void Poll()
    {
        udp.Drain();
        for (; handled < udp.received.size(); ++handled) {
            wall.push_back(std::chrono::duration<double>(Clock::now() - began).count());
            const Bytes& in = udp.received[handled].bytes;
            switch (in.empty() ? 255 : in[0]) {
            case 0:
                udp.Send(WelcomeDg(3, 0x12345678, 6));
                break;
            case 3:
            case 14:
                // The second race's gate is long down: the slew is then at most
                // 1.125, and the goodbyes keep to about a second.
                udp.Send(TrackInfoDg(race, 0, 3, race == 1 ? 1300 : 0, digest, "ravorireve"));
                break;
            case 5:
                udp.Send(RiderDescDg(race, 5, "kx250f(2009)||||\n55\nFive"));
                break;
            case 7:
                udp.Send(RaceStartDg(race, place, "kx250f(2009)||||\n33\nMe"));
                break;
            case 9:
                if (!racing) {
                    raceFrom = Clock::now();
                    racing = true;
                    lastSentTick = 0;
                }
                udp.Send(ClockDg(race, ServerTick(), 0));
                break;
            case 17:
                if (ackReliables && in.size() >= 13)
                    udp.Send(AckDg(NetGetU32(&in[9])));
                break;
            default:
                break;
            }
        }
        uint32_t tick = ServerTick();
        if (racing && !remote.empty() && tick >= lastSentTick + 4) {
            lastSentTick = tick;
            udp.Send(Join({StateDg(race, tick, 0, 1), StateRecord(5, remotePing, tick, remote)}));
        }
    }
    // Polls until the condition holds, at most seconds.
    template <typename Done> bool Until(double seconds, Done done)
    {
        auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            Poll();
            if (done())
                return true;
            usleep(2000);
        }
        return false;
    }
};

// The server polled on a thread of its own while the test presses keys and
// takes shots; nothing else touches it until the poller is stopped.
struct OnlineServerPoller {
    OnlineServer& server;
    std::atomic<bool> stop{false};
    std::thread thread;
    explicit OnlineServerPoller(OnlineServer& s) : server(s), thread([this] {
        while (!stop) {
            server.Poll();
            usleep(2000);
        }
    })
    {
    }
    ~OnlineServerPoller()
    {
        stop = true;
        thread.join();
    }
};
