// Assembly of a bike and its rider on the physics library: the model's
// parameters, shapes, textures and models with their fallbacks, the number
// plate, seven bodies with their masses and six joints.
#include "bike/bike.h"

#include "bike/bike_setup.h"
#include "bike/physics_world.h"
#include "bike/sphere_contact.h"
#include "common/memory.h"
#include "common/unit_math.h"
#include "media/model.h"
#include "media/shapes.h"
#include "media/texture.h"
#include "media/texture_names.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {


// Builds a complete bike from its model data and takes it apart again. BikeCreate copies the data
// into a zeroed block, loads shapes, textures and models, then makes the bodies with their masses
// and finally the joints. That order matters: the number plate needs the number already stored,
// and the joints need bodies already in place. Missing graphics are replaced group by group with
// the model's defaults, and the later steps use whichever name was settled on. BikeDestroy
// releases the physics objects before the block, because the joints hold pointers into it.
ShapeSet* ShapeCopy(const char* name) { return name ? ShapeInstanceCreate(name) : nullptr; }

// "[key:r,g,b]" in a texture's options text, each value 0..1; the colour
// stays as it is unless all three values read.
void PlateColour(const char* options, const char* key, uint8_t colour[3])
{
    // A texture without options text is treated like one without the key.
    const char* found = options ? strstr(options, key) : nullptr;
    float value[3];
    // The key passed in includes its colon, so reading starts right at the first number. Values go
    // to a temporary array so that a partial match leaves the colour untouched.
    if (!found || sscanf(found + strlen(key), "%f,%f,%f", &value[0], &value[1], &value[2]) != 3)
        return;
    // Clamped before scaling so the result fits a byte: 0.5 becomes 127.5 and rounds to 128, and
    // 1.5 is held to 255.
    for (int k = 0; k < 3; k++)
        colour[k] = (uint8_t)std::lround(std::clamp(value[k], 0.0f, 1.0f) * 255.0f);
}

// The centre moved to the body's origin, as the library requires.
void BodyMassCentred(dBodyID body, dMass* mass)
{
    // Moving the centre also restates the inertia about it. The offset itself is dropped, so the
    // body's origin has to stand for the centre of mass.
    dMassTranslate(mass, -mass->c[0], -mass->c[1], -mass->c[2]);
    dBodySetMass(body, mass);
}

// Two fork-leg cylinders laid along the fork axis.
void ForkMassSet(dBodyID body, const BikeInfo& info)
{
    // The legs are built upright and side by side, then tilted together. Both fork bodies are
    // given the result of this same calculation.
    dMass total, leg;
    dMassSetZero(&total);
    for (float side = -1; side <= 1; side += 2) {
        // Direction 2 is the library's y axis. Each leg carries half the mass, so the pair adds up
        // to forkMass.
        dMassSetCylinderTotal(&leg, info.forkMass / 2, 2, info.forkLegSpacing / 8, info.forkLegLength * 2 / 3);
        dMassTranslate(&leg, side * info.forkLegSpacing / 2, 0, 0);
        dMassAdd(&total, &leg);
    }
    float dy = info.forkLowerPosition[1] - info.steeringHead[1];
    float dz = info.forkLowerPosition[2] - info.steeringHead[2];
    dMatrix3 r;
    // Turning about x by this angle brings the y axis parallel to the line from steering head to
    // lower fork. With dy -2 and dz -1 the angle is atan(0.5), about 26.6 degrees. The axis then
    // points up the line rather than down it, which makes no difference to a cylinder.
    dRFromAxisAndAngle(r, 1, 0, 0, std::atan(dz / dy));
    dMassRotate(&total, r);
    BodyMassCentred(body, &total);
}

