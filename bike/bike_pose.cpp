// Putting a whole bike somewhere: its start pose with the riding state
// cleared, moves and turns, switching it on and off in the world, dead
// reckoning for late remote updates, and velocities kept through a step.
#include "bike/bike.h"

#include "bike/physics_world.h"
#include "terrain/terrain.h"

#include <cstring>

namespace {

// The bodies in the order they are placed.
constexpr BikeBody PlacementOrder[BikeBodyCount] = {ForkUpperBody,  ForkLowerBody, SwingarmBody, FrameBody,
                                                    FrontWheelBody, RearWheelBody, RiderBody};

// The result points at three floats inside info and lives only as long as info does. RiderBody
// falls to the default.
const float* StartPosition(const BikeInfo& info, int body)
{
    switch (body) {
    case FrameBody: return info.framePosition;
    case FrontWheelBody: return info.frontWheelCentre;
    case RearWheelBody: return info.rearWheelCentre;
    case ForkUpperBody: return info.steeringHead;
    case ForkLowerBody: return info.forkLowerPosition;
    case SwingarmBody: return info.swingarmPosition;
    default: return info.riderStartPosition;
    }
}

// Records where each body is now, as the base BikeExtrapolate adds its displacement to. Code that
// places the bike calls this last, or the next extrapolation would start from the older spot.
void PositionsRemember(Bike* bike)
{
    for (int k = 0; k < BikeBodyCount; k++) {
        const dReal* p = dBodyGetPosition(bike->bodies[k]);
        for (int i = 0; i < 3; i++)
            bike->lastAppliedPositions[k][i] = (float)p[i];
    }
}

} // namespace

void BikeBodiesToStart(Bike* bike)
{
    dMatrix3 identity;
    dRSetIdentity(identity);
    for (BikeBody k : PlacementOrder) {
        dBodyID body = bike->bodies[k];
        const float* p = StartPosition(bike->parameters, k);
        dBodySetPosition(body, p[0], p[1], p[2]);
        dBodySetRotation(body, identity);
        dBodySetLinearVel(body, 0, 0, 0);
        dBodySetAngularVel(body, 0, 0, 0);
        // ODE keeps accumulated force and torque until the next step, where they would push the
        // freshly placed body.
        dBodySetForce(body, 0, 0, 0);
        dBodySetTorque(body, 0, 0, 0);
    }
}

// The bodies go first, because the seat below is worked out from the frame's new position and
// rotation. Positions are remembered only once the rider is seated.
void BikeResetPose(Bike* bike)
{
    BikeBodiesToStart(bike);

    bike->gateCount = 0;
    bike->gear = 0;
    bike->shiftRequest = 0;
    bike->gateLog.count = 0;
    bike->recordings[0].count = 0;
    bike->recordings[1].count = 0;
    bike->path.count = 0;
    bike->spoiledBits = 0;
    bike->sectionCursor = 0;
    bike->pathIndex = 0;
    bike->progressTick = 0;
    bike->recovery = 0;
    bike->personality = 0;
    bike->engineAngle = 0;
    bike->engineSpeed = 0;
    bike->launchTime = 0;
    bike->throttleLimit = 0;
    bike->throttle = bike->clutch = bike->frontBrake = bike->rearBrake = 0;
    bike->steer = bike->sitDab = bike->footDown = bike->backUp = bike->lean = 0;
    memset(bike->pickedIds, 0, sizeof bike->pickedIds);
    bike->finished = 0;
    bike->collisionTimer = 0;
    bike->downLatch = 0;
    bike->crashTimer = 0;
    memset(bike->riderVelocityHistory, 0, sizeof bike->riderVelocityHistory);
    bike->leanLimitTick = -1000000;
    bike->lastBikeContactTick = -1;
    bike->landingDampingNow = 1.0f;

    // The rider back on the seat, mounted again after a crash.
    dBodyID frame = bike->bodies[FrameBody], rider = bike->bodies[RiderBody];
    const BikeInfo& info = bike->parameters;
    dVector3 seat;
    // Both start positions belong to the unrotated pose, so their difference is the seat in the
    // frame's own axes, which ODE turns into a world point.
    dBodyGetRelPointPos(frame, info.riderStartPosition[0] - info.framePosition[0],
                        info.riderStartPosition[1] - info.framePosition[1],
                        info.riderStartPosition[2] - info.framePosition[2], seat);
    dBodySetPosition(rider, seat[0], seat[1], seat[2]);
    dBodySetRotation(rider, dBodyGetRotation(frame));
    // ODE drops a joint's earlier attachment before making the new one, so this works whether or
    // not the rider was still mounted.
    dJointAttach(bike->joints[RiderMountJoint], rider, frame);

    PositionsRemember(bike);
    memset(bike->jointFeedback, 0, sizeof bike->jointFeedback);
    memset(&bike->ruts, 0, sizeof bike->ruts);
}

