// One bike and its rider, drawn in an opaque lit pass by part group and a
// reflection pass that adds the translucent parts.
#include "bike/bike_draw.h"

#include "bike/bike.h"
#include "bike/bike_info.h"
#include "bike/ground_marker.h"
#include "bike/rider_pose.h"
#include "common/dyn_array.h"
#include "common/program_values.h"
#include "common/unit_math.h"
#include "media/gl_caps.h"
#include "media/model.h"
#include "media/model_draw.h"
#include "media/scene_values.h"
#include "media/shaders.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {
// The draw functions that BikeDraw and its helpers normally go through. The entries are matched by
// position, so their order must follow the fields of BikeDrawHooks; two draw functions of the same
// type swapped here would still compile.
constexpr BikeDrawHooks BikeDrawHooksReal = {ModelDrawRigid, ModelDrawTranslucentRigid, ModelDraw,
                                             ModelDrawTranslucent, BikeDrawRiderPose,   RiderHeadAimFrom};
}
// The table in force. It is a mutable global, so a replaced entry affects each later bike drawn
// until BikeDrawHooksReset copies the real table back.
BikeDrawHooks BikeDrawHook = BikeDrawHooksReal;

void BikeDrawHooksReset() { BikeDrawHook = BikeDrawHooksReal; }

