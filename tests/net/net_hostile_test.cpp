// Datagrams a hostile server or a stranger might send, under the
// sanitizers: none crashes, none grows a table past its bound, and every
// NetUpdate returns.
#include "tests/net/net_dispatch_fixture.h"

#include "bike/bike_laps.h"
#include "game/hud.h"
#include "game/race_lineup.h"
#include "game/race_state.h"
#include "net/net_bounds.h"
#include "net/net_client.h"
#include "tests/game/race_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using NetHostile = NetDispatchRun;

// Walks the list itself, so the result is the number of messages really held, not a counter that
// could drift from it.
size_t HeldCount()
{
    size_t n = 0;
    for (const NetHeldMessage* m = NetConnection.outOfOrder; m; m = m->next)
        ++n;
    return n;
}

// A gate-time table of race 1 after its sub-type: slot, gate, tick each.
using GateEntries = std::vector<std::array<uint32_t, 3>>;
// The count written here matches the entries; tests that want a false count build the bytes by
// hand. The sub-type is left out because ReliableDg and GateTableApply each put it in front.
Bytes GateTable(const GateEntries& entries)
{
    Bytes m = Join({Le(1), Le((uint32_t)entries.size())});
    for (const auto& e : entries)
        m = Join({m, Le(e[0]), Le(e[1]), Le(e[2])});
    return m;
}

Bytes GateTimeDg(uint32_t sequence, uint32_t slot, uint32_t gate, uint32_t tick)
{
    return ReliableDg(sequence, NetMsgGateTimes, GateTable({{slot, gate, tick}}));
}

// Hands a table straight to the handler, without server, sequence number or tick. The
// HostileGateTable tests need this, as their fixture has no connection.
void GateTableApply(const GateEntries& entries)
{
    Bytes m = Join({{NetMsgGateTimes}, GateTable(entries)});
    NetGateTimesApply(m.data(), m.size());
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
    // Whole, these would mostly leave a mark: clock 5000 is newer than 1000, restart 9 is above
    // race 1, and reliable message 0 is the one expected. If the fields stay as they were, the
    // missing byte is the reason.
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
        // The stage is set by hand so that the datagram is not turned away for coming at the wrong
        // time, which would hide whether its length is checked.
        NetConnection.clientState = cut.state;
        NetConnectionState before = NetConnection;
        Step(Bytes(cut.whole.begin(), cut.whole.end() - 1));
        EXPECT_EQ(NetConnection.clientState, cut.state) << "type " << (int)cut.whole[0];
        EXPECT_EQ(NetConnection.raceId, before.raceId) << "type " << (int)cut.whole[0];
        EXPECT_EQ(NetConnection.serverTickReceived, before.serverTickReceived) << "type " << (int)cut.whole[0];
        EXPECT_EQ(NetConnection.expectedSequence, before.expectedSequence) << "type " << (int)cut.whole[0];
        // The one launch is JoinRace's own; a cut race start must not add another.
        EXPECT_EQ(RaceLaunchSeen.calls, 1) << "type " << (int)cut.whole[0];
    }
    NetConnection.clientState = NetTypeState;

    // From the right address but another port; then types the client does
    // not know, signed or past 18, and an empty datagram.
    server.Send(RestartDg(9), true);
    Tick();
    // A restart for race 9 from the server's own port would have been taken, since 9 is higher
    // than 1. Only the sender's port differs.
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
    // Reading stops for this tick once the oversized datagram is reported, so the welcome behind
    // it stays queued and is handled by the next Tick.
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
    // The slot is checked before anything is stored, as it later indexes the rider tables. The
    // client stays in the hello stage and can still take a proper welcome.
    EXPECT_EQ(NetConnection.ownSlot, NetSlotNone) << "a slot past the table is no welcome";
    EXPECT_EQ(NetConnection.clientState, NetTypeHello);
    Step(WelcomeDg(0xffffffff, TestConn, 6));
    EXPECT_EQ(NetConnection.ownSlot, NetSlotNone);
    // The second half needs a client that has not yet connected, because JoinRace starts with its
    // own Connect.
    NetConnectionReset();
    Begin();

    JoinRace();
    // Counts far beyond the datagram: what it holds is used, no more.
    Step(Join({StateDg(1, 1100, 0, 0xffffffff), StateRecord(5, 1, 2000, StateAt(20)),
               StateRecord(0xffff, 1, 2000, StateAt(20))}));
    // Slot 5 is updated, the record for slot 0xffff is passed over, and reading then stops where
    // the data ends, far short of the claimed count.
    EXPECT_EQ(RiderHistory[5].updateTick, 2000u);
    EXPECT_EQ(LastLine(), "State packet too small");
    Step(ReliableDg(0, NetMsgGateTimes, Join({Le(1), Le(0xffffffff), Le(5), Le(2), Le(1200)})));
    // A single entry for gate 2 gives a count of 3, since the count is the highest gate index plus
    // one. That is why the index needs an upper limit: the log is filled up to it.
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
    // With 0 still expected, NetHoldWindow is the furthest number held and one more is refused. No
    // ack is sent for a refused message, since an ack would tell the server that it need not send
    // it again.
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
    // Only a rise is asked for, because the exact number of copies that arrive in a burst of 1000
    // is not fixed.
    EXPECT_GT(Sent(NetTypeAck).size(), acks + 2);

    // Message 0 closes the gap, so 0 and 1 are both delivered and 2 is expected next. The message
    // numbered NetHoldWindow is still waiting, which leaves one held.
    Step(ReliableDg(0, NetMsgChat, FromText("first")));
    // The console keeps less than the whole text, so the line is compared with as many z's as it
    // holds.
    EXPECT_EQ(LastLine(), std::string(NetDatagramMax - 6, 'z').substr(0, LastLine().size()));
    EXPECT_EQ(NetConnection.expectedSequence, 2u);
    EXPECT_EQ(HeldCount(), 1u);
}

