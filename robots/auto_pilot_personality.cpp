// The robot riders' personalities: how well they plan their lines when
// close and when leading, and how fast they react to the gate drop.
#include "robots/auto_pilot_personality.h"

#include "bike/bike.h"
#include "platform/vosk_base.h"

#include <cstring>

const AutoPilotPersonalityRow AutoPilotPersonality[AutoPilotPersonalityCount] = {
    {"empty", 0, 0, 0.0f, 0.0f, 0.0f},
    {"dovan", 0, 0, 1.0f, 0.2f, 0.4f},
    {"velmo", 2, 1, 10.0f, 0.2f, 0.4f},
    {"selbo", 1, 0, 10.0f, 0.0f, 0.1f},
    {"tester", 3, 3, 1.0f, 0.2f, 0.4f},
};

void AutoPilotSetPersonality(Bike* bike, const char* name)
{
    // Entry 0 is never chosen: it marks a bike that is no robot.
    for (int k = 1; k < AutoPilotPersonalityCount; k++) {
        if (name && strcmp(AutoPilotPersonality[k].name, name) == 0) {
            bike->personality = k;
            return;
        }
    }
    VoskLog("auto pilot personality '%s' not found\n", name ? name : "");
    bike->personality = 1;
}
