// The roost particle pool: spawning, flight and the free list.
#include "bike/physics_world.h"
#include "bike/roost.h"
#include "terrain/terrain.h"
#include "terrain/terrain_heights.h"
#include "track/track_objects.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

static_assert(RoostPoolSize % 4 == 0);

RoostPoolState RoostPool = [] {
    RoostPoolState pool{};
    for (int i = 0; i < RoostPoolSize; i++) {
        pool.particles[i].billboard = -1;
        pool.particles[i].next = i + 1 < RoostPoolSize ? &pool.particles[i + 1] : nullptr;
    }
    pool.free = &pool.particles[0];
    pool.firstBillboard = -1;
    return pool;
}();

namespace {

Billboard* ParticleBillboard(const RoostParticle* particle)
{
    int i = particle->billboard;
    return i >= 0 && i < Billboards.count ? BillboardAt(i) : nullptr;
}

size_t ParticleIndex(const RoostParticle* particle) { return (size_t)(particle - RoostPool.particles); }

void RoostLiveFlip(size_t i) { RoostPool.liveBits[i / 64] ^= (uint64_t)1 << (i % 64); }

}  // namespace

void RoostPoolReset()
{
    RoostPool.active = nullptr;
    RoostPool.spawned = 0;
    for (uint64_t& bits : RoostPool.liveBits)
        bits = 0;
    for (int i = 0; i < RoostPoolSize; i++) {
        RoostParticle* particle = &RoostPool.particles[i];
        particle->next = i + 1 < RoostPoolSize ? particle + 1 : nullptr;
        particle->prev = nullptr;
        particle->live = 0;
        if (Billboard* billboard = ParticleBillboard(particle))
            billboard->texture = 0;
    }
    RoostPool.free = &RoostPool.particles[0];
}

void RoostPoolTakeBillboards(int first)
{
    RoostPool.firstBillboard = first >= 0 ? first : -1;
    for (int i = 0; i < RoostPoolSize; i++)
        RoostPool.particles[i].billboard = first >= 0 ? first + i : -1;
}

RoostFlight RoostParticleFlight(const RoostParticle* particle)
{
    size_t i = ParticleIndex(particle);
    RoostFlight flight;
    for (int k = 0; k < 3; k++) {
        flight.position[k] = RoostPool.flight.position[k][i];
        flight.velocity[k] = RoostPool.flight.velocity[k][i];
    }
    return flight;
}

void RoostSpawn(const float position[3], const float velocity[3], const RoostType* type)
{
    RoostParticle* particle = RoostPool.free;
    if (!particle)
        return;
    RoostPool.free = particle->next;
    particle->type = type;
    particle->live = 1;
    size_t i = ParticleIndex(particle);
    RoostLiveFlip(i);
    RoostFlightColumns& flight = RoostPool.flight;
    for (int k = 0; k < 3; k++) {
        flight.position[k][i] = position[k];
        flight.velocity[k][i] = velocity[k];
    }
    flight.drag[i] = type->drag;
    flight.grow[i] = type->grow;
    flight.size[i] = type->size;
    for (int k = 0; k < 4; k++) {
        flight.tint[i][k] = type->colour[k];
        int fade = type->fade[k];
        flight.fadeUp[i][k] = (unsigned char)(fade > 0 ? fade : 0);
        flight.fadeDown[i][k] = (unsigned char)(fade < 0 ? -fade : 0);
    }
    if (Billboard* billboard = ParticleBillboard(particle)) {
        billboard->x = position[0];
        billboard->y = position[1];
        billboard->z = position[2];
        billboard->size = type->size;
        billboard->texture = type->texture;
        for (int k = 0; k < 4; k++)
            billboard->tint[k] = type->colour[k];
    }
    particle->sequence = RoostPool.spawned++;
    particle->prev = nullptr;
    particle->next = RoostPool.active;
    if (particle->next)
        particle->next->prev = particle;
    RoostPool.active = particle;
}

