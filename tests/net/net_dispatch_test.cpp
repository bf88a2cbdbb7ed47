/*
 * Plays a scripted server against the client, one datagram and one tick at a time, and checks what
 * the client answers, prints and keeps. A test brings the connection to the stage it needs, with
 * Connect and Step or with JoinRace, then steps further datagrams in and compares the bytes the
 * server collected, the console lines and the shared NetConnection, RaceClock and RiderHistory.
 * Order matters: a track info or restart for the wrong race is ignored, and each Step also moves
 * time on by 1/128 s. Several tests empty server.received first, so that answers to the setup are
 * not counted.
 */
#include "tests/net/net_dispatch_fixture.h"

#include "bike/bike_laps.h"
#include "bike/bike_state.h"
#include "game/race_state.h"
#include "track/race_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using NetReceiving = NetDispatchRun;

// Compares whole lines, so the text must carry the newline if the client printed one:
// "Disconnected\n" has it, the chat and race-length lines do not. A line already pushed out of the
// ring is not counted.
int ConsoleCount(const char* text)
{
    int n = 0;
    for (const auto& line : ConsoleRing.lines)
        n += strcmp(line, text) == 0;
    return n;
}

// ODE returns a pointer to the position vector, whose element 0 is x. The cast gives a float
// whichever precision ODE was built with.
float FrameX(Bike* bike) { return (float)dBodyGetPosition(bike->bodies[FrameBody])[0]; }

} // namespace

