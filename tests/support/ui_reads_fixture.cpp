// What the settings read from the game loop and the network client, as the
// tests see them: no track list yet, offline.
#include "game/net_connection.h"
#include "game/track_list.h"

TrackListState TrackList;
NetConnectionState NetConnection;