// Two boxes from the pivot to the rear axle, one each side.
void SwingarmMassSet(dBodyID body, const BikeInfo& info)
{
    float dy = info.rearWheelCentre[1] - info.swingarmPivot[1];
    float dz = info.rearWheelCentre[2] - info.swingarmPivot[2];
    float dx = info.rearWheelCentre[0] - info.swingarmPivot[0];
    // The boxes are as long as the whole distance from pivot to axle, and are built along z before
    // being tilted.
    float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    float width = info.frameBox[0] / 4;
    dMass total, box;
    dMassSetZero(&total);
    for (float side = -1; side <= 1; side += 2) {
        dMassSetBoxTotal(&box, info.swingarmMass, width, width, length);
        dMassTranslate(&box, side * info.frameBox[0] / 2, 0, 0);
        dMassAdd(&total, &box);
    }
    dMatrix3 r;
    // The sign is opposite to the fork's because here z is turned, not y, and a positive turn
    // about x lowers the z axis. With dy -0.2 and dz 2 the angle is about +5.7 degrees, which tips
    // the far end down towards the axle.
    dRFromAxisAndAngle(r, 1, 0, 0, -std::atan(dy / dz));
    dMassRotate(&total, r);
    BodyMassCentred(body, &total);
}

// The vector must not be zero, since its length is the divisor. For the fork axis this means the
// steering head and lower fork positions must differ.
void Normalised(const float v[3], dReal out[3])
{
    double length = std::sqrt((double)v[0] * v[0] + (double)v[1] * v[1] + (double)v[2] * v[2]);
    for (int k = 0; k < 3; k++)
        out[k] = v[k] / length;
}

// Attached first, because the library converts the world anchor and axis into each body's own
// coordinates when they are set. The bodies must therefore already stand in their starting pose.
// That pose also becomes angle zero, from which the stops are measured.
dJointID HingeMake(dBodyID body1, dBodyID body2, const float anchor[3], const dReal axis[3])
{
    dJointID joint = dJointCreateHinge(PhysicsWorld, nullptr);
    dJointAttach(joint, body1, body2);
    dJointSetHingeAnchor(joint, anchor[0], anchor[1], anchor[2]);
    dJointSetHingeAxis(joint, axis[0], axis[1], axis[2]);
    return joint;
}

