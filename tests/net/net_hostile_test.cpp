// Datagrams a hostile server or a stranger might send, under the
// sanitizers: none crashes, none grows a table past its bound, and every
// NetUpdate returns.
#include "tests/net/net_dispatch_fixture.h"

#include "bike/bike_laps.h"
#include "game/race_state.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using NetHostile = NetDispatchRun;

size_t HeldCount()
{
    size_t n = 0;
    for (const NetHeldMessage* m = NetConnection.outOfOrder; m; m = m->next)
        ++n;
    return n;
}

} // namespace

TEST_F(NetHostile, CutShortStrangersAndNonsenseChangeNothing)
{
    JoinRace();
    // Each cut one byte short of its fixed fields, in a state that takes it.
    struct Cut {
        Bytes whole;
        int state;
    };
    const Cut cuts[] = {
        {WelcomeDg(3, TestConn, 6), NetTypeHello},
        {TrackInfoDg(1, 0, 1, 9, ServerDigest, ""), NetTypeClientInfo},
        {RiderDescDg(1, 9, ""), NetTypeTrackAck},
        {RaceStartDg(1, 0, ""), NetTypeTrackAck},
        {ClockDg(1, 5000, 0), NetTypeState},
        {StateDg(1, 5000, 0, 0), NetTypeState},
        {RestartDg(9), NetTypeState},
        {ReliableDg(0, NetMsgCommand, {}), NetTypeState},
        {AckDg(0), NetTypeState},
    };
    for (const Cut& cut : cuts) {
        NetConnection.clientState = cut.state;
        NetConnectionState before = NetConnection;
        Step(Bytes(cut.whole.begin(), cut.whole.end() - 1));
        EXPECT_EQ(NetConnection.clientState, cut.state) << "type " << (int)cut.whole[0];
        EXPECT_EQ(NetConnection.raceId, before.raceId) << "type " << (int)cut.whole[0];
        EXPECT_EQ(NetConnection.serverTickReceived, before.serverTickReceived) << "type " << (int)cut.whole[0];
        EXPECT_EQ(NetConnection.expectedSequence, before.expectedSequence) << "type " << (int)cut.whole[0];
        EXPECT_EQ(RaceLaunchSeen.calls, 1) << "type " << (int)cut.whole[0];
    }
    NetConnection.clientState = NetTypeState;

    // From the right address but another port; then types the client does
    // not know, signed or past 18, and an empty datagram.
    server.Send(RestartDg(9), true);
    Tick();
    EXPECT_EQ(NetConnection.raceId, 1u);
    for (Bytes odd : {Bytes{0x80, 1, 2, 3, 4}, Bytes{19, 1, 2, 3, 4}, Bytes{12}, Bytes{}})
        Step(odd);
    EXPECT_EQ(NetConnection.clientState, NetTypeState);
}

TEST_F(NetHostile, AnOversizedDatagramIsReportedAndTheNextHandledATickLater)
{
    Connect();
    server.Send(Bytes(2000, 2));
    server.Send(WelcomeDg(3, TestConn, 6));
    Tick();
    EXPECT_EQ(LastLine(), "WSAEMSGSIZE");
    EXPECT_EQ(NetConnection.clientState, NetTypeHello);
    Tick();
    EXPECT_EQ(NetConnection.clientState, NetTypeClientInfo);
}

TEST_F(NetHostile, FieldsBeyondTheirTables)
{
    Connect();
    Step(WelcomeDg(500, TestConn, 6));
    EXPECT_EQ(NetConnection.ownSlot, NetSlotNone) << "a slot past the table is no welcome";
    EXPECT_EQ(NetConnection.clientState, NetTypeHello);
    Step(WelcomeDg(0xffffffff, TestConn, 6));
    EXPECT_EQ(NetConnection.ownSlot, NetSlotNone);
    NetConnectionReset();
    Begin();

    JoinRace();
    // Counts far beyond the datagram: what it holds is used, no more.
    Step(Join({StateDg(1, 1100, 0, 0xffffffff), StateRecord(5, 1, 2000, StateAt(20)),
               StateRecord(0xffff, 1, 2000, StateAt(20))}));
    EXPECT_EQ(RiderHistory[5].updateTick, 2000u);
    EXPECT_EQ(LastLine(), "State packet too small");
    Step(ReliableDg(0, NetMsgGateTimes, Join({Le(1), Le(0xffffffff), Le(5), Le(2), Le(1200)})));
    EXPECT_EQ(BikeGateCount(remote5.get()), 3);
    // Huge gate indices would grow the bike's log without end.
    Step(ReliableDg(1, NetMsgGateTimes,
                    Join({Le(1), Le(2), Le(5), Le(0x7fffffff), Le(1300), Le(0), Le(0xfffffffe), Le(1300)})));
    EXPECT_EQ(BikeGateCount(remote5.get()), 3);
    EXPECT_EQ(BikeGateCount(remote0.get()), 0);
}

