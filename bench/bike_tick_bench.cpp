// The whole bike tick on "ravorireve" for 1, 10 and 40 bikes riding from
// the start places: terrain and statue contacts, the bike pairs, the bike
// step, the world step and emptying the contact group. Beside it, in the
// same run, the time the world step alone takes; "ratio" is the whole
// tick over the world step.
#include "bike/bike.h"
#include "bike/bike_collide.h"
#include "bike/bike_setup.h"
#include "bike/bike_step.h"
#include "bike/object_grid_collide.h"
#include "bike/physics_world.h"
#include "bike/roost.h"
#include "terrain/terrain_values.h"
#include "track/race_values.h"
#include "track/timing_gates.h"
#include "track/track_load.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The track, loaded once for the whole run.
bool TrackReady()
{
    static bool ready = [] {
        PhysicsLibraryInit();
        TrackName.folder = strdup("ravorireve");
        ObjectGridScratchCreate();
        if (TrackLoad() != 1)
            return false;
        RoostPoolTakeBillboards(TrackRoostFirstBillboard);
        return StartingGate.count > 0;
    }();
    return ready;
}

struct BenchRace {
    std::vector<Bike*> bikes;
    explicit BenchRace(int count)
    {
        PhysicsWorld = dWorldCreate();
        dWorldSetGravity(PhysicsWorld, 0, -PhysicsGravity, 0);
        ContactGroup = dJointGroupCreate(0);
        RaceClock = {};
        for (int i = 0; i < count; i++) {
            Bike* bike = BikeCreate("kx250f(2009)", i, "7", nullptr, nullptr, nullptr, nullptr);
            const StartPlace& place = StartingGate.places[i % StartingGate.count];
            BikeResetPose(bike);
            BikeRotate(bike, 0, 1, 0, place.heading);
            // Bikes beyond the gate's places stand in rows 8 ft behind it.
            float back = 8.0f * (float)(i / StartingGate.count);
            BikeTranslate(bike, place.position[0] + back * std::sin(place.heading), place.position[1],
                          place.position[2] + back * std::cos(place.heading));
            while (BikeTerrainContacts(bike)) {
                dJointGroupEmpty(ContactGroup);
                BikeTranslate(bike, 0, 0.25f, 0);
            }
            dJointGroupEmpty(ContactGroup);
            BikeEnable(bike);
            bikes.push_back(bike);
        }
    }
    ~BenchRace()
    {
        for (Bike* bike : bikes)
            BikeDestroy(bike);
        dJointGroupDestroy(ContactGroup);
        dWorldDestroy(PhysicsWorld);
    }
    // One race tick; the world step's share added to stepTime.
    void Tick(double* stepTime)
    {
        int tick = RaceClock.tick;
        for (Bike* bike : bikes) {
            BikeSetThrottle(bike, 0.7f);
            BikeSetClutch(bike, 1);
            BikeSetSteer(bike, 0.2f * std::sin(0.01f * (float)tick + (float)bike->slot));
            ObjectGridCollideRider(bike);
        }
        for (size_t a = 0; a < bikes.size(); a++)
            for (size_t b = a + 1; b < bikes.size(); b++)
                BikeCollideBike(bikes[a], bikes[b], 0);
        Clock::time_point before = Clock::now();
        dWorldStep(PhysicsWorld, TickSeconds);
        *stepTime += std::chrono::duration<double>(Clock::now() - before).count();
        dJointGroupEmpty(ContactGroup);
        for (Bike* bike : bikes)
            BikeStep(bike, 1);
        RaceClock.tick++;
    }
};

void BenchBikeTick(benchmark::State& state)
{
    if (!TrackReady()) {
        state.SkipWithError("ravorireve did not load");
        return;
    }
    BenchRace race((int)state.range(0));
    double whole = 0, step = 0;
    for (auto _ : state) {
        Clock::time_point before = Clock::now();
        race.Tick(&step);
        whole += std::chrono::duration<double>(Clock::now() - before).count();
    }
    state.counters["world_step_us"] = benchmark::Counter(step * 1e6 / (double)state.iterations());
    state.counters["ratio"] = benchmark::Counter(step > 0 ? whole / step : 0);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Ten seconds of riding from the gate for each size.
BENCHMARK(BenchBikeTick)->Arg(1)->Arg(10)->Arg(40)->Iterations(1280)->Unit(benchmark::kMicrosecond);

} // namespace
BENCHMARK_MAIN();