namespace {

// The tip weight is this distance minus the actual one, clamped to 0..1, so the tip starts below
// 1.25 and is complete at 0.25 or nearer.
constexpr float TorsoTipReach = 1.25f;  // shoulders nearer the grips than this tip the torso
// How much of the body's z axis is mixed into its y axis at full weight: a slope of 0.375, or
// about 20.6 degrees.
constexpr float TorsoTipBack = 0.375f;

bool ShadersOn() { return GlCaps.fragmentShader != 0; }

// Goes through an extension pointer, so the callers here reach it only after ShadersOn has
// returned true.
void ActiveUnit(int unit) { GlCaps.glActiveTextureARB(GL_TEXTURE0_ARB + (GLenum)unit); }

// Binds texture on unit and enables it, or unbinds and disables it.
void UnitTexture(int unit, unsigned texture)
{
    // The unit stays selected on return. Callers follow up with ActiveUnit(0), otherwise the next
    // plain glBindTexture would land on the wrong unit.
    ActiveUnit(unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (texture)
        glEnable(GL_TEXTURE_2D);
    else
        glDisable(GL_TEXTURE_2D);
}

// The world point of a body-local point under a place.
void PlacePoint(const BodyPlace& place, const float local[3], float out[3])
{
    // The rotation is row-major: each output coordinate takes one row of three, and the columns
    // are the body's axes in world space.
    for (int r = 0; r < 3; r++)
        out[r] = place.position[r] + place.rotation[3 * r] * local[0] + place.rotation[3 * r + 1] * local[1] +
                 place.rotation[3 * r + 2] * local[2];
}

void Cross(const float a[3], const float b[3], float out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

void Column(const float m[9], int c, float out[3])
{
    for (int r = 0; r < 3; r++)
        out[r] = m[3 * r + c];
}

void SetColumn(float m[9], int c, const float v[3])
{
    for (int r = 0; r < 3; r++)
        m[3 * r + c] = v[r];
}

// A model following a body: drawn at the body's transform.
void RigidAt(ModelPart* model, dBodyID body, const float eye[3], bool translucent)
{
    // In the reflection pass a model without translucent parts is skipped before any matrix is
    // pushed, so the push and pop stay paired.
    if (!model || (translucent && !ModelIsTranslucent(model)))
        return;
    float position[3], rotation[9];
    // Pushes the matrix that the glPopMatrix below takes off again, and fills the position and
    // rotation that the draw hook needs.
    BodyGlTransform(body, position, rotation);
    (translucent ? BikeDrawHook.drawTranslucentRigid : BikeDrawHook.drawRigid)(model, eye, position, rotation);
    glPopMatrix();
}

// Unlike RigidAt, this pushes no matrix: the rider's place goes to the hook along with the bones.
// The record must already have been filled by the riderPose hook.
void Skinned(ModelPart* model, const BodyPlace& rider, const BikeDrawBonesRecord& bones, const float eye[3],
             bool translucent)
{
    if (!model || (translucent && !ModelIsTranslucent(model)))
        return;
    (translucent ? BikeDrawHook.drawTranslucentSkinned : BikeDrawHook.drawSkinned)(
        model, eye, rider.position, rider.rotation, &bones.centres[0][0], &bones.translations[0][0],
        &bones.rotations[0][0], BikeDrawBones);
}

void HeadAt(ModelPart* model, const float head[3], const float rotation[9], const float eye[3], bool translucent)
{
    if (!model || (translucent && !ModelIsTranslucent(model)))
        return;
    glPushMatrix();
    glTranslatef(head[0], head[1], head[2]);
    // OpenGL reads matrices column by column, so the row-major rotation is written out transposed,
    // with the translation left to glTranslatef.
    const GLfloat m[16] = {rotation[0], rotation[3], rotation[6], 0, rotation[1], rotation[4], rotation[7], 0,
                           rotation[2], rotation[5], rotation[8], 0, 0,           0,           0,           1};
    glMultMatrixf(m);
    (translucent ? BikeDrawHook.drawTranslucentRigid : BikeDrawHook.drawRigid)(model, eye, head, rotation);
    glPopMatrix();
}

// Calls EnvPassBind once, before the group's first translucent model; a
// far level with no translucent part needs no pass at all.
struct EnvGroup {
    unsigned normalMap;
    bool bound = false;
    bool Wants(ModelPart* model, const float position[3])
    {
        // The null test has to come first, and the level of detail is chosen last, for the model's
        // own position.
        if (!model || !ModelIsTranslucent(model) || !ModelIsTranslucent(ModelLodChoose(model, position)))
            return false;
        if (!bound)
            EnvPassBind(normalMap);
        bound = true;
        return true;
    }
};

// Marks each path point on the ground: the current one white and larger, the others grey, or blue
// where the fourth float is negative. The path's elements must therefore hold at least four
// floats. Texturing and blending are still off on return.
void RacingLineMarkers(const Bike* bike)
{
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glBegin(GL_QUADS);
    const DynArray& path = bike->path;
    for (int k = 0; k < path.count; k++) {
        const float* point = static_cast<const float*>(DynArrayAt(&path, k));
        static constexpr float White[3] = {1, 1, 1}, Grey[3] = {0.5f, 0.5f, 0.5f}, Blue[3] = {0.5f, 0.5f, 1.0f};
        if (k == bike->pathIndex)
            GroundMarkerDraw(point, White, 0.25f);
        else
            GroundMarkerDraw(point, point[3] >= 0 ? Grey : Blue, 0.125f);
    }
    glEnd();
}

} // namespace

// Leans the rider's torso back when the shoulders come too close to the grips, changing the given
// place and returning the weight used, 0 for no change. The turn is about the body's x axis
// through the left hip, so the hip stays where it was.
float BikeTorsoTip(const Bike* bike, BodyPlace* rider)
{
    const BikeInfo& info = bike->parameters;
    // Zeroing x puts both points on the centre line, so the sideways offsets of shoulder and grip
    // don't count in the distance.
    const float shoulderLocal[3] = {0, info.leftShoulder[1], info.leftShoulder[2]};
    const float gripLocal[3] = {0, info.leftGrip[1], info.leftGrip[2]};
    float shoulder[3], grip[3];
    PlacePoint(*rider, shoulderLocal, shoulder);
    PlacePoint(BodyPlaceOf(bike->bodies[ForkUpperBody]), gripLocal, grip);
    float apart = std::sqrt((shoulder[0] - grip[0]) * (shoulder[0] - grip[0]) +
                            (shoulder[1] - grip[1]) * (shoulder[1] - grip[1]) +
                            (shoulder[2] - grip[2]) * (shoulder[2] - grip[2]));
    // With the points 1.0 apart, w is 0.25 and the y axis gains 0.094 of z, a tip of about 5.4
    // degrees.
    float w = std::clamp(TorsoTipReach - apart, 0.0f, 1.0f);
    if (!(w > 0))
        return 0;
    float hipBefore[3], hipAfter[3];
    PlacePoint(*rider, info.leftHip, hipBefore);
    float x[3], y[3], z[3];
    Column(rider->rotation, 0, x);
    Column(rider->rotation, 1, y);
    Column(rider->rotation, 2, z);
    float tipped[3] = {y[0] + TorsoTipBack * w * z[0], y[1] + TorsoTipBack * w * z[1], y[2] + TorsoTipBack * w * z[2]};
    Unit(tipped);
    float back[3], up[3];
    // Rebuilds the other two axes from the unchanged x axis and the tipped one. In this order, x
    // cross y gives z and z cross x gives y, so the matrix stays a right-handed rotation without
    // scaling.
    Cross(x, tipped, back);
    Cross(back, x, up);
    SetColumn(rider->rotation, 1, up);
    SetColumn(rider->rotation, 2, back);
    PlacePoint(*rider, info.leftHip, hipAfter);
    // The new rotation swung the hip about the body's origin; shifting the origin by the
    // difference puts it back.
    for (int k = 0; k < 3; k++)
        rider->position[k] += hipBefore[k] - hipAfter[k];
    return w;
}

// Poses the rider for the given place, which may be tipped, and not for the physics body. The copy
// packs centres, translations and rotations into separate arrays, the layout Skinned hands on.
void BikeDrawRiderPose(const Bike* bike, const BodyPlace& rider, BikeDrawBonesRecord* bones)
{
    RiderPose pose;
    RiderPoseBuildFrom(bike, rider, &pose);
    for (int b = 0; b < BikeDrawBones; b++) {
        std::copy(pose.bones[b].centre, pose.bones[b].centre + 3, bones->centres[b]);
        std::copy(pose.bones[b].translation, pose.bones[b].translation + 3, bones->translations[b]);
        std::copy(pose.bones[b].rotation, pose.bones[b].rotation + 9, bones->rotations[b]);
    }
}

// Leaves a pushed matrix behind; the caller must call glPopMatrix after drawing.
void BodyGlTransform(dBodyID body, float position[3], float rotation[9])
{
    BodyPlace place = BodyPlaceOf(body);
    std::copy(place.position, place.position + 3, position);
    std::copy(place.rotation, place.rotation + 9, rotation);
    glPushMatrix();
    glTranslatef(position[0], position[1], position[2]);
    const GLfloat m[16] = {rotation[0], rotation[3], rotation[6], 0, rotation[1], rotation[4], rotation[7], 0,
                           rotation[2], rotation[5], rotation[8], 0, 0,           0,           0,           1};
    glMultMatrixf(m);
}

// A specular map counts only together with a normal map; alone it still gives the plain Lit
// program.
int BikeLitProgram(unsigned normalMap, unsigned specularMap)
{
    if (!normalMap)
        return (int)ShaderProgram::Lit;
    return specularMap ? (int)ShaderProgram::NormSpecLit : (int)ShaderProgram::NormLit;
}

void PartTexturesBind(unsigned diffuse, unsigned normalMap, unsigned specularMap)
{
    if (ShadersOn()) {
        // The specular map is dropped when there is no normal map, matching the program choice
        // below. Passing 0 also clears what the previous part group left on the unit.
        UnitTexture(2, normalMap ? specularMap : 0);
        UnitTexture(1, normalMap);
        ActiveUnit(0);
        ShaderProgramUse(BikeLitProgram(normalMap, normalMap ? specularMap : 0));
    }
    // Relies on unit 0 being active, which the shader branch restores after setting units 1 and 2.
    glBindTexture(GL_TEXTURE_2D, diffuse);
}

// Sets up unit 1 and the program for reflections. Unit 0 is left selected with its texture
// untouched, so the sky bound by BikeDraw serves all groups. Without shaders it does nothing.
void EnvPassBind(unsigned normalMap)
{
    if (!ShadersOn())
        return;
    UnitTexture(1, normalMap);
    ActiveUnit(0);
    ShaderProgramUse(normalMap ? (int)ShaderProgram::NormEnv : (int)ShaderProgram::Env);
}

void BikeDraw(Bike* bike, int mode, const float eye[3])
{
    // A crash cancels the hiding, so the parts left out in the other modes show again while
    // crashTimer is not 0.
    bool behindCamera = mode != RiderDrawFull && bike->crashTimer == 0;
    dBodyID* bodies = bike->bodies;

    // The tip works on a copy: the physics body is never touched, so
    // drawing cannot change the race.
    BodyPlace rider = BodyPlaceOf(bodies[RiderBody]);
    BikeTorsoTip(bike, &rider);

    glEnable(GL_LIGHTING);
    const GLfloat material[4] = {1, 1, 1, BikeAlpha};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, material);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    PartTexturesBind(bike->bikeTexture, bike->bikeNormalMap, bike->bikeSpecularMap);
    RigidAt(bike->frameModel, bodies[FrameBody], eye, false);
    RigidAt(bike->forkUpperModel, bodies[ForkUpperBody], eye, false);
    RigidAt(bike->forkLowerModel, bodies[ForkLowerBody], eye, false);
    if (!behindCamera)
        RigidAt(bike->swingarmModel, bodies[SwingarmBody], eye, false);

    PartTexturesBind(bike->wheelsTexture, bike->wheelsNormalMap, bike->wheelsSpecularMap);
    RigidAt(bike->frontWheelModel, bodies[FrontWheelBody], eye, false);
    if (!behindCamera)
        RigidAt(bike->rearWheelModel, bodies[RearWheelBody], eye, false);

    // Filled only when posed is true; each use below is guarded by posed, or by riderPlate, which
    // includes it.
    BikeDrawBonesRecord bones;
    // The body model is required even in first person, where it also stands in for a missing
    // first-person model.
    bool posed = mode != RiderDrawHidden && bike->riderBodyModel;
    ModelPart* riderModel = mode == RiderDrawFirstPerson && bike->riderFirstPersonModel
                                ? bike->riderFirstPersonModel
                                : bike->riderBodyModel;
    if (posed) {
        BikeDrawHook.riderPose(bike, rider, &bones);
        PartTexturesBind(bike->ridingGearTexture, bike->ridingGearNormalMap, bike->ridingGearSpecularMap);
        Skinned(riderModel, rider, bones, eye, false);
    }

    // Set only when the helmet is drawn; the reflection pass reuses both under the same condition.
    float head[3], headRotation[9];
    bool helmet = mode == RiderDrawFull && bike->helmetModel;
    if (helmet) {
        PartTexturesBind(bike->helmetTexture, bike->helmetNormalMap, bike->helmetSpecularMap);
        BikeDrawHook.headAim(bike, rider, head, headRotation);
        HeadAt(bike->helmetModel, head, headRotation, eye, false);
    }

    bool riderPlate = mode == RiderDrawFull && posed;
    // The plates carry no normal or specular map, so this also clears units 1 and 2 of the
    // helmet's or gear's maps.
    PartTexturesBind(bike->numberPlateTexture, 0, 0);
    RigidAt(bike->frontPlateModel, bodies[ForkUpperBody], eye, false);
    RigidAt(bike->sidePlatesModel, bodies[FrameBody], eye, false);
    if (riderPlate)
        Skinned(bike->riderPlateModel, rider, bones, eye, false);

    glDisable(GL_LIGHTING);
    // Reflections are added on top of the colours already drawn, so alpha no longer weighs them
    // and black adds nothing.
    glBlendFunc(GL_ONE, GL_ONE);
    if (ShadersOn()) {
        UnitTexture(2, 0);
        ActiveUnit(0);
    }
    glBindTexture(GL_TEXTURE_2D, Lighting.skyEnvironment);

    auto at = [&](BikeBody body) { return BodyPlaceOf(bodies[body]); };
    EnvGroup bikeGroup{bike->bikeNormalMap};
    if (bikeGroup.Wants(bike->frameModel, at(FrameBody).position))
        RigidAt(bike->frameModel, bodies[FrameBody], eye, true);
    if (bikeGroup.Wants(bike->forkUpperModel, at(ForkUpperBody).position))
        RigidAt(bike->forkUpperModel, bodies[ForkUpperBody], eye, true);
    // The reflection pass leaves out more than the opaque one: the lower fork and front wheel are
    // also skipped when behindCamera is set.
    if (!behindCamera && bikeGroup.Wants(bike->forkLowerModel, at(ForkLowerBody).position))
        RigidAt(bike->forkLowerModel, bodies[ForkLowerBody], eye, true);
    if (!behindCamera && bikeGroup.Wants(bike->swingarmModel, at(SwingarmBody).position))
        RigidAt(bike->swingarmModel, bodies[SwingarmBody], eye, true);
    EnvGroup wheelsGroup{bike->wheelsNormalMap};
    if (!behindCamera && wheelsGroup.Wants(bike->frontWheelModel, at(FrontWheelBody).position))
        RigidAt(bike->frontWheelModel, bodies[FrontWheelBody], eye, true);
    if (!behindCamera && wheelsGroup.Wants(bike->rearWheelModel, at(RearWheelBody).position))
        RigidAt(bike->rearWheelModel, bodies[RearWheelBody], eye, true);
    EnvGroup gearGroup{bike->ridingGearNormalMap};
    if (posed && gearGroup.Wants(riderModel, rider.position))
        Skinned(riderModel, rider, bones, eye, true);
    EnvGroup helmetGroup{bike->helmetNormalMap};
    if (helmet && helmetGroup.Wants(bike->helmetModel, head))
        HeadAt(bike->helmetModel, head, headRotation, eye, true);
    // With no normal map, the plates use the Env program instead of NormEnv.
    EnvGroup plateGroup{0};
    if (plateGroup.Wants(bike->frontPlateModel, at(ForkUpperBody).position))
        RigidAt(bike->frontPlateModel, bodies[ForkUpperBody], eye, true);
    if (plateGroup.Wants(bike->sidePlatesModel, at(FrameBody).position))
        RigidAt(bike->sidePlatesModel, bodies[FrameBody], eye, true);
    if (riderPlate && plateGroup.Wants(bike->riderPlateModel, rider.position))
        Skinned(bike->riderPlateModel, rider, bones, eye, true);

    // Returns to fixed-function drawing before the debug markers. Lighting stays off and the
    // additive blend function stays set, so whatever draws next must choose its own.
    if (ShadersOn()) {
        UnitTexture(1, 0);
        ActiveUnit(0);
        ShaderProgramUse(0);
    }
    if (DebugLevel == 2)
        RacingLineMarkers(bike);
}