TEST_F(NetReceiving, TheWholeConversationToARunningRace)
{
    ServerPassword = "secret";
    Connect();
    ASSERT_EQ(Sent(NetTypeHello).size(), 1u);
    EXPECT_EQ(Sent(NetTypeHello)[0].bytes, (Bytes{0, 1, 0, 0, 0, 0, 0, 0, 0, 15, 0, 0, 0}));

    Step(WelcomeDg(3, TestConn, 6));
    EXPECT_EQ(NetConnection.ownSlot, 3);
    EXPECT_EQ(NetConnection.connectionId, TestConn);
    ASSERT_EQ(Sent(NetTypeClientInfo).size(), 1u) << "at once: the welcome zeroed the state's time";
    // After the type byte comes TestIds, the slot 3 and the connection id 0x12345678 that the
    // welcome handed out, each as four bytes with the low byte first. The client's later datagrams
    // in this test are checked for the same eight bytes.
    EXPECT_EQ(Sent(NetTypeClientInfo)[0].bytes,
              Join({{3}, TestIds, {0x5c, 0x87, 0x6f, 0xdc}, Bytes(28, 0), FromText("450sxf(2011)||||\n999\nRookie Rider")}));
    EXPECT_EQ(LastLine(), "Sending client info\n");

    Step(TrackInfoDg(1, 15360, 3, 1500, ServerDigest, "ravorireve"));
    EXPECT_STREQ(NetConnection.trackName, "ravorireve");
    EXPECT_EQ(NetConnection.dropTick, 1500u);
    ASSERT_EQ(Sent(NetTypeTrackAck).size(), 1u);
    EXPECT_EQ(Sent(NetTypeTrackAck)[0].bytes, Join({{5}, TestIds, Le(1)}));
    EXPECT_EQ(LastLine(), "Sending track acknowledgment\n");

    // Descriptions come in rising slot order; a repeat and a slot past the
    // table are dropped.
    for (auto [slot, text] : {std::pair{0u, "kx250f(2009)||||\n12\nZero"}, {5u, "kx250f(2009)||||\n55\nFive"},
                              {0u, "rm125(2008)||||\n99\nAgain"}, {200u, "rm125(2008)||||\n98\nFar"}})
        Step(RiderDescDg(1, slot, text));
    // Slot 0 still reads "Zero", so the repeat did not overwrite the first description, and slot
    // 200 yields null instead of an entry.
    EXPECT_STREQ(NetConnection.riders[0].name, "Zero");
    EXPECT_STREQ(NetRiderDescriptionOf(5)->number, "55");
    EXPECT_EQ(NetConnection.highestDescribed, 5);
    EXPECT_EQ(NetConnection.lineup[0], LineupNetwork);
    EXPECT_EQ(NetConnection.lineup[5], LineupNetwork);
    EXPECT_EQ(NetRiderDescriptionOf(200), nullptr);
    // Only the last acknowledgment is compared. It names the highest slot described so far, so
    // after the dropped repeat of 0 and the dropped 200 it still says 5.
    ASSERT_FALSE(Sent(NetTypeBikeAck).empty());
    EXPECT_EQ(Sent(NetTypeBikeAck).back().bytes, Join({{7}, TestIds, Le(1), Le(5)}));
    EXPECT_EQ(LastLine(), "Sending bike acknowledgment 5\n");

    Step(RaceStartDg(1, 2, "kx250f(2009)||||\n33\nMe"));
    // The launch goes through the seam, which records its arguments and then seats the three
    // bikes. Without that seating the state records further down would have no bike to pose.
    ASSERT_EQ(RaceLaunchSeen.calls, 1);
    EXPECT_EQ(RaceLaunchSeen.lineup[3], LineupHuman);
    EXPECT_EQ(RaceLaunchSeen.lineup[0], LineupNetwork);
    EXPECT_EQ(RaceLaunchSeen.lineup[1], 0);
    EXPECT_EQ(RaceLaunchSeen.ownRacePlace, 2);
    EXPECT_EQ(RaceLaunchSeen.timeLimit, 15360u);
    EXPECT_EQ(RaceLaunchSeen.extraLaps, 3u);
    EXPECT_STREQ(NetConnection.riders[3].name, "Me");
    // The client's stage is held as the type of the datagram it repeats in that stage, so one
    // value tells both where it stands and what it sends.
    EXPECT_EQ(NetConnection.clientState, NetTypeRaceStartAck);

    // Its acknowledgment once a second until the race clock.
    Ticks(300);
    std::vector<ScriptedDatagram> acks = Sent(NetTypeRaceStartAck);
    // The first goes out with the race start itself, the others 128 and 256 ticks later. A fourth
    // would need 384 ticks, more than the 300 run here.
    ASSERT_EQ(acks.size(), 3u);
    EXPECT_EQ(acks[0].bytes, Join({{9}, TestIds, Le(1)}));
    EXPECT_DOUBLE_EQ(acks[2].time - acks[1].time, 1.0);

    Step(ClockDg(1, 1000, 0));
    EXPECT_EQ(RaceClock.tick, 1000);
    EXPECT_EQ(NetConnection.serverTick, 1000u);
    EXPECT_EQ(NetConnection.firstServerTick, 1000u);
    EXPECT_EQ(NetConnection.clientState, NetTypeState);
    EXPECT_EQ(ConsoleCount("2 minutes + 3 laps"), 1);
    Ticks(4);
    Step(ClockDg(1, 1100, 0));
    // The first clock set the tick to 1000; four ticks and the one inside Step make 1005. Taking
    // the tick from later clocks too would make the running race jump.
    EXPECT_EQ(RaceClock.tick, 1005) << "a later clock leaves the race tick";
    // serverTickReceived is the newest tick the server sent, while serverTick also runs on by
    // itself between clocks. A newer clock sets both.
    EXPECT_EQ(NetConnection.serverTickReceived, 1100u);
    EXPECT_EQ(NetConnection.serverTick, 1100u);
    EXPECT_EQ(NetConnection.firstServerTick, 1000u);
    Step(ClockDg(1, 1050, 0));
    EXPECT_EQ(NetConnection.serverTickReceived, 1100u) << "an older one is not taken";
    EXPECT_EQ(ConsoleCount("2 minutes + 3 laps"), 1) << "announced once";
    EXPECT_EQ(Sent(NetTypeRaceStartAck).size(), 3u);

    server.received.clear();
    Ticks(16);
    std::vector<ScriptedDatagram> states = Sent(NetTypeState);
    // One state goes out every fourth tick, so 16 ticks give 4. The 60 bytes are 13 of type, ids
    // and race, two 4-byte ticks and 39 of packed bike state.
    ASSERT_EQ(states.size(), 4u);
    for (size_t i = 0; i < states.size(); ++i) {
        ASSERT_EQ(states[i].bytes.size(), 60u);
        EXPECT_EQ(Bytes(states[i].bytes.begin(), states[i].bytes.begin() + 13), Join({{11}, TestIds, Le(1)}));
        // Bytes 13 to 16 return the newest server tick. The four after them hold a tick that rises
        // by 4 from one state to the next, matching the sending interval.
        EXPECT_EQ(NetGetU32(&states[i].bytes[13]), NetConnection.serverTickReceived);
        if (i > 0) {
            EXPECT_EQ(NetGetU32(&states[i].bytes[17]) - NetGetU32(&states[i - 1].bytes[17]), 4u);
        }
    }

    // A state whose echo is a race tick of ours: the own ping.
    Bytes record = StateRecord(5, 9, 1030, StateAt(40));
    // The race tick is 1023 when this is handled: 1005, one for the older clock, 16 for the states
    // and one for this Step. The echo of 1020 therefore gives an own ping of 3 ticks, while rider
    // 5's ping of 9 is copied from the record.
    Step(Join({StateDg(1, 1200, 1020, 1), record}));
    EXPECT_EQ(NetRiderPing(3), RaceClock.tick - 1020);
    EXPECT_EQ(NetRiderPing(5), 9);
    EXPECT_EQ(RiderHistory[5].updateTick, 1030u);
    EXPECT_NEAR(FrameX(remote5.get()), 40.0f, 0.01f) << "racing: the record poses the bike";
    EXPECT_EQ(NetConnection.serverTick, 1200u);
}

