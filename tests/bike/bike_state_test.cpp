// The packed rider state: the writer's vectors, the reader's poses and
// velocities, and a second bike that follows the first from its records.
#include "bike/bike_setup.h"
#include "bike/bike_state.h"
#include "tests/bike/contact_fixture.h"
#include "tests/bike/riding_fixture.h"

#include <array>
#include <functional>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

using Record = std::array<uint8_t, BikeStateBytes>;

// Fixture for the record tests: a bike placed on loaded ground, with helpers that pack it, read
// fields out of the bytes and compare two records. The tests pack one bike, apply the bytes to the
// same or another bike, and then check its bodies and joints or pack it again. Packing loses
// precision, so a round trip is compared within a step and not for equality.
struct PackedState : GroundRide {
    void SetUp() override
    {
        // The base set-up must run first, since the lines below use the terrain and the bike it
        // provides.
        GroundRide::SetUp();
        // The vertical interval starts at the lowest sample as loaded.
        terrain->minHeight = terrain->loadedMinHeight = -10.0f;
        Place(bike.get(), 1024, 1000);
    }
    static Record Pack(const Bike* b)
    {
        Record r;
        BikeStatePack(b, r.data());
        return r;
    }
    // Joins the bytes lowest first: 0x34 followed by 0x12 gives 0x1234. Up to four bytes fit the
    // result.
    static uint32_t Field(const Record& r, int offset, int bytes)
    {
        uint32_t n = 0;
        for (int i = 0; i < bytes; i++)
            n |= (uint32_t)r[(size_t)(offset + i)] << (8 * i);
        return n;
    }
    static float Hinge(const Bike* b, BikeJoint joint) { return (float)dJointGetHingeAngle(b->joints[joint]); }
    // The whole bike turned by angle about the vertical through its frame.
    static void Turn(Bike* b, float angle)
    {
        const dReal* f = dBodyGetPosition(b->bodies[FrameBody]);
        // The centre is copied because dBodyGetPosition returns a pointer into the body, and the
        // loop sets the frame's position too.
        double c[3] = {f[0], f[1], f[2]};
        dMatrix3 turn, turned;
        dRFromAxisAndAngle(turn, 0, 1, 0, angle);
        for (dBodyID body : b->bodies) {
            // The offset is taken before the body is moved, as p points at its live position.
            const dReal* p = dBodyGetPosition(body);
            dVector3 d = {p[0] - c[0], p[1] - c[1], p[2] - c[2]}, r;
            dMultiply0_331(r, turn, d);
            dBodySetPosition(body, c[0] + r[0], c[1] + r[1], c[2] + r[2]);
            // The turn multiplies from the left because it is about a world axis; on the right it
            // would be about the body's own axis. Velocities are left as they were.
            dMultiply0_333(turned, turn, dBodyGetRotation(body));
            dBodySetRotation(body, turned);
        }
    }
    // Compares field by field, since a carry between bytes would make a byte-wise difference
    // meaningless: 0x0100 and 0x00ff are one step apart. The tick is used only in messages. A
    // failed ASSERT leaves this helper but not the test that called it.
    static void ExpectWithinOneStep(const Record& a, const Record& b, int t)
    {
        struct F {
            int offset, bytes;
        };
        static const F fields[] = {{0, 3},  {3, 3},  {6, 3},  {9, 2},  {11, 2}, {13, 2}, {15, 2}, {17, 1},
                                   {18, 1}, {19, 1}, {20, 2}, {22, 2}, {24, 2}, {26, 2}, {28, 2}, {30, 2},
                                   {32, 2}, {34, 1}, {35, 1}, {36, 1}, {37, 2}};
        for (F f : fields) {
            int64_t d = std::abs((int64_t)Field(a, f.offset, f.bytes) - (int64_t)Field(b, f.offset, f.bytes));
            int64_t step = 1;
            // With bit 0 reserved the stored values are even, so neighbouring values differ by 2.
            if (f.offset == 18 || f.offset == 19)
                step = 2;  // the reserved bit
            // Values 0 and 254 differ by 254 as numbers but by one step around the circle:
            // min(254, 255 - 254) = 1.
            if (f.offset == 34 || f.offset == 35)
                d = std::min(d, 255 - d);  // -pi and pi are one angle
            if (f.offset == 36) {
                // The low three bits hold the gear or the crash mark 7 and must match exactly. Bit
                // 3, the foot, is not compared, and the high nibble may differ by one.
                ASSERT_EQ(a[36] & 7, b[36] & 7) << "tick " << t;
                // For example, nibble 2 reads as a timer of 17, just under two fifteenths of 128
                // (17.07), and is packed again as 1.
                d = std::abs((a[36] >> 4) - (b[36] >> 4));  // the crash timer reads back a step low
            }
            ASSERT_LE(d, step) << "byte " << f.offset << " at tick " << t;
        }
    }
};