TEST_F(NetHostile, TextureNamesOutsideTheDataAreTheDefault)
{
    std::string fifo = user / "pipe";
    // Opening a pipe for reading blocks until someone writes to it, so a client that tried to load
    // this name would hang here. Reading /dev/zero would likewise never reach an end.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Connect();
    Step(WelcomeDg(3, TestConn, 6));
    Step(TrackInfoDg(1, 0, 1, 900, ServerDigest, "ravorireve"));
    Step(RiderDescDg(1, 4, "kx250f(2009)|../x.png|/dev/zero|" + fifo + "|@../../x.png\n1\nOdd"));
    const NetRiderDescription* odd = NetRiderDescriptionOf(4);
    // A refused texture name costs only that texture, which stays null; the rest of the
    // description is used.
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
    // Message 0 is delivered, but the sequence numbers go up in threes, so 1 never comes and
    // whatever is held stays held. Only the hold window then limits the list.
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
    // Runs until the sender is done and at least ten ticks have passed. The cap on ticks ends the
    // loop even if the sender never finishes.
    while ((!done || ticks < 10) && ticks < 100000) {
        Tick();
        ++ticks;
    }
    // No ASSERT may stand between the thread's start and this join: returning early would destroy
    // a running thread, which calls std::terminate.
    flood.join();
    Ticks(4);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 120.0);
    EXPECT_LE(HeldCount(), (size_t)NetHoldWindow);
    EXPECT_EQ(NetConnection.clientState, NetTypeState);
}

TEST_F(NetHostile, TrackInfoOfARaceTooLongIsNotTaken)
{
    Connect();
    Step(WelcomeDg(3, TestConn, 6));
    struct Case {
        uint32_t limit, laps, drop;
    };
    const Case cases[] = {
        {0, 0x7fffffff, 900},
        {0, 0x80000000, 900},
        {0, RaceExtraLapsMax + 1, 900},
        {0x80000000, 3, 900},
        {0xffffffff, 3, 900},
        {RaceTimeLimitTicksMax + 1, 3, 900},
        {15360, 3, 0x80000000},
        {15360, 3, NetTickMax + 1},
    };
    for (const Case& c : cases) {
        Step(TrackInfoDg(1, c.limit, c.laps, c.drop, ServerDigest, "ravorireve"));
        // Each refusal leaves the client in the same stage with race 0, so the next case starts
        // from the same place and one connection serves them all.
        EXPECT_EQ(NetConnection.clientState, NetTypeClientInfo) << c.limit << " " << c.laps << " " << c.drop;
        EXPECT_EQ(NetConnection.raceId, 0u);
        EXPECT_EQ(NetConnection.extraLaps, 0u);
    }
    // The longest race it holds is one.
    Step(TrackInfoDg(1, RaceTimeLimitTicksMax, RaceExtraLapsMax, NetTickMax, ServerDigest, "ravorireve"));
    EXPECT_EQ(NetConnection.clientState, NetTypeTrackAck);
    EXPECT_EQ(NetConnection.extraLaps, (uint32_t)RaceExtraLapsMax);
    EXPECT_EQ(NetConnection.timeLimit, (uint32_t)RaceTimeLimitTicksMax);
}

