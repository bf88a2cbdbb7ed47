// Roost and splash from a wheel on a flat field with the generator seeded:
// how many particles, where from, how they fly, fade and land.
#include "bike/dirt_values.h"
#include "bike/roost.h"
#include "common/random.h"
#include "tests/bike/contact_fixture.h"
#include "track/race_values.h"
#include "track/track_objects.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct RoostTest : ContactTest {
    std::unique_ptr<Bike> bike = std::make_unique<Bike>();
    void SetUp() override
    {
        ContactTest::SetUp();
        RandomSeed(12345);
        RaceClock = {};
        RoostFrequency = 1000;
        TrackObjectsCreate();
        for (int i = 0; i < RoostPoolSize; i++)
            BillboardCreate(0, 0, 0, 1.0f, 1.0f, nullptr);
        RoostPoolTakeBillboards(0);
        RoostPoolReset();
        bike->frontWheel = Wheel(20, 1.1, 20);
        bike->rearWheel = Wheel(20, 1.1, 26);
        Roost(0, 1, 10.0f);
    }
    void TearDown() override
    {
        TrackObjectsFree();
        ContactTest::TearDown();
    }
    RoostType* Roost(int slot, int type, float count)
    {
        RoostType* t = &terrain->roostTypes[0][slot];
        *t = {};
        t->type = type;
        t->texture = 5;
        t->count = count;
        t->slowAngle = 0.1f;
        t->fastAngle = 1.0f;
        t->slowSpeed = 10.0f;
        t->fastSpeed = 30.0f;
        t->size = 0.5f;
        t->vscale = 1.0f;
        for (unsigned char& c : t->colour)
            c = 255;
        return t;
    }
    // On the ground at the wheel's lowest point, centre velocity (0, 0, vz),
    // spinning about its axle at spin rad/s, as the contact test leaves it.
    static void Touch(BikeWheel* wheel, float vz, float spin)
    {
        const dReal* c = dBodyGetPosition(wheel->body);
        dBodySetLinearVel(wheel->body, 0, 0, vz);
        dBodySetAngularVel(wheel->body, spin, 0, 0);
        float point[3] = {(float)c[0], 0.0f, (float)c[2]};
        dVector3 v;
        dBodyGetPointVel(wheel->body, point[0], point[1], point[2], v);
        ContactCopy(wheel->contactPoint, point);
        float up[3] = {0, 1, 0};
        ContactCopy(wheel->contactNormal, up);
        ExpectVec(up, 0, 1, 0);
        for (int k = 0; k < 3; k++)
            wheel->contactPointVelocity[k] = (float)v[k];
        wheel->contactDepth = 0.1f;
    }
    static void ContactCopy(float* to, const float* from) { std::copy(from, from + 3, to); }
    static std::vector<RoostParticle*> Active()
    {
        std::vector<RoostParticle*> list;
        for (RoostParticle* p = RoostPool.active; p; p = p->next)
            list.push_back(p);
        return list;
    }
    // The largest angle about the axle between a particle's start and the
    // contact point, over many single-particle ticks.
    float WidestThrow(BikeWheel* wheel, float spreadLimit)
    {
        float widest = 0;
        const dReal* c = dBodyGetPosition(wheel->body);
        for (int tick = 0; tick < 400; tick++) {
            RoostPoolReset();
            WheelRoost(wheel, 1, 1, spreadLimit);
            for (RoostParticle* p : Active()) {
                RoostFlight flight = RoostParticleFlight(p);
                float dy = flight.position[1] - (float)c[1], dz = flight.position[2] - (float)c[2];
                EXPECT_GE(dz, -1e-5f) << "thrown from the rim ahead of the contact";
                widest = std::max(widest, std::atan2(dz, -dy));
            }
        }
        return widest;
    }
};

} // namespace

