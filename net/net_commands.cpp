// The server's commands to the client (noarcade and the rest), the sends it
// denies, and the gate times it relays.
#include "bike/bike_laps.h"
#include "bike/bike_setup.h"
#include "bike/net_connection.h"
#include "common/console.h"
#include "game/race_results.h"
#include "net/net_bounds.h"
#include "net/net_client.h"
#include "settings/settings_store.h"
#include "track/race_values.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// Only slots with a bike under local control lose arcade physics here; remote and robot riders
// keep theirs. The flag is set whatever the player's own setting, which only decides whether the
// message appears.
void NoArcade()
{
    NetConnection.noArcade = 1;
    if (SettingsStore.setup.arcade.index)
        ConsolePrint("Arcade physics disabled");
    for (RaceSlot& slot : RaceSlots)
        if (slot.bike && slot.controller == SlotLocal)
            BikeSetArcadePhysics(slot.bike, 0);
}

// True for the word alone or followed by whitespace, with leading whitespace skipped: " senddenied
// now" matches, "senddeniedx" does not.
int IsSendDenied(const char* text)
{
    // isspace takes unsigned char values, so a negative char from a non-ASCII text has to be
    // converted first.
    while (isspace((unsigned char)*text))
        ++text;
    constexpr char word[] = "senddenied";
    if (strncmp(text, word, sizeof word - 1) != 0)
        return 0;
    char after = text[sizeof word - 1];
    return after == 0 || isspace((unsigned char)after);
}

} // namespace

void NetGateTimesApply(const uint8_t* message, size_t length)
{
    NetGateTimesTable table;
    if (!NetGateTimesParse(std::span(message, length), &table) || table.race != NetConnection.raceId)
        return;
    int64_t now = NetTickNow();
    for (size_t i = 0; i < NetGateTimesEntryCount(table); ++i) {
        NetGateTimesEntry e = NetGateTimesEntryAt(table, i);
        // The own crossings are logged on this side and reported by NetSendGateTime, so the
        // server's copy of them is skipped.
        if (e.slot >= (uint32_t)RaceSlotCount || e.slot == (uint32_t)NetConnection.ownSlot)
            continue;
        Bike* bike = RaceSlots[e.slot].bike;
        // A huge index would grow the log without limit; a tick below the
        // missed crossing's -1 would finish every rider at once.
        if (!bike || (e.gate != NetTickNone && e.gate > (uint32_t)BikeGateLogMax) ||
            (e.tick != NetTickNone && !NetTickFits(e.tick, now)))
            continue;
        // The count is one past the newest gate index: gate 4 gives a count of 5, and no gate
        // gives index -1 and a count of 0.
        int gate = e.gate == NetTickNone ? -1 : (int)e.gate;
        BikeLogGateTime(bike, gate, (int32_t)e.tick);
        BikeSetGateCount(bike, gate + 1);
    }
    UpdateRaceResults();
}

void NetServerCommand(const char* text)
{
    NetConnectionState& c = NetConnection;
    float value;
    if (strcmp(text, "no_arcade") == 0)
        NoArcade();
    else if (sscanf(text, "off_course_bias %f", &value) == 1)
        c.offCourseBias = value;
    else if (sscanf(text, "off_course_scale %f", &value) == 1)
        c.offCourseScale = value;
    else if (strcmp(text, "sendready") == 0)
        c.transfer.ready = 1;
    else if (IsSendDenied(text)) {
        ConsolePrint("Send file denied");
        NetFileTransferEnd();
    }
}