void JointsMake(Bike* bike)
{
    const BikeInfo& info = bike->parameters;
    dBodyID* body = bike->bodies;
    const dReal across[3] = {1, 0, 0};
    float forkVector[3];
    // Points up the fork, from the lower part to the steering head. The slider's sign depends on
    // this direction.
    for (int k = 0; k < 3; k++)
        forkVector[k] = info.steeringHead[k] - info.forkLowerPosition[k];
    dReal forkAxis[3];
    Normalised(forkVector, forkAxis);

    dJointID* joint = bike->joints;
    joint[FrontAxleJoint] = HingeMake(body[ForkLowerBody], body[FrontWheelBody], info.frontWheelCentre, across);
    joint[RearAxleJoint] = HingeMake(body[SwingarmBody], body[RearWheelBody], info.rearWheelCentre, across);
    joint[SteeringHeadJoint] = HingeMake(body[ForkUpperBody], body[FrameBody], info.steeringHead, forkAxis);
    // The steering turns up to 45 degrees either way from straight ahead.
    dJointSetHingeParam(joint[SteeringHeadJoint], dParamLoStop, -PiDouble / 4);
    dJointSetHingeParam(joint[SteeringHeadJoint], dParamHiStop, PiDouble / 4);

    joint[ForkJoint] = dJointCreateSlider(PhysicsWorld, nullptr);
    dJointAttach(joint[ForkJoint], body[ForkUpperBody], body[ForkLowerBody]);
    // Setting the axis makes the present pose position zero. The upper fork is the first body, so
    // its moving down towards the lower one counts as negative. The fork is thus built fully
    // extended and compresses from 0 to -forkTravel.
    dJointSetSliderAxis(joint[ForkJoint], forkAxis[0], forkAxis[1], forkAxis[2]);
    dJointSetSliderParam(joint[ForkJoint], dParamBounce, 0);
    dJointSetSliderParam(joint[ForkJoint], dParamLoStop, -info.forkTravel);
    dJointSetSliderParam(joint[ForkJoint], dParamHiStop, 0);

    // As with the fork, the built pose is one end of the travel. This is a hinge, so
    // swingarmTravel is an angle in radians.
    joint[SwingarmPivotJoint] = HingeMake(body[SwingarmBody], body[FrameBody], info.swingarmPivot, across);
    dJointSetHingeParam(joint[SwingarmPivotJoint], dParamBounce, 0);
    dJointSetHingeParam(joint[SwingarmPivotJoint], dParamLoStop, -info.swingarmTravel);
    dJointSetHingeParam(joint[SwingarmPivotJoint], dParamHiStop, 0);

    // Anchored 50 ft ahead of the bike: the rider springs hold the rider,
    // the joint gives its two axes, its stops and its softness.
    joint[RiderMountJoint] = dJointCreateHinge2(PhysicsWorld, nullptr);
    // BikeThrowRider undoes this by attaching the joint to no bodies. The joint itself lives on
    // until BikeDestroy.
    dJointAttach(joint[RiderMountJoint], body[RiderBody], body[FrameBody]);
    dJointSetHinge2Anchor(joint[RiderMountJoint], 0, info.riderStartPosition[1], -50);
    const float upForward[3] = {0, 1, 1};
    dReal axis1[3];
    Normalised(upForward, axis1);
    // The first axis leans halfway between up and back, at right angles to the second, which runs
    // across the bike.
    dJointSetHinge2Axes(joint[RiderMountJoint], axis1, across);
    // Equal stops lock the rotation about the first axis; these parameters do not limit the
    // second.
    dJointSetHinge2Param(joint[RiderMountJoint], dParamLoStop, 0);
    dJointSetHinge2Param(joint[RiderMountJoint], dParamHiStop, 0);

    // The library keeps these addresses and writes to them on each step, so the bike's block must
    // not move or be freed while its joints exist.
    for (int k = 0; k < BikeJointCount; k++)
        dJointSetFeedback(joint[k], &bike->jointFeedback[k]);
}

// The axle starts along x, across the bike. Wheel fields not set here keep the zeros of the fresh
// block.
void WheelBlockSet(BikeWheel* wheel, dBodyID body, float rimRadius, float tyreRadius)
{
    wheel->body = body;
    wheel->spinAxis[0] = 1;
    wheel->spinAxis[1] = 0;
    wheel->spinAxis[2] = 0;
    wheel->rimRadius = rimRadius;
    wheel->tyreRadius = tyreRadius;
}

// Step 9 of assembly for one texture group.
void MapsLoad(const char* defaultName, const char* usedName, unsigned* normal, unsigned* specular)
{
    // When a variant name can be made, it takes the place of the default name for both maps. The
    // string belongs to this function, which frees it once both are loaded.
    if (char* variant = usedName ? VariantModelName(defaultName, usedName, ".foo") : nullptr) {
        *normal = NormalMapLoad(usedName, variant);
        *specular = SpecularMapLoad(usedName, variant);
        free(variant);
        return;
    }
    *normal = NormalMapLoad(usedName, defaultName);
    *specular = SpecularMapLoad(usedName, defaultName);
}

// GraphicsLoad runs this again for the whole group on a fallback, so all six pieces are requested
// with one texture name.
void BikeModelsLoad(Bike* bike, const char* texture)
{
    const BikeInfo& info = bike->parameters;
    bike->frameModel = BikeModelLoad(info.frameModel, texture, 1);
    bike->sidePlatesModel = BikeModelLoad(info.sidePlatesModel, texture, 1);
    bike->forkUpperModel = BikeModelLoad(info.forkUpperModel, texture, 1);
    bike->frontPlateModel = BikeModelLoad(info.frontPlateModel, texture, 1);
    bike->forkLowerModel = BikeModelLoad(info.forkLowerModel, texture, 1);
    bike->swingarmModel = BikeModelLoad(info.swingarmModel, texture, 1);
}