TEST_F(NetHostile, AServerTickThatWouldOverflowIsDroppedAndTheClockRunsOn)
{
    // As the race's first clock: none yet, so the race waits on.
    Connect();
    Step(WelcomeDg(3, TestConn, 6));
    Step(TrackInfoDg(1, 15360, 3, 1500, ServerDigest, "ravorireve"));
    Step(RaceStartDg(1, 2, "kx250f(2009)||||\n33\nMe"));
    Step(ClockDg(1, 0xfffffff0, 0));
    // Read as signed, 0xfffffff0 is -16. The client goes on acknowledging the race start and can
    // still take a proper first clock.
    EXPECT_EQ(NetConnection.clientState, NetTypeRaceStartAck);
    EXPECT_EQ(NetConnection.serverTick, 0u);
    NetConnectionReset();
    Begin();

    JoinRace();
    for (uint32_t tick : {0xfffffff0u, 0x80000000u, NetTickMax + 1}) {
        Step(ClockDg(1, tick, 0));
        Step(StateDg(1, tick, 0, 0));
    }
    // The clock and the state carry the tick by separate routes, and both must refuse it. Still
    // 1000, the value from JoinRace, means neither got through.
    EXPECT_EQ(NetConnection.serverTickReceived, 1000u);
    EXPECT_EQ(NetConnection.clientState, NetTypeState);
    uint32_t before = NetConnection.serverTick;
    Ticks(32);
    // Without new clocks the server tick goes up by one each tick, so a value near the top of the
    // range would soon run over. The bound on received ticks leaves room for that.
    EXPECT_EQ(NetConnection.serverTick, before + 32);
    Step(ClockDg(1, NetTickMax, 0));
    EXPECT_EQ(NetConnection.serverTickReceived, NetTickMax);
}

TEST_F(NetHostile, EchoesFarFromOurTickLeaveThePing)
{
    JoinRace();
    RaceClock.tick += 2 * (int32_t)NetTickAhead;  // room for an echo too old
    Step(ClockDg(1, 1010, (uint32_t)RaceClock.tick - 7));
    // The echo is 7 behind before the step and the step adds one tick, hence 8. At 128 ticks a
    // second that is 62.5 ms, shown as 62.
    ASSERT_EQ(NetRiderPing(3), 8);
    // Each offset is counted from before the step, so 2 ahead is still one tick in the future when
    // it is handled. The sums are made in 64 bits so that they cannot overflow before being cut to
    // 32.
    for (int64_t ahead : {int64_t{2}, int64_t{1} << 31, -(int64_t)NetTickAhead - 2}) {
        Step(ClockDg(1, 1010, (uint32_t)(RaceClock.tick + ahead)));
        EXPECT_EQ(NetRiderPing(3), 8) << ahead;
        EXPECT_EQ(HudOwnPingLine().substr(0, 12), "Ping - 62ms ") << ahead;
    }
    // At handling time this echo is exactly NetTickAhead old. The server tick of 1010 is a repeat,
    // so the echo is used even when the clock itself brings nothing new.
    Step(ClockDg(1, 1010, (uint32_t)(RaceClock.tick + 1 - (int64_t)NetTickAhead)));
    EXPECT_EQ(NetRiderPing(3), (int32_t)NetTickAhead) << "the oldest echo taken";
}

TEST_F(NetHostile, AStateFarAheadIsSkippedAndTheRiderUpdatesOn)
{
    JoinRace();
    auto state = [&](uint32_t tick) { Step(Join({StateDg(1, 1001, 0, 1), StateRecord(5, 1, tick, StateAt(20))})); };
    state((uint32_t)NetTickNow() + 1);
    uint32_t taken = RiderHistory[5].updateTick;
    ASSERT_NE(taken, 0u);
    // The last a step beyond the furthest ahead it takes.
    for (uint32_t tick : {0xfffffff0u, 0x80000000u, 0u}) {
        // Zero stands for a limit that has to be worked out anew, as time moves on with each step.
        // The step adds one tick before the record is judged, so + 2 is one too far and + 1, used
        // for the last record, just fits.
        state(tick ? tick : (uint32_t)(NetTickNow() + 2 + NetTickAhead));
        EXPECT_EQ(RiderHistory[5].updateTick, taken) << tick;
    }
    // Had one of the far ticks been stored, this record would count as older and rider 5 would
    // stay frozen.
    state(taken + 5);
    EXPECT_EQ(RiderHistory[5].updateTick, taken + 5);
    uint32_t last = (uint32_t)(NetTickNow() + 1 + NetTickAhead);
    state(last);
    EXPECT_EQ(RiderHistory[5].updateTick, last) << "the furthest ahead taken";
}

