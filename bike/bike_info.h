// The bike parameter table: one static record per bike model, with the
// start-pose geometry of the seven bodies, masses, suspension ranges,
// gearing, engine curves, rider geometry and the model's asset names.
// Units: feet, slugs, pounds-force, seconds, radians; y up, -z forward.
#pragma once

constexpr int BikeInfoCount = 33;
constexpr int BikeGearCount = 6;      // gears 0 to 5; a ratio <= 0 marks a missing gear
constexpr int BikeCurveEntries = 50;  // entry k holds the torque at k x 500 rpm
constexpr int RiderReferencePointCount = 9;

// Bone centres of the rider model, shared by every bike model.
extern const float RiderReferencePoints[RiderReferencePointCount][3];

struct BikeInfo {
    const char* name;         // the table's key, "kx250f(2009)"
    const char* engineClass;  // "450f", "250", "250f", "125" or "50"

    float frontWheelCentre[3];
    float frontRimRadius;   // circle on which the 16 rim pieces sit
    float frontTyreRadius;  // radius of each rim piece
    float frontRimMass;     // the 16 pieces together
    float frontHubRadius;
    float frontHubMass;
    float rearWheelCentre[3];
    float rearRimRadius;
    float rearTyreRadius;
    float rearRimMass;
    float rearHubRadius;
    float rearHubMass;

    float framePosition[3];
    float frameMass;  // without the rider
    float frameBox[3];
    float steeringHead[3];
    float swingarmPosition[3];
    float swingarmPivot[3];
    float forkLowerPosition[3];  // steering axis: steeringHead - forkLowerPosition

    float forkLegSpacing;
    float forkLegLength;
    float forkMass;                    // each of the upper and the lower fork body
    float forkSpringRange[2];          // lbf/ft, both legs, at setting 0 and 100
    float forkPreloadRange[2];         // ft
    float forkAirGapRange[2];          // ft, oil level 0 and 100 (the first is longer)
    float forkCompressionDampingBase;  // lbf per ft/s at setting 50
    float forkReboundDampingBase;
    float forkTravel;
    float swingarmMass;  // each of the swingarm's two boxes
    float shockSpringRange[2];
    float shockPreloadRange[2];
    float shockCompressionDampingBase;
    float shockReboundDampingBase;
    float swingarmTravel;  // radians
    float shockLeverageExtended;
    float shockLeverageCompressed;

    float primaryReduction;
    float countershaftSprocket;  // teeth
    float rearSprocket;          // teeth
    float gearRatios[BikeGearCount];
    float engineInertia;   // slug ft^2 at the crankshaft
    float clutchStiffness; // lbf ft per radian
    float clutchDamping;   // lbf ft per rad/s
    float EngineTorqueClosed[BikeCurveEntries];  // lbf ft at closed throttle
    float EngineTorqueOpen[BikeCurveEntries];    // lbf ft at full throttle
    float downShiftRpm;
    float upShiftRpm;
    float highestRpm;

    float riderSlideAxis[3];
    float riderStartPosition[3];  // the seat point
    float riderSlideRange[2];
    float riderMass;  // whole rider

    const char* frameModel;
    const char* frameShape;
    const char* defaultBikeTexture;
    const char* forkUpperModel;
    const char* forkUpperShape;
    const char* forkLowerModel;
    const char* forkLowerShape;
    const char* swingarmModel;
    const char* swingarmShape;
    const char* frontWheelModel;
    const char* frontWheelShape;
    const char* rearWheelModel;
    const char* rearWheelShape;
    const char* defaultWheelsTexture;
    const char* helmetModel;
    const char* defaultHelmetTexture;
    const char* riderBodyModel;
    const char* riderFirstPersonModel;
    const char* riderShape;
    const char* defaultRidingGearTexture;
    const char* sidePlatesModel;
    const char* frontPlateModel;
    const char* riderPlateModel;

    // Rider geometry: neck, shoulders and hips in rider-body coordinates,
    // grips in fork-upper coordinates, pegs in frame coordinates.
    float neckPoint[3];
    float leftShoulder[3];
    float rightShoulder[3];
    float leftHip[3];
    float rightHip[3];
    float leftGrip[3];
    float rightGrip[3];
    float leftPeg[3];
    float rightPeg[3];
    float upperArmLength;
    float forearmLength;
    float thighLength;
    float shinLength;
    const float (*riderReferencePoints)[3];  // RiderReferencePoints
};

// The 33 models in chooser order, then a null.
extern const BikeInfo* const BikeInfoTable[BikeInfoCount + 1];

// The record of exactly that name (case matters), or null.
const BikeInfo* BikeInfoFind(const char* name);
// The record a bike of that name is built from; never null. A name not in
// the table takes the first model whose name holds "125" (when the name
// does) or "250f", and says so on the console.
const BikeInfo* BikeInfoResolve(const char* name);
// A curve's torque at rpm, interpolated between its 500 rpm steps; the
// first entry holds below 0 rpm, the last above 24500.
float BikeCurveLookup(const float curve[BikeCurveEntries], float rpm);
// Whether the model's engine class is a two-stroke ("250", "125", "50").
bool BikeInfoTwoStroke(const BikeInfo* info);
