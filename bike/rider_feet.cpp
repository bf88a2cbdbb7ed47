// Placing the rider's feet each tick: on the pegs, down in a dab, or after
// the loose feet of a crash.
#include "bike/rider_feet.h"

#include "bike/bike.h"
#include "bike/body_lean.h"
#include "bike/contact_vector.h"
#include "common/unit_math.h"
#include "terrain/terrain.h"
#include "track/race_values.h"

namespace {

ContactVec BodyPoint(dBodyID body, ContactVec local)
{
    dVector3 out;
    dBodyGetRelPointPos(body, local.x, local.y, local.z, out);
    return ContactVecAt(out);
}

// A dabbing foot's spot on the ground beside its hip.
ContactVec RiderFootGround(ContactVec target)
{
    return {target.x, (float)TerrainHeightAt(ActiveTerrain, target.x, target.z) + 0.125f, target.z};
}

} // namespace

void RiderFootPlace(const Bike* bike, float left[3], float* leftWeight, float right[3], float* rightWeight)
{
    const BikeInfo& info = bike->parameters;
    dBodyID frame = bike->bodies[FrameBody], rider = bike->bodies[RiderBody];
    ContactVec pegL = ContactVecAt(info.leftPeg), pegR = ContactVecAt(info.rightPeg);
    int t = bike->crashTimer;
    if (t > 0) {
        // The pegs the feet leave from drift outward, up and back.
        float f = (float)(t < TicksPerSecond ? t : TicksPerSecond) / (float)TicksPerSecond;
        float spread = 0.5f * Clamp01(2.0f * f - 1.0f), up = 1.75f * Clamp01(2.0f * f), back = Clamp01(1.3333334f * f);
        pegL = pegL + ContactVec{-spread, up, back};
        pegR = pegR + ContactVec{spread, up, back};
    }
    ContactVec footL = BodyPoint(frame, pegL), footR = BodyPoint(frame, pegR);
    float weightL = 0.0f, weightR = 0.0f;
    float k = bike->footDown;
    if (k != 0.0f && t < TicksPerSecond) {
        ContactVec hipL = BodyPoint(rider, ContactVecAt(info.leftHip)), hipR = BodyPoint(rider, ContactVecAt(info.rightHip));
        ContactVec h = hipR - hipL;
        dVector3 forward;
        dBodyVectorToWorld(frame, 0, 0, -1, forward);
        ContactVec fwd = ContactVecAt(forward);
        float lean = BodyLeanAngle(frame);
        float sf = Clamp01(ContactDot(fwd, ContactVecAt(dBodyGetLinearVel(frame))) / 15.0f);
        float lf = Clamp01(std::fabs(lean) * (4 / Pi));
        // Behind the hips when slow, ahead of them when faster, more so
        // the more the bike leans.
        ContactVec o = fwd * ((sf * 1.25f - 0.25f) * lf * 2.5f);
        if (lean > -0.1f) {
            ContactVec ground = RiderFootGround(hipL + h * (0.5f * lf - 0.5f) + o);
            weightL = 1.0f - Clamp01((lean + 0.5f) * 2.5f) * (1.0f - k);
            footL = footL + (ground - footL) * weightL;
        }
        if (lean < 0.1f) {
            ContactVec ground = RiderFootGround(hipR + h * (0.5f - 0.5f * lf) + o);
            weightR = 1.0f - Clamp01((0.5f - lean) * 2.5f) * (1.0f - k);
            footR = footR + (ground - footR) * weightR;
        }
    }
    if (t > 0) {
        long c = 2L * t - TicksPerSecond;
        float f = (float)(c < 1 ? 1 : c > TicksPerSecond ? TicksPerSecond : c) / (float)TicksPerSecond;
        footL = footL + (ContactVecAt(bike->looseFeet[0]) - footL) * f;
        footR = footR + (ContactVecAt(bike->looseFeet[2]) - footR) * f;
        weightL = weightR = 1.0f;
    }
    ContactVecStore(footL, left);
    ContactVecStore(footR, right);
    if (leftWeight)
        *leftWeight = weightL;
    if (rightWeight)
        *rightWeight = weightR;
}
