/*
 * Ticks the client against a scripted UDP server and compares what arrives there byte for byte. A
 * test calls Connect, puts the connection in a state with Known and lets ticks pass; the server's
 * received list then shows what was sent and when, in GameClock time. A tick is 1/128 second, so
 * many tick counts below are chosen to land on a sending time or one short of it. The connection,
 * the console and the rider flag are globals, so the fixtures' Begin and End bracket each test.
 */
#include "net/net_client.h"

#include "bike/bike_laps.h"
#include "bike/net_connection.h"
#include "common/console.h"
#include "common/data_file.h"
#include "common/program_values.h"
#include "game/run_options.h"
#include "tests/bike/bike_fixture.h"
#include "tests/net/net_client_run.h"
#include "tests/support/temp_dir.h"
#include "track/race_values.h"
#include "ui/menu_state.h"

#include "tests/net/net_bytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {


// Matches part of a line, so the text is also found inside a longer message.
int ConsoleHolds(const char* text)
{
    for (const auto& line : ConsoleRing.lines)
        if (strstr(line, text))
            return 1;
    return 0;
}

struct NetClient : ::testing::Test, NetClientRun {
    void SetUp() override { Begin(); }
    void TearDown() override { End(); }
};

// A queued message's payload after its 14 bytes of head.
Bytes Payload(const ReliableMessage* m)
{
    // The length counts the head as well: the chat text "first" is held with length 19. A length
    // below 14 would give a reversed range.
    return Bytes(m->message + NetReliableHead, m->message + m->length);
}

} // namespace

TEST_F(NetClient, NoAddressDoesNothingAtAll)
{
    // A value other than zero, so that both a reset and a counted tick would show.
    NetConnection.serverTick = 5;
    Ticks(3);
    EXPECT_EQ(NetConnection.socket, -1);
    EXPECT_EQ(NetConnection.serverTick, 5u);
    EXPECT_TRUE(server.received.empty());
}

TEST_F(NetClient, AnEmptyHostCannotBeResolved)
{
    // Only the port is given. The failed lookup clears ConnectAddress, so the second tick has no
    // address left to try.
    ConnectAddress = ":19800";
    Tick();
    EXPECT_EQ(LastLine(), "Can't resolve address\n");
    EXPECT_EQ(ConnectAddress, nullptr);
    EXPECT_EQ(NetConnection.socket, -1);
    Tick();
    EXPECT_EQ(NetConnection.socket, -1) << "it stays offline";
}

TEST_F(NetClient, HelloAtConnectAndEverySecond)
{
    Connect();
    EXPECT_EQ(LastLine(), "Contacting server\n");
    ASSERT_EQ(server.OfType(NetTypeHello).size(), 1u);
    // Byte 0 is the type and byte 1 the password flag, which stays 0 here.
    EXPECT_EQ(server.received[0].bytes, (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 15, 0, 0, 0}));
    Ticks(127);
    EXPECT_EQ(server.OfType(NetTypeHello).size(), 1u);
    Tick();
    EXPECT_EQ(server.OfType(NetTypeHello).size(), 2u) << "exactly 128 ticks later";

    NetConnection.serverTick = 0xffffffff;
    Tick();
    EXPECT_EQ(NetConnection.serverTick, 0u) << "the server tick is unsigned and wraps";
}

