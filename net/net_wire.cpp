// Building and parsing the datagrams, driven by a layout table per type.
#include "net/net_wire.h"

#include "common/little_endian.h"
#include "common/ripemd160.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace {

// Every datagram is its type byte, u32 words from byte 1, a run of fixed
// bytes, then an optional tail to the end.
struct NetClientLayout {
    uint8_t type;
    // Number of u32 words after the type byte; ClientWrite refuses a call that passes a different
    // number.
    uint8_t words;
    uint8_t raw;   // reserved bytes, the packed state, the sub-type
    // Whether bytes of variable length may follow the fixed part; without it a non-empty tail is
    // refused.
    bool tail;
};

// The rows fix each datagram's size. Client info has 3 words and 28 fixed bytes, so its
// description starts at 1 + 12 + 28 = 41.
constexpr NetClientLayout NetClientLayouts[] = {
    {NetTypeHello, 3, 0, false},         // flag, reserved, version
    {NetTypeClientInfo, 3, 28, true},    // slot, conn, proof; reserved; description
    {NetTypeTrackAck, 3, 0, false},      // slot, conn, race
    {NetTypeBikeAck, 4, 0, false},       // slot, conn, race, highest described slot
    {NetTypeRaceStartAck, 3, 0, false},  // slot, conn, race
    {NetTypeState, 5, NetPackedStateBytes, false},  // slot, conn, race, server tick, race tick; packed state
    {NetTypeRestartRequest, 3, 0, false},  // slot, conn, 1
    {NetTypeRestart, 3, 0, false},       // slot, conn, new race
    {NetTypeDisconnect, 2, 0, false},    // slot, conn
    {NetTypeReliable, 3, 1, true},       // slot, conn, sequence; sub-type; payload
    {NetTypeAck, 3, 0, false},           // slot, conn, server's sequence
};

using Field = uint32_t NetServerDatagram::*;
// Text hands on all the remaining bytes, Records only as many whole state records as fit, and None
// ignores whatever follows the head.
enum class NetTail : uint8_t { None, Text, Records };

struct NetServerLayout {
    uint8_t type;
    uint8_t words;
    // The members that receive the words, in wire order. Only the first words entries are set and
    // read, so a datagram with more than four words needs a larger array.
    Field fields[4];
    uint8_t raw;  // the track digest, the sub-type
    NetTail tail;
};

// Kept apart from the client table because one type number can have a different layout in each
// direction: a restart carries three words from the client but one from the server.
constexpr NetServerLayout NetServerLayouts[] = {
    {NetTypeServerFull, 0, {}, 0, NetTail::None},
    {NetTypeWelcome, 3, {&NetServerDatagram::slot, &NetServerDatagram::conn, &NetServerDatagram::version}, 0,
     NetTail::None},
    {NetTypeTrackInfo, 4,
     {&NetServerDatagram::race, &NetServerDatagram::timeLimit, &NetServerDatagram::extraLaps,
      &NetServerDatagram::dropTick},
     20, NetTail::Text},
    {NetTypeRiderDesc, 2, {&NetServerDatagram::race, &NetServerDatagram::slot}, 0, NetTail::Text},
    {NetTypeRaceStart, 2, {&NetServerDatagram::race, &NetServerDatagram::place}, 0, NetTail::Text},
    {NetTypeRaceClock, 3, {&NetServerDatagram::race, &NetServerDatagram::serverTick, &NetServerDatagram::echo}, 0,
     NetTail::None},
    {NetTypeState, 4,
     {&NetServerDatagram::race, &NetServerDatagram::serverTick, &NetServerDatagram::echo,
      &NetServerDatagram::count},
     0, NetTail::Records},
    {NetTypeRestartRequest, 1, {&NetServerDatagram::value}, 0, NetTail::None},
    {NetTypeRestart, 1, {&NetServerDatagram::race}, 0, NetTail::None},
    {NetTypeDisconnect, 0, {}, 0, NetTail::None},
    {NetTypeDisconnectText, 0, {}, 0, NetTail::Text},
    {NetTypeReliable, 1, {&NetServerDatagram::sequence}, 1, NetTail::Text},
    {NetTypeAck, 1, {&NetServerDatagram::sequence}, 0, NetTail::None},
};