void WheelModelsLoad(Bike* bike, const char* texture)
{
    bike->frontWheelModel = BikeModelLoad(bike->parameters.frontWheelModel, texture, 1);
    bike->rearWheelModel = BikeModelLoad(bike->parameters.rearWheelModel, texture, 1);
}

void RiderModelsLoad(Bike* bike, const char* texture)
{
    const BikeInfo& info = bike->parameters;
    bike->riderPlateModel = BikeModelLoad(info.riderPlateModel, texture, 0);
    bike->riderBodyModel = BikeModelLoad(info.riderBodyModel, texture, 1);
    bike->riderFirstPersonModel = BikeModelLoad(info.riderFirstPersonModel, texture, 0);
}

void GraphicsLoad(Bike* bike, const char* ridingGearTexture, const char* helmetTexture, const char* bikeTexture,
                  const char* wheelsTexture)
{
    const BikeInfo& info = bike->parameters;
    // Each bike needs its own instances because placing a shape for collision writes to the set. A
    // model without a name for a part leaves it null, and the contact code then skips that shape.
    bike->frameShape = ShapeCopy(info.frameShape);
    bike->forkUpperShape = ShapeCopy(info.forkUpperShape);
    bike->forkLowerShape = ShapeCopy(info.forkLowerShape);
    bike->swingarmShape = ShapeCopy(info.swingarmShape);
    bike->riderShape = ShapeCopy(info.riderShape);
    bike->frontWheelShape = ShapeCopy(info.frontWheelShape);
    bike->rearWheelShape = ShapeCopy(info.rearWheelShape);
    // The order must match the body indices, because the ground contacts look up shapeBoxes by
    // body.
    const ShapeSet* shapes[BikeBodyCount] = {bike->frameShape,     bike->frontWheelShape, bike->rearWheelShape,
                                             bike->forkUpperShape, bike->forkLowerShape,  bike->swingarmShape,
                                             bike->riderShape};
    for (int body = 0; body < BikeBodyCount; body++)
        bike->shapeBoxes[body] = SphereSetBoxOf(shapes[body]);

    bike->bikeTexture = TextureLoad(bikeTexture);
    bike->wheelsTexture = TextureLoad(wheelsTexture);
    bike->ridingGearTexture = TextureLoad(ridingGearTexture);
    bike->helmetTexture = TextureLoad(helmetTexture);

    BikeModelsLoad(bike, bikeTexture);
    WheelModelsLoad(bike, wheelsTexture);
    RiderModelsLoad(bike, ridingGearTexture);
    bike->helmetModel = BikeModelLoad(info.helmetModel, helmetTexture, 1);

    // Each group falls back to the model's default texture on its own.
    if (!bike->bikeTexture || !bike->frameModel) {
        // The name is replaced as well as the texture, because the map loading at the end uses it.
        // Only the frame model is tested for this group; another missing piece does not cause a
        // fallback.
        bikeTexture = info.defaultBikeTexture;
        bike->bikeTexture = TextureLoad(bikeTexture);
        BikeModelsLoad(bike, bikeTexture);
    }
    // One missing wheel model is enough to reload both wheels, so they keep a common texture.
    if (!bike->wheelsTexture || !bike->frontWheelModel || !bike->rearWheelModel) {
        wheelsTexture = info.defaultWheelsTexture;
        bike->wheelsTexture = TextureLoad(wheelsTexture);
        WheelModelsLoad(bike, wheelsTexture);
    }
    // The rider's plate and first-person models are not tested, only the body model.
    if (!bike->ridingGearTexture || !bike->riderBodyModel) {
        ridingGearTexture = info.defaultRidingGearTexture;
        bike->ridingGearTexture = TextureLoad(ridingGearTexture);
        RiderModelsLoad(bike, ridingGearTexture);
    }
    if (!bike->helmetTexture || !bike->helmetModel) {
        helmetTexture = info.defaultHelmetTexture;
        bike->helmetTexture = TextureLoad(helmetTexture);
        bike->helmetModel = BikeModelLoad(info.helmetModel, helmetTexture, 1);
    }

    // White plate and black digits unless the texture says otherwise. Read after the fallbacks, so
    // that the colours come from the texture really in use.
    uint8_t background[3] = {255, 255, 255}, digits[3] = {0, 0, 0};
    const char* options = bike->bikeTexture ? TextureInfoText(bike->bikeTexture) : nullptr;
    PlateColour(options, "[numberbackground:", background);
    PlateColour(options, "[numberforeground:", digits);
    bike->numberPlateTexture =
        TextureCreateNumbered(bike->number, BikeNumberPlateSize, BikeNumberPlateSize, background, digits);

    // After a fallback both names in a group are the same default.
    MapsLoad(info.defaultBikeTexture, bikeTexture, &bike->bikeNormalMap, &bike->bikeSpecularMap);
    MapsLoad(info.defaultWheelsTexture, wheelsTexture, &bike->wheelsNormalMap, &bike->wheelsSpecularMap);
    MapsLoad(info.defaultHelmetTexture, helmetTexture, &bike->helmetNormalMap, &bike->helmetSpecularMap);
    MapsLoad(info.defaultRidingGearTexture, ridingGearTexture, &bike->ridingGearNormalMap,
             &bike->ridingGearSpecularMap);
}

