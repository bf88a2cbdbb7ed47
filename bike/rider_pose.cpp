// Head aim, the arms to the grips, the legs to the feet, the torso.
#include "bike/rider_pose.h"

#include "bike/bike.h"
#include "bike/body_place.h"
#include "bike/body_vector.h"
#include "bike/rider_feet.h"

#include <algorithm>
#include <cmath>

namespace {

using Vec = ContactVec;

// v at unit length, or the fallback where v vanishes.
Vec Direction(Vec v, Vec fallback)
{
    float length = ContactLength(v);
    // Written negated so that a NaN length takes the fallback too.
    if (!(length > 1e-12f))
        return fallback;
    return v / length;
}

// Some unit vector across u.
Vec Across(Vec u)
{
    // The cross product would nearly vanish for a u close to the x axis, so such a u is crossed
    // with y instead.
    Vec other = std::fabs(u.x) < 0.9f ? Vec{1, 0, 0} : Vec{0, 1, 0};
    return Direction(ContactCross(u, other), Vec{0, 0, 1});
}

// The axes go in as rows, whereas HeadAim writes its axes as columns.
void BoneSet(RiderBone& bone, Vec translation, Vec x, Vec y, Vec z)
{
    ContactVecStore(translation, bone.translation);
    ContactVecStore(x, bone.rotation);
    ContactVecStore(y, bone.rotation + 3);
    ContactVecStore(z, bone.rotation + 6);
}

Vec Solve(Vec root, float first, Vec target, float second, Vec pole)
{
    float r[3], t[3], p[3], out[3];
    ContactVecStore(root, r);
    ContactVecStore(target, t);
    ContactVecStore(pole, p);
    LimbSolve(out, r, first, t, second, p);
    return ContactVecAt(out);
}

} // namespace

// By the law of cosines, a is how far along the line to the target the joint lies, and the rest of
// the first bone goes sideways towards the pole. With both bones 1 and the target 3 away, reach is
// 1.9, a is 0.95 and the sideways part about 0.31. The joint stays firstLength from the root, but
// once reach is clamped the second bone no longer ends on the target.
void LimbSolve(float out[3], const float root[3], float firstLength, const float target[3], float secondLength,
               const float pole[3])
{
    Vec r = ContactVecAt(root);
    Vec d = ContactVecAt(target) - r;
    Vec p = ContactVecAt(pole) - r;
    Vec u = Direction(d, Direction(p, Vec{0, -1, 0}));
    float reach = std::min(ContactLength(d), 0.95f * (firstLength + secondLength));
    // The 1e-3 floor keeps the division by reach finite when equal bones have their target on the
    // root.
    reach = std::max(reach, std::max(std::fabs(firstLength - secondLength), 1e-3f));
    float a = (reach * reach + firstLength * firstLength - secondLength * secondLength) / (2.0f * reach);
    Vec n = Direction(p - u * ContactDot(p, u), Across(u));
    Vec middle = r + u * a + n * std::sqrt(std::max(firstLength * firstLength - a * a, 0.0f));
    ContactVecStore(middle, out);
}