// The quantiser clamps to the interval, scales and rounds down. The float scales are slightly
// small when multiplied in double, so the upper stop lands just under 255 and becomes 254; a
// writer that worked in float would produce different bytes.
TEST(PackedQuantiser, VectorsAndTheSinglePrecisionTrap)
{
    constexpr float QuarterPi = std::numbers::pi_v<float> / 4, Pi = std::numbers::pi_v<float>;
    struct Case {
        double v, lo, hi, scale;
        uint32_t top, n;
    };
    const Case cases[] = {
        {QuarterPi, -QuarterPi, QuarterPi, 0.63661975f * 255.0, 255, 254},  // the steering stop
        {1.0, -QuarterPi, QuarterPi, 0.63661975f * 255.0, 255, 254},        // beyond it
        {Pi, -Pi, Pi, 0.15915494f * 255.0, 255, 254},                       // a wheel at pi
        {M_PI, -Pi, Pi, 0.15915494f * 255.0, 255, 254},
        {-1.0, -1.0, 1.0, 0.5 * 65535, 65535, 0},
        {1.0, -1.0, 1.0, 0.5 * 65535, 65535, 65535},
        {40000.0, 0.0, 32768.0, 65535.0 / 32768.0, 65535, 65535},
        {NAN, -1.0, 1.0, 0.5 * 65535, 65535, 0},  // NaN at the low end
        {5.0, 0.0, 0.0, INFINITY, 255, 0},        // an empty interval
    };
    for (const Case& c : cases)
        EXPECT_EQ(PackedQuantise(c.v, c.lo, c.hi, c.scale, c.top), c.n) << c.v;
    // Done in single precision the two stops would give 255.
    volatile float steer = (QuarterPi + QuarterPi) * 0.63661975f * 255.0f;
    // The volatile float makes the product round to single precision when stored, which is what
    // lifts it to a full 255.
    volatile float wheel = (Pi + Pi) * 0.15915494f * 255.0f;
    EXPECT_EQ(std::floor(steer), 255.0f);
    EXPECT_EQ(std::floor(wheel), 255.0f);
}

TEST(PackedOrientation, EqualAndHalfATurn)
{
    // Quaternions are ordered w, x, y, z. The half turn has w = 0, the case where the turn's
    // direction is ambiguous; the test fixes it as positive about y.
    const double identity[4] = {1, 0, 0, 0}, half[4] = {0, 0, 1, 0};
    const double quarter[4] = {std::cos(M_PI / 4), std::sin(M_PI / 4), 0, 0};
    float w[3];
    PoseAngularVelocity(w, identity, identity);
    EXPECT_EQ(w[0] == 0 && w[1] == 0 && w[2] == 0, true);
    PoseAngularVelocity(w, quarter, quarter);
    EXPECT_EQ(w[0] == 0 && w[1] == 0 && w[2] == 0, true);
    // The velocity is the turn made in one tick of 1/128 s, so half a turn reads as pi x 128
    // rad/s.
    PoseAngularVelocity(w, identity, half);
    ExpectVec(w, 0, (float)M_PI * 128, 0, 1e-3f);
    PoseAngularVelocity(w, identity, quarter);  // a quarter turn about x
    ExpectVec(w, (float)M_PI / 2 * 128, 0, 0, 1e-3f);
    float r[9];
    QuatToRotation(r, (float)quarter[0], (float)quarter[1], 0, 0);
    ExpectVec(r + 3, 0, 0, -1);  // y goes to z: the second row is (0, 0, -1)
}