TEST_F(RoostTest, FrequencyLimitsEachWheelPerType)
{
    Touch(&bike->frontWheel, -4, 10);
    Touch(&bike->rearWheel, -4, 10);
    Roost(0, 2, 10.0f);  // splash: no slip needed
    struct Case {
        int frequency;
        int fewer, more;  // per wheel
    };
    for (Case c : {Case{250, 2, 3}, Case{50, 0, 1}, Case{1000, 10, 10}, Case{0, 0, 0}}) {
        RoostFrequency = c.frequency;
        int more = 0, ticks = 2000;
        for (int tick = 0; tick < ticks; tick++) {
            RoostPoolReset();
            uint32_t before = RandomState.words[0] + (uint32_t)RandomState.index;
            BikeRoost(bike.get(), 1);
            int perWheel = (int)Active().size() / 2;
            ASSERT_TRUE(perWheel == c.fewer || perWheel == c.more) << c.frequency << ": " << perWheel;
            more += perWheel == c.more;
            if (c.frequency == 0) {
                ASSERT_NE(before, RandomState.words[0] + (uint32_t)RandomState.index) << "the draw is always made";
            }
        }
        if (c.fewer != c.more) {
            EXPECT_NEAR((double)more / ticks, 0.5, 0.05) << c.frequency;
        }
    }
}

TEST_F(RoostTest, FractionalCountAndSlipThreshold)
{
    RoostType* roost = Roost(0, 1, 1.5f);
    roost->slipThreshold = 5.0f;
    // Spinning: the contact point slips at 18 ft/s.
    Touch(&bike->rearWheel, -4, -20);
    int two = 0;
    for (int tick = 0; tick < 2000; tick++) {
        RoostPoolReset();
        WheelRoost(&bike->rearWheel, 1, 10, 2 * (float)M_PI);
        size_t n = Active().size();
        ASSERT_TRUE(n == 1 || n == 2) << n;
        two += n == 2;
    }
    EXPECT_NEAR(two / 2000.0, 0.5, 0.05);

    // Rolling (slip 4 ft/s) throws no roost, but splash goes on.
    Touch(&bike->rearWheel, -4, -8 / 1.1f);
    RoostPoolReset();
    WheelRoost(&bike->rearWheel, 1, 10, 2 * (float)M_PI);
    EXPECT_TRUE(Active().empty());
    Roost(0, 2, 3.0f);
    WheelRoost(&bike->rearWheel, 1, 10, 2 * (float)M_PI);
    EXPECT_EQ(Active().size(), 3u);
}

TEST_F(RoostTest, SpreadAngle)
{
    // Sliding with the wheel locked: the contact point moves with the centre.
    Touch(&bike->rearWheel, -10, 0);
    EXPECT_LE(WidestThrow(&bike->rearWheel, 2 * (float)M_PI), (float)M_PI / 64 + 1e-5f);
    // Spinning at 20 rad/s against 10 .. 30: a spread of 0.4375 rad.
    Touch(&bike->rearWheel, -2, -20);
    float widest = WidestThrow(&bike->rearWheel, 2 * (float)M_PI);
    EXPECT_LE(widest, 0.4375f + 1e-4f);
    EXPECT_GT(widest, 0.42f);
    // Faster than fast_speed: the rear reaches fast_angle, the front stops at pi/8.
    Touch(&bike->rearWheel, -2, -40);
    widest = WidestThrow(&bike->rearWheel, 2 * (float)M_PI);
    EXPECT_LE(widest, 1.0f + 1e-4f);
    EXPECT_GT(widest, 0.97f);
    Touch(&bike->frontWheel, -2, -40);
    widest = WidestThrow(&bike->frontWheel, (float)M_PI / 8);
    EXPECT_LE(widest, (float)M_PI / 8 + 1e-4f);
    EXPECT_GT(widest, 0.38f);
}