TEST_F(NetHostile, GateTicksThatCannotBeMeantAreSkipped)
{
    JoinRace();
    uint32_t sequence = 0;
    // The last a step beyond the furthest ahead it takes.
    for (uint32_t tick : {0x80000000u, 0xfffffffeu, 0x7fffffffu, 0u}) {
        Step(GateTimeDg(sequence++, 5, 0, tick ? tick : (uint32_t)(NetTickNow() + 2 + NetTickAhead)));
        EXPECT_EQ(BikeGateCount(remote5.get()), 0) << tick;
    }
    // A skipped entry must not hold up its message: if the number did not advance, later messages
    // would wait for it.
    EXPECT_EQ(NetConnection.expectedSequence, sequence) << "skipped entries, delivered messages";
    Step(GateTimeDg(sequence++, 5, 0, 0xffffffff));
    EXPECT_EQ(BikeGateCount(remote5.get()), 1) << "a missed crossing";
    // As a signed tick 0xffffffff is -1, the one negative value that is accepted. It is logged as
    // an entry, so the count rises although there is no crossing time.
    EXPECT_EQ(BikeGateTick(remote5.get(), 0), -1);
    uint32_t last = (uint32_t)(NetTickNow() + 1 + NetTickAhead);
    Step(GateTimeDg(sequence++, 5, 1, last));
    EXPECT_EQ(BikeGateCount(remote5.get()), 2);
    EXPECT_EQ(BikeGateTick(remote5.get(), 1), (int32_t)last);
}

namespace {

// A race halfway at tick 1000: the leader in slot 1 two gates short of the
// finish, the own rider in slot 2 without a crossing.
struct HostileGateTable : RaceFixture {
    void SetUp() override
    {
        RaceFixture::SetUp();
        // The connection is a global shared with the other tests, so it is cleared here and again
        // in TearDown.
        NetConnection = {};
        NetConnection.raceId = 1;
        NetConnection.ownSlot = 2;
        NetConnection.serverTickReceived = NetConnection.serverTick = 1000;
        RaceClock.laps = 2;  // finished past gate 6
        RaceClock.tick = 1000;
        RaceClock.startTick = 50;
        Rider(1, {100, 200, 300, 400, 500});
        Rider(2, {}, "2", "kx250f(2009)", SlotLocal);
        Rider(3, {120, 220, 320});
    }
    void TearDown() override
    {
        NetConnection = {};
        RaceFixture::TearDown();
    }
};

// Reduces each row to slot, gates passed and last gate tick, so that order and content can be
// compared in one expectation.
std::vector<std::tuple<int32_t, int32_t, int32_t>> Rows(const StandingsState& table)
{
    std::vector<std::tuple<int32_t, int32_t, int32_t>> rows;
    for (int r = 0; r < table.count; ++r)
        rows.emplace_back(table.rows[r].slot, table.rows[r].gatesPassed, table.rows[r].lastGateTick);
    return rows;
}

} // namespace

TEST_F(HostileGateTable, LeavesTheStandingsAndResultsAsTheyWere)
{
    std::filesystem::path results = user / "Trelmo/results.txt";
    std::filesystem::create_directories(results.parent_path());
    // The file starts with known text, so a results write for this race would show as a change.
    std::ofstream(results) << "an earlier race\r\n";
    UpdateRaceResults();
    auto before = Rows(Standings);
    ASSERT_EQ(before.size(), 3u);

    // The finish is gate 6, so any of these taken in full would end the race for rider 1 or 3. No
    // tick runs in between, so 1000 + NetTickAhead is the furthest allowed and the last entry is
    // one past it.
    const GateEntries tables[] = {
        {{1, 5, 600}, {1, 6, 0x80000000}},  // the finish crossed at a negative tick
        {{1, 6, 0xfffffffe}, {3, 6, 0xc0000000}},
        {{1, 6, 0x7fffffff}},
        {{3, 6, 1000 + NetTickAhead + 1}},
    };
    for (const GateEntries& entries : tables)
        GateTableApply(entries);
    // The one good entry of the first table counts.
    before[0] = {1, 6, 600};
    // Gate 5 at tick 600 gives rider 1 six gates, 0 to 5. The table is read without another call
    // to UpdateRaceResults, so applying the gate times has refreshed the standings itself.
    EXPECT_EQ(Rows(Standings), before);
    EXPECT_EQ(ResultsFinal, 0);
    EXPECT_EQ(ReadWholeFile(results), "an earlier race\r\n");
    EXPECT_EQ(BikeGateCount(RaceSlots[2].bike), 0);
}

TEST_F(HostileGateTable, BeforeTheFirstClockOnlyTheBoundHolds)
{
    // With no server tick yet there is nothing to measure "too far ahead" from, so only NetTickMax
    // limits the ticks. Rider 3 has gates 0 to 2, so the accepted gate 3 makes four and the
    // refused gate 4 adds none.
    NetConnection.serverTickReceived = NetConnection.serverTick = 0;
    GateTableApply({{3, 3, NetTickMax}, {3, 4, NetTickMax + 1}});
    EXPECT_EQ(BikeGateCount(RaceSlots[3].bike), 4);
    EXPECT_EQ(BikeGateTick(RaceSlots[3].bike, 3), (int32_t)NetTickMax);
}
