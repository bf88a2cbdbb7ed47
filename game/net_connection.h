// The network client's connection record, as far as it is built: the
// switches the server's text commands set. Defined in game/net_values.cpp.
#pragma once

struct NetConnectionState {
    int noArcade;  // "no_arcade": arcade physics off for the local bike
};
extern NetConnectionState NetConnection;