namespace {

// Each pose reads the rider body's place through Rider: the body itself, or
// a copy of its place (BodyPlace) that drawing has tipped.
template <typename Rider> void HeadAim(const Bike* bike, const Rider& rider, float position[3], float rotation[9])
{
    ContactVecStore(BodyWorldPoint(rider, ContactVecAt(bike->parameters.neckPoint)), position);
    Vec y = BodyWorldAxis(rider, 0, 1, 0), z = BodyWorldAxis(rider, 0, 0, 1);
    Vec v = ContactVecAt(dBodyGetLinearVel(bike->bodies[RiderBody]));
    // Riding backwards does not turn the head round.
    if (ContactDot(v, z) >= 0.0f)
        v = v - z * ContactDot(v, z);
    // The head's z axis points backwards, so the velocity is subtracted. Below a length of 32 it
    // counts only in part: a velocity of -8 z gives a length of 9, a weight of 9/32 and a final d
    // of 3.25 z.
    Vec d = z - v;
    float length = ContactLength(d);
    if (length * length < 1024.0f)
        d = z - v * (length / 32.0f);
    float h = std::sqrt(d.x * d.x + d.z * d.z);
    // The height depends on the horizontal length alone; d.y is dropped. The slope e / h falls
    // from 0.6 near zero to 0.25 from 60 on: h = 30 gives e = 12.75, a slope of 0.425. Raising the
    // backward axis dips the gaze.
    float e = 0.25f * h + std::max(0.0f, h * (60.0f - h) * 0.005833333333333333f);
    Vec a = Direction(Vec{d.x, e, d.z}, z);

    // The torso's up axis tilted forward and backward.
    Vec u1 = (y * 1.5f - z) * 0.5547002f, u2 = (y * 1.5f + z) * 0.5547002f;
    Vec w{0, 1, 0};
    // Holds the head's up vector within 0.5 of u1, so the head goes along when the torso leans
    // far.
    float wl = ContactLength(w - u1);
    if (wl > 0.5f)
        w = u1 + (w - u1) * (0.5f / wl);
    // Tripling the part along u1 before the 0.75 limit and cutting it to a third afterwards makes
    // the limit tighter that way: 0.25 along u1, 0.75 across it. Where the limit does not bite,
    // the two steps cancel.
    Vec b = a + u1 * (2.0f * ContactDot(a, u1));
    float bl = ContactLength(b - u2);
    if (bl > 0.75f)
        b = u2 + (b - u2) * (0.75f / bl);
    b = b - u1 * ContactDot(b, u1) + u1 * (0.33333334f * ContactDot(b, u1));

    Vec zAxis = Direction(b, z);
    Vec side = ContactCross(w, b);
    Vec xAxis = Direction(side, BodyWorldAxis(rider, 1, 0, 0));
    Vec yAxis = Direction(ContactCross(b, side), Direction(ContactCross(zAxis, xAxis), y));
    const Vec axes[3] = {xAxis, yAxis, zAxis};
    for (int c = 0; c < 3; c++) {
        rotation[c] = axes[c].x;
        rotation[3 + c] = axes[c].y;
        rotation[6 + c] = axes[c].z;
    }
}

template <typename Rider> void ArmsPose(const Bike* bike, const Rider& rider, RiderPose* pose)
{
    const BikeInfo& info = bike->parameters;
    dBodyID fork = bike->bodies[ForkUpperBody];
    Vec ls = ContactVecAt(info.leftShoulder), rs = ContactVecAt(info.rightShoulder), lh = ContactVecAt(info.leftHip);
    Vec spine = BodyWorldAxis(rider, 0, ls.y - lh.y, ls.z - lh.z);
    Vec shoulderL = BodyWorldPoint(rider, ls), shoulderR = BodyWorldPoint(rider, rs);
    Vec gripL = BodyWorldPoint(fork, ContactVecAt(info.leftGrip)), gripR = BodyWorldPoint(fork, ContactVecAt(info.rightGrip));
    // From left grip to right: subtracted from the left pole and added to the right one, it pushes
    // both elbows outwards along the handlebar.
    Vec g = gripR - gripL;
    // The lower shoulder's elbow pole drops further, by 1.5 times the height difference.
    float dy = shoulderR.y - shoulderL.y;
    // Elbows out, down and back; the throttle hand's sinks with the
    // throttle.
    Vec poleL = BodyWorldPoint(rider, {ls.x - 0.5f, ls.y - (1.5f * std::max(dy, 0.0f) + 1.0f), ls.z + 2.0f}) - g;
    Vec elbowL = Solve(shoulderL, info.upperArmLength, gripL, info.forearmLength, poleL);
    Vec poleR = BodyWorldPoint(rider, {rs.x + 0.5f, rs.y - (1.5f * std::max(-dy, 0.0f) + 0.125f * bike->throttle + 0.9f),
                                   rs.z + 2.0f}) +
                g;
    Vec elbowR = Solve(shoulderR, info.upperArmLength, gripR, info.forearmLength, poleR);

    Vec side = BodyWorldAxis(rider, 1, 0, 0), up = BodyWorldAxis(rider, 0, 1, 0);
    Vec x = Direction(elbowL - gripL, -side);
    // Square to both handlebar and forearm, so the forearm's roll follows the bar. The left x runs
    // from hand to elbow, the right one from elbow to hand.
    Vec y = Direction(ContactCross(gripL - gripR, elbowL - gripL), up);
    BoneSet(pose->bones[RiderLeftForearm], elbowL, x, y, ContactCross(x, y));
    x = Direction(gripR - elbowR, side);
    y = Direction(ContactCross(gripR - gripL, gripR - elbowR), up);
    BoneSet(pose->bones[RiderRightForearm], elbowR, x, y, ContactCross(x, y));
    Vec back = BodyWorldAxis(rider, 0, 0, 1);
    x = Direction(shoulderL - elbowL, -side);
    // The spine settles the upper arm's roll. It is not of unit length, which the normalising here
    // absorbs.
    Vec z = Direction(ContactCross(x, spine), back);
    BoneSet(pose->bones[RiderLeftUpperArm], shoulderL, x, ContactCross(z, x), z);
    x = Direction(elbowR - shoulderR, side);
    z = Direction(ContactCross(x, spine), back);
    BoneSet(pose->bones[RiderRightUpperArm], shoulderR, x, ContactCross(z, x), z);
}

template <typename Rider> void LegsPose(const Bike* bike, const Rider& rider, RiderPose* pose)
{
    const BikeInfo& info = bike->parameters;
    Vec hl = ContactVecAt(info.leftHip), hr = ContactVecAt(info.rightHip);
    Vec hips[2] = {BodyWorldPoint(rider, hl), BodyWorldPoint(rider, hr)};
    Vec h = hips[1] - hips[0];
    float feet[2][3], weights[2];
    RiderFootPlace(bike, feet[0], &weights[0], feet[1], &weights[1]);
    // Knees forward and outward.
    Vec poles[2] = {BodyWorldPoint(rider, {hl.x - 0.5f, hl.y, hl.z - 2.0f}),
                    BodyWorldPoint(rider, {hr.x + 0.5f, hr.y, hr.z - 2.0f})};
    Vec side = BodyWorldAxis(rider, 1, 0, 0), down = BodyWorldAxis(rider, 0, -1, 0);
    for (int leg = 0; leg < 2; leg++) {
        Vec hip = hips[leg], foot = ContactVecAt(feet[leg]);
        Vec knee = Solve(hip, info.thighLength, foot, info.shinLength, poles[leg]);
        Vec y = Direction(hip - knee, -down);
        Vec z = Direction(ContactCross(h, hip - knee), Across(y));
        BoneSet(pose->bones[RiderLeftThigh + leg], hip, ContactCross(y, z), y, z);
        // The knee's own hinge axis, as far as the foot has left its peg.
        Vec n = ContactCross(hip - knee, foot - knee);
        // Weight 0 keeps the hip line as the hinge, weight 1 takes the bent knee's own. A nearly
        // straight leg gives n no reliable direction, so it stays with h.
        Vec a = ContactLengthSquared(n) >= 0.001f ? h + (n - h) * weights[leg] : h;
        y = Direction(knee - foot, -down);
        z = Direction(ContactCross(a, knee - foot), Direction(ContactCross(side, y), Across(y)));
        BoneSet(pose->bones[RiderLeftShin + leg], knee, ContactCross(y, z), y, z);
    }
}

template <typename Rider> void TorsoPose(const Bike* bike, const Rider& rider, RiderPose* pose)
{
    const BikeInfo& info = bike->parameters;
    Vec middle = BodyWorldPoint(rider, {0, info.leftHip[1], info.leftHip[2]});
    Vec x = BodyWorldAxis(rider, 1, 0, 0);
    // Both points have x = 0 in the rider's frame, so s is square to x and their cross product has
    // unit length.
    Vec s = Direction(BodyWorldPoint(rider, {0, info.leftShoulder[1], info.leftShoulder[2]}) - middle, BodyWorldAxis(rider, 0, 1, 0));
    BoneSet(pose->bones[RiderTorso], middle, x, s, ContactCross(x, s));
}

template <typename Rider> void PoseBuild(const Bike* bike, const Rider& rider, RiderPose* pose)
{
    ArmsPose(bike, rider, pose);
    LegsPose(bike, rider, pose);
    TorsoPose(bike, rider, pose);
    // The separate arms, legs and torso poses leave the centres untouched; they are filled in
    // here.
    for (int i = 0; i < RiderBoneCount; i++)
        for (int k = 0; k < 3; k++)
            pose->bones[i].centre[k] = bike->parameters.riderReferencePoints[i][k];
}

} // namespace

void RiderHeadAim(const Bike* bike, float position[3], float rotation[9])
{
    HeadAim(bike, bike->bodies[RiderBody], position, rotation);
}
void RiderArmsPose(const Bike* bike, RiderPose* pose) { ArmsPose(bike, bike->bodies[RiderBody], pose); }
void RiderLegsPose(const Bike* bike, RiderPose* pose) { LegsPose(bike, bike->bodies[RiderBody], pose); }
void RiderTorsoPose(const Bike* bike, RiderPose* pose) { TorsoPose(bike, bike->bodies[RiderBody], pose); }
void RiderPoseBuild(const Bike* bike, RiderPose* pose) { PoseBuild(bike, bike->bodies[RiderBody], pose); }

// The neck and axes come from the given place, but the velocity is still the simulated body's.
void RiderHeadAimFrom(const Bike* bike, const BodyPlace& rider, float position[3], float rotation[9])
{
    HeadAim(bike, rider, position, rotation);
}
// Shoulders, hips and torso follow the given place, while grips and feet still come from the
// bike's own bodies, so the elbows and knees bend to make up the difference.
void RiderPoseBuildFrom(const Bike* bike, const BodyPlace& rider, RiderPose* pose) { PoseBuild(bike, rider, pose); }
