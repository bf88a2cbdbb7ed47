// The connection record the settings and the race read; offline until a
// server is met.
#include "game/net_connection.h"

NetConnectionState NetConnection = {.noArcade = 0,
                                    .socket = -1,
                                    .ownSlot = 160,
                                    .ownRacePlace = NetWarmUpPlace,
                                    .offCourseBias = 10.0f,
                                    .offCourseScale = 1.5f,
                                    .connectionId = 0,
                                    .serverAddress = {}};