TEST_F(PackedState, WriterVectors)
{
    Bike* b = bike.get();
    BikeResetPose(b);
    BikeTranslate(b, 1024, 0, 1000);
    Record r = Pack(b);
    EXPECT_EQ(r[18], 254);  // swingarm and fork at 0: 255 less the reserved bit
    EXPECT_EQ(r[19], 254);
    struct Case {
        float throttle;
        int gear;
        float footDown;
        int crashTimer;
        uint8_t state;
    };
    // The state byte holds the throttle in fifteenths, rounded down, above the foot bit and the
    // gear: 0.999 x 15 = 14.98 gives e. Gear 9 is stored as 6, because 7 marks a crash. In a crash
    // the high nibble carries the timer, full from 128 upwards, and the foot bit stays clear even
    // with the foot down.
    for (Case c : {Case{1.0f, 2, 0, 0, 0xf2}, Case{0.999f, 2, 0, 0, 0xe2}, Case{0.5f, 9, 0.1f, 0, 0x7e},
                   Case{NAN, 0, 0, 0, 0x00}, Case{1.0f, 3, 1, 512, 0xf7}, Case{1.0f, 3, 1, 1, 0x07},
                   Case{1.0f, 3, 1, 128, 0xf7}, Case{1.0f, 3, 1, 127, 0xe7}}) {
        b->throttle = c.throttle;
        b->gear = c.gear;
        b->footDown = c.footDown;
        b->crashTimer = c.crashTimer;
        EXPECT_EQ(Pack(b)[36], c.state) << c.throttle << " " << c.crashTimer;
    }
    b->crashTimer = 0;
    // 40000 rpm, converted to rad/s, lies above the packed range and must saturate instead of
    // wrapping round.
    b->engineSpeed = 40000 * (float)M_PI / 30;
    EXPECT_EQ(Field(Pack(b), 37, 2), 65535u);
    b->engineSpeed = -1;
    EXPECT_EQ(Field(Pack(b), 37, 2), 0u);

    // The frame outside the field and below the lowest ground.
    BikeTranslate(b, -2000, -100, 5000);
    r = Pack(b);
    EXPECT_EQ(Field(r, 0, 3), 0u);
    EXPECT_EQ(Field(r, 3, 3), 0u);
    EXPECT_EQ(Field(r, 6, 3), 16777215u);
    // Ruts that lower the ground during the race do not move the interval.
    BikeTranslate(b, 2000, 100, -5000);
    // The height is packed against the minimum stored at load, so the same pose must give the same
    // bytes after the current minimum drops to -50.
    uint32_t y = Field(Pack(b), 3, 3);
    terrain->minHeight = -50;
    EXPECT_EQ(Field(Pack(b), 3, 3), y);
}

TEST_F(PackedState, ReaderVectors)
{
    Bike* b = bike.get();
    Record r = Pack(b);
    r[17] = 254;
    r[34] = 254;
    BikeStateApply(b, r.data(), 5, 1);
    // The reader puts value n at low + n/255 of the range, without a half-step offset: pi/4 x (1 -
    // 2/255) = 0.7792382. The wheel angle follows the same rule with pi.
    EXPECT_NEAR(Hinge(b, SteeringHeadJoint), 0.7792382f, 2e-6f);
    EXPECT_NEAR(Hinge(b, FrontAxleJoint), 3.1169527f, 2e-6f);
    // The writer rounds down, so an angle a hair under its step may pack as 253.
    EXPECT_NEAR(Pack(b)[17], 254, 1);  // read back within a step

    // Gear 6 on a five-speed bike, lowered past the missing gear.
    r[36] = 0x36;
    // 0x36 is throttle 3/15, no foot bit and gear 6; the gear is lowered to the top index of this
    // bike, 4.
    BikeStateApply(b, r.data(), 5, 1);
    EXPECT_EQ(b->gear, 4);
    EXPECT_FLOAT_EQ(b->throttle, 0.2f);
    EXPECT_EQ(b->crashTimer, 0);

    // Every crash nibble; the first crashed record starts the crash.
    const int timers[16] = {1, 9, 17, 26, 34, 43, 51, 60, 68, 77, 85, 94, 102, 111, 119, 128};
    // The sixteen nibbles spread over timers 1 to 128. Nibble 0 must still give 1, since a timer
    // of 0 means that the rider is riding.
    for (int n = 0; n < 16; n++) {
        r[36] = (uint8_t)(16 * n + 7);
        BikeStateApply(b, r.data(), 5, 1);
        EXPECT_EQ(b->crashTimer, timers[n]) << n;
        EXPECT_EQ(b->throttle, 0.0f);
        // No body on the mount joint means that the rider is detached from the bike.
        EXPECT_EQ(dJointGetBody(b->joints[RiderMountJoint], 0), nullptr);
    }
    // The foot bit of a crashed byte changes nothing: the foot is down.
    Bike* c = BikeMake().release();
    BikeHolder other(c);
    Place(c, 1024, 1000);
    r[36] = 0x0f;
    BikeStateApply(c, r.data(), 5, 1);
    float footWith = c->footDown;
    // Clearing the blend makes the second record set it again, so the equal result comes from
    // applying 0x07 and is not left over from 0x0f.
    c->footDown = 0;
    c->crashTimer = 5;
    r[36] = 0x07;
    BikeStateApply(c, r.data(), 5, 1);
    EXPECT_EQ(c->footDown, footWith);
    EXPECT_GT(footWith, 0.0f);
    // Riding again: the rider is mounted at the pose the record gave.
    r[36] = 0x10;
    // 0x10 has gear bits 0 and not 7, so it ends the crash; the rider must be joined again without
    // moving away from the recorded pose.
    BikeStateApply(b, r.data(), 5, 1);
    EXPECT_EQ(b->crashTimer, 0);
    EXPECT_EQ(dJointGetBody(b->joints[RiderMountJoint], 0), b->bodies[RiderBody]);
    Record again = Pack(b);
    again[36] = r[36];  // the foot blend is still falling
    ExpectWithinOneStep(again, r, 0);
}