// The echo comes with the records: a state without any leaves the own
// ping as it was, one with several sets it as one with a single record.
TEST_F(NetReceiving, TheEchoSetsTheOwnPingWithTheRecords)
{
    JoinRace();
    Step(Join({StateDg(1, 1010, 0, 1), StateRecord(5, 4, 200, StateAt(30))}));
    int32_t before = NetRiderPing(3);
    // The race tick is 1001 here, so the echo is 994. The assertion after it makes sure that the
    // old ping differs from 7, the distance the echo is built with.
    uint32_t echo = (uint32_t)RaceClock.tick - 7;
    ASSERT_NE(before, 7);
    Step(StateDg(1, 1011, echo, 0));
    EXPECT_EQ(NetRiderPing(3), before);
    // Handled at tick 1003, two steps after the echo was worked out, so the ping becomes 1003 -
    // 994 = 9. The record ticks rise from 201 to 203 so that none is refused as old.
    Step(Join({StateDg(1, 1012, echo, 3), StateRecord(5, 4, 201, StateAt(30)), StateRecord(5, 4, 202, StateAt(30)),
               StateRecord(5, 4, 203, StateAt(30))}));
    EXPECT_EQ(NetRiderPing(3), RaceClock.tick - (int32_t)echo);
}

TEST_F(NetReceiving, AnOlderRecordOrOneRunningPastTheEndChangesNothing)
{
    JoinRace();
    Step(Join({StateDg(1, 1010, 0, 1), StateRecord(5, 4, 200, StateAt(30))}));
    // Tick 196 is older than the 200 already held, so pose, ping and history stay. The header is
    // judged apart from its records: its server tick of 1011 is still taken.
    Step(Join({StateDg(1, 1011, 0, 1), StateRecord(5, 6, 196, StateAt(60))}));
    EXPECT_EQ(RiderHistory[5].updateTick, 200u);
    EXPECT_EQ(NetRiderPing(5), 4);
    EXPECT_NEAR(FrameX(remote5.get()), 30.0f, 0.01f);
    EXPECT_EQ(NetConnection.serverTickReceived, 1011u);

    // Two records claimed in 100 bytes: the first is applied, the rest and
    // the server tick are not.
    Bytes two = Join({StateDg(1, 1500, 0, 2), StateRecord(0, 3, 300, StateAt(50))});
    // The length is enough for the header and one whole record but cuts the second short. The
    // server tick is only taken once the claimed records have been read, so 1500 is lost although
    // rider 0 was updated.
    two.resize(100, 0);
    Step(two);
    EXPECT_EQ(RiderHistory[0].updateTick, 300u);
    EXPECT_EQ(LastLine(), "State packet too small");
    EXPECT_EQ(NetConnection.serverTickReceived, 1011u);

    // A record for the own slot or an empty one changes nothing.
    Step(Join({StateDg(1, 1501, 0, 2), StateRecord(3, 7, 400, StateAt(9)),
               StateRecord(7, 7, 400, StateAt(9))}));
    EXPECT_EQ(RiderHistory[3].updateTick, 0u);
    EXPECT_EQ(RiderHistory[7].updateTick, 0u);
}

