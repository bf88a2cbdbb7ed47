// One rider's bike and rider: seven rigid bodies and six joints in the
// physics world, the control inputs, engine and setup state, the gate log,
// the robot's working state, crash state, and the models, shapes and
// textures that draw it. Built by BikeCreate, freed by BikeDestroy, placed
// by the pose operations below. Feet, slugs, pounds-force, seconds,
// radians; y up, -z forward.
#pragma once

#include "bike/bike_info.h"
#include "common/dyn_array.h"

#include <cstdint>
#include <ode/ode.h>

struct ModelPart;
struct ShapeSet;

// Indices into Bike::bodies, in body order.
enum BikeBody : int {
    FrameBody,
    FrontWheelBody,
    RearWheelBody,
    ForkUpperBody,
    ForkLowerBody,
    SwingarmBody,
    RiderBody,
    BikeBodyCount
};

// Where a shape set's spheres lie in its body's frame, as the ground test
// reads them (the source's centres, the set's radii): the box of the
// centres, the largest radius and the largest |centre| + |radius|. set is
// null where none holds (no source, no spheres, a NaN or a huge value).
// Made with the set by SphereSetBoxOf.
struct SphereSetBox {
    const ShapeSet* set;
    float low[3], high[3];
    float radius;
    float extent;  // rounded up
};

// Indices into Bike::joints and Bike::jointFeedback, in joint order.
enum BikeJoint : int {
    FrontAxleJoint,      // hinge, fork lower - front wheel; the front brake is its motor
    RearAxleJoint,       // hinge, swingarm - rear wheel; the rear brake
    SteeringHeadJoint,   // hinge, fork upper - frame, stops at +-pi/4
    ForkJoint,           // slider, fork upper - fork lower; the fork spring
    SwingarmPivotJoint,  // hinge, swingarm - frame; the shock
    RiderMountJoint,     // hinge-2, rider - frame; detached while the rider is off
    BikeJointCount
};

// Filled per tick by the wheel contact test.
struct BikeWheel {
    dBodyID body;
    float spinAxis[3];  // in body coordinates, (1, 0, 0)
    float rimRadius;
    float tyreRadius;
    float contactPoint[3];
    float contactPointVelocity[3];  // of the wheel body at the contact point
    float contactNormal[3];
    float contactDepth;             // 0 or less when the wheel does not touch
    dJointFeedback contactFeedback; // of the wheel's contact joint
};

// A wheel's push into the ground, pressed into the terrain once the bike
// has moved on.
struct RutPoint {
    float x, z;            // contact point
    float forceX, forceZ;  // horizontal push, lbf
};
constexpr int RutRingSize = 1024;
struct RutRing {
    RutPoint points[RutRingSize];
    int32_t read;
    int32_t write;  // empty when equal to read
};

// The riding-assist option byte, BikeOptionBits.
enum BikeOptionBit : uint8_t {
    BikeOptionBit0 = 1,          // steering acts with the front wheel unloaded
    BikeOptionStopWheelies = 6,  // two bits: 2 cuts torque, 4 frees the front brake
    BikeOptionFrontAntilock = 8,
    BikeOptionRearAntilock = 16,
    BikeOptionAutoShift = 32,
    BikeOptionDabWhenStopped = 64,
    BikeOptionArcadePhysics = 128,
};

// The rider number's texture: 128 x 128 RGBA with its MIP chain.
constexpr int BikeNumberPlateSize = 128;
constexpr int BikeNumberPlateBytes = 87381;
constexpr int BikeNumberLength = 7;

struct Bike {
    BikeInfo parameters;  // a private copy of the model's record
    dBodyID bodies[BikeBodyCount];
    dJointID joints[BikeJointCount];
    dJointFeedback jointFeedback[BikeJointCount];  // filled by every world step
    BikeWheel frontWheel;
    BikeWheel rearWheel;

    // Control inputs.
    float throttle;    // 0..1
    float clutch;      // 0..1, 1 engaged
    float frontBrake;  // 0..1
    float rearBrake;   // 0..1
    float steer;       // -1..1
    float sitDab;      // 0..1
    float footDown;    // 0..1, how far the rider's foot is down
    float backUp;      // 0..1
    float lean;        // -1..1, fore and aft
    int32_t gear;          // 0..5; 0 is first gear, there is no neutral
    int32_t shiftRequest;  // -1, 0, +1: the last shift input

    // Engine and drivetrain.
    float engineAngle;    // clutch wind-up in rear-wheel radians, -pi..pi
    float engineSpeed;    // crankshaft rad/s
    float engineInertia;  // slug ft^2
    float finalDrive;     // rear teeth / countershaft teeth

    // Suspension setup in physical units.
    float forkCompressionDamping;
    float forkReboundDamping;
    float forkSpring;
    float forkPreload;
    float forkAirGap;
    float shockCompressionDamping;
    float shockReboundDamping;
    float shockSpring;
    float shockPreload;
    float riderVerticalSpring;   // 0..1
    float riderVerticalDamping;  // 0..1
    float riderForwardSpring;    // 0..1
    float riderForwardDamping;   // 0..1

    int32_t gateCount;
    DynArray gateLog;  // int ticks, -1 for a skipped crossing

