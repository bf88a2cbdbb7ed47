// Emitting roost and splash from a bike's wheels, with the shared
// generator's draws in a fixed order so every peer throws the same dirt.
#include "bike/bike.h"
#include "bike/contact_vector.h"
#include "bike/dirt_values.h"
#include "bike/physics_world.h"
#include "bike/roost.h"
#include "bike/wheel_contact.h"
#include "common/random.h"
#include "common/unit_math.h"
#include "terrain/terrain.h"
#include "track/race_values.h"

#include <algorithm>
#include <cmath>

namespace {

float U31() { return (float)(RandomNext() & 0x7fffffff) * 0x1p-31f; }
float U24() { return (float)(RandomNext() & 0xffffff) * 0x1p-24f; }

ContactVec Jitter(ContactVec v, float randomize)
{
    v.x += randomize * (U24() - 0.5f);
    v.y += randomize * (U24() - 0.5f);
    v.z += randomize * (U24() - 0.5f);
    return v;
}

// Rodrigues: p turned by angle about the unit axis.
ContactVec Turn(ContactVec p, ContactVec axis, float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    return p * c + ContactCross(axis, p) * s + axis * (ContactDot(axis, p) * (1.0f - c));
}

// What a particle the full pool drops still costs: its four draws (the
// angle or speed, and the jitter), so the generator runs on as it would.
// Nothing else a dropped particle works out is kept, and no spawn frees
// a particle, so the pool stays full for the rest of the emit.
constexpr int DrawsPerParticle = 4;

void DropParticles(int count)
{
    for (int i = 0; i < DrawsPerParticle * count; i++)
        RandomNext();
}

void Spawn(ContactVec position, ContactVec velocity, const RoostType* type)
{
    float p[3], v[3];
    ContactVecStore(position, p);
    ContactVecStore(velocity, v);
    RoostSpawn(p, v, type);
}

void Splash(const RoostType* type, int emitted, ContactVec contact, ContactVec normal, ContactVec bodyVelocity)
{
    float h = (float)TickSeconds;
    ContactVec along = bodyVelocity - normal * ContactDot(bodyVelocity, normal);
    float s = ContactLength(along);
    ContactVec launch[2] = {{0, 0, 0}, {0, 0, 0}};
    // Without tangential speed there is no side to throw to.
    if (s > 0.0f) {
        ContactVec b = ContactCross(normal, along / s);
        launch[0] = (b + normal) * (s / std::sqrt(2.0f));
        launch[1] = (normal - b) * (s / std::sqrt(2.0f));
    }
    for (int i = 0; i < emitted; i++) {
        if (!RoostPool.free) {
            DropParticles(emitted - i);
            return;
        }
        ContactVec velocity = launch[(RaceClock.tick ^ i) & 1];
        ContactVec position = contact + velocity * ((float)i * h / (float)emitted);
        velocity = Jitter(velocity, type->randomize);
        velocity = velocity * (type->vscale * U31());
        Spawn(position, velocity, type);
    }
}

float SpreadAngle(const RoostType* type, float spinSquared)
{
    float slow = type->slowSpeed * type->slowSpeed, fast = type->fastSpeed * type->fastSpeed;
    // Equal speeds make the ramp a step.
    float u = fast != slow ? std::clamp((spinSquared - slow) / (fast - slow), 0.0f, 1.0f)
                           : (spinSquared >= slow ? 1.0f : 0.0f);
    return type->slowAngle + (type->fastAngle - type->slowAngle) * u;
}

// The wheel body's state the emit reads, read only once a particle can be
// kept: the bodies are cold by the time the emit runs.
struct WheelMotion {
    ContactVec centre, velocity, axle, spin;
};

WheelMotion WheelMotionOf(dBodyID body)
{
    const dReal* m = dBodyGetRotation(body);
    return {ContactVecAt(dBodyGetPosition(body)), ContactVecAt(dBodyGetLinearVel(body)),
            {(float)m[0], (float)m[4], (float)m[8]}, ContactVecAt(dBodyGetAngularVel(body))};
}

}  // namespace

void BikeRoost(Bike* bike, int local)
{
    int n = RoostFrequency / 100;
    int rem = RoostFrequency - 100 * n;
    if ((RandomNext() % 100) < (uint32_t)rem)
        n++;
    if (n != 0) {
        WheelRoost(&bike->frontWheel, local, n, Pi / 8.0f);
        WheelRoost(&bike->rearWheel, local, n, 2.0f * Pi);
    }
}

void WheelRoost(BikeWheel* wheel, int local, int countLimit, float spreadLimit)
{
    const Terrain* terrain = ActiveTerrain;
    dBodyID body = wheel->body;
    if (!local) {
        if (!WheelTerrainProbe(terrain, wheel, wheel->contactPoint, wheel->contactNormal, &wheel->contactDepth)) {
            wheel->contactDepth = 0.0f;
            return;
        }
        dVector3 pointVelocity;
        dBodyGetPointVel(body, wheel->contactPoint[0], wheel->contactPoint[1], wheel->contactPoint[2], pointVelocity);
        ContactVecStore(ContactVecAt(pointVelocity), wheel->contactPointVelocity);
    }
    if (!(wheel->contactDepth > 0.0f))
        return;
    int tile = TileAt(terrain, wheel->contactPoint[0], wheel->contactPoint[2]);
    const RoostType* types = terrain->roostTypes[tile];
    if (types[0].type == 0)
        return;

    float h = (float)TickSeconds;
    ContactVec contact = ContactVecAt(wheel->contactPoint), normal = ContactVecAt(wheel->contactNormal);
    ContactVec pointVelocity = ContactVecAt(wheel->contactPointVelocity);
    float slipSquared = ContactLengthSquared(pointVelocity);
    WheelMotion motion;
    bool motionRead = false;

    for (int t = 0; t < TerrainRoostTypes && types[t].type != 0; t++) {
        const RoostType* type = &types[t];
        float whole = std::floor(type->count);
        int count = (int)whole + (U31() < type->count - whole ? 1 : 0);
        int emitted = std::min(count, countLimit);
        bool throws = type->type == 2 || (type->type == 1 && type->slipThreshold * type->slipThreshold <= slipSquared);
        if (!throws)
            continue;
        if (!RoostPool.free) {
            DropParticles(emitted);
            continue;
        }
        if (!motionRead) {
            motion = WheelMotionOf(body);
            motionRead = true;
        }
        const ContactVec& centre = motion.centre;
        const ContactVec& velocity = motion.velocity;
        if (type->type == 2) {
            Splash(type, emitted, contact, normal, velocity);
            continue;
        }
        float spread = Pi / 64.0f;
        if (ContactDot(velocity, pointVelocity) < 0.0f)
            spread = std::min(SpreadAngle(type, ContactLengthSquared(motion.spin)), spreadLimit);
        for (int i = 0; i < emitted; i++) {
            if (!RoostPool.free) {
                DropParticles(emitted - i);
                break;
            }
            float theta = U24() * spread;
            ContactVec from = centre + Turn(contact - centre, motion.axle, -theta);
            dVector3 fromVelocity;
            dBodyGetPointVel(body, from.x, from.y, from.z, fromVelocity);
            ContactVec v = ContactVecAt(fromVelocity);
            ContactVec position = from + v * ((float)i * h / (float)emitted);
            Spawn(position, Jitter(v, type->randomize) * type->vscale, type);
        }
    }
}
