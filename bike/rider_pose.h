// The rider's head, arms and legs, posed afresh from the bodies every
// time he is drawn: the head looks ahead of the motion within two limits,
// the hands hold the grips, the feet stand where RiderFootPlace puts them,
// and a two-bone solver finds elbows and knees. The nine bones skin the
// rider models. Single precision throughout.
#pragma once

struct Bike;
struct BodyPlace;

// One bone: a skinned vertex is carried from centre (rider model
// coordinates) to translation (world) with rotation, whose row i is the
// world direction of the model's axis i.
struct RiderBone {
    float translation[3];
    float rotation[9];
    float centre[3];
};

enum RiderBoneIndex : int {
    RiderLeftForearm,
    RiderRightForearm,
    RiderLeftUpperArm,
    RiderRightUpperArm,
    RiderLeftShin,
    RiderRightShin,
    RiderLeftThigh,
    RiderRightThigh,
    RiderTorso,
    RiderBoneCount
};

struct RiderPose {
    RiderBone bones[RiderBoneCount];
};

// The middle joint of a two-bone limb from root towards target, bent
// towards the pole. The limb never straightens past 95% of its length; a
// target nearer than the bones' difference folds it straight back.
void LimbSolve(float out[3], const float root[3], float firstLength, const float target[3], float secondLength,
               const float pole[3]);
// Head position and rotation: 9 floats row by row whose columns are the
// head's x, y and z axes in the world.
void RiderHeadAim(const Bike* bike, float position[3], float rotation[9]);
// Translations and rotations of bones 0 to 3, 4 to 7, and 8.
void RiderArmsPose(const Bike* bike, RiderPose* pose);
void RiderLegsPose(const Bike* bike, RiderPose* pose);
void RiderTorsoPose(const Bike* bike, RiderPose* pose);
// All nine bones with their centres.
void RiderPoseBuild(const Bike* bike, RiderPose* pose);
// The same from a place of the rider body's instead of the body's own:
// drawing tips the torso on a copy, so the simulation never moves.
void RiderHeadAimFrom(const Bike* bike, const BodyPlace& rider, float position[3], float rotation[9]);
void RiderPoseBuildFrom(const Bike* bike, const BodyPlace& rider, RiderPose* pose);
