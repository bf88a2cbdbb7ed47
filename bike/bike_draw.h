// Drawing one bike and its rider where the bodies are now: the opaque lit
// pass by part group with the per-pixel programs, the reflection pass of
// the translucent parts, the first-person forms and the robot line's
// markers. Main thread, GL context current, inside the scene's set-up.
#pragma once

#include "bike/body_place.h"
#include "bike/rider_pose.h"

#include <ode/ode.h>

struct Bike;
struct ModelPart;

enum RiderDrawMode : int {
    RiderDrawFull = 0,         // every other bike and every other view
    RiderDrawHidden = 1,       // first person with the rider hidden
    RiderDrawFirstPerson = 2,  // first person with the rider's own body
};

constexpr int BikeDrawBones = RiderBoneCount;
// The rider's skinning bones: centres in model coordinates, translations
// in the world, rotations whose row i is the world image of model axis i.
struct BikeDrawBonesRecord {
    float centres[BikeDrawBones][3];
    float translations[BikeDrawBones][3];
    float rotations[BikeDrawBones][9];
};

// What drawing calls out to. The posing takes the rider body's place, so
// the tipped torso never touches the physics body. Tests swap entries to
// watch what is drawn; BikeDrawHooksReset puts the real ones back.
struct BikeDrawHooks {
    void (*drawRigid)(ModelPart* model, const float eye[3], const float pos[3], const float rotation[9]);
    void (*drawTranslucentRigid)(ModelPart* model, const float eye[3], const float pos[3], const float rotation[9]);
    void (*drawSkinned)(ModelPart* model, const float eye[3], const float pos[3], const float rotation[9],
                        const float* centres, const float* translations, const float* rotations, int boneCount);
    void (*drawTranslucentSkinned)(ModelPart* model, const float eye[3], const float pos[3], const float rotation[9],
                                   const float* centres, const float* translations, const float* rotations,
                                   int boneCount);
    void (*riderPose)(const Bike* bike, const BodyPlace& riderBody, BikeDrawBonesRecord* bones);
    void (*headAim)(const Bike* bike, const BodyPlace& riderBody, float position[3], float rotation[9]);
};
extern BikeDrawHooks BikeDrawHook;
void BikeDrawHooksReset();

// The rider's limbs and torso posed from that place of his body.
void BikeDrawRiderPose(const Bike* bike, const BodyPlace& riderBody, BikeDrawBonesRecord* bones);

void BikeDraw(Bike* bike, int mode, const float eye[3]);

// The rider body's place for drawing: tipped back about the left hip by up
// to 0.375 of its backward axis as the shoulders come within 1.25 ft of the
// grips. Returns the weight (0 leaves the place as the body has it).
float BikeTorsoTip(const Bike* bike, BodyPlace* riderBody);

// Pushes the modelview and multiplies it by the body's translation and
// rotation; the caller pops it.
void BodyGlTransform(dBodyID body, float position[3], float rotation[9]);
// The lit pass's textures of a part group and its program: a specular map
// counts only together with a normal map.
void PartTexturesBind(unsigned diffuse, unsigned normalMap, unsigned specularMap);
// The reflection pass's normal map and program; nothing without shaders.
void EnvPassBind(unsigned normalMap);
// The program the lit pass uses for these maps.
int BikeLitProgram(unsigned normalMap, unsigned specularMap);