TEST_F(RoostTest, DegenerateTypesStayFinite)
{
    // Equal spin speeds step at the threshold; a splash without sideways
    // speed launches at rest.
    RoostType* roost = Roost(0, 1, 1.0f);
    roost->fastSpeed = roost->slowSpeed;
    for (float spin : {-5.0f, -40.0f}) {
        Touch(&bike->rearWheel, -2, spin);
        float widest = WidestThrow(&bike->rearWheel, 2 * (float)M_PI);
        EXPECT_LE(widest, spin == -5.0f ? 0.1f + 1e-4f : 1.0f + 1e-4f);
    }
    Roost(0, 2, 2.0f);
    Touch(&bike->rearWheel, 0, 0);
    RoostPoolReset();
    WheelRoost(&bike->rearWheel, 1, 10, 2 * (float)M_PI);
    ASSERT_EQ(Active().size(), 2u);
    for (RoostParticle* p : Active())
        ExpectVec(RoostParticleFlight(p).velocity, 0, 0, 0);
}

TEST_F(RoostTest, RemoteWheelIsProbed)
{
    Touch(&bike->rearWheel, -2, -20);
    dBodySetPosition(bike->rearWheel.body, 20, 5, 26);  // clear of the ground
    RoostPoolReset();
    WheelRoost(&bike->rearWheel, 0, 10, 2 * (float)M_PI);
    EXPECT_EQ(bike->rearWheel.contactDepth, 0.0f);
    EXPECT_TRUE(Active().empty());
    dBodySetPosition(bike->rearWheel.body, 20, 1.0, 26);  // 0.1 ft into the ground
    WheelRoost(&bike->rearWheel, 0, 10, 2 * (float)M_PI);
    EXPECT_GT(bike->rearWheel.contactDepth, 0.0f);
    EXPECT_EQ(Active().size(), 10u);
}

TEST_F(RoostTest, FlightLandingAndFade)
{
    RoostType* type = Roost(0, 1, 1.0f);
    type->fade[3] = -2;
    type->grow = 1.28f;
    // Rising from below the ground: kept while it rises.
    float low[3] = {10, -1, 10}, up[3] = {0, 4, 0};
    RoostSpawn(low, up, type);
    RoostParticle* riser = RoostPool.active;
    // High up and at rest: falls, fades, is never freed by age.
    float high[3] = {30, 10000, 30}, rest[3] = {0, 0, 0};
    RoostSpawn(high, rest, type);
    RoostParticle* faller = RoostPool.active;
    Billboard* board = BillboardAt(faller->billboard);
    EXPECT_EQ(board->texture, 5u);
    EXPECT_FLOAT_EQ(board->size, 0.5f);
    for (int tick = 1; tick <= 200; tick++) {
        RoostUpdate();
        std::vector<RoostParticle*> active = Active();
        bool riserActive = std::find(active.begin(), active.end(), riser) != active.end();
        EXPECT_EQ(riserActive, tick <= 16) << tick;  // vy = 4 - tick / 4
        if (tick == 127) {
            EXPECT_EQ(board->tint[3], 1);
        }
        if (tick >= 128) {
            ASSERT_EQ(board->tint[3], 0);
        }
    }
    EXPECT_EQ(BillboardAt(riser->billboard)->texture, 0u);
    EXPECT_EQ(Active().size(), 1u);
    EXPECT_NEAR(board->size, 0.5f + 200 * 0.01f, 1e-4f);
    EXPECT_FLOAT_EQ(board->y, RoostParticleFlight(faller).position[1]);
    EXPECT_LT(RoostParticleFlight(faller).position[1], 10000.0f - 30.0f);

    // A particle that went non-finite would hold its place for ever.
    float nan[3] = {NAN, 0, 0};
    RoostSpawn(high, nan, type);
    RoostUpdate();
    EXPECT_EQ(Active().size(), 1u);
}

