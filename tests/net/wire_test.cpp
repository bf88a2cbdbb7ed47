/*
 * Checks the wire format without a connection: the builders for client datagrams, the parser for
 * server datagrams, and the smaller tables and texts inside them. Builders write into a span and
 * return the length, or 0 when the room is too small. The parser fills one NetServerDatagram whose
 * spans point into the bytes it was given, so those bytes must outlive its use. Counts claimed by
 * a message are held apart from the number of entries it really contains, and the accessors go by
 * the smaller of the two.
 */
#include "net/net_wire.h"

#include "tests/net/net_bytes.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {


// slot 0x0102 and conn 0x0a0b0c0d, as every client datagram after the hello
// carries them.
const NetIds Ids = {0x0102, 0x0a0b0c0d};
// The same two ids, each as four bytes with the lowest first.
const Bytes IdBytes = {0x02, 0x01, 0, 0, 0x0d, 0x0c, 0x0b, 0x0a};

// Takes a plain function pointer, which the lambdas below convert to only because they capture
// nothing; the ids they use are at namespace scope. A builder that refuses returns 0, which gives
// an empty result and fails the comparison.
Bytes Build(size_t (*build)(std::span<uint8_t>))
{
    Bytes out(1024);
    out.resize(build(out));
    return out;
}

} // namespace

TEST(NetWire, ClientDatagramsByteForByte)
{
    std::array<uint8_t, NetPackedStateBytes> state;
    // Rising values, so a shifted or reordered state would show.
    for (size_t i = 0; i < state.size(); ++i)
        state[i] = (uint8_t)(0x40 + i);
    Bytes stateBytes(state.begin(), state.end());
    const Bytes race = {0x78, 0x56, 0x34, 0x12};  // 0x12345678

    struct Case {
        const char* name;
        Bytes built;
        Bytes expected;
    };
    // The hello carries only a flag for the password. In the client info the proof 0xc79f7382
    // appears as 82 73 9f c7, then come 28 zero bytes and the text without a terminator.
    const Case cases[] = {
        {"hello", Build([](std::span<uint8_t> o) { return NetHelloBuild(o, 0); }),
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 15, 0, 0, 0}},
        {"hello with password", Build([](std::span<uint8_t> o) { return NetHelloBuild(o, 1); }),
         {0, 1, 0, 0, 0, 0, 0, 0, 0, 15, 0, 0, 0}},
        {"client info", Build([](std::span<uint8_t> o) { return NetClientInfoBuild(o, Ids, 0xc79f7382, "abc"); }),
         Join({{3}, IdBytes, {0x82, 0x73, 0x9f, 0xc7}, Bytes(28, 0), FromText("abc")})},
        {"track ack", Build([](std::span<uint8_t> o) { return NetTrackAckBuild(o, Ids, 0x12345678); }),
         Join({{5}, IdBytes, race})},
        {"bike ack", Build([](std::span<uint8_t> o) { return NetBikeAckBuild(o, Ids, 0x12345678, 159); }),
         Join({{7}, IdBytes, race, {159, 0, 0, 0}})},
        {"race start ack", Build([](std::span<uint8_t> o) { return NetRaceStartAckBuild(o, Ids, 0x12345678); }),
         Join({{9}, IdBytes, race})},
        {"restart request", Build([](std::span<uint8_t> o) { return NetRestartRequestBuild(o, Ids); }),
         Join({{13}, IdBytes, {1, 0, 0, 0}})},
        {"restart ack", Build([](std::span<uint8_t> o) { return NetRestartAckBuild(o, Ids, 0x12345678); }),
         Join({{14}, IdBytes, race})},
        {"disconnect", Build([](std::span<uint8_t> o) { return NetDisconnectBuild(o, Ids); }),
         Join({{15}, IdBytes})},
        {"ack", Build([](std::span<uint8_t> o) { return NetAckBuild(o, Ids, 0xfffffffe); }),
         Join({{18}, IdBytes, {0xfe, 0xff, 0xff, 0xff}})},
        {"reliable", Build([](std::span<uint8_t> o) {
             const uint8_t text[] = {'h', 'i'};
             return NetReliableBuild(o, Ids, 7, NetMsgChat, text);
         }),
         Join({{17}, IdBytes, {7, 0, 0, 0}, {19}, FromText("hi")})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.built, c.expected) << c.name;

    // The buffer has exactly the 60 bytes needed: 1 type, 8 ids, 4 race, two ticks of 4 and 39 of
    // state. Both ticks have their top bit set, which must survive unchanged.
    Bytes out(NetStateBytes);
    ASSERT_EQ(NetStateBuild(out, Ids, 0x12345678, 0x80000001, 0xffffffff, state), 60u);
    EXPECT_EQ(out, Join({{11}, IdBytes, race, {1, 0, 0, 0x80}, {0xff, 0xff, 0xff, 0xff}, stateBytes}));
}