TEST_F(PackedState, VelocitiesOverTheTickGap)
{
    Bike* b = bike.get();
    BikeHolder follower = BikeMake();
    Place(follower.get(), 1024, 1000);
    Record a = Pack(b);
    BikeTranslate(b, 0.5f, 0, 0);
    Turn(b, 0.02f);
    Record next = Pack(b);

    // Race tick 0, or a gap of 0: no velocities.
    for (dBodyID body : follower->bodies)
        dBodySetLinearVel(body, 7, 7, 7);
    BikeStateApply(follower.get(), a.data(), 5, 1);
    // Past tick 0 only the gap of 0 can hold velocities back. The pose does change between these
    // two records, so velocities other than 7 would show a division by the gap or a reset.
    RaceClock.tick = 3;
    BikeStateApply(follower.get(), next.data(), 5, 0);
    for (dBodyID body : follower->bodies)
        ExpectVec(dBodyGetLinearVel(body), 7, 7, 7);

    // Four ticks: 0.5 ft and 0.02 rad in 4/128 s.
    BikeStateApply(follower.get(), a.data(), 5, 1);
    // The first record was applied again just before this, because velocities come from the
    // difference to the pose the follower already has.
    BikeStateApply(follower.get(), next.data(), 5, 4);
    const dReal* frame = dBodyGetPosition(follower->bodies[FrameBody]);
    for (dBodyID body : follower->bodies) {
        const dReal* p = dBodyGetPosition(body);
        float rx = (float)(p[0] - frame[0]), rz = (float)(p[2] - frame[2]);
        // v = 16 ft/s along x plus the turn's w x r, w = 0.64 rad/s about y.
        ExpectVec(dBodyGetLinearVel(body), 16 + 0.64f * rz, 0, -0.64f * rx, 0.02f);
        ExpectVec(dBodyGetAngularVel(body), 0, 0.64f, 0, 0.02f);
    }
    // The same record again: at rest.
    BikeStateApply(follower.get(), next.data(), 5, 1);
    // An unchanged pose over a real gap must write zeros, not skip the bodies, or the speeds of
    // the previous record would stay.
    for (dBodyID body : follower->bodies) {
        ExpectVec(dBodyGetLinearVel(body), 0, 0, 0);
        ExpectVec(dBodyGetAngularVel(body), 0, 0, 0);
    }
}

