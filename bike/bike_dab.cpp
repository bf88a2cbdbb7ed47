// The foot-down balance: a dabbing rider pushes the bike back upright,
// and a bike stopped in a race is pivoted round towards where it should
// go.
#include "bike/bike.h"
#include "bike/bike_aim.h"
#include "bike/bike_laps.h"
#include "bike/bike_steer.h"
#include "bike/contact_vector.h"
#include "bike/physics_world.h"
#include "bike/sphere_contact.h"
#include "common/unit_math.h"
#include "terrain/terrain.h"
#include "track/timing_gates.h"

#include <algorithm>
#include <cmath>

namespace {


bool Touches(const BikeWheel& wheel) { return wheel.contactDepth > 0.0f; }

// The turn-around of a stopped bike; 1 when it took the whole tick (no
// balance force then).
bool BikeTurnAround(Bike* bike)
{
    dBodyID frame = bike->bodies[FrameBody];
    const dReal* p = dBodyGetPosition(frame);
    float aim[3];
    BikeAimPoint(bike, aim, 0);
    float tx = aim[0] - (float)p[0], tz = aim[2] - (float)p[2];
    dVector3 z;
    dBodyVectorToWorld(frame, 0, 0, 1, z);
    float hx = (float)z[0], hz = (float)z[2];
    float length = hx * hx + hz * hz;
    if (length <= 1.0f / 1024.0f)
        return false;
    length = std::sqrt(length);
    hx /= length;
    hz /= length;
    float side = hz * tx - hx * tz;
    float along = hx * tx + hz * tz;  // below 0 with the aim point ahead
    float turn = bike->collisionTimer < 0.0f ? Pi : Pi / 2.0f;
    if (side >= 0.0f)
        turn = -turn;
    float limit = 320.0f * bike->totalMass;
    const float up[3] = {0, 1, 0};
    if (along < 0.0f && -0.25f * along > std::fabs(side)) {
        // Nearly facing it: turn only as hard as the angle still asks.
        BodySpinMotor(frame, up, turn, std::fabs(side / (0.25f * along)) * limit);
        return false;
    }
    BodySpinMotor(frame, up, turn, limit);
    float weight = PhysicsGravity * bike->totalMass;
    if (Touches(bike->rearWheel))
        dBodyAddForce(bike->bodies[RearWheelBody], 0, weight, 0);
    if (Touches(bike->frontWheel))
        dBodyAddForce(bike->bodies[FrontWheelBody], 0, weight, 0);
    return true;
}

} // namespace

void BikeDabStep(Bike* bike, const float* leanKnown)
{
    float h = (float)TickSeconds;
    if (bike->crashTimer > 0) {
        bike->footDown = std::min(bike->footDown + 8.0f * h, 1.0f);
        return;
    }
    if (bike->sitDab == 0.0f)
        return;
    dBodyID frame = bike->bodies[FrameBody];
    if (!Touches(bike->frontWheel)) {
        // Airborne front: only with the rider near the ground.
        float centre[3], point[3], normal[3], depth;
        ContactVecStore(ContactVecAt(dBodyGetPosition(bike->bodies[RiderBody])), centre);
        if (!SphereFieldContact(ActiveTerrain, centre, bike->parameters.riderStartPosition[1] + 1.0f, point, normal,
                                &depth))
            return;
    }
    float s2 = ContactLengthSquared(ContactVecAt(dBodyGetLinearVel(frame)));
    float d = bike->maxDabSpeed;
    if (bike->collisionTimer <= -512.0f)
        d = std::max(d, 75.0f);
    if (s2 > d * d)
        return;
    float lean = leanKnown ? *leanKnown : BikeLean(bike);
    if (s2 > 225.0f && !(Touches(bike->frontWheel) && Touches(bike->rearWheel) && std::fabs(lean) >= 0.5890486f))
        return;
    bike->footDown = std::min(bike->footDown + 8.0f * h, 1.0f);
    if ((bike->optionBits & BikeOptionArcadePhysics) || bike->collisionTimer > 0.0f)
        return;

    bool dabWhenStopped = bike->optionBits & BikeOptionDabWhenStopped;
    if (s2 < 25.0f && std::fabs(lean) > Pi / 8.0f && std::fabs(lean) < 1.0995574f && TimingGates.checkpointCount > 0 &&
        bike->gateCount >= 1 && !bike->finished && !BikeFinished(bike) && dabWhenStopped && bike->backUp <= 0.125f &&
        BikeTurnAround(bike))
        return;

    // The balance force towards a lean of pi/8 on the side the bike leans.
    float target = lean >= 0.0f ? -Pi / 8.0f : Pi / 8.0f;
    if (dabWhenStopped && bike->collisionTimer < 0.0f)
        target *= 3.0f;
    if (std::fabs(lean) < Pi / 16.0f)
        target *= std::fabs(lean) * 16.0f / Pi;
    float roll = BikeRollRate(bike);
    float force = 0.0f;
    if (target > 0.0f && target > roll)
        force = -400.0f;
    else if (target < 0.0f && target < roll)
        force = 400.0f;
    if (std::fabs(lean) < Pi / 32.0f)
        force *= std::fabs(lean) * 32.0f / Pi;
    if (bike->backUp < 0.125f) {
        // Below the lean the rider gives up on at this speed, the push
        // comes only as far as he steers into the fall.
        float reach = 1.25f * BikeLeanReach(bike, s2, 32);
        float k = std::clamp((std::fabs(lean) - reach) / 0.25f, 0.0f, 1.0f);
        float steer = target >= 0.0f ? -bike->steer : bike->steer;
        float g = std::clamp(2.0f * (steer - 0.5f), 0.0f, 1.0f);
        force *= k + (1.0f - k) * g;
    }
    if (force == 0.0f)
        return;
    dVector3 y;
    dBodyVectorToWorld(frame, 0, 1, 0, y);
    if (y[1] >= 0.707) {
        dBodyAddForceAtRelPos(frame, 0, std::fabs(force) / 8.0f, 0, 0, 4, 0);
        dBodyAddRelForceAtRelPos(frame, force, 0, 0, 0, 4, 0);
    } else {
        dBodyAddForceAtRelPos(frame, 0, std::fabs(force), 0, 0, 4, 0);
    }
}
