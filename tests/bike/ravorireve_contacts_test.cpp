// Bikes against the statues of the generated track "ravorireve".
#include "bike/bike_collide.h"
#include "bike/object_grid_collide.h"
#include "tests/bike/bike_fixture.h"
#include "tests/bike/contact_fixture.h"
#include "tests/bike/track_fixture.h"
#include "track/object_grid.h"
#include "track/race_values.h"
#include "track/track_load.h"
#include "track/track_objects.h"

#include "common/data_names.h"
#include "terrain/terrain_values.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const float Identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

struct Ravorireve : RavorireveTest {
    void SetUp() override
    {
        RavorireveTest::SetUp();
        ObjectGridScratchCreate();
    }
    void TearDown() override
    {
        ObjectGridScratchFree();
        RavorireveTest::TearDown();
    }
    // A statue may have no shape name; the null check comes first because strstr needs a string.
    static bool Named(const Statue* s, const char* name) { return s->shapeName && strstr(s->shapeName, name); }
    static float Distance(const Statue* a, const Statue* b)
    {
        // Measured over the ground only: a difference in height does not count.
        return std::hypot(a->x - b->x, a->z - b->z);
    }
    // The bike placed with its rider body at (x, y, z).
    static BikeHolder RiderAt(float x, float y, float z)
    {
        BikeHolder bike = BikeMake();
        BikeResetPose(bike.get());
        const dReal* r = dBodyGetPosition(bike->bodies[RiderBody]);
        // The move is relative, so the rider body's present position is taken off the target: from
        // x = 3 to a target of 10 the whole bike shifts by 7.
        BikeTranslate(bike.get(), x - (float)r[0], y - (float)r[1], z - (float)r[2]);
        return bike;
    }
};

} // namespace

TEST_F(Ravorireve, RiderAgainstAHayBale)
{
    int bale = -1;
    for (int i = 0; i < Statues.count && bale < 0; i++)
        if (Named(StatueAt(i), "hay_bale"))
            bale = i;
    ASSERT_GE(bale, 0);
    Statue* s = StatueAt(bale);
    // The next bale along the turn.
    int beside = -1;
    // Keeps the nearest other bale found so far. The test for beside < 0 comes first, so the first
    // match is taken without looking up index -1.
    for (int i = 0; i < Statues.count; i++)
        if (i != bale && Named(StatueAt(i), "hay_bale") &&
            (beside < 0 || Distance(StatueAt(i), s) < Distance(StatueAt(beside), s)))
            beside = i;
    ASSERT_GE(beside, 0);
    // The loaded track decides this value, so it is noted here rather than assumed.
    int before = StatueAt(beside)->lastHitTick;

    BikeHolder bike = RiderAt(s->x, s->y + 1.0f, s->z);
    RaceClock.tick = 321;
    ObjectGridCollideRider(bike.get());
    EXPECT_EQ(StatueAt(bale)->lastHitTick, 321);
    EXPECT_EQ(StatueAt(beside)->lastHitTick, before);
    EXPECT_GT(ContactJoints(bike->bodies[RiderBody]), 0);
}

TEST_F(Ravorireve, AStatueOnACellBorderIsTestedOnce)
{
    float extent = ActiveTerrain->extent;
    int border = -1;
    for (int i = 0; i < Statues.count && border < 0; i++) {
        const Statue* s = StatueAt(i);
        // A statue without a shape gets radius 0 here and is then passed over by the shape check.
        float r = s->shape ? ShapeBoundingRadius(s->shape) : 0;
        // Its bounding circle reaches two cells when its ends differ along x or z; a crossing on
        // one axis is enough.
        if (s->shape && (ObjectGridCell(s->x - r, extent) != ObjectGridCell(s->x + r, extent) ||
                         ObjectGridCell(s->z - r, extent) != ObjectGridCell(s->z + r, extent)))
            border = i;
    }
    ASSERT_GE(border, 0);
    // Lifted far above the ground and the other statues, with the bike.
    Statue* s = StatueAt(border);
    // The cells are found from x and z alone, so lifting the statue leaves it in the same ones,
    // while the joints counted below can come from this statue only.
    s->y += 200.0f;
    BikeHolder bike = RiderAt(s->x, s->y + 0.5f, s->z);
    RaceClock.tick = 9;
    ObjectGridCollideRider(bike.get());
    EXPECT_EQ(s->lastHitTick, 9);
    int joints = ContactJoints(bike->bodies[RiderBody]);
    EXPECT_GT(joints, 0);
    dJointGroupEmpty(ContactGroup);
    // The direct test gives the count for a single meeting: if that is 3, a statue tested from two
    // cells would have given 6. A statue that faces the viewer is tested unrotated, so its own
    // frame is not used.
    BikeCollideObject(bike.get(), s->shape, nullptr, s->x, s->y, s->z, s->faceViewer != 0 ? Identity : s->frame);
    EXPECT_EQ(ContactJoints(bike->bodies[RiderBody]), joints);
}