    // The robot's working state, owned by the auto pilot.
    DynArray recordings[2];  // line points ridden, one section each
    uint32_t spoiledBits;    // bit k: the rider went down during recording k
    DynArray path;           // line points the robot follows (5 floats: x, y, z, speed, lean)
    int32_t sectionCursor;   // sections for which a line has been appended
    int32_t pathIndex;       // the path point aimed past
    int32_t progressTick;    // race tick at which pathIndex last advanced
    int32_t recovery;        // 0 normal driving, else recovery points left
    int32_t personality;     // index into AutoPilotPersonality; 0 not a robot
    float launchTime;        // start-gate timer, seconds; negative during a blip
    float throttleLimit;
    int32_t leanLimitTick;   // race tick at which the lean was last limited
    int32_t pickedIds[4];    // lines picked for the last sections, cleared by bike contact

    float totalMass;  // of the seven bodies

    // Assist and setup values.
    float rollDamping;
    float leveling;
    float rollLimitFactor;
    float rollLimitAngle;
    float steeringDamping;
    float steeringStrength;
    float maxSteeringForce;
    float directSteering;
    float slowDampingSpeed;
    float slowDampingFactor;
    float landingDampingFalloff;
    float landingDampingFactor;
    float autoClutchRpm;
    float frontBrakeTorque;
    float rearBrakeTorque;
    float maxDabSpeed;
    float fullLockSpeed;
    float restrictedLockSpeed;
    float restrictedLockAngle;

    // What draws it; 0 for anything missing. Shapes are private copies.
    ModelPart* frameModel;
    ShapeSet* frameShape;
    unsigned bikeTexture;
    unsigned bikeNormalMap;
    unsigned bikeSpecularMap;
    ModelPart* forkUpperModel;
    ShapeSet* forkUpperShape;
    ModelPart* forkLowerModel;
    ShapeSet* forkLowerShape;
    ModelPart* swingarmModel;
    ShapeSet* swingarmShape;
    ModelPart* frontWheelModel;
    ShapeSet* frontWheelShape;
    ModelPart* rearWheelModel;
    ShapeSet* rearWheelShape;
    unsigned wheelsTexture;
    unsigned wheelsNormalMap;
    unsigned wheelsSpecularMap;
    ModelPart* helmetModel;
    ModelPart* riderBodyModel;
    ModelPart* riderFirstPersonModel;
    ShapeSet* riderShape;
    SphereSetBox shapeBoxes[BikeBodyCount];  // of each body's set, made with the sets
    unsigned helmetTexture;
    unsigned helmetNormalMap;
    unsigned helmetSpecularMap;
    unsigned ridingGearTexture;
    unsigned ridingGearNormalMap;
    unsigned ridingGearSpecularMap;
    ModelPart* sidePlatesModel;
    ModelPart* frontPlateModel;
    ModelPart* riderPlateModel;
    unsigned numberPlateTexture;

    char number[BikeNumberLength + 1];
    int32_t slot;
    int32_t lastBikeContactTick;  // LastBikeContactTick, -1 after reset
    int32_t downLatch;            // set when the bike is down or stopped
    float landingDampingNow;      // 1 after reset
    int32_t crashTimer;           // CrashTimer: 0 riding, 512 when thrown off, counts down
    float looseFeet[4][3];        // foot A position, velocity, foot B position, velocity
    float riderVelocityHistory[4][3];  // slot = tick mod 4
    int32_t finished;
    float collisionTimer;         // CollisionTimer, ticks, moves toward 0
    float lastAppliedPositions[BikeBodyCount][3];  // the base of dead reckoning
    float savedLinearVelocities[BikeBodyCount][3];
    float savedAngularVelocities[BikeBodyCount][3];
    RutRing ruts;
    uint8_t optionBits;  // BikeOptionBits
};

// Installs the physics library's error, debug and message handlers, so a
// failing assertion reaches the log before the library ends the program,
// then initialises the library. Call once before the world is made.
void PhysicsLibraryInit();
// Between these the library's messages are held, then logged sorted (its
// fatal reports are logged at once). For a step that runs on workers.
void PhysicsMessagesHold();
void PhysicsMessagesRelease();

// Assembly. The four texture names are data names and may each be null
// for the model's default. Never fails: an unknown model falls back with a
// console message, missing parts and textures to the model's defaults.
Bike* BikeCreate(const char* bikeName, int slot, const char* number, const char* ridingGearTexture,
                 const char* helmetTexture, const char* bikeTexture, const char* wheelsTexture);
// Frees the bodies, joints, arrays, the number plate and the shape copies;
// cached models and textures stay.
void BikeDestroy(Bike* bike);
// The model that goes with a texture variant ("@x-blue-team.png" picks
// "@model-blue.kw"), else the plain model; 0 when it won't load. With warn
// set a failure is reported on the console.
ModelPart* BikeModelLoad(const char* model, const char* texture, int warn);
// A ring of 16 rim spheres around a hub sphere.
void WheelMassSet(dBodyID body, const float centre[3], float rimRadius, float tyreRadius, float rimMass,
                  float hubRadius, float hubMass);

// Placement. BikeBodiesToStart puts every body at its start position with
// identity rotation, no velocity and no force. BikeRotate sets every body's rotation to R and its position p
// to R p, so it turns the bike as a whole only from the start pose.
void BikeBodiesToStart(Bike* bike);
void BikeResetPose(Bike* bike);
void BikeTranslate(Bike* bike, float dx, float dy, float dz);
void BikeRotate(Bike* bike, float axisX, float axisY, float axisZ, float angle);
void BikeEnable(Bike* bike);
void BikeDisable(Bike* bike);
// Every body at its last applied position plus the frame's velocity over
// ticks, lifted so the rear rim's bottom stays above the ground.
void BikeExtrapolate(Bike* bike, int ticks);
void BikeVelocitiesSave(Bike* bike);
void BikeVelocitiesRestore(Bike* bike);
