/*
 * Places statues around a bike's rider body and checks that the grid's collision pass marks the
 * touched one with the race tick and tests it only once. The fixture sets up the statue list, the
 * grid and the scratch in turn and frees them in reverse. A statue is appended before it goes into
 * the grid, which takes its index. Results are read from each statue's last hit tick and from the
 * joints in the shared contact group.
 */
#include "bike/bike_collide.h"
#include "bike/object_grid_collide.h"
#include "tests/bike/bike_fixture.h"
#include "tests/bike/contact_fixture.h"
#include "track/object_grid.h"
#include "track/race_values.h"
#include "track/track_objects.h"

namespace {

struct GridTest : ContactTest {
    void SetUp() override
    {
        ContactTest::SetUp();
        TrackObjectsCreate();
        ObjectGridCreate();
        ObjectGridScratchCreate();
    }
    void TearDown() override
    {
        ObjectGridScratchFree();
        ObjectGridFree();
        TrackObjectsFree();
        ContactTest::TearDown();
    }
    static int PlaceStatue(float x, float y, float z)
    {
        ::Statue s{};
        s.shape = ShapeInstanceCreate("@front_wheel.shp");
        s.x = x;
        s.y = y;
        s.z = z;
        s.heading = 0;
        for (int k = 0; k < 9; k++)
            s.frame[k] = k % 4 == 0 ? 1.0f : 0.0f;
        // No tick used here is -5, so a statue still holding it has not been marked as hit.
        s.lastHitTick = -5;
        int index = StatueAppend(&s);
        ObjectGridInsert(index);
        return index;
    }
};

} // namespace

TEST_F(GridTest, TouchedStatuesGetTheTickAndEachIsTestedOnce)
{
    // On a 64 ft field the cells are 6 ft wide from x = 8: x = 32 is the
    // border between columns 3 and 4.
    BikeHolder bike = BikeMake();
    BikeResetPose(bike.get());
    BikeTranslate(bike.get(), 32, 20, 26);
    const dReal* r = dBodyGetPosition(bike->bodies[RiderBody]);
    ASSERT_FLOAT_EQ((float)r[0], 32.0f);
    int touched = PlaceStatue(32, (float)r[1], (float)r[2]);
    // Column 4, since (35 - 8) / 6 = 4.5: sharing a column with the touched statue must not count
    // as a hit.
    int beside = PlaceStatue(35, (float)r[1], (float)r[2]);
    int far = PlaceStatue(50, 20, 50);
    ASSERT_EQ(ObjectGridCell(32 - 1.2f, 64), 3);
    ASSERT_EQ(ObjectGridCell(32 + 1.2f, 64), 4);

    RaceClock.tick = 123;
    ObjectGridCollideRider(bike.get());
    EXPECT_EQ(StatueAt(touched)->lastHitTick, 123);
    EXPECT_EQ(StatueAt(beside)->lastHitTick, -5);
    EXPECT_EQ(StatueAt(far)->lastHitTick, -5);
    int joints = ContactJoints(bike->bodies[RiderBody]);
    EXPECT_GT(joints, 0);
    // Joints left in the group would be added to the direct test's count below.
    dJointGroupEmpty(ContactGroup);

    // One direct test of the statue makes as many joints: it was met once.
    ::Statue* s = StatueAt(touched);
    BikeCollideObject(bike.get(), s->shape, nullptr, s->x, s->y, s->z, s->frame);
    EXPECT_EQ(ContactJoints(bike->bodies[RiderBody]), joints);
    dJointGroupEmpty(ContactGroup);

    // Touched again later: the later tick stays.
    RaceClock.tick = 130;
    ObjectGridCollideRider(bike.get());
    EXPECT_EQ(StatueAt(touched)->lastHitTick, 130);
}
