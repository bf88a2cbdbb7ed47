// The network client's connection record: everything the game knows of
// its server. One for the program, defined in bike/net_connection.cpp; the
// network client (net/) writes it, the race, the scene and the menus read
// it. The default member values are the offline state, and
// NetConnectionReset (net/net_client.h) restores the same values.
#pragma once

#include "common/udp.h"
#include "track/race_slots.h"

#include <cstdint>

struct DataFile;

constexpr int NetSlotNone = RaceSlotCount;  // no slot yet
// The own race place of a rider who rides along without taking part.
constexpr int NetWarmUpPlace = RaceSlotCount;
constexpr float NetOffCourseBiasDefault = 10.0f;  // seconds
constexpr float NetOffCourseScaleDefault = 1.5f;
constexpr int NetReliableMessageBytes = 484;  // room for any NetReliable
constexpr int NetClosingTextMax = 466;        // a reliable payload

// One reliable message, queued to send or received early.
struct ReliableMessage {
    double time;  // GameClock before which it is not sent; 0 for a new one
    ReliableMessage* next;
    uint32_t sequence;
    int32_t length;  // bytes of message
    uint8_t message[NetReliableMessageBytes];
};

// A server reliable message that came early, held at its own length with a
// terminator after it: one allocation, message pointing just past the node.
struct NetHeldMessage {
    NetHeldMessage* next;
    uint32_t sequence;
    int32_t length;  // bytes of message, the terminator not counted
    uint8_t* message;
};

// What a rider's description named, per slot. Interned texts; a null
// texture is the model's default.
struct NetRiderDescription {
    const char* model;
    char number[4];
    const char* name;
    const char* ridingGear;
    const char* helmet;
    const char* bikeGraphics;
    const char* wheels;
};

// An outgoing file offered with the sendfile command; it belongs to its
// connection (the reset closes it).
struct NetFileTransfer {
    int ready;  // the server said "sendready"
    DataFile* file;
    double nextChunkTime;  // GameClock
    char closingText[NetClosingTextMax + 1];  // "namefile <name>", sent at the end
};

struct NetConnectionState {
    int noArcade = 0;  // "no_arcade": arcade physics off for the local bike
    int socket = -1;   // the game counts as online while one is open
    int ownSlot = NetSlotNone;
    int ownRacePlace = NetWarmUpPlace;  // from the server's race start
    float offCourseBias = NetOffCourseBiasDefault;    // "off_course_bias": seconds to the next gate
    float offCourseScale = NetOffCourseScaleDefault;  // "off_course_scale": times the leader's stretch
    uint32_t connectionId = 0;  // assigned by the server
    UdpAddress serverAddress{};  // resolved from ConnectAddress
    int clientState = 0;  // 0, 3, 5, 7, 9, 11, 14, 15: the type of the datagram it sends
    uint32_t raceId = 0;
    uint32_t serverTickReceived = 0;  // the highest server tick of this race
    uint32_t serverTick = 0;          // extrapolated: +1 every update while above 0
    uint32_t firstServerTick = 0;     // the race tick the race's first clock set (0 before it)
    double lastStateTime = 0.0;       // GameClock of the state's last datagram
    ReliableMessage* sendQueue = nullptr;   // oldest first
    uint32_t sendSequence = 0;              // of the next message queued
    uint32_t expectedSequence = 0;          // of the server's next message
    NetHeldMessage* outOfOrder = nullptr;   // early server messages, ascending
    uint32_t timeLimit = 0;  // ticks, 0 none
    uint32_t extraLaps = 0;
    uint32_t dropTick = 0;
    unsigned char trackDigest[20]{};
    const char* trackName = nullptr;  // interned track folder
    NetRiderDescription riders[RaceSlotCount]{};
    int lineup[RaceSlotCount]{};  // for race start: 0 none, 1 the own slot, 5 a server's rider
    int highestDescribed = NetSlotNone;
    int lastGateCount = 0;  // own bike's crossings at the last gate time sent
    NetFileTransfer transfer{};
};
extern NetConnectionState NetConnection;

inline bool NetOnline() { return NetConnection.socket != -1; }
// Online, the local rider rides along in warm-up without taking part.
inline bool NetWarmingUp() { return NetOnline() && NetConnection.ownRacePlace == NetWarmUpPlace; }

// Defined by the network client; the menus and shutdown call them.
// Sends NetDisconnect once when a socket is open ("Disconnecting"); 1
// when it went out.
int NetDisconnectSend();
// Back to offline: closes the socket, frees both message lists, ends a file
// transfer, keeps the descriptions, the lineup and the rider history.
void NetConnectionReset();
