// The network client's connection record, as far as it is built: the
// socket and own slot the race scene reads, and the switches the server's
// text commands set. Defined in game/net_values.cpp.
#pragma once

struct NetConnectionState {
    int noArcade;  // "no_arcade": arcade physics off for the local bike
    int socket;    // -1 offline: the game counts as online while one is open
    int ownSlot;   // the own rider's slot online; 160 for none
};
extern NetConnectionState NetConnection;