TEST_F(PackedState, FormatFourSeatsTheRider)
{
    Bike* b = bike.get();
    // The turned frame makes the seat check depend on the frame's rotation and not only on its
    // position.
    Turn(b, 0.3f);
    Record r = Pack(b);
    uint8_t old[BikeStateBytesOld];
    // The older layout shares the first 20 bytes, has one slide byte in place of the next 14 and
    // ends with the same five bytes, so the state byte moves from 36 to 23.
    memcpy(old, r.data(), 20);
    old[20] = 255;  // the far end of the slide range
    memcpy(old + 21, r.data() + 34, 5);
    old[23] = 0x23;
    BikeHolder reader = BikeMake();
    BikeStateApply(reader.get(), old, 4, 1);
    const BikeInfo& info = reader->parameters;
    // The axis is not assumed to have unit length, so it is normalised before the slide distance
    // is applied. The point is then taken relative to the frame's origin and turned into world
    // coordinates by the frame body.
    float axis[3], length = std::hypot(info.riderSlideAxis[0], info.riderSlideAxis[1], info.riderSlideAxis[2]);
    for (int k = 0; k < 3; k++)
        axis[k] = info.riderStartPosition[k] + info.riderSlideRange[1] * info.riderSlideAxis[k] / length -
                  info.framePosition[k];
    dVector3 seat;
    dBodyGetRelPointPos(reader->bodies[FrameBody], axis[0], axis[1], axis[2], seat);
    ExpectVec(dBodyGetPosition(reader->bodies[RiderBody]), (float)seat[0], (float)seat[1], (float)seat[2], 1e-4f);
    const dReal* rider = dBodyGetRotation(reader->bodies[RiderBody]);
    const dReal* frame = dBodyGetRotation(reader->bodies[FrameBody]);
    // An ODE rotation has three rows of four values, hence 12; the rider must be aligned with the
    // frame.
    for (int k = 0; k < 12; k++)
        EXPECT_NEAR(rider[k], frame[k], 1e-6);
    EXPECT_EQ(reader->gear, 3);
    EXPECT_FLOAT_EQ(reader->throttle, 2.0f / 15);
    Record back = Pack(reader.get());
    EXPECT_EQ(memcmp(back.data(), r.data(), 17), 0);
    EXPECT_NEAR(back[34], r[34], 1);
}

TEST_F(PackedState, UnpackedStateMovesTheBodies)
{
    Bike* b = bike.get();
    float values[BikeStateUnpackedValues];
    for (int i = 0; i < BikeBodyCount; i++) {
        const dReal* p = dBodyGetPosition(b->bodies[i]);
        const dReal* q = dBodyGetQuaternion(b->bodies[i]);
        float* v = values + 7 * i;
        // Seven values for each body, position and then quaternion. A shift of 0.25 ft over one
        // tick of 1/128 s is the 32 ft/s expected below.
        v[0] = (float)p[0] + 0.25f;
        v[1] = (float)p[1];
        v[2] = (float)p[2];
        for (int k = 0; k < 4; k++)
            v[3 + k] = (float)q[k];
    }
    values[49] = 1.5f;
    values[50] = 6000;
    // A tick other than 0 is needed, or the velocities would not be written.
    RaceClock.tick = 1;
    BikeStateApplyUnpacked(b, values);
    for (dBodyID body : b->bodies)
        ExpectVec(dBodyGetLinearVel(body), 32, 0, 0, 0.01f);
    EXPECT_EQ(b->throttle, 1.0f);
    // 6000 rpm is 100 turns a second, or 200 pi rad/s. The throttle of 1.5 has been clamped to 1.
    EXPECT_NEAR(b->engineSpeed, 200 * (float)M_PI, 1e-3f);
    b->crashTimer = 3;
    BikeStateApplyUnpacked(b, values);
    EXPECT_EQ(b->throttle, 0.0f);
}

// Throttle, steering and braking, then the rider thrown; ridden until the
// rider is back on, every tick packed.
struct ScriptedRide : PackedState {
    // Drives the bike by tick number alone, so two runs get the same inputs, and returns one
    // record per tick. The callback sees the live bike right after its tick, together with that
    // tick's record.
    std::vector<Record> Run(const std::function<void(int, const Record&)>& each)
    {
        Bike* b = bike.get();
        std::vector<Record> records;
        // Runs for at least 10 s at 128 ticks a second, then on until the crash ends, but for no
        // more than 20 s if the rider never gets back on.
        for (int t = 0; t < 1280 || (b->crashTimer != 0 && t < 128 * 20); t++) {
            BikeSetThrottle(b, t < 500 ? 0.9f : 0.0f);
            BikeSetClutch(b, 1);
            BikeSetSteer(b, 0.4f * (float)std::sin(t * 0.03));
            BikeSetFrontBrake(b, t >= 500 && t < 700 ? 1.0f : 0.0f);
            BikeSetRearBrake(b, t >= 500 && t < 700 ? 0.5f : 0.0f);
            // The throw comes while the script still asks for 0.9 throttle, so the records also
            // cover the throttle being cut by the crash.
            if (t == 420)
                BikeThrowRider(b);
            Tick(b);
            records.push_back(Pack(b));
            // An empty function is allowed; calling it would throw.
            if (each)
                each(t, records.back());
        }
        return records;
    }
};

