// The roost particle pool: spawning, flight and the free list.
#include "bike/physics_world.h"
#include "bike/roost.h"
#include "terrain/terrain.h"
#include "terrain/terrain_heights.h"
#include "track/track_objects.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>

RoostPoolState RoostPool = [] {
    RoostPoolState pool{};
    for (int i = 0; i < RoostPoolSize; i++) {
        pool.particles[i].billboard = -1;
        pool.particles[i].next = i + 1 < RoostPoolSize ? &pool.particles[i + 1] : nullptr;
    }
    pool.free = &pool.particles[0];
    return pool;
}();

namespace {

Billboard* ParticleBillboard(const RoostParticle* particle)
{
    int i = particle->billboard;
    return i >= 0 && i < Billboards.count ? BillboardAt(i) : nullptr;
}

void RoostLiveFlip(const RoostParticle* particle)
{
    size_t i = (size_t)(particle - RoostPool.particles);
    RoostPool.liveBits[i / 64] ^= (uint64_t)1 << (i % 64);
}

bool Finite(const float v[3]) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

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
    for (int i = 0; i < RoostPoolSize; i++)
        RoostPool.particles[i].billboard = first + i;
}

void RoostSpawn(const float position[3], const float velocity[3], const RoostType* type)
{
    RoostParticle* particle = RoostPool.free;
    if (!particle)
        return;
    RoostPool.free = particle->next;
    particle->type = type;
    particle->live = 1;
    RoostLiveFlip(particle);
    for (int k = 0; k < 3; k++) {
        particle->position[k] = position[k];
        particle->velocity[k] = velocity[k];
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

// One tick of a particle's flight; 0 once it has gone non-finite.
bool RoostParticleMove(RoostParticle* particle, float h)
{
    const RoostType* type = particle->type;
    float* p = particle->position;
    float* v = particle->velocity;
    for (int k = 0; k < 3; k++)
        p[k] += v[k] * h;
    float drag = h * type->drag;
    for (int k = 0; k < 3; k++)
        v[k] -= v[k] * drag;
    v[1] -= 32.0f * h;
    if (Billboard* billboard = ParticleBillboard(particle)) {
        billboard->x = p[0];
        billboard->y = p[1];
        billboard->z = p[2];
        billboard->size += h * type->grow;
        for (int k = 0; k < 4; k++)
            billboard->tint[k] = (unsigned char)std::clamp(billboard->tint[k] + type->fade[k], 0, 255);
    }
    return Finite(p) && Finite(v);
}

void RoostParticleHide(const RoostParticle* particle)
{
    if (Billboard* billboard = ParticleBillboard(particle))
        billboard->texture = 0;
}

}  // namespace

void RoostUpdate()
{
    float h = (float)TickSeconds;
    // The particles move in array order, which memory reads ahead of, found
    // by their live bits; the list, scattered by the pool's reuse, is never
    // walked. The falling ones
    // then ask for their ground heights all at once, which lets memory
    // fetch the scattered samples side by side. A particle gone non-finite
    // never falls below the ground.
    RoostParticle* landed[RoostPoolSize];
    RoostParticle* falling[RoostPoolSize];
    float fallingX[RoostPoolSize], fallingZ[RoostPoolSize];
    double ground[RoostPoolSize];
    int n = 0, f = 0;
    for (size_t word = 0; word < std::size(RoostPool.liveBits); word++)
        for (uint64_t bits = RoostPool.liveBits[word]; bits; bits &= bits - 1) {
            RoostParticle* particle = &RoostPool.particles[64 * word + (size_t)std::countr_zero(bits)];
            if (!RoostParticleMove(particle, h)) {
                RoostParticleHide(particle);
                landed[n++] = particle;
            } else if (particle->velocity[1] < 0) {
                falling[f] = particle;
                fallingX[f] = particle->position[0];
                fallingZ[f] = particle->position[2];
                f++;
            }
        }
    TerrainHeightsAt(ActiveTerrain, f, fallingX, fallingZ, ground);
    for (int k = 0; k < f; k++)
        if (falling[k]->position[1] < ground[k]) {
            RoostParticleHide(falling[k]);
            landed[n++] = falling[k];
        }
    // Freed newest first, as a walk down the active list would meet them,
    // so the free list hands out the same particles in the same order.
    std::sort(landed, landed + n,
              [](const RoostParticle* a, const RoostParticle* b) { return a->sequence > b->sequence; });
    for (int k = 0; k < n; k++) {
        RoostParticle* particle = landed[k];
        particle->live = 0;
        RoostLiveFlip(particle);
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