void BodiesMake(Bike* bike)
{
    const BikeInfo& info = bike->parameters;
    for (int k = 0; k < BikeBodyCount; k++)
        bike->bodies[k] = dBodyCreate(PhysicsWorld);
    // Wheels spin fast, and the library's ordinary small-angle rotation update loses accuracy at
    // high spin; finite mode handles it better at some extra cost.
    dBodySetFiniteRotationMode(bike->bodies[FrontWheelBody], 1);
    dBodySetFiniteRotationMode(bike->bodies[RearWheelBody], 1);
    // Must come before JointsMake, whose anchors and zero positions are taken from where the
    // bodies stand.
    BikeBodiesToStart(bike);

    BikeSetRiderMassDistribution(bike, 1.0f / 3.0f);
    WheelMassSet(bike->bodies[FrontWheelBody], info.frontWheelCentre, info.frontRimRadius, info.frontTyreRadius,
                 info.frontRimMass, info.frontHubRadius, info.frontHubMass);
    WheelMassSet(bike->bodies[RearWheelBody], info.rearWheelCentre, info.rearRimRadius, info.rearTyreRadius,
                 info.rearRimMass, info.rearHubRadius, info.rearHubMass);
    ForkMassSet(bike->bodies[ForkUpperBody], info);
    ForkMassSet(bike->bodies[ForkLowerBody], info);
    SwingarmMassSet(bike->bodies[SwingarmBody], info);
    WheelBlockSet(&bike->frontWheel, bike->bodies[FrontWheelBody], info.frontRimRadius, info.frontTyreRadius);
    WheelBlockSet(&bike->rearWheel, bike->bodies[RearWheelBody], info.rearRimRadius, info.rearTyreRadius);
}

} // namespace

