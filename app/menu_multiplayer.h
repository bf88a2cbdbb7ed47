// The Multiplayer screen (screen 13): connect to a server or leave it, ask
// for a restart, the "Server" field with the history of the last sixteen
// addresses, and while racing the table of the race's riders.
#pragma once

#include "settings/settings_store.h"

#include <string>
#include <vector>

// The history entry last copied into the field; -1 while the field holds
// the player's own text.
extern int ServerHistoryPos;
// What ConnectAddress points to while connecting.
extern char ConnectBuffer[ServerNameMax + 1];

// One line of the rider table, each column as drawn.
struct MultiplayerRiderRow {
    std::string slot, ping, number, bike, name;
};
// The local rider and the server's riders, in slot order.
std::vector<MultiplayerRiderRow> MultiplayerRiderRows();