void BikeTranslate(Bike* bike, float dx, float dy, float dz)
{
    for (dBodyID body : bike->bodies) {
        const dReal* p = dBodyGetPosition(body);
        dBodySetPosition(body, p[0] + dx, p[1] + dy, p[2] + dz);
    }
    // Dead reckoning starts from here until the first state arrives.
    PositionsRemember(bike);
}

// Turns the bike about the world origin, not its own centre. Positions are multiplied by the
// matrix but orientations are replaced by it, so the bodies must be unrotated beforehand, as
// BikeResetPose leaves them. A quarter turn about y takes a body at (0, 1, 5) to (5, 1, 0).
void BikeRotate(Bike* bike, float axisX, float axisY, float axisZ, float angle)
{
    dMatrix3 r;
    dRFromAxisAndAngle(r, axisX, axisY, axisZ, angle);
    for (dBodyID body : bike->bodies) {
        const dReal* p = dBodyGetPosition(body);
        dVector3 turned;
        dMultiply0_331(turned, r, p);
        dBodySetRotation(body, r);
        dBodySetPosition(body, turned[0], turned[1], turned[2]);
    }
    PositionsRemember(bike);
}

void BikeEnable(Bike* bike)
{
    for (dBodyID body : bike->bodies)
        dBodyEnable(body);
}

// ODE wakes a disabled body that is jointed to an enabled one, so the whole bike is switched off
// together.
void BikeDisable(Bike* bike)
{
    for (dBodyID body : bike->bodies)
        dBodyDisable(body);
}

// Moves every body by the frame's velocity times the elapsed time, starting from
// lastAppliedPositions and not from the current positions. Those are left unchanged, so repeated
// calls do not add up. Rotations and velocities stay.
void BikeExtrapolate(Bike* bike, int ticks)
{
    dBodyID frame = bike->bodies[FrameBody];
    const dReal* v = dBodyGetLinearVel(frame);
    double d[3];
    for (int i = 0; i < 3; i++)
        d[i] = v[i] * ticks * TickSeconds;
    // The bottom of the rear rim, as the frame is turned now, kept above
    // the ground.
    dVector3 down;
    dBodyVectorToWorld(frame, 0, -bike->rearWheel.rimRadius, 0, down);
    const float* base = bike->lastAppliedPositions[FrameBody];
    double q[3];
    for (int i = 0; i < 3; i++)
        q[i] = base[i] + d[i] + down[i];
    double ground = TerrainHeightAt(ActiveTerrain, (float)q[0], (float)q[2]);
    // The correction only lifts. With q[1] at 9.5 and the ground at 10, d[1] gains 0.5 and every
    // body rises by that.
    if (q[1] < ground)
        d[1] += ground - q[1];
    for (int k = 0; k < BikeBodyCount; k++) {
        const float* p = bike->lastAppliedPositions[k];
        dBodySetPosition(bike->bodies[k], p[0] + d[0], p[1] + d[1], p[2] + d[2]);
    }
}

void BikeVelocitiesSave(Bike* bike)
{
    for (int k = 0; k < BikeBodyCount; k++) {
        const dReal* linear = dBodyGetLinearVel(bike->bodies[k]);
        const dReal* angular = dBodyGetAngularVel(bike->bodies[k]);
        for (int i = 0; i < 3; i++) {
            bike->savedLinearVelocities[k][i] = (float)linear[i];
            bike->savedAngularVelocities[k][i] = (float)angular[i];
        }
    }
}

// Puts back velocities only, so positions and rotations reached since BikeVelocitiesSave are kept.
// Each bike holds one saved set, which the next save overwrites.
void BikeVelocitiesRestore(Bike* bike)
{
    for (int k = 0; k < BikeBodyCount; k++) {
        const float* linear = bike->savedLinearVelocities[k];
        const float* angular = bike->savedAngularVelocities[k];
        dBodySetLinearVel(bike->bodies[k], linear[0], linear[1], linear[2]);
        dBodySetAngularVel(bike->bodies[k], angular[0], angular[1], angular[2]);
    }
}