// Approximates a wheel by a solid hub sphere and sixteen small spheres spaced evenly round the
// rim, which puts the rim mass out where it resists spinning.
void WheelMassSet(dBodyID body, const float centre[3], float rimRadius, float tyreRadius, float rimMass,
                  float hubRadius, float hubMass)
{
    (void)centre;  // the wheel body sits at the centre; its mass is about it
    dMass total, piece;
    dMassSetSphereTotal(&total, hubMass, hubRadius);
    dMassSetSphereTotal(&piece, rimMass / 16, tyreRadius);
    // The first rim piece starts straight above the axle.
    dMassTranslate(&piece, 0, rimRadius, 0);
    dMatrix3 step;
    // A sixteenth of a turn, 22.5 degrees, so sixteen steps close the circle and the balanced ring
    // keeps its centre on the axle.
    dRFromAxisAndAngle(step, 1, 0, 0, PiDouble / 8);
    for (int k = 0; k < 16; k++) {
        dMassAdd(&total, &piece);
        dMassRotate(&piece, step);
    }
    BodyMassCentred(body, &total);
}

// The caller owns the returned bike and gives it back through BikeDestroy.
Bike* BikeCreate(const char* bikeName, int slot, const char* number, const char* ridingGearTexture,
                 const char* helmetTexture, const char* bikeTexture, const char* wheelsTexture)
{
    const BikeInfo* info = BikeInfoResolve(bikeName);
    // Zeroed memory means handles and pointers not yet filled in read as null.
    Bike* bike = (Bike*)MustCalloc(1, sizeof(Bike));
    bike->parameters = *info;
    // A number too long for the field is cut short but still terminated, and null becomes empty.
    // It has to be stored before GraphicsLoad, which draws it on the plate.
    snprintf(bike->number, sizeof bike->number, "%s", number ? number : "");
    GraphicsLoad(bike, ridingGearTexture, helmetTexture, bikeTexture, wheelsTexture);
    bike->engineInertia = info->engineInertia;

    BodiesMake(bike);
    JointsMake(bike);

    DynArrayCreate(&bike->gateLog, sizeof(int32_t));
    // One entry is five floats, 20 bytes; code that appends or reads must use the same size.
    DynArrayCreate(&bike->recordings[0], 5 * sizeof(float));
    DynArrayCreate(&bike->recordings[1], 5 * sizeof(float));
    DynArrayCreate(&bike->path, 5 * sizeof(float));

    BikeSetupDefaults(bike);
    // Summed from the bodies themselves, not from the model data, so it reflects the masses the
    // simulation really uses.
    float total = 0;
    for (int k = 0; k < BikeBodyCount; k++) {
        dMass mass;
        dBodyGetMass(bike->bodies[k], &mass);
        total += (float)mass.mass;
    }
    bike->totalMass = total;
    BikeResetPose(bike);
    bike->slot = slot;
    return bike;
}

// Null is accepted and does nothing.
void BikeDestroy(Bike* bike)
{
    if (!bike)
        return;
    // Destroying a body only detaches its joints, so they remain valid and must still be destroyed
    // one by one.
    for (int k = 0; k < BikeBodyCount; k++)
        dBodyDestroy(bike->bodies[k]);
    for (int k = 0; k < BikeJointCount; k++)
        dJointDestroy(bike->joints[k]);
    DynArray* arrays[] = {&bike->gateLog, &bike->recordings[0], &bike->recordings[1], &bike->path};
    for (DynArray* array : arrays) {
        DynArrayFree(array);
        array->count = 0;
        array->capacity = 0;
    }
    // The plate was made for this bike alone, so it is deleted here and its bytes are taken off
    // the shared texture count. The textures and models loaded by name are not released here.
    // Deleting needs the graphics context to be current.
    if (bike->numberPlateTexture) {
        glDeleteTextures(1, &bike->numberPlateTexture);
        TextureTable.byteCounter -= BikeNumberPlateBytes;
    }
    ShapeSet* shapes[] = {bike->frameShape, bike->forkUpperShape,   bike->forkLowerShape, bike->swingarmShape,
                          bike->riderShape, bike->frontWheelShape, bike->rearWheelShape};
    // Each set is released by a single free, and parts that never had a shape are null, which free
    // ignores.
    for (ShapeSet* shape : shapes)
        free(shape);
    // Last, because everything above is reached through this block.
    free(bike);
}
