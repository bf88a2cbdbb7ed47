// The largest values the track readers accept (spacing, heights, tile
// friction and rolling resistance) ride without the physics breaking: the
// bike stays finite and on the ground at full throttle.
#include "bike/bike_drivetrain.h"
#include "terrain/terrain_ranges.h"
#include "tests/bike/riding_fixture.h"

#include <string>

namespace {

struct RangeEnd {
    const char* name;
    int exponent;
    float spacing, height, friction, rollResist;
};

} // namespace

TEST_F(GroundRide, TheRangesLargestValuesRide)
{
    // The first four cases push one terrain value to an end of its range and keep friction 1 and
    // resistance 5; the last raises both tile values together.
    const RangeEnd cases[] = {
        {"narrowest spacing", 11, TerrainSpacingMin, 0, 1, 5},
        {"widest spacing", 7, TerrainSpacingMax, 0, 1, 5},
        {"highest ground", 8, 4, TerrainHeightLimit, 1, 5},
        {"lowest ground", 8, 4, -TerrainHeightLimit, 1, 5},
        {"stickiest tile", 8, 4, 0, TileFrictionMax, TileRollResistMax},
    };
    for (const RangeEnd& c : cases) {
        SCOPED_TRACE(c.name);
        RunAgain();
        TerrainRelease(terrain);
        ASSERT_EQ(TerrainAllocate(terrain, c.exponent, c.spacing), 1);
        size_t samples = (size_t)terrain->samplesPerSide * (size_t)terrain->samplesPerSide;
        for (size_t k = 0; k < samples; k++)
            terrain->heights[k] = c.height;
        // The samples were written directly, so the bounds are set by hand; on a flat field both
        // are the one height.
        terrain->minHeight = terrain->maxHeight = c.height;
        terrain->frictionValues[0][0] = c.friction;
        terrain->rollResistValues[0][0][0] = terrain->rollResistValues[0][0][1] = c.rollResist;
        Bike* b = bike.get();
        float x = terrain->extent / 2, z = terrain->extent / 8;
        BikeResetPose(b);
        BikeTranslate(b, x, c.height, z);
        // Raises the bike by 0.25 ft at a time, at most 64 times or 16 ft, until no contact is
        // reported. The group is emptied before each move, so no joint from a probe is left when
        // the ride starts.
        for (int lift = 0; lift < 64 && BikeTerrainContacts(b); lift++) {
            dJointGroupEmpty(ContactGroup);
            BikeTranslate(b, 0, 0.25f, 0);
        }
        dJointGroupEmpty(ContactGroup);
        BikeEnable(b);
        for (int t = 0; t < 128 * 4; t++) {
            BikeSetThrottle(b, 1);
            BikeSetClutch(b, 1);
            Tick(b);
        }
        const dReal* p = dBodyGetPosition(b->bodies[FrameBody]);
        ASSERT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]));
        // The limits follow the case's height: over ground at 0 the frame must end between -1 and
        // 20, so sinking through and being thrown upwards both fail.
        EXPECT_GT(p[1], c.height - 1);
        EXPECT_LT(p[1], c.height + 20);
    }
}
