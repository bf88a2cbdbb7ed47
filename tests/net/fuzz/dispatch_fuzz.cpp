// libFuzzer over the server's datagrams in every client state: the input's
// first bytes choose the state, whether the own slot is set and the race
// place, the rest is a run of datagrams, each after a two-byte length.
// Built by a clang build with -DTRELMO_FUZZ=ON (see tests/net/tests.cmake);
// race start is the tests' recording seam. seeds/ starts a corpus with
// the hostile server's cases, a file each, named after what it sends.
#include "bike/bike.h"
#include "bike/bike_scene_reads.h"
#include "bike/net_connection.h"
#include "bike/physics_world.h"
#include "net/net_receive.h"
#include "terrain/terrain.h"
#include "track/race_values.h"
#include "track/track_load.h"
#include "track/track_values.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int States[] = {0, 3, 5, 7, 9, 11, 14, 15};
Bike* Bikes[3];
// The one track a server may name, with the digest the seeds send.
char* TrackFolders[1] = {(char*)"ravorireve"};
char* TrackNames[1] = {(char*)"Ravorireve"};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("ZQ_HOME", TRELMO_BINARY_DIR "/bin", 0);  // a build with data of its own, or ZQ_HOME
    PhysicsLibraryInit();
    PhysicsWorld = dWorldCreate();
    dWorldSetGravity(PhysicsWorld, 0, -32, 0);
    ContactGroup = dJointGroupCreate(0);
    TerrainAllocate(ActiveTerrain, 4, 2.0f);
    TrackList = {TrackFolders, TrackNames, 1};
    memset(TrackDigest, 0x5a, TrackDigestBytes);
    for (Bike*& bike : Bikes)
        bike = BikeCreate("kx250f(2009)", 0, "7", nullptr, nullptr, nullptr, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    NetConnectionReset();
    NetConnectionState& c = NetConnection;
    c.clientState = States[data[0] % 8];
    c.ownSlot = data[0] & 8 ? 3 : NetSlotNone;
    c.ownRacePlace = data[0] & 16 ? 0 : NetWarmUpPlace;
    c.raceId = data[0] & 32 ? 1 : 0;
    c.highestDescribed = data[1] % 2 ? NetSlotNone : data[1] % RaceSlotCount;
    RaceClock.tick = data[1] * 37;
    for (RaceSlot& slot : RaceSlots)
        slot = {nullptr, SlotRemote};
    RaceSlots[0] = {Bikes[0], SlotRemote};
    RaceSlots[3] = {Bikes[1], SlotLocal};
    RaceSlots[5] = {Bikes[2], SlotRemote};
    for (size_t at = 2; at + 2 <= size;) {
        size_t n = std::min<size_t>((size_t)(data[at] | data[at + 1] << 8), size - at - 2);
        NetDispatch({data + at + 2, n});
        at += 2 + n;
    }
    return 0;
}