namespace {

// Four lanes of the vector unit; each lane rounds as plain float
// arithmetic does.
typedef float RoostLanes __attribute__((vector_size(16)));
typedef int32_t RoostLaneBits __attribute__((vector_size(16)));
// The same four particles' tints, a byte each.
typedef unsigned char RoostTintLanes __attribute__((vector_size(16)));

RoostLanes RoostLanesAt(const float* column)
{
    RoostLanes lanes;
    std::memcpy(&lanes, column, sizeof lanes);
    return lanes;
}

void RoostLanesStore(float* column, RoostLanes lanes) { std::memcpy(column, &lanes, sizeof lanes); }

RoostTintLanes RoostTintLanesAt(const unsigned char (*column)[4])
{
    RoostTintLanes lanes;
    std::memcpy(&lanes, column, sizeof lanes);
    return lanes;
}

// clamp(tint + fade, 0, 255), the fade split into up and down (one of
// them 0): a sum that wraps comes out below the tint, a difference that
// wraps above it.
RoostTintLanes RoostTintFade(RoostTintLanes tint, RoostTintLanes up, RoostTintLanes down)
{
    RoostTintLanes raised = tint + up;
    raised |= (RoostTintLanes)(raised < tint);
    RoostTintLanes lowered = raised - down;
    return lowered & ~(RoostTintLanes)(lowered > raised);
}

// x - x is 0 for a finite x, NaN for an infinite or NaN one.
RoostLaneBits RoostLanesFinite(RoostLanes lanes) { return lanes - lanes == 0.0f; }

// All ones in the lanes of the four particles from first that are live.
RoostLaneBits RoostLiveLanes(size_t first)
{
    alignas(16) static constexpr int32_t Lanes[16][4] = {
        {0, 0, 0, 0},   {-1, 0, 0, 0},   {0, -1, 0, 0},   {-1, -1, 0, 0},   {0, 0, -1, 0},   {-1, 0, -1, 0},
        {0, -1, -1, 0}, {-1, -1, -1, 0}, {0, 0, 0, -1},   {-1, 0, 0, -1},   {0, -1, 0, -1},  {-1, -1, 0, -1},
        {0, 0, -1, -1}, {-1, 0, -1, -1}, {0, -1, -1, -1}, {-1, -1, -1, -1},
    };
    RoostLaneBits lanes;
    std::memcpy(&lanes, Lanes[RoostPool.liveBits[first / 64] >> (first % 64) & 15], sizeof lanes);
    return lanes;
}

// How a tick's flight leaves a particle.
enum RoostFate : int32_t { RoostFlying = 0, RoostFalling = 1, RoostLost = 2 };

// One tick of flight for the live particles below count, four at a time.
// Each lane is the one-particle arithmetic in its order: p += v h, then
// v -= v (h drag), then v[1] -= 32 h; the size grows by h grow. A free
// particle's lanes take a step, gravity and fade of 0, which leave its
// finite values as they are (the rest may turn NaN: free ones are never
// read).
void RoostFlightMove(size_t count, float h, int32_t* fates)
{
    RoostFlightColumns& flight = RoostPool.flight;
    float g = PhysicsGravity * h;
    RoostLanes everyStep = {h, h, h, h}, everyGravity = {g, g, g, g};
    for (size_t i = 0; i < count; i += 4) {
        RoostLaneBits live = RoostLiveLanes(i);
        RoostLanes step = (RoostLanes)((RoostLaneBits)everyStep & live);
        RoostLanes gravity = (RoostLanes)((RoostLaneBits)everyGravity & live);
        RoostLanes drag = step * RoostLanesAt(&flight.drag[i]);
        RoostLaneBits finite = live;
        RoostLanes fall{};
        for (int k = 0; k < 3; k++) {
            RoostLanes p = RoostLanesAt(&flight.position[k][i]);
            RoostLanes v = RoostLanesAt(&flight.velocity[k][i]);
            p += v * step;
            v -= v * drag;
            if (k == 1) {
                v -= gravity;
                fall = v;
            }
            finite &= RoostLanesFinite(p) & RoostLanesFinite(v);
            RoostLanesStore(&flight.position[k][i], p);
            RoostLanesStore(&flight.velocity[k][i], v);
        }
        RoostLanesStore(&flight.size[i], RoostLanesAt(&flight.size[i]) + step * RoostLanesAt(&flight.grow[i]));
        RoostTintLanes liveBytes = (RoostTintLanes)live;
        RoostTintLanes up = RoostTintLanesAt(&flight.fadeUp[i]) & liveBytes;
        RoostTintLanes down = RoostTintLanesAt(&flight.fadeDown[i]) & liveBytes;
        RoostTintLanes tint = RoostTintFade(RoostTintLanesAt(&flight.tint[i]), up, down);
        std::memcpy(&flight.tint[i], &tint, sizeof tint);
        RoostLaneBits fate = (finite & (fall < 0.0f) & (int32_t)RoostFalling) | (~finite & (int32_t)RoostLost);
        std::memcpy(&fates[i], &fate, sizeof fate);
    }
}

// Past the last live particle, a whole number of lane groups.
size_t RoostLiveExtent()
{
    for (size_t word = std::size(RoostPool.liveBits); word > 0; word--)
        if (uint64_t bits = RoostPool.liveBits[word - 1]) {
            size_t end = 64 * (word - 1) + 64 - (size_t)std::countl_zero(bits);
            return (end + 3) / 4 * 4;
        }
    return 0;
}

// Writes only: the billboard shows what the columns hold.
void RoostBillboardShow(Billboard* billboard, size_t i, float x, float y, float z)
{
    billboard->x = x;
    billboard->y = y;
    billboard->z = z;
    billboard->size = RoostPool.flight.size[i];
    std::memcpy(billboard->tint, RoostPool.flight.tint[i], sizeof billboard->tint);
}

}  // namespace