TEST_F(NetReceiving, WarmUpRecordsFillTheHistoryWithoutPosing)
{
    JoinRace(160);
    EXPECT_EQ(NetConnection.ownRacePlace, NetWarmUpPlace);
    // Taken after the join and compared for exact equality, because a pose that is not applied
    // must leave the position untouched to the last bit.
    float before = FrameX(remote5.get());
    Step(Join({StateDg(1, 1010, 0, 1), StateRecord(5, 4, 200, StateAt(30))}));
    EXPECT_EQ(FrameX(remote5.get()), before);
    const RiderHistorySlot& history = RiderHistory[5];
    // The head indexes the newest entry, so the record is stored even though the bike has not
    // moved.
    EXPECT_EQ(history.ticks[history.head], 200);
    EXPECT_EQ(history.updateTick, 200u);
    // Eight ticks would carry two states in a race, at one every fourth tick.
    Ticks(8);
    EXPECT_TRUE(Sent(NetTypeState).empty()) << "warm-up sends no state";
}

TEST_F(NetReceiving, APlaceAboveTheTableCountsAsWarmUp)
{
    // The place comes from the server and is brought down to NetWarmUpPlace before it is stored,
    // so code that reads ownRacePlace never meets 5000.
    JoinRace(5000);
    EXPECT_EQ(NetConnection.ownRacePlace, NetWarmUpPlace);
}

TEST_F(NetReceiving, ReliableMessagesAreProcessedInOrderAndEveryCopyAcked)
{
    JoinRace();
    server.received.clear();
    ConsoleClear();
    // Message 0 is shown at once. Message 2 is held until 1 arrives, and its second copy is
    // acknowledged but not kept. Message 1 then releases 2, which leaves 3 as the next number
    // expected and nothing held.
    for (uint32_t sequence : {0u, 2u, 2u, 1u})
        Step(ReliableDg(sequence, NetMsgChat, FromText("chat " + std::to_string(sequence))));
    std::vector<std::string> shown;
    // Reads the ring from its head, the oldest line, and skips unused entries, so the texts come
    // out in the order they were printed.
    for (int i = 0; i < ConsoleRingLines; ++i) {
        const char* line = ConsoleRing.lines[(ConsoleRing.head + i) % ConsoleRingLines];
        if (line[0])
            shown.push_back(line);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"chat 0", "chat 1", "chat 2"}));
    std::vector<ScriptedDatagram> acks = Sent(NetTypeAck);
    ASSERT_EQ(acks.size(), 4u);
    EXPECT_EQ(acks[0].bytes, Join({{18}, TestIds, Le(0)}));
    EXPECT_EQ(acks[1].bytes, Join({{18}, TestIds, Le(2)}));
    EXPECT_EQ(acks[2].bytes, Join({{18}, TestIds, Le(2)}));
    EXPECT_EQ(acks[3].bytes, Join({{18}, TestIds, Le(1)}));
    EXPECT_EQ(NetConnection.expectedSequence, 3u);
    EXPECT_EQ(NetConnection.outOfOrder, nullptr);

    // A repeat is acknowledged and not shown again; the server's commands
    // and gate times go to their handlers.
    Step(ReliableDg(1, NetMsgChat, FromText("chat 1")));
    EXPECT_EQ(Sent(NetTypeAck).size(), 5u);
    Step(ReliableDg(3, NetMsgCommand, FromText("off_course_bias 4.5")));
    EXPECT_EQ(NetConnection.offCourseBias, 4.5f);
    // The table reads: race 1, one entry, slot 5, gate 0, tick 1700. A first entry at gate 0 makes
    // the bike's gate count 1.
    Step(ReliableDg(4, NetMsgGateTimes, Join({Le(1), Le(1), Le(5), Le(0), Le(1700)})));
    EXPECT_EQ(BikeGateCount(remote5.get()), 1);
    EXPECT_EQ(BikeGateTick(remote5.get(), 0), 1700);
}