TEST_F(NetClient, EachStateSendsItsDatagramOnceASecond)
{
    struct Case {
        int state;
        const char* password;
        Bytes bytes;
        const char* line;  // "" none
    };
    // The first byte of each datagram equals the state that sends it. In the client info row the
    // four zeros after the ids are the password proof, which is zero without a password.
    const Case cases[] = {
        {0, "secret", {0, 1, 0, 0, 0, 0, 0, 0, 0, 15, 0, 0, 0}, "Contacting server\n"},
        {3, nullptr, Join({{3}, Ids, {0, 0, 0, 0}, Bytes(28, 0), FromText("450sxf(2011)||||\n999\nRookie Rider")}),
         "Sending client info\n"},
        {5, nullptr, Join({{5}, Ids, Race}), "Sending track acknowledgment\n"},
        {7, nullptr, Join({{7}, Ids, Race, {5, 0, 0, 0}}), "Sending bike acknowledgment 5\n"},
        {9, nullptr, Join({{9}, Ids, Race}), ""},
        {14, nullptr, Join({{14}, Ids, Race}), "Sending restart\n"},
        {15, nullptr, Join({{15}, Ids}), "Disconnecting\n"},
    };
    for (const Case& c : cases) {
        Connect();
        ServerPassword = c.password;
        // Connect has already sent a hello and written its console line, so both are dropped
        // before the row's own state is set.
        server.received.clear();
        ConsoleClear();
        Known(c.state);
        RiderDescriptionChanged = 1;
        // Sends fall on ticks 1, 129 and 257, so 257 is the smallest count that shows three sends
        // and two full gaps.
        Ticks(257);
        std::vector<ScriptedDatagram> sent = server.OfType((uint8_t)c.state);
        ASSERT_EQ(sent.size(), 3u) << "state " << c.state;
        EXPECT_EQ(server.received.size(), 3u) << "state " << c.state;
        EXPECT_EQ(sent[0].bytes, c.bytes) << "state " << c.state;
        EXPECT_EQ(sent[2].bytes, c.bytes) << "state " << c.state;
        EXPECT_DOUBLE_EQ(sent[1].time - sent[0].time, 1.0) << "state " << c.state;
        EXPECT_DOUBLE_EQ(sent[2].time - sent[1].time, 1.0) << "state " << c.state;
        EXPECT_EQ(LastLine(), c.line) << "state " << c.state;
        // Of these datagrams only the client info carries the rider description. Clearing the flag
        // in another state would lose the change before the server heard of it.
        EXPECT_EQ(RiderDescriptionChanged, c.state == 3 ? 0 : 1) << "state " << c.state;
        // The reset drops the socket and the address, so the next row connects from the beginning.
        NetConnectionReset();
        Begin();
    }
}

TEST_F(NetClient, PasswordProofGoesOutButNeverToTheConsole)
{
    ServerPassword = "secret";
    Connect();
    Known(3);
    // The proof is worked out from the password and the connection id, so the id is fixed at 1 to
    // get four known bytes. They stand at 9 to 12, after the type byte and two four-byte ids.
    NetConnection.connectionId = 1;
    Tick();
    std::vector<ScriptedDatagram> info = server.OfType(NetTypeClientInfo);
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(Bytes(info[0].bytes.begin() + 9, info[0].bytes.begin() + 13), (Bytes{0x82, 0x73, 0x9f, 0xc7}));
    EXPECT_FALSE(ConsoleHolds("secret"));
}

TEST_F(NetClient, WarmUpSendsNoState)
{
    Connect();
    Known(11);
    // These 64 ticks include 16 multiples of four, the ticks on which a racing client sends its
    // state.
    Ticks(64);
    EXPECT_TRUE(server.OfType(NetTypeState).empty());
    EXPECT_TRUE(NetConnection.sendQueue == nullptr) << "and no gate times";
}

TEST_F(NetClient, OnlyTheFirstQueuedMessageGoesOutEveryHalfSecond)
{
    // Queued before there is a connection, the message is refused with a console line and leaves
    // the queue empty.
    NetQueueReliable(NetMsgChat, "x", 1);
    EXPECT_EQ(LastLine(), "Not connected to server");
    EXPECT_EQ(NetConnection.sendQueue, nullptr);

    Connect();
    Known(9);
    server.received.clear();
    NetQueueReliable(NetMsgChat, "first", 5);
    NetQueueReliable(NetMsgChat, "second", 6);
    // Repeats are 65 ticks apart: three sends span 130 ticks and a fourth would need 195, so 140
    // ticks hold exactly three.
    Ticks(140);
    std::vector<ScriptedDatagram> sent = server.OfType(NetTypeReliable);
    ASSERT_EQ(sent.size(), 3u);
    for (const ScriptedDatagram& d : sent)
        EXPECT_EQ(d.bytes, Join({{17}, Ids, {0, 0, 0, 0}, {19}, FromText("first")}));
    for (size_t i = 1; i < sent.size(); ++i) {
        // Exactly half a second, 64 ticks, is not yet enough; the repeat goes out on the tick
        // after it.
        EXPECT_GT(sent[i].time - sent[i - 1].time, 0.5);
        EXPECT_LE(sent[i].time - sent[i - 1].time, 0.5 + 1.0 / 128.0);
    }
    // No acknowledgment arrives, so the first message stays at the head and the second waits
    // behind it with sequence 1.
    EXPECT_EQ(NetConnection.sendQueue->next->sequence, 1u);
}

