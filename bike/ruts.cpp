// Queueing and pressing ruts into the terrain.
#include "bike/bike.h"
#include "bike/dirt_values.h"
#include "bike/ruts.h"
#include "bike/wheel_contact.h"
#include "terrain/terrain.h"
#include "terrain/terrain_shade.h"

#include <algorithm>
#include <cmath>

namespace {

float Erosion(const Terrain* terrain, int tile, TerrainErosion value) { return terrain->erosion[tile][(int)value]; }

// Where lower and upper meet the ramp is a step at that value.
float Ramp(float value, float lower, float upper)
{
    // Equal bounds would divide zero by zero or blow up in the line below, so they are handled
    // first.
    if (upper == lower)
        return value > lower ? 1.0f : 0.0f;
    // Values outside the bounds are held at 0 or 1: with bounds 2 and 6, a value of 3 gives 0.25
    // and a value of 9 gives 1.
    return std::clamp((value - lower) / (upper - lower), 0.0f, 1.0f);
}

}  // namespace

// Fills the slot at write first and claims it only by moving write on at the end, so a point that
// turns out too weak is simply overwritten by the next one.
void WheelRutQueue(Bike* bike, const BikeWheel* wheel)
{
    RutRing* ring = &bike->ruts;
    // One slot always stays free, so that read == write can only mean an empty ring. When the ring
    // is full the new point is dropped and the waiting ones are kept. The negated test also turns
    // away a NaN depth.
    if (!(wheel->contactDepth > 0.0f) || (ring->write + 1) % RutRingSize == ring->read)
        return;
    const Terrain* terrain = ActiveTerrain;
    int tile = TileAt(terrain, wheel->contactPoint[0], wheel->contactPoint[2]);
    const dReal* v = dBodyGetLinearVel(wheel->body);
    float speed = (float)std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    float u = Ramp(speed, Erosion(terrain, tile, TerrainErosion::OffSpeed), Erosion(terrain, tile, TerrainErosion::OnSpeed));
    RutPoint* point = &ring->points[ring->write];
    point->x = wheel->contactPoint[0];
    point->z = wheel->contactPoint[2];
    point->forceX = u * (float)wheel->contactFeedback.f1[0];
    point->forceZ = u * (float)wheel->contactFeedback.f1[2];
    float lower = Erosion(terrain, tile, TerrainErosion::Lower);
    float forceSquared = point->forceX * point->forceX + point->forceZ * point->forceZ;
    // The second bound keeps the force above 1/32, because BikeRuts later divides by its length.
    if (forceSquared > lower * lower && forceSquared > 1.0f / 1024.0f)
        ring->write = (ring->write + 1) % RutRingSize;
}

void BikeRuts(Bike* bike)
{
    WheelRutQueue(bike, &bike->frontWheel);
    WheelRutQueue(bike, &bike->rearWheel);
    Terrain* terrain = ActiveTerrain;
    float k = ErodeStrength / 2048.0f;
    RutRing* ring = &bike->ruts;
    const dReal* frame = dBodyGetPosition(bike->bodies[FrameBody]);
    for (int taken = 0; taken < RutsPerTick && ring->read != ring->write; taken++) {
        const RutPoint point = ring->points[ring->read];
        float dx = point.x - (float)frame[0], dz = point.z - (float)frame[2];
        // The point stays at read and blocks those behind it until a later tick, which keeps the
        // digging in queue order.
        if (dx * dx + dz * dz < RutClearanceSquared)
            break;
        int tile = TileAt(terrain, point.x, point.z);
        float force = std::sqrt(point.forceX * point.forceX + point.forceZ * point.forceZ);
        // Taken before the slope test, so a point refused there is gone and not tried again.
        ring->read = (ring->read + 1) % RutRingSize;
        float d = Ramp(force, Erosion(terrain, tile, TerrainErosion::Lower), Erosion(terrain, tile, TerrainErosion::Upper)) *
                  Erosion(terrain, tile, TerrainErosion::Displacement);
        // Steps d against the force: a force of (3, 4) has length 5, so d = 1 moves the heap by
        // (-0.6, -0.8).
        float x2 = point.x - d * point.forceX / force, z2 = point.z - d * point.forceZ / force;
        double rise = TerrainHeightAt(terrain, x2, z2) - TerrainHeightAt(terrain, point.x, point.z);
        // Multiplying by d instead of dividing the rise by it also works when d is 0, and a NaN
        // rise is refused.
        if (!(rise <= d * Erosion(terrain, tile, TerrainErosion::MaxSlope)))
            continue;
        float amount = k * Erosion(terrain, tile, TerrainErosion::Depth);
        float radius = Erosion(terrain, tile, TerrainErosion::Radius);
        TerrainDeform(terrain, point.x, point.z, radius, -amount);
        TerrainDeform(terrain, x2, z2, radius, amount);
    }
}
