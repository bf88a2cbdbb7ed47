// Roost: the dirt a spinning or sliding wheel throws up, and splash, what
// it throws sideways on wet tiles. A fixed pool of particles, each with a
// billboard of its own for as long as a track is loaded.
#pragma once

#include <cstdint>

struct Bike;
struct BikeWheel;
struct RoostType;

constexpr int RoostPoolSize = 2000;  // a multiple of 4: the flight moves four at a time

struct RoostParticle {
    int32_t billboard;  // into the track's billboards; -1 for none
    int32_t live;       // 1 while on the active list
    const RoostType* type;
    RoostParticle* next;
    RoostParticle* prev;  // the next newer on the active list; null at its head
    uint64_t sequence;    // spawn number: the active list runs in falling sequence
};

// What a tick's flight reads and writes, particle i at [i] of each column,
// so the move is plain element-wise arithmetic four particles at a time.
// Drag, grow and fade are the particle's type's, copied in at its spawn,
// the fade split into its rise and its fall; size and tint are what its
// billboard shows.
struct RoostFlightColumns {
    alignas(16) float position[3][RoostPoolSize];
    alignas(16) float velocity[3][RoostPoolSize];
    alignas(16) float drag[RoostPoolSize];
    alignas(16) float grow[RoostPoolSize];
    alignas(16) float size[RoostPoolSize];
    alignas(16) unsigned char tint[RoostPoolSize][4];
    alignas(16) unsigned char fadeUp[RoostPoolSize][4];
    alignas(16) unsigned char fadeDown[RoostPoolSize][4];
};

struct RoostPoolState {
    RoostParticle particles[RoostPoolSize];
    RoostFlightColumns flight;
    RoostParticle* active;  // newest first
    RoostParticle* free;
    uint64_t spawned;  // particles spawned so far
    uint64_t liveBits[(RoostPoolSize + 63) / 64];  // bit i: particles[i].live
    int32_t firstBillboard;  // particles[i].billboard is this + i; -1 for none
};
extern RoostPoolState RoostPool;

// Empties the active list, links every particle into the free list in
// array order and hides their billboards. Race start calls it.
void RoostPoolReset();
// Particle i draws with billboard first + i from now on; none when first
// is negative (the track's own billboards are below the roost's).
void RoostPoolTakeBillboards(int first);

struct RoostFlight {
    float position[3];
    float velocity[3];
};
// A particle's place and speed, read out of the columns.
RoostFlight RoostParticleFlight(const RoostParticle* particle);

// One tick of a bike's two wheels, before the world step; local is 0 for
// remote and replayed bikes, whose contacts are probed here.
void BikeRoost(Bike* bike, int local);
void WheelRoost(BikeWheel* wheel, int local, int countLimit, float spreadLimit);
// Nothing when the pool is exhausted.
void RoostSpawn(const float position[3], const float velocity[3], const RoostType* type);
// Moves, grows and fades every active particle; frees those that fell
// back below the ground. Once per tick after the bikes have been stepped.
void RoostUpdate();
