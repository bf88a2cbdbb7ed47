// A bike spinning its rear wheel away from the first start place of the
// generated "ravorireve" digs a rut and heaps the dirt behind it.
#include "bike/bike_setup.h"
#include "bike/dirt_values.h"
#include "bike/ruts.h"
#include "common/data_names.h"
#include "terrain/terrain_values.h"
#include "tests/bike/riding_fixture.h"
#include "tests/bike/track_fixture.h"
#include "track/track_load.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct RavorireveRuts : GroundRide {
    void SetUp() override
    {
        GroundRide::SetUp();
        ASSERT_EQ(RavorireveLoad(), 1);
    }
    void TearDown() override
    {
        RavorireveFree();
        GroundRide::TearDown();
    }
};

} // namespace

TEST_F(RavorireveRuts, SpinningAwayLeavesADentAndAHeap)
{
    ASSERT_GT(StartingGate.count, 0);
    const StartPlace& place = StartingGate.places[0];
    Bike* b = bike.get();
    Place(b, place.position[0], place.position[2], place.heading);
    std::vector<float> before(terrain->heights, terrain->heights + terrain->samplesPerSide * terrain->samplesPerSide);
    ErodeStrength = 100;
    BikeSetClutch(b, 1);
    BikeSetThrottle(b, 1);
    for (int t = 0; t < 128 * 3; t++) {
        Tick(b);
        BikeRuts(b);
    }
    const dReal* frame = dBodyGetPosition(b->bodies[FrameBody]);
    float travelled = std::hypot((float)frame[0] - place.position[0], (float)frame[2] - place.position[2]);
    ASSERT_GT(travelled, 20.0f);
    float deepest = 0, highest = 0;
    int s = terrain->samplesPerSide;
    for (int i = 0; i < s * s; i++) {
        float change = terrain->heights[i] - before[(size_t)i];
        deepest = std::min(deepest, change);
        highest = std::max(highest, change);
        if (change != 0.0f) {
            // Only where the bike has left 10 ft behind (less the brush).
            float x = (float)(i % s) * terrain->spacing, z = (float)(i / s) * terrain->spacing;
            ASSERT_GT(std::hypot(x - (float)frame[0], z - (float)frame[2]), 10.0f - 4.0f - 2.0f);
        }
    }
    EXPECT_LT(deepest, -0.01f);
    EXPECT_GT(highest, 0.01f);
}
