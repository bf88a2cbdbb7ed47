// The two-bone solver and the rider's head, arms, legs and torso posed
// from an assembled bike.
#include "bike/rider_pose.h"
#include "tests/bike/riding_fixture.h"

#include <cmath>

namespace {

float Distance(const float a[3], const float b[3])
{
    float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

TEST(LimbSolve, ReachLimitPoleAndDegenerateTargets)
{
    const float root[3] = {0, 0, 0}, pole[3] = {1, 1, 0};
    // With two bones of length 1 the solved reach stops at 1.9, 95% of their sum, so the limb
    // never straightens fully. A target at 1.2 is met exactly, which puts the middle joint at
    // (0.6, 0.8, 0).
    struct Case {
        float target[3];
        float reach;  // of the root to the solved target point
    } cases[] = {{{3, 0, 0}, 1.9f}, {{1.9f, 0, 0}, 1.9f}, {{1.2f, 0, 0}, 1.2f}};
    for (const Case& c : cases) {
        float middle[3];
        LimbSolve(middle, root, 1, c.target, 1, pole);
        EXPECT_NEAR(Distance(middle, root), 1, 1e-5f);
        // The targets lie on the x axis, so the solved end does too, at the limited reach rather
        // than at the target itself.
        const float end[3] = {c.reach, 0, 0};
        EXPECT_NEAR(Distance(middle, end), 1, 1e-5f) << c.target[0];
        EXPECT_GT(middle[1], 0.0f) << "bent towards the pole";
    }
    // A target on the root, a pole along the limb, a target too near: a
    // finite answer at the first bone's length.
    const float onRoot[3] = {0, 0, 0}, along[3] = {2, 0, 0}, near[3] = {0.1f, 0, 0};
    // Bones of 1.5 and 1 cannot end nearer the root than 0.5, so the target at 0.1 is out of reach
    // as well. That is why only the first bone's length is checked below, not the distance to the
    // target.
    const float* targets[] = {onRoot, along, near};
    const float* poles[] = {pole, along, pole};
    for (int i = 0; i < 3; i++) {
        float middle[3];
        LimbSolve(middle, root, 1.5f, targets[i], 1, poles[i]);
        for (float m : middle)
            EXPECT_TRUE(std::isfinite(m)) << i;
        EXPECT_NEAR(Distance(middle, root), 1.5f, 1e-4f) << i;
    }
}

using RiderPoseTest = RidingTest;

// Elevation of the head's backward axis (its z column) in degrees.
float HeadTilt(const Bike* bike)
{
    float position[3], rotation[9];
    RiderHeadAim(bike, position, rotation);
    // The matrix is stored by rows, so its z column is elements 2, 5 and 8. A positive elevation
    // means the back of the axis points up, and the head looks down.
    float z[3] = {rotation[2], rotation[5], rotation[8]};
    return std::atan2(z[1], std::hypot(z[0], z[2])) * 180.0f / 3.14159265f;
}

TEST_F(RiderPoseTest, HeadLooksDownAtRestLessAtSpeedNeverBackwards)
{
    Bike* b = bike.get();
    float rest = HeadTilt(b);
    // The resting slope of 0.594166 is about 30.7 degrees.
    EXPECT_NEAR(rest, std::atan(0.594166f) * 180 / 3.14159265f, 0.05f);
    // Forward is -z, so a positive z speed is reverse and must leave the tilt at its resting
    // value.
    Move(0, 0, 20);  // backing up
    EXPECT_NEAR(HeadTilt(b), rest, 1e-4f);
    Move(0, 0, -100);
    float fast = HeadTilt(b);
    EXPECT_LT(fast, rest - 2);
    EXPECT_GT(fast, 0.0f);
    // Every case gives a right-handed unit frame, also going straight up.
    for (float vy : {0.0f, 500.0f, -500.0f}) {
        Move(0, vy, 0);
        float position[3], r[9];
        RiderHeadAim(b, position, r);
        for (int c = 0; c < 3; c++)
            EXPECT_NEAR(r[c] * r[c] + r[3 + c] * r[3 + c] + r[6 + c] * r[6 + c], 1, 1e-4f) << vy;
        // With unit columns the determinant reaches 1 only if they are also perpendicular; a
        // mirrored frame would give -1.
        float det = r[0] * (r[4] * r[8] - r[5] * r[7]) - r[1] * (r[3] * r[8] - r[5] * r[6]) +
                    r[2] * (r[3] * r[7] - r[4] * r[6]);
        EXPECT_NEAR(det, 1, 1e-3f) << vy;
    }
}

// Takes the dot product of every pair of rows: 1 for a row with itself, 0 for two different rows.
// The label tells which state of the bike failed.
void ExpectFrame(const RiderBone& bone, const char* what)
{
    const float* r = bone.rotation;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            float dot = r[3 * i] * r[3 * j] + r[3 * i + 1] * r[3 * j + 1] + r[3 * i + 2] * r[3 * j + 2];
            EXPECT_NEAR(dot, i == j ? 1.0f : 0.0f, 1e-4f) << what << " rows " << i << j;
        }
    }
}

