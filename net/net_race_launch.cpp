// Starting the race the server announced from the connection's lineup.
#include "bike/net_connection.h"
#include "game/race_start.h"
#include "net/net_handlers.h"
#include "settings/settings_store.h"

void NetRaceLaunch()
{
    const NetConnectionState& c = NetConnection;
    RaceStart(c.lineup, 0, SettingsStore.recordDemo.index, (int32_t)c.timeLimit, (int32_t)c.extraLaps, RaceNovice);
}