// Each channel steps by its fade every tick and holds at 0 and 255, from
// either end and with the largest fades either way.
TEST_F(RoostTest, FadeHoldsAtBothEnds)
{
    const int cases[][2] = {{0, -128}, {0, 127}, {1, -1}, {128, -128}, {128, 127}, {200, 100},
                            {254, 1},  {255, 127}, {255, -128}, {7, 0}, {250, -3}, {3, 5}};
    RoostType base = *Roost(0, 1, 1.0f);
    std::vector<RoostType> types(std::size(cases) / 4, base);
    float high[3] = {30, 10000, 30}, rest[3] = {0, 0, 0};
    for (size_t t = 0; t < types.size(); t++) {
        for (int k = 0; k < 4; k++) {
            types[t].colour[k] = (unsigned char)cases[4 * t + k][0];
            types[t].fade[k] = (signed char)cases[4 * t + k][1];
        }
        RoostSpawn(high, rest, &types[t]);
    }
    std::vector<RoostParticle*> active = Active();
    ASSERT_EQ(active.size(), types.size());
    for (int tick = 1; tick <= 3; tick++) {
        RoostUpdate();
        for (size_t t = 0; t < types.size(); t++) {
            const Billboard* board = BillboardAt(active[types.size() - 1 - t]->billboard);
            for (int k = 0; k < 4; k++) {
                int expected = cases[4 * t + k][0];
                for (int i = 0; i < tick; i++)
                    expected = std::clamp(expected + cases[4 * t + k][1], 0, 255);
                EXPECT_EQ(board->tint[k], expected) << tick << " " << cases[4 * t + k][0] << " " << cases[4 * t + k][1];
            }
        }
    }
}

TEST_F(RoostTest, PoolExhaustsAndResets)
{
    RoostType* type = Roost(0, 1, 1.0f);
    float p[3] = {1, 100, 1}, v[3] = {0, 0, 0};
    for (int i = 0; i < RoostPoolSize + 5; i++)
        RoostSpawn(p, v, type);
    EXPECT_EQ(Active().size(), (size_t)RoostPoolSize);
    EXPECT_EQ(RoostPool.free, nullptr);
    EXPECT_EQ(RoostPool.active, &RoostPool.particles[RoostPoolSize - 1]);  // newest first
    RoostPoolReset();
    EXPECT_TRUE(Active().empty());
    int i = 0;
    for (RoostParticle* q = RoostPool.free; q; q = q->next, i++) {
        ASSERT_EQ(q, &RoostPool.particles[i]);
    }
    EXPECT_EQ(i, RoostPoolSize);
    for (int b = 0; b < RoostPoolSize; b++) {
        ASSERT_EQ(BillboardAt(b)->texture, 0u);
    }
}

// Landed particles go back to the free list in the order a walk down the
// newest-first active list meets them, so the same particle and billboard
// are reused next; checked against that walk while spawns and landings mix.
TEST_F(RoostTest, FreedInActiveListOrder)
{
    RoostType* type = Roost(0, 1, 1.0f);
    std::vector<RoostParticle*> active, free;
    for (RoostParticle* q = RoostPool.free; q; q = q->next)
        free.push_back(q);
    int landings = 0;
    uint32_t seed = 7;
    auto next = [&seed](float scale) {
        seed = seed * 1664525u + 1013904223u;
        return (float)(seed >> 8) * 0x1p-24f * scale;
    };
    for (int tick = 0; tick < 80; tick++) {
        for (int k = (int)next(9.0f); k > 0; k--) {
            float p[3] = {next(40.0f), 0.05f + next(3.0f), next(40.0f)}, v[3] = {0, -next(12.0f), 0};
            RoostSpawn(p, v, type);
            active.insert(active.begin(), free.front());
            free.erase(free.begin());
        }
        RoostUpdate();
        std::vector<RoostParticle*> kept;
        for (RoostParticle* q : active)
            if (q->live)
                kept.push_back(q);
            else {
                free.insert(free.begin(), q);
                landings++;
            }
        active = kept;
        ASSERT_EQ(Active(), active) << tick;
        std::vector<RoostParticle*> list;
        for (RoostParticle* q = RoostPool.free; q; q = q->next)
            list.push_back(q);
        ASSERT_EQ(list, free) << tick;
        for (size_t i = 0; i < active.size(); i++)
            ASSERT_EQ(active[i]->prev, i == 0 ? nullptr : active[i - 1]) << tick;
    }
    EXPECT_GT(landings, 150);
    EXPECT_GT(active.size(), 5u);
}

