/*
 * Checks where the rider's feet are placed and the weight returned for each, when riding, with a
 * foot down and after a crash. Peg positions are carried from the frame body's coordinates into
 * the world and compared with the placed feet. A weight of 0 goes with a foot on its peg, and 1
 * with a foot on the ground or at its loose position.
 */
#include "bike/rider_feet.h"
#include "tests/bike/contact_fixture.h"
#include "tests/bike/bike_fixture.h"

namespace {

void WorldPoint(dBodyID body, const float local[3], float out[3])
{
    dVector3 p;
    dBodyGetRelPointPos(body, local[0], local[1], local[2], p);
    for (int k = 0; k < 3; k++)
        out[k] = (float)p[k];
}

} // namespace

TEST_F(ContactTest, FeetSitOnThePegsUnlessDabbingOrCrashed)
{
    BikeHolder bike = BikeMake();
    BikeResetPose(bike.get());
    dBodyID frame = bike->bodies[FrameBody];
    // The weights start at -1, which no check accepts, so a call that left them unwritten would
    // fail.
    float pegL[3], pegR[3], left[3], right[3], wl = -1, wr = -1;
    WorldPoint(frame, bike->parameters.leftPeg, pegL);
    WorldPoint(frame, bike->parameters.rightPeg, pegR);
    RiderFootPlace(bike.get(), left, &wl, right, &wr);
    ExpectVec(left, pegL[0], pegL[1], pegL[2]);
    ExpectVec(right, pegR[0], pegR[1], pegR[2]);
    EXPECT_EQ(wl, 0.0f);
    EXPECT_EQ(wr, 0.0f);

    // Dabbing upright: both feet on the ground, 0.125 above it.
    bike->footDown = 1.0f;
    RiderFootPlace(bike.get(), left, &wl, right, &wr);
    EXPECT_EQ(wl, 1.0f);
    EXPECT_EQ(wr, 1.0f);
    EXPECT_NEAR(left[1], 0.125f, 1e-5f);
    EXPECT_NEAR(right[1], 0.125f, 1e-5f);

    // Leaning right by 0.2 rad: the left (high) foot stays on its peg.
    BikeRotate(bike.get(), 0, 0, 1, -0.2f);
    // The frame has turned, so the peg's earlier world position no longer holds.
    WorldPoint(frame, bike->parameters.leftPeg, pegL);
    RiderFootPlace(bike.get(), left, &wl, right, &wr);
    EXPECT_EQ(wl, 0.0f);
    ExpectVec(left, pegL[0], pegL[1], pegL[2]);
    EXPECT_GT(wr, 0.0f);
    EXPECT_NEAR(right[1], 0.125f, 1e-4f);
}

TEST_F(ContactTest, CrashedFeetFollowTheLooseFeet)
{
    BikeHolder bike = BikeMake();
    BikeResetPose(bike.get());
    const float looseL[3] = {5, 0.1f, 2}, looseR[3] = {6, 0.1f, 3};
    memcpy(bike->looseFeet[0], looseL, sizeof looseL);
    memcpy(bike->looseFeet[2], looseR, sizeof looseR);
    float left[3], right[3], wl, wr;
    bike->crashTimer = 128;
    RiderFootPlace(bike.get(), left, &wl, right, &wr);
    ExpectVec(left, 5, 0.1f, 2);
    ExpectVec(right, 6, 0.1f, 3);
    EXPECT_EQ(wl, 1.0f);
    EXPECT_EQ(wr, 1.0f);
    // Late in the crash the feet sit almost at the pegs, which have moved
    // out, up and back with the timer.
    bike->crashTimer = 64;
    RiderFootPlace(bike.get(), left, &wl, right, &wr);
    const float* peg = bike->parameters.leftPeg;
    const float displaced[3] = {peg[0], peg[1] + 1.75f, peg[2] + 0.6666667f};
    float expected[3];
    // The shift is added in the frame's own axes before the transform, so it turns with the bike.
    WorldPoint(bike->bodies[FrameBody], displaced, expected);
    // At 64 the loose foot has 1/128 of the pull: with a displaced peg at x = 1 and the loose foot
    // at 5, x would be 1 + 4 / 128 = 1.03125.
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR(left[k], expected[k] + (looseL[k] - expected[k]) / 128.0f, 1e-4f) << k;
}
