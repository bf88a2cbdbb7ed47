// The server's datagrams as literal bytes: every integer little-endian, the
// texts without terminator.
#pragma once

#include "tests/net/net_bytes.h"

#include <cstdint>
#include <string>

inline Bytes Le(uint32_t v)
{
    // Lowest byte first: 0x280 becomes 80 02 00 00.
    return {(uint8_t)(v & 0xff), (uint8_t)(v >> 8 & 0xff), (uint8_t)(v >> 16 & 0xff), (uint8_t)(v >> 24)};
}
// Drops all above the low 16 bits. State records use it for slot and ping, while the slots in
// datagram heads take four bytes.
inline Bytes Le16(uint32_t v) { return {(uint8_t)(v & 0xff), (uint8_t)(v >> 8 & 0xff)}; }

inline Bytes WelcomeDg(uint32_t slot, uint32_t conn, uint32_t version)
{
    return Join({{2}, Le(slot), Le(conn), Le(version)});
}
inline Bytes TrackInfoDg(uint32_t race, uint32_t limit, uint32_t laps, uint32_t drop, const Bytes& digest,
                         const std::string& name)
{
    // The digest goes in as given. With 20 bytes the fixed part is 1 + 16 + 20 = 37, the least the
    // parser accepts.
    return Join({{4}, Le(race), Le(limit), Le(laps), Le(drop), digest, FromText(name)});
}
inline Bytes RiderDescDg(uint32_t race, uint32_t slot, const std::string& text)
{
    return Join({{6}, Le(race), Le(slot), FromText(text)});
}
inline Bytes RaceStartDg(uint32_t race, uint32_t place, const std::string& text)
{
    return Join({{8}, Le(race), Le(place), FromText(text)});
}
inline Bytes ClockDg(uint32_t race, uint32_t tick, uint32_t echo) { return Join({{10}, Le(race), Le(tick), Le(echo)}); }
// The head of a NetState; the records follow.
inline Bytes StateDg(uint32_t race, uint32_t tick, uint32_t echo, uint32_t count)
{
    // The count is written as claimed and not tied to the records appended, so a test can make the
    // two disagree.
    return Join({{11}, Le(race), Le(tick), Le(echo), Le(count)});
}
inline Bytes StateRecord(uint32_t slot, uint32_t ping, uint32_t tick, const Bytes& state)
{
    // Eight bytes come before the state, so a 39-byte state gives a record of 47.
    return Join({Le16(slot), Le16(ping), Le(tick), state});
}
inline Bytes RestartDg(uint32_t race) { return Join({{14}, Le(race)}); }
inline Bytes ReliableDg(uint32_t sequence, uint8_t subType, const Bytes& payload)
{
    // Server datagrams carry no ids, so this head is 6 bytes against the client's 14.
    return Join({{17}, Le(sequence), {subType}, payload});
}
inline Bytes AckDg(uint32_t sequence) { return Join({{18}, Le(sequence)}); }
