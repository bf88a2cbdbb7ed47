// The datagrams between the client and a game server, byte by byte: the
// builders of what the client sends and the parser of what it understands.
// Pure functions over byte spans; every integer is little-endian, written
// and read one byte at a time, and texts travel without a terminator.
#pragma once

#include "bike/bike_state.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

constexpr uint32_t NetClientVersion = 15;
constexpr uint32_t NetServerVersion = 6;  // the only server the client talks to
constexpr int NetDefaultPort = 19800;
constexpr size_t NetDatagramMax = 1023;        // the most the client reads of one
constexpr size_t NetReliableHead = 14;         // a client NetReliable before its payload
constexpr size_t NetReliablePayloadMax = 466;  // longer payloads are cut
constexpr size_t NetReliableMax = NetReliableHead + NetReliablePayloadMax;
constexpr size_t NetClientInfoHead = 41;
constexpr size_t NetStateBytes = 60;  // the client's own state datagram
constexpr size_t NetPackedStateBytes = BikeStateBytes;
constexpr size_t NetStateRecordBytes = 47;
constexpr size_t NetServerStateHead = 17;
constexpr size_t NetGateTimeBytes = 12;   // one crossing: race or slot, gate, tick
constexpr size_t NetGateTimesHead = 9;    // sub-type, race, count

enum NetType : uint8_t {
    NetTypeHello = 0,
    NetTypeServerFull = 1,
    NetTypeWelcome = 2,
    NetTypeClientInfo = 3,
    NetTypeTrackInfo = 4,
    NetTypeTrackAck = 5,
    NetTypeRiderDesc = 6,
    NetTypeBikeAck = 7,
    NetTypeRaceStart = 8,
    NetTypeRaceStartAck = 9,
    NetTypeRaceClock = 10,
    NetTypeState = 11,
    NetTypeRestartRequest = 13,
    NetTypeRestart = 14,
    NetTypeDisconnect = 15,
    NetTypeDisconnectText = 16,
    NetTypeReliable = 17,
    NetTypeAck = 18,
};

// What a NetReliable carries.
enum NetSubType : uint8_t {
    NetMsgRiderDesc = 3,
    NetMsgChat = 19,
    NetMsgGateTimes = 21,
    NetMsgCommand = 24,
};

void NetPutU32(uint8_t* at, uint32_t value);
uint32_t NetGetU32(const uint8_t* at);
uint16_t NetGetU16(const uint8_t* at);

// The client as the server knows it: own slot and connection id.
struct NetIds {
    uint32_t slot;
    uint32_t conn;
};

// The client's datagrams. Each returns the datagram's length, or 0 when it
// does not fit in out (nothing is promised of out then).
size_t NetHelloBuild(std::span<uint8_t> out, int passwordSet);
size_t NetClientInfoBuild(std::span<uint8_t> out, NetIds ids, uint32_t proof, std::string_view description);
size_t NetTrackAckBuild(std::span<uint8_t> out, NetIds ids, uint32_t race);
size_t NetBikeAckBuild(std::span<uint8_t> out, NetIds ids, uint32_t race, uint32_t highestSlot);
size_t NetRaceStartAckBuild(std::span<uint8_t> out, NetIds ids, uint32_t race);
size_t NetStateBuild(std::span<uint8_t> out, NetIds ids, uint32_t race, uint32_t serverTick, uint32_t raceTick,
                     std::span<const uint8_t, NetPackedStateBytes> state);
size_t NetRestartRequestBuild(std::span<uint8_t> out, NetIds ids);
size_t NetRestartAckBuild(std::span<uint8_t> out, NetIds ids, uint32_t race);
size_t NetDisconnectBuild(std::span<uint8_t> out, NetIds ids);
// The payload is cut to its first NetReliablePayloadMax bytes.
size_t NetReliableBuild(std::span<uint8_t> out, NetIds ids, uint32_t sequence, uint8_t subType,
                        std::span<const uint8_t> payload);
size_t NetAckBuild(std::span<uint8_t> out, NetIds ids, uint32_t sequence);
// The client's NetMsgGateTimes payload: one crossing.
void NetGateTimeBuild(uint8_t out[NetGateTimeBytes], uint32_t race, uint32_t gate, uint32_t tick);

// Proves the password for this connection without sending it: the first
// four bytes of RIPEMD-160(password, conn little-endian) as a big-endian
// number (sent little-endian like any u32). 0 for no password.
uint32_t NetPasswordProof(const char* password, uint32_t conn);

// One server datagram taken apart. Only the fields of its type are set;
// the spans point into the datagram.
struct NetServerDatagram {
    uint8_t type;
    uint32_t slot;        // Welcome: assigned slot; RiderDesc: the slot described
    uint32_t conn;        // Welcome
    uint32_t version;     // Welcome
    uint32_t race;        // TrackInfo, RiderDesc, RaceStart, RaceClock, State, Restart
    uint32_t timeLimit;   // TrackInfo, ticks (0 none)
    uint32_t extraLaps;   // TrackInfo
    uint32_t dropTick;    // TrackInfo
    uint32_t place;       // RaceStart: own race place, 160 warm-up
    uint32_t serverTick;  // RaceClock, State
    uint32_t echo;        // RaceClock, State: a race tick the client sent, 0 none
    uint32_t count;       // State: records the server claims
    uint32_t sequence;    // Reliable, Ack
    uint32_t value;       // RestartRequest
    uint8_t subType;      // Reliable
    std::span<const uint8_t> digest;   // TrackInfo: 20 bytes
    std::span<const uint8_t> text;     // to the end: TrackInfo, RiderDesc, RaceStart, DisconnectText, Reliable
    std::span<const uint8_t> records;  // State: the whole records present, at most count
};

enum class NetParseStatus {
    Ok,
    Empty,     // no bytes at all
    Unknown,   // a type the client does not understand
    Short,     // fewer bytes than its type's fixed head
    Overlong,  // more than the client reads of one datagram
};
NetParseStatus NetServerParse(std::span<const uint8_t> datagram, NetServerDatagram* out);
const char* NetParseStatusText(NetParseStatus status);

// The fixed head of a type in either direction; 0 for a type that side
// never sends.
size_t NetClientHeadBytes(uint8_t type);
size_t NetServerHeadBytes(uint8_t type);

struct NetStateRecord {
    uint16_t slot;
    uint16_t ping;  // ticks
    uint32_t tick;  // race tick of the state
    std::span<const uint8_t, NetPackedStateBytes> state;
};
size_t NetStateRecordCount(const NetServerDatagram& state);
NetStateRecord NetStateRecordAt(const NetServerDatagram& state, size_t i);

// A server NetMsgGateTimes table, message[0] being the sub-type byte. The
// entries are only those the message holds, whatever its count says.
struct NetGateTimesTable {
    uint32_t race;
    uint32_t count;  // as the server claims it
    std::span<const uint8_t> entries;
};
struct NetGateTimesEntry {
    uint32_t slot;
    uint32_t gate;
    uint32_t tick;
};
// 0 when even the head is missing.
int NetGateTimesParse(std::span<const uint8_t> message, NetGateTimesTable* out);
size_t NetGateTimesEntryCount(const NetGateTimesTable& table);
NetGateTimesEntry NetGateTimesEntryAt(const NetGateTimesTable& table, size_t i);

// A received text into a buffer of room bytes, always terminated; 0 when
// it had to be cut or held a zero byte (the copy stops there).
int NetTextCopy(char* dst, size_t room, std::span<const uint8_t> text);