TEST_F(NetClient, FileGoesInChunksThenItsName)
{
    TempDir dir;
    std::string bytes(512, 0);
    // Since 7 is odd, each run of 256 bytes takes every byte value once, zero included, so a chunk
    // handled as text would come out short.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = (char)(i * 7);
    WriteWholeFile(dir / "lap.zqdemo", bytes);

    Connect();
    Known(9);
    NetFileTransfer& t = NetConnection.transfer;
    t.file = DataFileOpen((dir / "lap.zqdemo").c_str(), "rb");
    ASSERT_NE(t.file, nullptr);
    snprintf(t.closingText, sizeof t.closingText, "namefile lap.zqdemo");
    t.ready = 1;

    std::vector<double> queuedAt;
    auto count = [] {
        int n = 0;
        for (ReliableMessage* m = NetConnection.sendQueue; m; m = m->next)
            ++n;
        return n;
    };
    // A quarter of a second is 32 ticks, so 128 ticks leave time for a fourth message, which the
    // count of three below would catch.
    for (int i = 0; i < 128 && queuedAt.size() < 4; ++i) {
        Tick();
        // Without acknowledgments the queue only grows, so each new entry gets the clock of the
        // tick that queued it.
        while ((int)queuedAt.size() < count())
            queuedAt.push_back(GameClock);
    }
    ASSERT_EQ(queuedAt.size(), 3u);
    EXPECT_DOUBLE_EQ(queuedAt[1] - queuedAt[0], 0.25);
    EXPECT_DOUBLE_EQ(queuedAt[2] - queuedAt[1], 0.25);
    ReliableMessage* m = NetConnection.sendQueue;
    // The subtype follows the type byte, eight bytes of ids and four of sequence: 1 + 8 + 4 = 13.
    EXPECT_EQ(m->message[13], NetMsgCommand);
    EXPECT_EQ(Payload(m), Join({FromText("sendpart -"), FromText(bytes.substr(0, 256))}));
    EXPECT_EQ(Payload(m->next), Join({FromText("sendpart -"), FromText(bytes.substr(256))}));
    EXPECT_EQ(Payload(m->next->next), FromText("namefile lap.zqdemo"));
    EXPECT_EQ(t.file, nullptr);
    EXPECT_EQ(t.ready, 0) << "the next file waits for sendready";
    for (const ScriptedDatagram& d : server.OfType(NetTypeReliable))
        EXPECT_EQ(d.bytes[9], 0) << "only the first is sent before its acknowledgment";
}

TEST_F(NetClient, ResetFreesTheListsAndEndsTheTransfer)
{
    TempDir dir;
    // At 256 bytes a chunk, 600 bytes need three, so the reset after one tick hits the transfer
    // midway.
    WriteWholeFile(dir / "f", std::string(600, 'f'));
    Connect();
    Known(9);
    NetFileTransfer& t = NetConnection.transfer;
    t.file = DataFileOpen((dir / "f").c_str(), "rb");
    snprintf(t.closingText, sizeof t.closingText, "namefile f");
    t.ready = 1;
    Tick();
    ASSERT_NE(NetConnection.sendQueue, nullptr);
    // The reset takes this node over, so it comes from the heap and the test does not touch it
    // afterwards. Zeroing leaves no stray pointers in it.
    auto* early = (NetHeldMessage*)calloc(1, sizeof(NetHeldMessage));
    NetConnection.outOfOrder = early;
    NetConnection.offCourseBias = 3.0f;
    NetConnection.riders[4].name = "kept";

    NetConnectionReset();
    EXPECT_EQ(NetConnection.socket, -1);
    EXPECT_EQ(ConnectAddress, nullptr);
    EXPECT_EQ(NetConnection.sendQueue, nullptr);
    EXPECT_EQ(NetConnection.outOfOrder, nullptr);
    EXPECT_EQ(NetConnection.ownSlot, NetSlotNone);
    EXPECT_EQ(NetConnection.sendSequence, 0u);
    EXPECT_EQ(NetConnection.offCourseBias, 10.0f);
    EXPECT_EQ(t.file, nullptr);
    EXPECT_EQ(t.ready, 0);
    EXPECT_STREQ(t.closingText, "");
    EXPECT_STREQ(NetConnection.riders[4].name, "kept") << "descriptions stay";

    server.received.clear();
    Connect();
    Known(9);
    // Time for four quarter-second steps, in which a surviving transfer would have queued more
    // chunks.
    Ticks(128);
    EXPECT_TRUE(server.OfType(NetTypeReliable).empty()) << "nothing of the old file";
    EXPECT_EQ(NetConnection.sendQueue, nullptr);
}