// Null for a type without a row; each caller checks for it before using the layout.
template <typename Layout, size_t N> const Layout* FindLayout(const Layout (&layouts)[N], uint8_t type)
{
    for (const Layout& layout : layouts)
        if (layout.type == type)
            return &layout;
    return nullptr;
}

const NetClientLayout* ClientLayout(uint8_t type) { return FindLayout(NetClientLayouts, type); }
const NetServerLayout* ServerLayout(uint8_t type) { return FindLayout(NetServerLayouts, type); }

// Bytes before the tail: a track info with 4 words and a 20-byte digest has a head of 1 + 16 + 20
// = 37.
size_t HeadOf(size_t words, size_t raw) { return 1 + 4 * words + raw; }

// raw shorter than the layout's run is padded with zeros.
size_t ClientWrite(std::span<uint8_t> out, uint8_t type, std::initializer_list<uint32_t> words,
                   std::span<const uint8_t> raw, std::span<const uint8_t> tail)
{
    const NetClientLayout* layout = ClientLayout(type);
    // A call that disagrees with the layout builds nothing and returns 0, the same result as a
    // buffer that is too small.
    if (!layout || words.size() != layout->words || raw.size() > layout->raw || (!layout->tail && !tail.empty()))
        return 0;
    size_t length = HeadOf(layout->words, layout->raw) + tail.size();
    // Checked before the first write, so a failed build leaves out untouched.
    if (out.size() < length)
        return 0;
    uint8_t* at = out.data();
    *at++ = type;
    for (uint32_t word : words) {
        NetPutU32(at, word);
        at += 4;
    }
    std::copy(raw.begin(), raw.end(), at);
    // Client info passes no raw bytes, so its 28 reserved ones are all written here as zeros
    // instead of keeping what the buffer held.
    std::fill(at + raw.size(), at + layout->raw, uint8_t{0});
    at += layout->raw;
    std::copy(tail.begin(), tail.end(), at);
    return length;
}

// A view of the same characters, not a copy, and without a terminator: the receiver takes the
// text's end from the datagram's length.
std::span<const uint8_t> Bytes(std::string_view text) { return {(const uint8_t*)text.data(), text.size()}; }

} // namespace

// Words start at byte 1 of a datagram, so they are usually unaligned and go through these helpers,
// not through a uint32_t pointer.
void NetPutU32(uint8_t* at, uint32_t value) { LittleEndianPut(at, value, 4); }
uint32_t NetGetU32(const uint8_t* at) { return LittleEndianGet(at, 4); }
uint16_t NetGetU16(const uint8_t* at) { return (uint16_t)LittleEndianGet(at, 2); }

size_t NetHelloBuild(std::span<uint8_t> out, int passwordSet)
{
    // Any non-zero passwordSet goes out as exactly 1.
    return ClientWrite(out, NetTypeHello, {passwordSet ? 1u : 0u, 0u, NetClientVersion}, {}, {});
}

size_t NetClientInfoBuild(std::span<uint8_t> out, NetIds ids, uint32_t proof, std::string_view description)
{
    return ClientWrite(out, NetTypeClientInfo, {ids.slot, ids.conn, proof}, {}, Bytes(description));
}

size_t NetTrackAckBuild(std::span<uint8_t> out, NetIds ids, uint32_t race)
{
    return ClientWrite(out, NetTypeTrackAck, {ids.slot, ids.conn, race}, {}, {});
}

size_t NetBikeAckBuild(std::span<uint8_t> out, NetIds ids, uint32_t race, uint32_t highestSlot)
{
    return ClientWrite(out, NetTypeBikeAck, {ids.slot, ids.conn, race, highestSlot}, {}, {});
}

size_t NetRaceStartAckBuild(std::span<uint8_t> out, NetIds ids, uint32_t race)
{
    return ClientWrite(out, NetTypeRaceStartAck, {ids.slot, ids.conn, race}, {}, {});
}

// The fixed-size span makes the state fill the layout's whole run, so no padding is added.
size_t NetStateBuild(std::span<uint8_t> out, NetIds ids, uint32_t race, uint32_t serverTick, uint32_t raceTick,
                     std::span<const uint8_t, NetPackedStateBytes> state)
{
    return ClientWrite(out, NetTypeState, {ids.slot, ids.conn, race, serverTick, raceTick}, state, {});
}