TEST_F(ScriptedRide, FollowerPosedFromRecordsTracksTheBike)
{
    Bike* b = bike.get();
    BikeHolder follower = BikeMake();
    Bike* f = follower.get();
    Place(f, 1024, 1000);
    // Nothing but the records may move the follower, so any drift comes from packing and reading.
    BikeDisable(f);  // posed, never stepped
    bool crashed = false, remounted = false;
    int wasCrashed = 0;
    // A failed ASSERT in here returns from this callback only; the ride continues and later ticks
    // can report as well.
    Run([&](int t, const Record& r) {
        BikeStateApply(f, r.data(), 5, 1);
        ExpectWithinOneStep(Pack(f), r, t);
        ASSERT_EQ(f->crashTimer > 0, b->crashTimer > 0) << t;
        // The follower's mount must hold its own rider body whenever the ridden bike's mount holds
        // one, and nothing otherwise.
        dBodyID mounted = dJointGetBody(b->joints[RiderMountJoint], 0) ? f->bodies[RiderBody] : nullptr;
        ASSERT_EQ(dJointGetBody(f->joints[RiderMountJoint], 0), mounted) << t;
        crashed |= b->crashTimer > 0;
        remounted |= crashed && b->crashTimer == 0;
        // The rider jumps to the seat when mounted again.
        bool jump = wasCrashed != (b->crashTimer > 0);
        wasCrashed = b->crashTimer > 0;
        // The first ticks lack an earlier pose to take velocities from, and at a jump the
        // difference between poses is not a real speed.
        if (t < 2 || jump)
            return;
        for (int i = 0; i < BikeBodyCount; i++) {
            const dReal* p = dBodyGetPosition(f->bodies[i]);
            const dReal* q = dBodyGetPosition(b->bodies[i]);
            const dReal* v = dBodyGetLinearVel(f->bodies[i]);
            const dReal* w = dBodyGetLinearVel(b->bodies[i]);
            // The wheels hang on the 7-bit swingarm and fork values.
            double tolerance = i == FrameBody ? 0.1 : i == RiderBody ? 0.3 : 3.0;
            for (int k = 0; k < 3; k++) {
                ASSERT_NEAR(p[k], q[k], 0.05) << "body " << i << " at tick " << t;
                ASSERT_NEAR(v[k], w[k], tolerance) << "body " << i << " at tick " << t;
            }
        }
        const dReal* av = dBodyGetAngularVel(f->bodies[FrameBody]);
        const dReal* aw = dBodyGetAngularVel(b->bodies[FrameBody]);
        for (int k = 0; k < 3; k++)
            ASSERT_NEAR(av[k], aw[k], 0.1) << "tick " << t;
    });
    EXPECT_TRUE(crashed);
    EXPECT_TRUE(remounted);
}

TEST_F(ScriptedRide, RecordsAreIdenticalInTwoFreshWorlds)
{
    std::vector<Record> first = Run(nullptr);
    // The bike goes before the contact group and the world, since its bodies and joints belong to
    // that world. The clock is reset further down as well, so that the second run also starts from
    // tick 0.
    bike.reset();
    dJointGroupDestroy(ContactGroup);
    dWorldDestroy(PhysicsWorld);
    PhysicsWorld = dWorldCreate();
    dWorldSetGravity(PhysicsWorld, 0, -32, 0);
    ContactGroup = dJointGroupCreate(0);
    RaceClock = {};
    bike = BikeMake();
    Place(bike.get(), 1024, 1000);
    std::vector<Record> second = Run(nullptr);
    // Equal sizes are asserted before the loop, which indexes both lists by the first one's
    // length.
    ASSERT_EQ(first.size(), second.size());
    EXPECT_GE(first.size(), 1280u);
    for (size_t t = 0; t < first.size(); t++)
        ASSERT_EQ(first[t], second[t]) << "tick " << t;
}

} // namespace