TEST_F(NetHostile, HeldMessagesStayBounded)
{
    JoinRace();
    size_t acks = Sent(NetTypeAck).size();
    // The longest datagram, held out of order at its own length.
    Bytes longest = ReliableDg(1, NetMsgChat, Bytes(NetDatagramMax - 6, 'z'));
    ASSERT_EQ(longest.size(), NetDatagramMax);
    Step(longest);
    ASSERT_EQ(HeldCount(), 1u);
    EXPECT_EQ(NetConnection.outOfOrder->length, (int32_t)NetDatagramMax);

    // Far ahead: neither held nor acknowledged.
    Step(ReliableDg(0xffffffff, NetMsgChat, FromText("far")));
    Step(ReliableDg(NetHoldWindow + 1, NetMsgChat, FromText("far")));
    EXPECT_EQ(HeldCount(), 1u);
    EXPECT_EQ(Sent(NetTypeAck).size(), acks + 1);
    Step(ReliableDg(NetHoldWindow, NetMsgChat, FromText("last held")));
    EXPECT_EQ(HeldCount(), 2u);

    // Copies of a held number: every one acknowledged, one kept.
    for (int burst = 0; burst < 10; ++burst) {
        for (int i = 0; i < 1000; ++i)
            server.Send(ReliableDg(1, NetMsgChat, FromText("again")));
        Tick();
    }
    EXPECT_EQ(HeldCount(), 2u);
    EXPECT_GT(Sent(NetTypeAck).size(), acks + 2);

    Step(ReliableDg(0, NetMsgChat, FromText("first")));
    EXPECT_EQ(LastLine(), std::string(NetDatagramMax - 6, 'z').substr(0, LastLine().size()));
    EXPECT_EQ(NetConnection.expectedSequence, 2u);
    EXPECT_EQ(HeldCount(), 1u);
}

TEST_F(NetHostile, TextureNamesOutsideTheDataAreTheDefault)
{
    std::string fifo = user / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Connect();
    Step(WelcomeDg(3, TestConn, 6));
    Step(TrackInfoDg(1, 0, 1, 900, ServerDigest, "ravorireve"));
    Step(RiderDescDg(1, 4, "kx250f(2009)|../x.png|/dev/zero|" + fifo + "|@../../x.png\n1\nOdd"));
    const NetRiderDescription* odd = NetRiderDescriptionOf(4);
    EXPECT_STREQ(odd->name, "Odd");
    EXPECT_EQ(odd->ridingGear, nullptr);
    EXPECT_EQ(odd->bikeGraphics, nullptr);
    EXPECT_EQ(odd->wheels, nullptr);
    EXPECT_EQ(odd->helmet, nullptr);
}

TEST_F(NetHostile, AFloodFromAThreadNeverHoldsTheLoop)
{
    JoinRace();
    std::atomic<bool> done{false};
    ScriptedServer* s = &server;
    std::thread flood([s, &done] {
        Bytes state = Join({StateDg(1, 0, 0, 1), StateRecord(5, 1, 1, Bytes(39, 0))});
        for (int i = 0; i < 100000; ++i) {
            Bytes d = i % 3 == 0 ? ReliableDg((uint32_t)i, NetMsgChat, FromText("flood"))
                                 : i % 3 == 1 ? state : AckDg((uint32_t)i);
            s->Send(d);
        }
        done = true;
    });
    auto start = std::chrono::steady_clock::now();
    int ticks = 0;
    while ((!done || ticks < 10) && ticks < 100000) {
        Tick();
        ++ticks;
    }
    flood.join();
    Ticks(4);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 120.0);
    EXPECT_LE(HeldCount(), (size_t)NetHoldWindow);
    EXPECT_EQ(NetConnection.clientState, NetTypeState);
}