TEST_F(NetReceiving, AGateTimeIsResentUntilItsOwnAck)
{
    JoinRace();
    server.received.clear();
    // Puts a crossing straight into the own bike's log, as riding through the gate is not needed
    // here. The client finds the new entry by itself on a later tick and queues it for the server.
    BikeLogGateTime(own.get(), 0, 1600);
    BikeSetGateCount(own.get(), 1);
    // Seventy ticks are about 0.55 s, enough for the first sending and one repeat after half a
    // second. The tolerance below allows for one tick of rounding.
    Ticks(70);
    std::vector<ScriptedDatagram> sent = Sent(NetTypeReliable);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].bytes, sent[1].bytes);
    EXPECT_NEAR(sent[1].time - sent[0].time, 0.5, 1.0 / 128.0 + 1e-9);

    // The client numbers its own reliable messages from 0, so only an ack of 0 may empty the
    // queue. Were the ack of 1 accepted, a gate time the server never got would be dropped.
    Step(AckDg(1));
    ASSERT_NE(NetConnection.sendQueue, nullptr) << "an ack of another number is ignored";
    Step(AckDg(0));
    EXPECT_EQ(NetConnection.sendQueue, nullptr);
    Ticks(70);
    EXPECT_EQ(Sent(NetTypeReliable).size(), 2u);
}

TEST_F(NetReceiving, RestartIsAcknowledgedUntilTheNextTrackInfo)
{
    JoinRace();
    Step(RestartDg(1));
    EXPECT_EQ(NetConnection.clientState, NetTypeState) << "not higher than the race: ignored";
    server.received.clear();
    Step(RestartDg(2));
    EXPECT_EQ(NetConnection.clientState, NetTypeRestart);
    EXPECT_EQ(NetConnection.raceId, 2u);
    // Unlike the race-start acknowledgment, the first one here waits for the second since the last
    // state to run out. That gives two in 300 ticks, where the race start had three.
    Ticks(300);
    std::vector<ScriptedDatagram> acks = Sent(NetTypeRestart);
    ASSERT_EQ(acks.size(), 2u) << "a second after the last state, then every second";
    EXPECT_EQ(acks[0].bytes, Join({{14}, TestIds, Le(2)}));
    EXPECT_DOUBLE_EQ(acks[1].time - acks[0].time, 1.0);
    EXPECT_EQ(LastLine(), "Sending restart\n");

    Step(TrackInfoDg(1, 0, 4, 900, ServerDigest, "ravorireve"));
    EXPECT_EQ(NetConnection.clientState, NetTypeRestart) << "a track info of the old race";
    // Besides moving to the new race, this clears what belonged to the old one: server ticks,
    // rider descriptions, lineup and own place. A leftover tick of 1000 would make the new race's
    // clock of 50 look old.
    Step(TrackInfoDg(2, 0, 4, 900, ServerDigest, "ravorireve"));
    EXPECT_EQ(NetConnection.clientState, NetTypeTrackAck);
    EXPECT_EQ(NetConnection.serverTickReceived, 0u);
    EXPECT_EQ(NetConnection.firstServerTick, 0u);
    EXPECT_EQ(NetConnection.highestDescribed, NetSlotNone);
    EXPECT_EQ(NetConnection.lineup[5], 0);
    EXPECT_EQ(NetConnection.riders[5].name, nullptr);
    EXPECT_EQ(NetConnection.ownRacePlace, NetWarmUpPlace);
    Step(RaceStartDg(2, 0, "kx250f(2009)||||\n33\nMe"));
    Step(ClockDg(2, 50, 0));
    // A time limit of 0 leaves the laps alone in the announcement, where 15360 ticks, 15360 / 128
    // = 120 s, gave "2 minutes + 3 laps".
    EXPECT_EQ(ConsoleCount("4 laps"), 1);
    EXPECT_EQ(RaceClock.tick, 50) << "the new race's first clock sets the tick";
    EXPECT_EQ(NetConnection.firstServerTick, 50u);
}

TEST_F(NetReceiving, DisconnectTextThenDisconnect)
{
    JoinRace();
    server.received.clear();
    Step(Join({{16}, FromText("Kicked by admin")}));
    EXPECT_EQ(ConsoleCount("Kicked by admin"), 1);
    // The text alone does not close the connection. The client repeats its own disconnect each
    // second, two in 200 ticks, until the server answers with type 15.
    Ticks(200);
    std::vector<ScriptedDatagram> leaving = Sent(NetTypeDisconnect);
    ASSERT_EQ(leaving.size(), 2u);
    EXPECT_EQ(leaving[0].bytes, Join({{15}, TestIds}));
    EXPECT_DOUBLE_EQ(leaving[1].time - leaving[0].time, 1.0);

    Step({15});
    EXPECT_EQ(LastLine(), "Disconnected\n");
    EXPECT_EQ(NetConnection.socket, -1);
    EXPECT_EQ(ConnectAddress, nullptr);
    server.received.clear();
    Ticks(300);
    EXPECT_TRUE(server.received.empty());
}