TEST_F(RiderPoseTest, BonesOnTheBikeAndInACrash)
{
    Bike* b = bike.get();
    const BikeInfo& info = b->parameters;
    // Riding comes first because the crash pass throws the rider and changes the bike for good.
    for (int crash : {0, 1}) {
        if (crash) {
            BikeThrowRider(b);
            b->crashTimer = 300;
            // The rider's body is moved and turned about a skewed axis, so the pose is also
            // checked with the body at an arbitrary attitude.
            dBodySetPosition(b->bodies[RiderBody], 3, 1, 2);
            dMatrix3 r;
            dRFromAxisAndAngle(r, 1, 0.3, 0.2, 2.0);
            dBodySetRotation(b->bodies[RiderBody], r);
        }
        RiderPose pose;
        RiderPoseBuild(b, &pose);
        for (int i = 0; i < RiderBoneCount; i++) {
            ExpectFrame(pose.bones[i], crash ? "crash" : "riding");
            // The centres are compared exactly: they must be the reference points themselves, in
            // both states.
            for (int k = 0; k < 3; k++)
                EXPECT_EQ(pose.bones[i].centre[k], RiderReferencePoints[i][k]);
        }
        const RiderBone* bone = pose.bones;
        // A bone's translation is its upper joint, so the distance from upper arm to forearm is
        // shoulder to elbow, and from thigh to shin is hip to knee. Both must keep the bike's set
        // lengths however the limb bends.
        EXPECT_NEAR(Distance(bone[RiderLeftUpperArm].translation, bone[RiderLeftForearm].translation),
                    info.upperArmLength, 1e-4f);
        EXPECT_NEAR(Distance(bone[RiderRightUpperArm].translation, bone[RiderRightForearm].translation),
                    info.upperArmLength, 1e-4f);
        EXPECT_NEAR(Distance(bone[RiderLeftThigh].translation, bone[RiderLeftShin].translation), info.thighLength,
                    1e-4f);
        EXPECT_NEAR(Distance(bone[RiderRightThigh].translation, bone[RiderRightShin].translation), info.thighLength,
                    1e-4f);
    }
}

TEST_F(RiderPoseTest, FeetOnThePegsWithTheShinPointingAtThem)
{
    Bike* b = bike.get();
    RiderPose pose;
    RiderLegsPose(b, &pose);
    dVector3 peg;
    dBodyGetRelPointPos(b->bodies[FrameBody], b->parameters.leftPeg[0], b->parameters.leftPeg[1],
                        b->parameters.leftPeg[2], peg);
    // The shin's translation is the knee. Its y axis is read from elements 3, 4 and 5, a row,
    // whereas the head's axes above are read from columns.
    const RiderBone& shin = pose.bones[RiderLeftShin];
    float down[3];
    for (int k = 0; k < 3; k++)
        down[k] = (float)peg[k] - shin.translation[k];
    float length = std::sqrt(down[0] * down[0] + down[1] * down[1] + down[2] * down[2]);
    // Stops the test before the division below if knee and peg coincide.
    ASSERT_GT(length, 0.0f);
    // Y of the shin runs from the foot up to the knee.
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR(shin.rotation[3 + k], -down[k] / length, 1e-4f);
}

TEST_F(RiderPoseTest, ThrottleLowersTheRightElbowOnly)
{
    Bike* b = bike.get();
    RiderPose closed, open;
    // Nothing moves between the two poses, so the throttle alone can account for a difference. The
    // left elbow must therefore match exactly, not just closely.
    b->throttle = 0;
    RiderArmsPose(b, &closed);
    b->throttle = 1;
    RiderArmsPose(b, &open);
    EXPECT_LT(open.bones[RiderRightForearm].translation[1], closed.bones[RiderRightForearm].translation[1]);
    for (int k = 0; k < 3; k++)
        EXPECT_EQ(open.bones[RiderLeftForearm].translation[k], closed.bones[RiderLeftForearm].translation[k]);
}

} // namespace