TEST(NetWire, FixedHeadsBothWays)
{
    struct Case {
        uint8_t type;
        size_t client;  // 0: the client never sends it
        size_t server;  // 0: the client does not understand it
    };
    // The sizes cover only the fixed part. Type 4 from the server has 1 + 4 * 4 + 20 = 37 bytes
    // before its name; type 17 has 14 from the client, with ids, and 6 from the server, without.
    // Types that neither side uses give 0 twice.
    const Case cases[] = {
        {0, 13, 0}, {1, 0, 1},  {2, 0, 13},  {3, 41, 0},  {4, 0, 37},  {5, 13, 0},  {6, 0, 9},
        {7, 17, 0}, {8, 0, 9},  {9, 13, 0},  {10, 0, 13}, {11, 60, 17}, {12, 0, 0},  {13, 13, 5},
        {14, 13, 5}, {15, 9, 1}, {16, 0, 1}, {17, 14, 6}, {18, 13, 5}, {19, 0, 0},  {0x80, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NetClientHeadBytes(c.type), c.client) << "client type " << (int)c.type;
        EXPECT_EQ(NetServerHeadBytes(c.type), c.server) << "server type " << (int)c.type;
    }
}

TEST(NetWire, BuildersRefuseTooLittleRoom)
{
    // One byte short of the 13 that a hello takes.
    Bytes out(12);
    EXPECT_EQ(NetHelloBuild(out, 0), 0u);
    // A disconnect takes 9 bytes, so 8 are refused, while the 12 below are more than enough and
    // still report 9.
    EXPECT_EQ(NetDisconnectBuild(std::span<uint8_t>(out).first(8), Ids), 0u);
    EXPECT_EQ(NetDisconnectBuild(out, Ids), 9u);
    // Room for two characters of text: three are refused outright, not cut, and two fit exactly.
    Bytes info(NetClientInfoHead + 2);
    EXPECT_EQ(NetClientInfoBuild(info, Ids, 0, "abc"), 0u) << "a text without room";
    EXPECT_EQ(NetClientInfoBuild(info, Ids, 0, "ab"), NetClientInfoHead + 2);
}

TEST(NetWire, ReliablePayloadIsCutAt466)
{
    Bytes payload(600, 'x');
    Bytes out(1024);
    size_t n = NetReliableBuild(out, Ids, 0, NetMsgCommand, payload);
    // The head of 14 plus 466 bytes of payload; the other 134 of the 600 are left out, and the
    // call still succeeds.
    EXPECT_EQ(n, 480u);
    EXPECT_EQ(out[13], NetMsgCommand);
    EXPECT_EQ(out[479], 'x');
    Bytes exact(NetReliableMax);
    EXPECT_EQ(NetReliableBuild(exact, Ids, 0, NetMsgCommand, payload), NetReliableMax);
}