TEST_F(NetReceiving, EndingsEachWithItsMessageAndState)
{
    struct Case {
        Bytes welcome;
        Bytes track;  // empty: none
        const char* line;
        int state;
    };
    const Bytes otherDigest(20, 0x33);
    // A full server leaves the client in the hello stage, still asking; the other endings move it
    // to disconnecting. An empty track means the case is over at the welcome.
    const Case cases[] = {
        {WelcomeDg(3, TestConn, 5), {}, "Server version does not match client version\n", NetTypeDisconnect},
        {{1}, {}, "Server is full\n", NetTypeHello},
        {WelcomeDg(3, TestConn, 6), TrackInfoDg(1, 0, 2, 900, ServerDigest, "nowhere"), "Can't find track 'nowhere'\n",
         NetTypeDisconnect},
        {WelcomeDg(3, TestConn, 6), TrackInfoDg(1, 0, 2, 900, otherDigest, "ravorireve"),
         "Client track modified - does not match server's track (ravorireve)\n", NetTypeDisconnect},
    };
    for (const Case& c : cases) {
        Connect();
        Step(c.welcome);
        if (!c.track.empty()) {
            Step(c.track);
            // Line and state are looked at only after both datagrams, so the case holds whichever
            // of the two makes the client give up.
            Step(RaceStartDg(1, 0, "kx250f(2009)||||\n33\nMe"));
        }
        EXPECT_EQ(NetConnection.clientState, c.state) << c.line;
        EXPECT_TRUE(ConsoleCount(c.line) == 1) << c.line;
        server.received.clear();
        // One tick more than a second, so a datagram repeated each second must show up at least
        // once after the list was emptied.
        Ticks(129);
        if (c.state == NetTypeDisconnect)
            EXPECT_FALSE(Sent(NetTypeDisconnect).empty()) << c.line;
        else
            EXPECT_FALSE(Sent(NetTypeHello).empty()) << "it keeps knocking";
        // The next case needs an unconnected client, so the connection is dropped before the run
        // is set up again.
        NetConnectionReset();
        Begin();
    }
}

TEST_F(NetReceiving, FakeLagHoldsEachDatagramAQuarterSecond)
{
    RunOptions.fakeLag = 0.25f;
    Connect();
    double sentAt = GameClock;
    server.Send(WelcomeDg(3, TestConn, 6));
    int ticks = 0;
    // The limit of 128 ticks ends the loop if the welcome never gets through; the assertion then
    // reports it.
    while (NetConnection.clientState == NetTypeHello && ticks < 128) {
        Tick();
        ++ticks;
    }
    ASSERT_EQ(NetConnection.clientState, NetTypeClientInfo);
    // Taken at the first tick after it was sent; handled at the first tick
    // more than 0.25 s after that.
    double taken = sentAt + 1.0 / 128.0;
    // A quarter second is 32 ticks and the wait must be exceeded, so the welcome is handled 33
    // ticks after it was taken, 34 after it was sent.
    EXPECT_GT(GameClock, taken + 0.25);
    EXPECT_LE(GameClock, taken + 0.25 + 1.0 / 128.0);
}

TEST_F(NetReceiving, FakeLossOfAllLetsAboutOneInFiveHundredThrough)
{
    RunOptions.fakeLoss = 100;
    srand(7);
    Connect();
    // Every copy of a reliable message is acknowledged: one ack for each
    // datagram that got through.
    for (int i = 0; i < 200; ++i) {
        // Batches of 100 with a tick after each keep the waiting queue short; sending all 20000
        // first could overflow it and lose datagrams for another reason. They share number 0, so
        // only the first to pass is shown and the rest count as repeats.
        for (int k = 0; k < 100; ++k)
            server.Send(ReliableDg(0, NetMsgChat, FromText("x")));
        Tick();
    }
    Tick();
    // 68 of 32768 draws pass: about 41 of 20000.
    size_t through = Sent(NetTypeAck).size();
    // The spread around 41 is about 6.4, the square root of the mean, so the bounds lie some 4
    // below and 6 above. The range is needed because one seed gives different draws in different C
    // libraries.
    EXPECT_GE(through, 15u);
    EXPECT_LE(through, 80u);
}