size_t NetRestartRequestBuild(std::span<uint8_t> out, NetIds ids)
{
    return ClientWrite(out, NetTypeRestartRequest, {ids.slot, ids.conn, 1u}, {}, {});
}

size_t NetRestartAckBuild(std::span<uint8_t> out, NetIds ids, uint32_t race)
{
    return ClientWrite(out, NetTypeRestart, {ids.slot, ids.conn, race}, {}, {});
}

size_t NetDisconnectBuild(std::span<uint8_t> out, NetIds ids)
{
    return ClientWrite(out, NetTypeDisconnect, {ids.slot, ids.conn}, {}, {});
}

size_t NetReliableBuild(std::span<uint8_t> out, NetIds ids, uint32_t sequence, uint8_t subType,
                        std::span<const uint8_t> payload)
{
    // The sub-type is the layout's one raw byte. After the type and three words it lands at byte
    // 13, and the payload starts at 14.
    const uint8_t sub[1] = {subType};
    return ClientWrite(out, NetTypeReliable, {ids.slot, ids.conn, sequence}, sub,
                       payload.first(std::min(payload.size(), NetReliablePayloadMax)));
}

size_t NetAckBuild(std::span<uint8_t> out, NetIds ids, uint32_t sequence)
{
    return ClientWrite(out, NetTypeAck, {ids.slot, ids.conn, sequence}, {}, {});
}

// Only the payload of a reliable message: it has no type byte or ids, because NetReliableBuild
// puts those in front. The three words take bytes 0 to 11.
void NetGateTimeBuild(uint8_t out[NetGateTimeBytes], uint32_t race, uint32_t gate, uint32_t tick)
{
    NetPutU32(out, race);
    NetPutU32(out + 4, gate);
    NetPutU32(out + 8, tick);
}

// The first four digest bytes of RIPEMD-160 over the password followed by the connection id. Both
// sides must hash the same bytes in this order. Without a password the proof is 0.
uint32_t NetPasswordProof(const char* password, uint32_t conn)
{
    if (!password)
        return 0;
    uint8_t id[4];
    NetPutU32(id, conn);
    Ripemd160Context context;
    Ripemd160Init(&context);
    // The password goes in without its terminator.
    Ripemd160Update(&context, password, strlen(password));
    Ripemd160Update(&context, id, sizeof id);
    Ripemd160Final(&context);
    const unsigned char* d = context.digest;
    // The first digest byte becomes the highest: 12 34 56 78 in hex gives 0x12345678. The casts
    // come before the shifts because a byte promoted to int could shift into the sign bit.
    return (uint32_t)d[0] << 24 | (uint32_t)d[1] << 16 | (uint32_t)d[2] << 8 | (uint32_t)d[3];
}

// Fills out from the layout of the datagram's type. The digest, text and records are views into
// datagram, so its bytes must outlive out. On any failure out stays at its cleared values.
NetParseStatus NetServerParse(std::span<const uint8_t> datagram, NetServerDatagram* out)
{
    *out = {};
    // Has to come first, since the type is read from byte 0.
    if (datagram.empty())
        return NetParseStatus::Empty;
    if (datagram.size() > NetDatagramMax)
        return NetParseStatus::Overlong;
    const NetServerLayout* layout = ServerLayout(datagram[0]);
    if (!layout)
        return NetParseStatus::Unknown;
    size_t head = HeadOf(layout->words, layout->raw);
    // Only too few bytes are an error; extra bytes after the head of a type without a tail are
    // ignored.
    if (datagram.size() < head)
        return NetParseStatus::Short;

    out->type = datagram[0];
    // Word i starts at 1 + 4 * i, so a welcome's slot, conn and version are read from bytes 1, 5
    // and 9.
    for (size_t i = 0; i < layout->words; ++i)
        out->*layout->fields[i] = NetGetU32(&datagram[1 + 4 * i]);
    std::span<const uint8_t> raw = datagram.subspan(1 + 4 * (size_t)layout->words, layout->raw);
    if (out->type == NetTypeTrackInfo)
        out->digest = raw;
    // The head check above guarantees the one raw byte read here.
    if (out->type == NetTypeReliable)
        out->subType = raw[0];
    std::span<const uint8_t> tail = datagram.subspan(head);
    if (layout->tail == NetTail::Text)
        out->text = tail;
    if (layout->tail == NetTail::Records) {
        // The count is the sender's claim, so the bytes present limit it: a count of 5 with room
        // for 3 records keeps 3. out->count stays 5, which is how NetStateRecordsHandle notices
        // the shortfall.
        size_t whole = std::min<size_t>(out->count, tail.size() / NetStateRecordBytes);
        out->records = tail.first(whole * NetStateRecordBytes);
    }
    return NetParseStatus::Ok;
}