namespace {

// Adds a real bike to the client run. Teardown goes in reverse: the client ends first, then the
// bike is released while the physics set up before it still stands.
struct NetClientRacing : PhysicsTest, NetClientRun {
    BikeHolder bike;
    void SetUp() override
    {
        PhysicsTest::SetUp();
        Begin();
        bike = BikeMake();
    }
    void TearDown() override
    {
        End();
        bike.reset();
        PhysicsTest::TearDown();
    }
};

} // namespace

TEST_F(NetClientRacing, StateOnEveryFourthTick)
{
    Connect();
    Known(11);
    NetConnection.ownRacePlace = 0;
    // Four different bytes, so the echo {4, 3, 2, 1} proves the byte order.
    NetConnection.serverTickReceived = 0x01020304;
    RaceSlots[3] = {bike.get(), SlotLocal};
    server.received.clear();
    Ticks(16);
    std::vector<ScriptedDatagram> sent = server.OfType(NetTypeState);
    ASSERT_EQ(sent.size(), 4u);
    for (const ScriptedDatagram& d : sent) {
        ASSERT_EQ(d.bytes.size(), 60u);
        // The first 17 bytes are the type, ids, race and echoed server tick. The client's own tick
        // follows at 17, and the remaining 39 bytes are the packed state.
        EXPECT_EQ(Bytes(d.bytes.begin(), d.bytes.begin() + 17), Join({{11}, Ids, Race, {4, 3, 2, 1}}));
        uint32_t tick = NetGetU32(&d.bytes[17]);
        EXPECT_EQ(tick % 4, 0u);
    }
    EXPECT_EQ(NetGetU32(&sent[1].bytes[17]) - NetGetU32(&sent[0].bytes[17]), 4u);

    // A gate crossing goes out as a reliable gate time, once.
    BikeLogGateTime(bike.get(), 0, 700);
    BikeSetGateCount(bike.get(), 1);
    Ticks(2);
    std::vector<ScriptedDatagram> gates = server.OfType(NetTypeReliable);
    ASSERT_EQ(gates.size(), 1u);
    // The payload is race, gate 0 and tick 700, which is 0x2bc and so goes out as bc 02 00 00.
    EXPECT_EQ(gates[0].bytes, Join({{17}, Ids, {0, 0, 0, 0}, {21}, Race, {0, 0, 0, 0}, {0xbc, 2, 0, 0}}));
    // The second tick must not queue the same gate again; the one message is still there only
    // because nothing acknowledged it.
    EXPECT_EQ(NetConnection.sendQueue->next, nullptr);

    // A changed description waits while the bike setup screen is open.
    RiderDescriptionChanged = 1;
    MenuScreen = 7;
    // The flag must outlast this tick, or the change would be lost instead of sent once the screen
    // closes.
    Tick();
    EXPECT_EQ(NetConnection.sendQueue->next, nullptr);
    MenuScreen = -1;
    Tick();
    ASSERT_NE(NetConnection.sendQueue->next, nullptr);
    EXPECT_EQ(NetConnection.sendQueue->next->message[13], NetMsgRiderDesc);
    EXPECT_EQ(RiderDescriptionChanged, 0);
}