// The draws in their fixed order: any change moves every peer's dirt.
TEST_F(RoostTest, GoldenParticlesForOneSeed)
{
    RoostType* roost = Roost(0, 1, 1.5f);
    roost->randomize = 2.0f;
    roost->vscale = 0.75f;
    RoostType* splash = Roost(1, 2, 2.0f);
    splash->randomize = 1.0f;
    Touch(&bike->rearWheel, -3, -25);
    RaceClock.tick = 3;
    WheelRoost(&bike->rearWheel, 1, 2, 2 * (float)M_PI);
    // Newest first: the splash's two (45 degrees to either side), then the
    // roost from the rim behind the contact.
    const float golden[][6] = {
        {19.991714f, 0.008286f, 26.000000f, -1.997255f, 2.251127f, 0.384062f},
        {20.000000f, 0.000000f, 26.000000f, 0.127590f, 0.140435f, -0.010418f},
        {20.000000f, 0.196801f, 26.627878f, 0.738215f, 11.714317f, 14.059807f},
    };
    std::vector<RoostParticle*> active = Active();
    ASSERT_EQ(active.size(), std::size(golden));
    for (size_t i = 0; i < active.size(); i++) {
        RoostFlight flight = RoostParticleFlight(active[i]);
        ExpectVec(flight.position, golden[i][0], golden[i][1], golden[i][2], 2e-6f);
        ExpectVec(flight.velocity, golden[i][3], golden[i][4], golden[i][5], 2e-5f);
        EXPECT_EQ(active[i]->type, i < 2 ? splash : roost);
    }
}

// A full pool drops what the wheel throws, but every dropped particle
// still makes its draws: the generator must end where a roomy pool leaves
// it, and what did fit must be the roomy pool's first spawns.
TEST_F(RoostTest, FullPoolDrawsAsIfItHadRoom)
{
    RoostType* roost = Roost(0, 1, 2.5f);
    roost->randomize = 2.0f;
    RoostType* splash = Roost(1, 2, 3.0f);
    splash->randomize = 1.0f;
    Roost(2, 1, 2.0f);
    Touch(&bike->rearWheel, -3, -25);
    RaceClock.tick = 5;
    auto emit = [&](int room) {
        RoostPoolReset();
        float p[3] = {1, 100, 1}, v[3] = {0, 0, 0};
        for (int i = 0; i < RoostPoolSize - room; i++)
            RoostSpawn(p, v, roost);
        RandomSeed(99);
        WheelRoost(&bike->rearWheel, 1, 10, 2 * (float)M_PI);
        std::vector<RoostFlight> spawned;
        for (RoostParticle* q : Active())
            if (q->sequence >= (uint64_t)(RoostPoolSize - room))
                spawned.insert(spawned.begin(), RoostParticleFlight(q));
        return std::pair{spawned, RandomState};
    };
    auto [all, state] = emit(RoostPoolSize);
    ASSERT_GE(all.size(), 7u);
    for (int room : {0, 1, 3, 4, 6}) {
        auto [some, after] = emit(room);
        ASSERT_EQ(some.size(), (size_t)room);
        EXPECT_EQ(after.index, state.index) << room;
        EXPECT_TRUE(std::equal(std::begin(after.words), std::end(after.words), std::begin(state.words))) << room;
        for (size_t i = 0; i < some.size(); i++)
            for (int k = 0; k < 3; k++) {
                EXPECT_EQ(some[i].position[k], all[i].position[k]) << room << " " << i;
                EXPECT_EQ(some[i].velocity[k], all[i].velocity[k]) << room << " " << i;
            }
    }
}
