// The network client's connection record, as far as it is built: the
// socket, own slot and race place the race reads, and the switches the
// server's text commands set. Defined in game/net_values.cpp.
#pragma once

#include "common/udp.h"

#include <cstdint>

// The own race place of a rider who rides along without taking part.
constexpr int NetWarmUpPlace = 160;

struct NetConnectionState {
    int noArcade;          // "no_arcade": arcade physics off for the local bike
    int socket;            // -1 offline: the game counts as online while one is open
    int ownSlot;           // the own rider's slot online; 160 for none
    int ownRacePlace;      // from the server's race start; NetWarmUpPlace in warm-up
    float offCourseBias;   // "off_course_bias": seconds a rider may take to his next gate
    float offCourseScale;  // "off_course_scale": times the stretch of the best-placed rider
    // What leaving a server sends with (ui/menu_leave.h).
    uint32_t connectionId;     // assigned by the server
    UdpAddress serverAddress;  // resolved from ConnectAddress
};
extern NetConnectionState NetConnection;