const char* NetParseStatusText(NetParseStatus status)
{
    switch (status) {
    case NetParseStatus::Ok:
        return "ok";
    case NetParseStatus::Empty:
        return "empty datagram";
    case NetParseStatus::Unknown:
        return "unknown datagram type";
    case NetParseStatus::Short:
        return "datagram too short for its type";
    case NetParseStatus::Overlong:
        return "datagram too long";
    }
    // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
    // about a status added without a text.
    return "unknown parse status";
}

// 0 means an unknown type; it can't be a real length, since even a datagram without words has its
// type byte.
size_t NetClientHeadBytes(uint8_t type)
{
    const NetClientLayout* layout = ClientLayout(type);
    return layout ? HeadOf(layout->words, layout->raw) : 0;
}

size_t NetServerHeadBytes(uint8_t type)
{
    const NetServerLayout* layout = ServerLayout(type);
    return layout ? HeadOf(layout->words, layout->raw) : 0;
}

// Counts the records actually held, which can be fewer than state.count.
size_t NetStateRecordCount(const NetServerDatagram& state) { return state.records.size() / NetStateRecordBytes; }

// i must be below NetStateRecordCount; nothing is checked here. The packed state begins 8 bytes
// into the record and is a view, valid as long as the datagram's bytes.
NetStateRecord NetStateRecordAt(const NetServerDatagram& state, size_t i)
{
    const uint8_t* at = state.records.data() + i * NetStateRecordBytes;
    return {NetGetU16(at), NetGetU16(at + 2), NetGetU32(at + 4),
            std::span<const uint8_t, NetPackedStateBytes>(at + 8, NetPackedStateBytes)};
}

// message starts at the sub-type byte, not at the datagram's type, so the race is at byte 1 and
// the count at byte 5. Returns 0 when even that head is incomplete.
int NetGateTimesParse(std::span<const uint8_t> message, NetGateTimesTable* out)
{
    *out = {};
    if (message.size() < NetGateTimesHead)
        return 0;
    out->race = NetGetU32(&message[1]);
    out->count = NetGetU32(&message[5]);
    std::span<const uint8_t> held = message.subspan(NetGateTimesHead);
    // As with state records, a count larger than the bytes present is cut to the whole entries,
    // and a partial last entry is dropped.
    size_t whole = std::min<size_t>(out->count, held.size() / NetGateTimeBytes);
    out->entries = held.first(whole * NetGateTimeBytes);
    return 1;
}

size_t NetGateTimesEntryCount(const NetGateTimesTable& table) { return table.entries.size() / NetGateTimeBytes; }

// i must be below NetGateTimesEntryCount; unlike a state record, the entry is returned by value
// and keeps no view of the message.
NetGateTimesEntry NetGateTimesEntryAt(const NetGateTimesTable& table, size_t i)
{
    const uint8_t* at = table.entries.data() + i * NetGateTimeBytes;
    return {NetGetU32(at), NetGetU32(at + 4), NetGetU32(at + 8)};
}

// Copies up to the first zero byte or the end of the room and returns 1 only if all of text was
// taken. With room 4, "abc" fits and returns 1, while "abcd" becomes "abc" and returns 0.
int NetTextCopy(char* dst, size_t room, std::span<const uint8_t> text)
{
    // No room even for the terminator, so dst is not touched.
    if (room == 0)
        return 0;
    size_t n = std::min(text.size(), room - 1);
    // A zero inside text ends the copy early, and the bytes after it make the result 0.
    if (const void* zero = memchr(text.data(), 0, n))
        n = (size_t)((const uint8_t*)zero - text.data());
    memcpy(dst, text.data(), n);
    dst[n] = 0;
    return n == text.size();
}