TEST(NetWire, PasswordProofVectors)
{
    struct Case {
        const char* password;
        uint32_t conn;
        Bytes bytes;  // as bytes 9-12 of the client info
    };
    // The same password with two connection ids gives two proofs, so a proof belongs to one
    // connection. No password gives zero.
    const Case cases[] = {
        {"secret", 1, {0x82, 0x73, 0x9f, 0xc7}},
        {"secret", 0x12345678, {0x5c, 0x87, 0x6f, 0xdc}},
        {nullptr, 1, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Bytes out(NetClientInfoHead);
        // The builder writes the proof as handed to it; the connection id in Ids plays no part in
        // it.
        ASSERT_EQ(NetClientInfoBuild(out, Ids, NetPasswordProof(c.password, c.conn), ""), NetClientInfoHead);
        EXPECT_EQ(Bytes(out.begin() + 9, out.begin() + 13), c.bytes) << (c.password ? c.password : "none");
    }
}

TEST(NetWire, ServerDatagramsTakenApart)
{
    Bytes digest(20);
    for (size_t i = 0; i < digest.size(); ++i)
        digest[i] = (uint8_t)(0xa0 + i);

    // The spans point into the datagram, so it is kept.
    NetServerDatagram d;
    Bytes kept;
    // Moving each datagram into the outer buffer keeps it alive after the call. The spans in d
    // hold only until the next parse replaces that buffer.
    auto parse = [&](Bytes bytes) {
        kept = std::move(bytes);
        return NetServerParse(kept, &d);
    };
    // The id bytes 44 33 22 11 read back as 0x11223344.
    ASSERT_EQ(parse(Bytes{2, 5, 0, 0, 0, 0x44, 0x33, 0x22, 0x11, 6, 0, 0, 0}), NetParseStatus::Ok);
    EXPECT_EQ(d.type, NetTypeWelcome);
    EXPECT_EQ(d.slot, 5u);
    EXPECT_EQ(d.conn, 0x11223344u);
    EXPECT_EQ(d.version, 6u);

    // After the type come race 9, limit 0x1000, 2 laps and drop tick 0x280. The 20 digest bytes
    // follow, and whatever is left is the name.
    Bytes track = Join({{4, 9, 0, 0, 0, 0, 0x10, 0, 0, 2, 0, 0, 0, 0x80, 2, 0, 0}, digest, FromText("ravorireve")});
    ASSERT_EQ(parse(track), NetParseStatus::Ok);
    EXPECT_EQ(d.race, 9u);
    EXPECT_EQ(d.timeLimit, 0x1000u);
    EXPECT_EQ(d.extraLaps, 2u);
    EXPECT_EQ(d.dropTick, 0x280u);
    EXPECT_EQ(Bytes(d.digest.begin(), d.digest.end()), digest);
    EXPECT_EQ(std::string(d.text.begin(), d.text.end()), "ravorireve");

    ASSERT_EQ(parse(Join({{6, 9, 0, 0, 0, 3, 0, 0, 0}, FromText("m||||\n7\nAl")})), NetParseStatus::Ok);
    EXPECT_EQ(d.race, 9u);
    EXPECT_EQ(d.slot, 3u);
    EXPECT_EQ(std::string(d.text.begin(), d.text.end()), "m||||\n7\nAl");

    ASSERT_EQ(parse(Bytes{8, 9, 0, 0, 0, 160, 0, 0, 0}), NetParseStatus::Ok);
    EXPECT_EQ(d.place, 160u);
    // The text of the datagram parsed before must not linger when this one ends at its head.
    EXPECT_TRUE(d.text.empty());

    ASSERT_EQ(parse(Bytes{10, 9, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 1, 2, 0, 0}), NetParseStatus::Ok);
    EXPECT_EQ(d.serverTick, 0xffffffffu) << "ticks are unsigned";
    EXPECT_EQ(d.echo, 0x201u);

    ASSERT_EQ(parse(Bytes{13, 1, 0, 0, 0}), NetParseStatus::Ok);
    EXPECT_EQ(d.value, 1u);
    ASSERT_EQ(parse(Bytes{14, 10, 0, 0, 0}), NetParseStatus::Ok);
    EXPECT_EQ(d.race, 10u);
    ASSERT_EQ(parse(Bytes{17, 4, 0, 0, 0, 24, 's', 'e'}), NetParseStatus::Ok);
    EXPECT_EQ(d.sequence, 4u);
    EXPECT_EQ(d.subType, NetMsgCommand);
    EXPECT_EQ(std::string(d.text.begin(), d.text.end()), "se");
    ASSERT_EQ(parse(Bytes{18, 0, 1, 0, 0}), NetParseStatus::Ok);
    EXPECT_EQ(d.sequence, 256u);
    ASSERT_EQ(parse(Join({{16}, FromText("Kicked")})), NetParseStatus::Ok);
    EXPECT_EQ(std::string(d.text.begin(), d.text.end()), "Kicked");
    EXPECT_EQ(parse(Bytes{1}), NetParseStatus::Ok);
    // Bytes after a fixed head are accepted, so a longer datagram of a known type still parses.
    EXPECT_EQ(parse(Bytes{15, 99}), NetParseStatus::Ok);
}

TEST(NetWire, ServerStateRecords)
{
    // Claimed count and real records are given separately, so the two can disagree. Only the low
    // 16 bits of the count are written, enough for the 60000 used below.
    auto state = [](uint32_t count, size_t records) {
        Bytes d = {11, 9, 0, 0, 0, 0x00, 0x01, 0, 0, 5, 0, 0, 0, (uint8_t)count, (uint8_t)(count >> 8), 0, 0};
        for (size_t r = 0; r < records; ++r) {
            Bytes record = {(uint8_t)(r + 1), 0, 3, 0, (uint8_t)(100 + r), 0, 0, 0};
            // The resize fills only what follows the first eight bytes, so those 39 bytes of state
            // hold 0x10, 0x20 and so on by record.
            record.resize(NetStateRecordBytes, (uint8_t)(0x10 * (r + 1)));
            d.insert(d.end(), record.begin(), record.end());
        }
        return d;
    };
    Bytes three = state(3, 3);
    // A head of 17 and three records of 47.
    EXPECT_EQ(three.size(), 158u);
    EXPECT_EQ(state(0, 0).size(), 17u);

    NetServerDatagram d;
    ASSERT_EQ(NetServerParse(three, &d), NetParseStatus::Ok);
    ASSERT_EQ(NetStateRecordCount(d), 3u);
    // Index 2 is the third record: slot 3, tick 100 + 2 and a state filled with 0x30. Its last
    // byte, 38, is checked to show that the state reaches the record's end.
    NetStateRecord r = NetStateRecordAt(d, 2);
    EXPECT_EQ(r.slot, 3);
    EXPECT_EQ(r.ping, 3);
    EXPECT_EQ(r.tick, 102u);
    EXPECT_EQ(r.state[0], 0x30);
    EXPECT_EQ(r.state[38], 0x30);

    ASSERT_EQ(NetServerParse(state(0, 0), &d), NetParseStatus::Ok);
    EXPECT_EQ(d.serverTick, 0x100u);
    EXPECT_EQ(d.echo, 5u);
    EXPECT_EQ(NetStateRecordCount(d), 0u);

    // Counts beyond the data, and a torn last record, keep only whole records.
    struct Case {
        uint32_t count;
        size_t records;
        size_t extra;
        size_t parsed;
    };
    // The result is the smaller of the claimed count and the whole records held. The last row adds
    // 46 bytes, one short of a third record.
    for (Case c : {Case{3, 2, 0, 2}, Case{60000, 1, 0, 1}, Case{2, 3, 0, 2}, Case{3, 2, 46, 2}}) {
        Bytes bytes = state(c.count, c.records);
        bytes.resize(bytes.size() + c.extra, 0xee);
        ASSERT_EQ(NetServerParse(bytes, &d), NetParseStatus::Ok);
        EXPECT_EQ(NetStateRecordCount(d), c.parsed) << c.count << " claimed, " << c.records << " held";
    }
}

TEST(NetWire, HostileServerDatagramsFailClearly)
{
    struct Case {
        Bytes bytes;
        NetParseStatus status;
    };
    // Most short rows miss their head by a single byte, such as 12 of 13 for type 2 and 36 of 37
    // for type 4. In 0x82 the low bits spell type 2, but the whole byte counts, so it is unknown.
    const Case cases[] = {
        {{}, NetParseStatus::Empty},
        {{2, 5, 0, 0, 0, 1, 0, 0, 0, 6, 0, 0}, NetParseStatus::Short},
        {{4, 1, 0, 0, 0}, NetParseStatus::Short},
        {Bytes(36, 4), NetParseStatus::Short},
        {{6, 1, 0, 0, 0, 2, 0, 0}, NetParseStatus::Short},
        {{11, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}, NetParseStatus::Short},
        {{17, 1, 0, 0, 0}, NetParseStatus::Short},
        {{18, 1, 0, 0}, NetParseStatus::Short},
        {{14}, NetParseStatus::Short},
        {{0, 0, 0, 0}, NetParseStatus::Unknown},
        {{12, 0, 0, 0, 0}, NetParseStatus::Unknown},
        {{19}, NetParseStatus::Unknown},
        {{0x82, 5, 0, 0, 0}, NetParseStatus::Unknown},
        {Bytes(1024, 16), NetParseStatus::Overlong},
    };
    for (const Case& c : cases) {
        NetServerDatagram d;
        // A mark other than 0, so the check below can tell that the failed parse really cleared
        // the struct.
        d.type = 99;
        EXPECT_EQ(NetServerParse(c.bytes, &d), c.status) << c.bytes.size() << " bytes of type "
                                                        << (c.bytes.empty() ? -1 : c.bytes[0]);
        EXPECT_EQ(d.type, 0) << "a failed parse leaves nothing behind";
        EXPECT_STRNE(NetParseStatusText(c.status), "");
    }
    NetServerDatagram d;
    EXPECT_EQ(NetServerParse(Bytes(1023, 16), &d), NetParseStatus::Ok) << "the most the client reads";
    // One of the 1023 bytes is the type and the rest is text.
    EXPECT_EQ(d.text.size(), 1022u);
}

TEST(NetWire, GateTimesTableHoldsOnlyItsEntries)
{
    auto table = [](uint32_t count, size_t entries, size_t extra) {
        Bytes m = {21, 9, 0, 0, 0, (uint8_t)count, (uint8_t)(count >> 8), (uint8_t)(count >> 16), (uint8_t)(count >> 24)};
        for (size_t e = 0; e < entries; ++e) {
            // Entry e has slot e, gate e + 1 and tick 0x2010, so neighbouring entries can be told
            // apart.
            Bytes entry = {(uint8_t)e, 0, 0, 0, (uint8_t)(e + 1), 0, 0, 0, 0x10, 0x20, 0, 0};
            m.insert(m.end(), entry.begin(), entry.end());
        }
        m.resize(m.size() + extra, 0xee);
        return m;
    };
    NetGateTimesTable t;
    Bytes two = table(2, 2, 0);
    ASSERT_EQ(NetGateTimesParse(two, &t), 1);
    EXPECT_EQ(t.race, 9u);
    ASSERT_EQ(NetGateTimesEntryCount(t), 2u);
    NetGateTimesEntry e = NetGateTimesEntryAt(t, 1);
    EXPECT_EQ(e.slot, 1u);
    EXPECT_EQ(e.gate, 2u);
    EXPECT_EQ(e.tick, 0x2010u);

    // The 11 extra bytes are one short of a third entry.
    Bytes huge = table(0xffffffff, 2, 11);
    ASSERT_EQ(NetGateTimesParse(huge, &t), 1);
    // The claimed count is kept as received, so loops have to use NetGateTimesEntryCount as their
    // bound.
    EXPECT_EQ(t.count, 0xffffffffu);
    EXPECT_EQ(NetGateTimesEntryCount(t), 2u) << "a huge count reads only what the message holds";
    Bytes fewer = table(1, 3, 0);
    ASSERT_EQ(NetGateTimesParse(fewer, &t), 1);
    EXPECT_EQ(NetGateTimesEntryCount(t), 1u);
    // Eight bytes, one less than the head of subtype, race and count.
    const Bytes torn = {21, 9, 0, 0, 0, 1, 0, 0};
    EXPECT_EQ(NetGateTimesParse(torn, &t), 0);

    uint8_t out[NetGateTimeBytes];
    // Writes only the 12 payload bytes, with no subtype in front. The tick 300 is 0x12c, so it
    // becomes 2c 01 00 00.
    NetGateTimeBuild(out, 9, 0xffffffff, 300);
    EXPECT_EQ(Bytes(out, out + 12), (Bytes{9, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0x2c, 1, 0, 0}));
}

TEST(NetWire, TextCopyAlwaysTerminates)
{
    char small[4];
    // Three characters and the terminator fill the buffer exactly. The result is 1 only when the
    // whole text was copied.
    EXPECT_EQ(NetTextCopy(small, sizeof small, FromText("abc")), 1);
    EXPECT_STREQ(small, "abc");
    EXPECT_EQ(NetTextCopy(small, sizeof small, FromText("abcdef")), 0);
    EXPECT_STREQ(small, "abc");
    // A zero inside the text ends the copy there, and this is reported like a cut.
    EXPECT_EQ(NetTextCopy(small, sizeof small, Bytes{'a', 0, 'b'}), 0);
    EXPECT_STREQ(small, "a");
    // With size 0 there is no room even for the terminator, so the copy reports failure.
    EXPECT_EQ(NetTextCopy(small, 0, FromText("a")), 0);
}