void RoostUpdate()
{
    float h = (float)TickSeconds;
    size_t extent = RoostLiveExtent();
    alignas(16) int32_t fates[RoostPoolSize];
    RoostFlightMove(extent, h, fates);
    // The billboards follow, in array order, which memory reads ahead of.
    // The falling particles then ask for their ground heights all at once,
    // four at a time. A particle gone non-finite never falls below the
    // ground.
    const RoostFlightColumns& flight = RoostPool.flight;
    int first = RoostPool.firstBillboard;
    Billboard* billboards = first >= 0 && first < Billboards.count ? BillboardAt(first) : nullptr;
    size_t billboarded = billboards ? std::min((size_t)(Billboards.count - first), (size_t)RoostPoolSize) : 0;
    int32_t landed[RoostPoolSize], falling[RoostPoolSize];
    float fallingX[RoostPoolSize], fallingY[RoostPoolSize], fallingZ[RoostPoolSize];
    double ground[RoostPoolSize];
    int n = 0, f = 0;
    for (size_t word = 0; word < std::size(RoostPool.liveBits); word++)
        for (uint64_t bits = RoostPool.liveBits[word]; bits; bits &= bits - 1) {
            size_t i = 64 * word + (size_t)std::countr_zero(bits);
            float x = flight.position[0][i], y = flight.position[1][i], z = flight.position[2][i];
            if (i < billboarded)
                RoostBillboardShow(billboards + i, i, x, y, z);
            // Written always and counted only when falling: which ones fall
            // is as good as random from one particle to the next.
            falling[f] = (int32_t)i;
            fallingX[f] = x;
            fallingY[f] = y;
            fallingZ[f] = z;
            f += fates[i] == RoostFalling;
            if (fates[i] == RoostLost)
                landed[n++] = (int32_t)i;
        }
    TerrainHeightsAt(ActiveTerrain, f, fallingX, fallingZ, ground);
    for (int k = 0; k < f; k++) {
        landed[n] = falling[k];  // likewise
        n += fallingY[k] < ground[k];
    }
    // Freed newest first, as a walk down the active list would meet them,
    // so the free list hands out the same particles in the same order.
    const RoostParticle* particles = RoostPool.particles;
    std::sort(landed, landed + n,
              [particles](int32_t a, int32_t b) { return particles[a].sequence > particles[b].sequence; });
    for (int k = 0; k < n; k++) {
        RoostParticle* particle = &RoostPool.particles[landed[k]];
        if (Billboard* billboard = ParticleBillboard(particle))
            billboard->texture = 0;
        particle->live = 0;
        RoostLiveFlip((size_t)landed[k]);
        if (particle->prev)
            particle->prev->next = particle->next;
        else
            RoostPool.active = particle->next;
        if (particle->next)
            particle->next->prev = particle->prev;
        particle->next = RoostPool.free;
        RoostPool.free = particle;
    }
}
