// A wheel against the ground: the rim circle and swept tyre tested against
// the terrain triangles, the contacts found, and their grip by speed.
#include "bike/wheel_contact.h"

#include "bike/bike.h"
#include "bike/contact_joint.h"
#include "bike/contact_vector.h"
#include "common/unit_math.h"
#include "terrain/terrain.h"

#include <cmath>
#include <initializer_list>

namespace {

// Two edges meeting inside the rim's disc count as this close.
constexpr float RimEdgeTouch = 1.0f / 1048576.0f;  // 2^-20

struct RimTriangle {
    ContactVec v[3];
    ContactVec n;  // face normal, not unit
};

// The vertices and face normal.
inline __attribute__((always_inline)) void RimTriangleOf(RimTriangle* t, ContactVec v0, ContactVec v1, ContactVec v2)
{
    t->v[0] = v0;
    t->v[1] = v1;
    t->v[2] = v2;
    t->n = ContactCross(v1 - v0, v2 - v0);
}
inline __attribute__((always_inline)) void RimTriangleAt(RimTriangle* t, const float triangle[9])
{
    RimTriangleOf(t, ContactVecAt(triangle), ContactVecAt(triangle + 3), ContactVecAt(triangle + 6));
}

// The outward normal of edge i, made where it is asked for: most faces
// are decided by the first edge they lie outside.
inline __attribute__((always_inline)) ContactVec RimEdgeNormal(const RimTriangle& t, int i)
{
    return ContactCross(t.v[(i + 1) % 3] - t.v[i], t.n);
}

// Inlined: out of line, the call cost as much as the test.
inline __attribute__((always_inline)) bool OutsideAnyEdge(const RimTriangle& t, ContactVec p)
{
    for (int i = 0; i < 3; i++)
        if (ContactDot(p - t.v[i], RimEdgeNormal(t, i)) > 0.0f)
            return true;
    return false;
}

// Inlined so that the round trip through arrays costs nothing.
inline __attribute__((always_inline)) ContactVec RimClosest(ContactVec c, ContactVec a, float radius,
                                                            ContactVec target)
{
    float centre[3], axis[3], p[3], out[3];
    ContactVecStore(c, centre);
    ContactVecStore(a, axis);
    ContactVecStore(target, p);
    RimClosestPoint(out, centre, axis, radius, p);
    return ContactVecAt(out);
}

ContactVec LinePlane(ContactVec l, ContactVec d, ContactVec q, ContactVec n)
{
    float lp[3], dir[3], qp[3], nn[3], out[3];
    ContactVecStore(l, lp);
    ContactVecStore(d, dir);
    ContactVecStore(q, qp);
    ContactVecStore(n, nn);
    LinePlaneIntersect(out, lp, dir, qp, nn);
    return ContactVecAt(out);
}

enum class RimFace { Contact, NoContact, Edges };

// The face cases of the rim against one triangle. above: how far the
// whole rim lies above the triangle's plane, where it does; otherwise left
// as it is.
RimFace RimFaceContact(ContactVec* point, ContactVec* normal, float* depth, float* above, const ContactVec& c,
                       const ContactVec& a, float R, float r, const RimTriangle& t)
{
    ContactVec u = ContactCross(t.n, a);
    if (ContactLengthSquared(u) == 0.0f)
        return RimFace::NoContact;  // rim parallel to the triangle
    ContactVec w = ContactCross(u, a);
    if (ContactDot(w, t.n) > 0.0f)
        w = -w;
    ContactVec reach = w * (R / ContactLength(w));
    ContactVec lowest = c + reach, highest = c - reach;
    float nn = ContactLengthSquared(t.n);
    // Only the contacts need the unit normal; most faces leave it to the edges.
    auto unitNormal = [&] { return t.n / std::sqrt(nn); };
    if (ContactDot(lowest - t.v[0], t.n) > 0.0f) {
        // The whole rim above the plane.
        if (OutsideAnyEdge(t, lowest)) {
            *above = ContactDot(lowest - t.v[0], t.n) / std::sqrt(nn);
            return RimFace::Edges;
        }
        ContactVec p = lowest - t.n * (ContactDot(lowest - t.v[0], t.n) / nn);
        ContactVec faceNormal = unitNormal();
        *normal = faceNormal;
        *point = RimClosest(c, a, R, p) - faceNormal * r;
        *depth = r - ContactLength(p - lowest);
        return RimFace::Contact;
    }
    if (ContactDot(highest - t.v[0], t.n) > 0.0f) {
        // The rim crosses the plane.
        ContactVec x = LinePlane(c, w, t.v[0], t.n);
        if (!OutsideAnyEdge(t, x)) {
            ContactVec faceNormal = unitNormal();
            *normal = faceNormal;
            *point = RimClosest(c, a, R, lowest) - faceNormal * r;
            float plane[3], nv[3], d[3];
            ContactVecStore(t.v[0], plane);
            ContactVecStore(t.n, nv);
            ContactVecStore(lowest, d);
            *depth = PointPlaneDistance(plane, nv, d) + r;
            return RimFace::Contact;
        }
        bool below[3];
        for (int k = 0; k < 3; k++)
            below[k] = ContactDot(t.v[k] - c, a) <= 0.0f;
        for (int i = 0; i < 3; i++) {
            int next = (i + 1) % 3;
            if (!(ContactDot(x - t.v[i], RimEdgeNormal(t, i)) > 0.0f) || below[i] == below[next])
                continue;
            ContactVec edge = t.v[next] - t.v[i];
            ContactVec y = LinePlane(t.v[i], edge, c, a);
            if (!(ContactLengthSquared(y - c) < R * R))
                continue;
            // The edge passes through the rim's disc.
            ContactVec across = ContactCross(y - c, a);
            if (ContactDot(across, t.n) < 0.0f)
                across = -across;
            // Through the very centre there is no direction across: the
            // face normal stands in.
            *normal = ContactDirection(ContactCross(edge, across), unitNormal());
            *point = RimClosest(c, a, R, y) - *normal * r;
            *depth = r - RimEdgeTouch;
            return RimFace::Contact;
        }
        return RimFace::Edges;
    }
    // The whole rim at or below the plane: sunk, when the centre is over
    // the triangle in plan view.
    const ContactVec up{0.0f, 1.0f, 0.0f};
    for (int i = 0; i < 3; i++) {
        ContactVec planEdge = ContactCross(t.v[(i + 1) % 3] - t.v[i], up);
        if (ContactDot(c - t.v[i], planEdge) > 0.0f)
            return RimFace::Edges;
    }
    *point = lowest;
    *normal = up;
    *depth = 2.0f * R;
    return RimFace::Contact;
}

ContactVec RimUnitAxis(const float axis[3])
{
    ContactVec a = ContactVecAt(axis);
    return a / ContactLength(a);
}

// A piece is far, or RimPieceAcross holds for it, only when the edge
// search cannot measure beyond or less between the rim (or, for a corner,
// its disc) and the segment from v along e (ee its length squared; a
// corner is the segment of no length): the disc lies inside the ball of
// rim radius about the centre, and in the wheel's plane, from which the
// ends stand off by s0 and s1. The rounding of either side is far below
// ContactClearMargin, which beyond includes. The far tests decide nearly
// every piece and go without branches (their outcome follows no
// pattern); pp: the piece's least squared distance from the centre.
struct RimPieceTest {
    bool far;
    float pp;
};

inline __attribute__((always_inline)) RimPieceTest RimPieceFar(ContactVec c, float R, ContactVec v, ContactVec e,
                                                              float ee, float s0, float s1, float beyond)
{
    bool aside = ((s0 > beyond) & (s1 > beyond)) | ((s0 < -beyond) & (s1 < -beyond));
    float reach = R + beyond;
    float t = ee > 0.0f ? Clamp01(ContactDot(c - v, e) / ee) : 0.0f;
    float pp = ContactLengthSquared(c - (v + e * t));
    // reach < 0: even the centre lies beyond.
    bool far = (aside | (reach < 0.0f) | (pp > reach * reach)) != 0;
    return {far, pp};
}

// The rest of the test, for a piece far leaves open.
inline __attribute__((always_inline)) bool RimPieceAcross(float R, float pp, float s0, float s1, float beyond)
{
    // A piece off the plane all along, at least h from it and at least
    // sqrt(pp) from the centre, comes no nearer the rim (nor, outside the
    // rim's cylinder, the disc) than a point at both least values does.
    float h = s0 > 0.0f && s1 > 0.0f ? (s0 < s1 ? s0 : s1) : s0 < 0.0f && s1 < 0.0f ? -(s0 > s1 ? s0 : s1) : 0.0f;
    float across = pp - h * h;
    if (!(beyond > 0.0f) || !(across > R * R))
        return false;
    float out = std::sqrt(across) - R;
    return h * h + out * out > beyond * beyond;
}

// Within this of the limit an edge is searched, however the bound below
// stands: far above the rounding of the search and of the bound where
// RimEdgeBoundReach keeps it.
constexpr float RimEdgeBoundMargin = 1.0f / 256.0f;
// Near a centre this far out at most, the searched distance rounds by
// less than 2^-11 (an eighth of the margin); farther out the bound is not
// used.
constexpr float RimEdgeBoundReach = 2048.0f;

// True only when every point of the edge from w0 (its start less the
// centre) along e stays more than beyond from the rim, for a rim of
// radius R; s0 and s1: the ends' sides as RimSides gives. Where the side h
// is within beyond, the point must lie outside the radius
// R + sqrt(beyond^2 - h^2) in the wheel's plane; as sqrt(b^2 - h^2) <=
// b - u with u = h^2 / 2b <= b / 2, the squared distance from the axis,
// |x|^2 - h^2, beating (R + beyond)^2 - (2R + 1.5 beyond) u is enough.
// That is |x|^2 + (R / beyond - 1/4) h^2 > (R + beyond)^2: a convex
// quadratic along the edge, whose least value over the stretch within the
// side's reach is at its clamped vertex.
inline __attribute__((always_inline)) bool RimEdgeOutsideRim(ContactVec w0, ContactVec e, float ee, float s0,
                                                            float s1, float R, float beyond)
{
    float k = R / beyond - 0.25f;
    if (!(beyond > 0.0f) || !(k >= 0.0f))
        return false;  // not convex, or nothing to bound
    float ds = s1 - s0;
    float ta = 0.0f, tb = 1.0f;
    if (ds != 0.0f) {
        float t0 = (-beyond - s0) / ds, t1 = (beyond - s0) / ds;
        float low = t0 < t1 ? t0 : t1, high = t0 < t1 ? t1 : t0;
        ta = low > 0.0f ? low : 0.0f;
        tb = high < 1.0f ? high : 1.0f;
    }
    if (!(ta <= tb))
        return false;
    float den = ee + k * (ds * ds);
    float t = den > 0.0f ? -(ContactDot(w0, e) + k * s0 * ds) / den : ta;
    t = t < ta ? ta : t > tb ? tb : t;
    ContactVec x = w0 + e * t;
    float h = s0 + ds * t;
    float outer = R + beyond;
    return ContactDot(x, x) + k * (h * h) > outer * outer;
}

// The vertices' distances across the wheel's plane; unit: the axis at
// unit length.
void RimSides(float side[3], const RimTriangle& t, ContactVec c, ContactVec unit)
{
    for (int k = 0; k < 3; k++)
        side[k] = ContactDot(t.v[k] - c, unit);
}

// triangle: the vertices and face normal (not unit); side: as RimSides
// gives.
float RimEdgeSearch(ContactVec* point, ContactVec* normal, const ContactVec& c, const ContactVec& a, float rimRadius,
                    float tyreRadius, const RimTriangle& triangle, const float side[3], float limit);

// One triangle between the face stage and the edge stage: the face
// either decides (depth, point and normal, or none at depth 0) or leaves
// it to the edges and corners.
struct RimCandidate {
    RimTriangle t;
    float side[3];
    ContactVec point;
    ContactVec normal;
    float depth;
    bool edges;
    float above;  // the rim's height over the plane; -INFINITY where it reaches the plane
};

// k->t: the vertices and face normal.
RimFace RimFaceStage(RimCandidate* k, const ContactVec& c, const ContactVec& a, float R, float r)
{
    float depth = 0.0f;
    k->above = -INFINITY;
    RimFace face = RimFaceContact(&k->point, &k->normal, &depth, &k->above, c, a, R, r, k->t);
    k->edges = face == RimFace::Edges;
    k->depth = face == RimFace::Contact ? depth : 0.0f;
    return face;
}

// limit: the distance beyond which the edges and corners need not be
// searched, INFINITY for all. k->side: filled.
void RimEdgeStage(RimCandidate* k, const ContactVec& c, const ContactVec& a, float R, float r, float limit)
{
    k->depth = r - RimEdgeSearch(&k->point, &k->normal, c, a, R, r, k->t, k->side, limit);
}

float RimTriangleContactFor(float point[3], float normal[3], const float centre[3], const float axis[3], float R,
                            float r, const float triangle[9], bool edges)
{
    RimCandidate k;
    RimTriangleAt(&k.t, triangle);
    ContactVec c = ContactVecAt(centre), a = ContactVecAt(axis);
    RimFace face = RimFaceStage(&k, c, a, R, r);
    if (face == RimFace::NoContact || (face == RimFace::Edges && !edges))
        return 0.0f;
    if (face == RimFace::Edges) {
        RimSides(k.side, k.t, c, RimUnitAxis(axis));
        RimEdgeStage(&k, c, a, R, r, INFINITY);
    }
    ContactVecStore(k.point, point);
    ContactVecStore(k.normal, normal);
    return k.depth;
}

// The quartic whose roots are the edge parameters where the squared
// distance from the edge point to the rim circle is stationary.
struct RimQuartic {
    float c4, c3, c2, c1, c0;
    float Value(float t) const { return (((c4 * t + c3) * t + c2) * t + c1) * t + c0; }
    float Slope(float t) const { return ((4.0f * c4 * t + 3.0f * c3) * t + 2.0f * c2) * t + c1; }
};

RimQuartic RimQuarticOf(ContactVec e, ContactVec q, ContactVec a, float R)
{
    float ee = ContactDot(e, e), eq = ContactDot(e, q), ea = ContactDot(e, a), qa = ContactDot(q, a);
    float qq = ContactDot(q, q), ia = 1.0f / ContactDot(a, a), RR = R * R;
    RimQuartic g;
    g.c4 = ee * ee * ea * ea * ia - ee * ee * ee;
    g.c3 = 4.0f * eq * ee * ee - 2.0f * qa * ee * ee * ea * ia - 2.0f * ee * eq * ea * ea * ia;
    g.c2 = ee * ee * qa * qa * ia + ee * ee * RR - ee * ee * qq - 5.0f * ee * eq * eq + 4.0f * ee * eq * ea * qa * ia +
           eq * eq * ea * ea * ia - 2.0f * ee * ea * ea * ia * RR + ea * ea * ea * ea * ia * ia * RR;
    g.c1 = 2.0f * (ee * ea * qa * ia * RR + eq * eq * eq - ee * eq * RR + ee * eq * qq + eq * ea * ea * ia * RR -
                   ee * eq * qa * qa * ia - eq * eq * ea * qa * ia - ea * ea * ea * qa * ia * ia * RR);
    g.c0 = ea * ea * qa * qa * ia * ia * RR + eq * eq * qa * qa * ia + eq * eq * RR - eq * eq * qq -
           2.0f * eq * ea * qa * ia * RR;
    return g;
}

float RimNewton(const RimQuartic& g, float t)
{
    const float flat = 1.0f / 1073741824.0f;  // 2^-30
    float value = g.Value(t);  // carried over from the step that moved t
    for (int accepted = 0; accepted < 4; accepted++) {
        float slope = g.Slope(t);
        if (!(std::fabs(slope) >= flat))
            break;
        float next = t - value / slope;
        if (!std::isfinite(next))
            break;
        float nextValue = g.Value(next);
        if (!(std::fabs(nextValue) <= std::fabs(value)))
            break;
        t = next;
        value = nextValue;
    }
    return t;
}

// q: the depth over the tyre radius, at most 1.
float WheelDepthFraction(const BikeWheel* wheel, float depth)
{
    float q = depth / wheel->tyreRadius;
    return q < 1.0f ? q : 1.0f;
}

} // namespace

float RimTriangleContact(float point[3], float normal[3], const float centre[3], const float axis[3],
                         float rimRadius, float tyreRadius, const float triangle[9])
{
    return RimTriangleContactFor(point, normal, centre, axis, rimRadius, tyreRadius, triangle, false);
}

float RimTriangleContactWithEdges(float point[3], float normal[3], const float centre[3], const float axis[3],
                                  float rimRadius, float tyreRadius, const float triangle[9])
{
    return RimTriangleContactFor(point, normal, centre, axis, rimRadius, tyreRadius, triangle, true);
}

float RimEdgeContact(float point[3], float normal[3], const float centre[3], const float axis[3], float rimRadius,
                     float tyreRadius, const float triangle[9], const float faceNormal[3])
{
    return RimEdgeContactWithin(point, normal, centre, axis, rimRadius, tyreRadius, triangle, faceNormal, INFINITY);
}

float RimEdgeContactWithin(float point[3], float normal[3], const float centre[3], const float axis[3],
                           float rimRadius, float tyreRadius, const float triangle[9], const float faceNormal[3],
                           float limit)
{
    RimTriangle t;
    for (int i = 0; i < 3; i++)
        t.v[i] = ContactVecAt(triangle + 3 * i);
    t.n = ContactVecAt(faceNormal);
    ContactVec c = ContactVecAt(centre), p, n;
    float side[3];
    RimSides(side, t, c, RimUnitAxis(axis));
    float distance = RimEdgeSearch(&p, &n, c, ContactVecAt(axis), rimRadius, tyreRadius, t, side, limit);
    ContactVecStore(p, point);
    ContactVecStore(n, normal);
    return distance;
}

namespace {

float RimEdgeSearch(ContactVec* point, ContactVec* normal, const ContactVec& c, const ContactVec& a, float rimRadius,
                    float tyreRadius, const RimTriangle& triangle, const float side[3], float limit)
{
    ContactVec n = triangle.n;
    const ContactVec* v = triangle.v;
    float R = rimRadius;
    // Edges and corners that cannot come within limit are not searched.
    float beyond = limit + ContactClearMargin;
    bool nearby = std::fabs(c.x) < RimEdgeBoundReach && std::fabs(c.y) < RimEdgeBoundReach &&
                  std::fabs(c.z) < RimEdgeBoundReach;
    float best = INFINITY;
    int winner = -1;  // 0..2 edges, 3..5 corners
    ContactVec bestPoint{};
    // Most searches pass over all six pieces: they are tested first, all
    // at once.
    RimPieceTest pieces[6];
    bool any = false;
    for (int i = 0; i < 3; i++) {
        int next = (i + 1) % 3;
        ContactVec e = v[next] - v[i];
        pieces[i] = RimPieceFar(c, R, v[i], e, ContactDot(e, e), side[i], side[next], beyond);
        pieces[3 + i] = RimPieceFar(c, R, v[i], {0.0f, 0.0f, 0.0f}, 0.0f, side[i], side[i], beyond);
    }
    for (const RimPieceTest& piece : pieces)
        any |= !piece.far;
    for (int i = 0; i < 3 && any; i++) {
        ContactVec e = v[(i + 1) % 3] - v[i], q = c - v[i];
        float ee = ContactDot(e, e);
        if (pieces[i].far || RimPieceAcross(R, pieces[i].pp, side[i], side[(i + 1) % 3], beyond))
            continue;
        // The bound costs a tenth of the search it spares.
        if (nearby && RimEdgeOutsideRim(v[i] - c, e, ee, side[i], side[(i + 1) % 3], R, limit + RimEdgeBoundMargin))
            continue;
        RimQuartic g = RimQuarticOf(e, q, a, R);
        float middle = ContactDot(e, q) / ee;
        ContactVec m = ContactCross(ContactCross(e, a), a);
        float mm = ContactLengthSquared(m);
        float spread = mm >= R * 1e-6f ? std::fabs(ContactDot(m * (R / std::sqrt(mm)), e)) / ee : 0.001f * R;
        float starts[2] = {middle - spread, middle + spread};
        for (float start : starts) {
            float t = Clamp01(RimNewton(g, start));
            ContactVec x = v[i] + e * t;
            float distance = ContactLength(x - RimClosest(c, a, R, x));
            if (distance < best) {
                best = distance;
                winner = i;
                bestPoint = x;
            }
        }
    }
    for (int k = 0; k < 3 && any; k++) {
        if (pieces[3 + k].far || RimPieceAcross(R, pieces[3 + k].pp, side[k], side[k], beyond))
            continue;
        ContactVec p = v[k] - c;
        float aa = ContactDot(a, a);
        p = p - a * (ContactDot(p, a) / aa);
        float pp = ContactLengthSquared(p);
        if (pp > R * R)
            p = p * (R / std::sqrt(pp));
        float distance = ContactLength(c + p - v[k]);
        if (distance < best) {
            best = distance;
            winner = 3 + k;
        }
    }
    if (winner < 0) {
        // Nothing measurable (a non-finite rim): no contact.
        *point = c;
        *normal = {0.0f, 1.0f, 0.0f};
        return INFINITY;
    }
    if (winner >= 3) {
        ContactVec corner = v[winner - 3];
        *point = corner;
        *normal = ContactDot(corner - c, a) > 0.0f ? -a : a;
        return best;
    }
    ContactVec x = bestPoint;
    ContactVec q = RimClosest(c, a, R, x);
    if (best > RimEdgeTouch) {
        *point = x;
        *normal = q - x;
        return best;
    }
    ContactVec across = ContactCross(q - c, a);
    if (ContactDot(across, n) < 0.0f)
        across = -across;
    ContactVec edgeNormal = ContactCross(v[(winner + 1) % 3] - v[winner], across);
    if (ContactLengthSquared(edgeNormal) < RimEdgeTouch)
        edgeNormal = n;
    edgeNormal = ContactDirection(edgeNormal, {0.0f, 1.0f, 0.0f});
    *normal = edgeNormal;
    *point = q - edgeNormal * tyreRadius;
    return best;
}

} // namespace

namespace {

struct WheelFrame {
    float centre[3];
    float axis[3];
};

WheelFrame WheelFrameOf(const BikeWheel* wheel)
{
    WheelFrame f;
    const dReal* position = dBodyGetPosition(wheel->body);
    dVector3 tip;
    dBodyGetRelPointPos(wheel->body, wheel->spinAxis[0], wheel->spinAxis[1], wheel->spinAxis[2], tip);
    for (int k = 0; k < 3; k++) {
        f.centre[k] = (float)position[k];
        f.axis[k] = (float)(tip[k] - position[k]);
    }
    return f;
}

// The smaller and larger of a triangle's coordinates. Unlike fmin and
// fmax these pass a NaN on, but a triangle with a NaN anywhere has a NaN
// face normal, which fails RimClearOfTriangle's last test whatever the
// box says; and the sign of a zero changes no gap the box test measures.
float RimLow(float a, float b, float c)
{
    float low = b < a ? b : a;
    return c < low ? c : low;
}
float RimHigh(float a, float b, float c)
{
    float high = b > a ? b : a;
    return c > high ? c : high;
}

// The centre's distance along one coordinate to the range of a, b, c.
float RimBoxGap(float at, float a, float b, float c)
{
    float low = RimLow(a, b, c), high = RimHigh(a, b, c);
    return at < low ? low - at : at > high ? at - high : 0.0f;
}

// A triangle that lies farther than clear from every point of the rim, with
// the centre over the triangle's own plane (so the rim is not sunk under
// it), gives a depth below tyre radius - clear in every edge, corner and
// face case: it cannot beat a contact of that depth. Either all of it lies
// beyond clear on one side of the wheel's plane, or all of it beyond
// rim radius + clear from the centre. t: vertices and face normal; side:
// as RimSides gives.
bool RimClearOfTriangle(ContactVec c, float rimRadius, float clear, const RimTriangle& t, const float side[3])
{
    if (!(clear > 0.0f))
        return false;  // a contact already deeper than the tyre: any face may still beat it
    float s0 = side[0], s1 = side[1], s2 = side[2];
    bool aside = (s0 > clear && s1 > clear && s2 > clear) || (s0 < -clear && s1 < -clear && s2 < -clear);
    if (!aside) {
        // The distance from the centre to the triangle's box is at most its
        // distance to the triangle.
        const ContactVec* v = t.v;
        float gap[3] = {RimBoxGap(c.x, v[0].x, v[1].x, v[2].x), RimBoxGap(c.y, v[0].y, v[1].y, v[2].y),
                        RimBoxGap(c.z, v[0].z, v[1].z, v[2].z)};
        float reach = rimRadius + clear;
        if (!(gap[0] * gap[0] + gap[1] * gap[1] + gap[2] * gap[2] > reach * reach))
            return false;
    }
    // Checked last, as it costs the most.
    return ContactDot(c - t.v[0], t.n) > ContactClearMargin * ContactLength(t.n);
}

// Triangles whose face stage waits for the batch's edge stage.
constexpr int RimBatchSize = 64;
// The most grid vertices along a side of a range read at once; a wider
// range is read cell by cell.
constexpr int WheelGridSide = 8;

void ContactCopy(float* out, const float* in)
{
    for (int k = 0; k < 3; k++)
        out[k] = in[k];
}

} // namespace

int WheelFieldContact(const Terrain* terrain, const BikeWheel* wheel, float point[3], float normal[3], float* depth)
{
    WheelFrame f = WheelFrameOf(wheel);
    TerrainCellRange range;
    if (!TerrainCellRangeAround(terrain, f.centre[0], f.centre[2], wheel->rimRadius + wheel->tyreRadius, &range) ||
        !std::isfinite(f.centre[1]))
        return 0;
    float reach = wheel->rimRadius + wheel->tyreRadius;
    ContactVec c = ContactVecAt(f.centre), a = ContactVecAt(f.axis);
    ContactVec axis = a / ContactLength(a);
    float R = wheel->rimRadius, r = wheel->tyreRadius;
    // The deepest contact wins, the first of equals. The faces of a batch
    // of triangles go first: the depth they reach lets most edge and corner
    // searches, which seldom win, be passed over.
    float best = 0.0f;
    ContactVec bestPoint{}, bestNormal{};
    RimCandidate batch[RimBatchSize];
    int held = 0;
    float faceBest = 0.0f;
    auto settle = [&] {
        for (int i = 0; i < held; i++) {
            RimCandidate& k = batch[i];
            // Every edge and corner of a triangle the whole rim stands
            // above lies at least that far from it: past the limit, the
            // edge stage could only give a depth that cannot count.
            float beat = best > faceBest ? best : faceBest;
            if (k.edges && !(k.above > r - beat + ContactClearMargin))
                RimEdgeStage(&k, c, a, R, r, r - beat);
            if (k.depth > best) {
                best = k.depth;
                bestPoint = k.point;
                bestNormal = k.normal;
            }
        }
        held = 0;
    };
    // k->t and k->side filled: the triangle in the next free place.
    auto consider = [&](RimCandidate& k) {
        // Only a contact deeper than the best so far counts.
        float beat = best > faceBest ? best : faceBest;
        if (RimClearOfTriangle(c, R, r - beat + ContactClearMargin, k.t, k.side))
            return;
        held++;
        RimFaceStage(&k, c, a, R, r);
        if (!k.edges && k.depth > faceBest)
            faceBest = k.depth;
        if (held == RimBatchSize)
            settle();
    };
    float low = f.centre[1] - reach - ContactClearMargin;
    if ((long long)range.x1 - range.x0 < WheelGridSide && (long long)range.z1 - range.z0 < WheelGridSide) {
        int columns = range.x1 - range.x0 + 1, rows = range.z1 - range.z0 + 1;
        // A grid vertex is shared by up to six triangles: it is read, and
        // its side measured, once.
        float vertices[WheelGridSide * WheelGridSide][3];
        TerrainRangeVertices(terrain, range, &vertices[0][0]);
        ContactVec grid[WheelGridSide * WheelGridSide];
        float sides[WheelGridSide * WheelGridSide];
        for (int i = 0; i < columns * rows; i++) {
            grid[i] = ContactVecAt(vertices[i]);
            sides[i] = ContactDot(grid[i] - c, axis);
        }
        auto triangle = [&](int i0, int i1, int i2) {
            RimCandidate& k = batch[held];
            RimTriangleOf(&k.t, grid[i0], grid[i1], grid[i2]);
            k.side[0] = sides[i0];
            k.side[1] = sides[i1];
            k.side[2] = sides[i2];
            consider(k);
        };
        for (int z = range.z0; z < range.z1; z++)
            for (int x = range.x0; x < range.x1; x++) {
                // The corners as TerrainCellTriangles orders them.
                int at = (z - range.z0) * columns + (x - range.x0);
                int v00 = at, v01 = at + columns, v10 = at + 1, v11 = at + columns + 1;
                // The top of the four corners, led by (x, z) as
                // TerrainTrianglesTop's is: the same but maybe for a
                // zero's sign, which the test cannot see.
                float top = grid[v00].y;
                for (int v : {v01, v11, v10})
                    top = grid[v].y > top ? grid[v].y : top;
                if (low > top)
                    continue;
                bool p = ((x ^ z) & 1) == 0;
                triangle(v00, v01, p ? v11 : v10);
                triangle(v11, v10, p ? v00 : v01);
            }
    } else {
        for (int z = range.z0; z < range.z1; z++)
            for (int x = range.x0; x < range.x1; x++) {
                float triangles[2][9];
                TerrainCellTriangles(terrain, x, z, triangles);
                if (low > TerrainTrianglesTop(triangles))
                    continue;
                for (const float* triangle : triangles) {
                    RimCandidate& k = batch[held];
                    RimTriangleAt(&k.t, triangle);
                    RimSides(k.side, k.t, c, axis);
                    consider(k);
                }
            }
    }
    settle();
    if (!(best > 0.0f))
        return 0;
    ContactVecStore(bestPoint, point);
    ContactVecStore(bestNormal, normal);
    ContactNormalCorrect(normal);
    *depth = best;
    return 1;
}

int WheelProbeIndex(int first, int count, int k)
{
    int middle = first + ((count - 1) >> 1);
    return k % 2 == 0 ? middle - (k >> 1) : middle + (k >> 1) + 1;
}

int WheelTerrainProbe(const Terrain* terrain, const BikeWheel* wheel, float point[3], float normal[3], float* depth)
{
    WheelFrame f = WheelFrameOf(wheel);
    TerrainCellRange range;
    if (!TerrainCellRangeAround(terrain, f.centre[0], f.centre[2], wheel->rimRadius + wheel->tyreRadius, &range) ||
        !std::isfinite(f.centre[1]))
        return 0;
    int rows = range.z1 - range.z0, columns = range.x1 - range.x0;
    for (int kz = 0; kz < rows; kz++)
        for (int kx = 0; kx < columns; kx++) {
            float triangles[2][9];
            TerrainCellTriangles(terrain, WheelProbeIndex(range.x0, columns, kx),
                                 WheelProbeIndex(range.z0, rows, kz), triangles);
            for (const float* triangle : triangles) {
                float p[3], n[3];
                float d = RimTriangleContact(p, n, f.centre, f.axis, wheel->rimRadius, wheel->tyreRadius, triangle);
                if (d > 0.0f) {
                    ContactCopy(point, p);
                    ContactCopy(normal, n);
                    ContactNormalCorrect(normal);
                    *depth = d;
                    return 1;
                }
            }
        }
    return 0;
}

int TileAt(const Terrain* terrain, float x, float z)
{
    int last = (1 << terrain->sizeExponent) - 1;
    float scale = 1.0f / (2.0f * terrain->spacing);
    auto index = [last](float c) {
        if (!(c > 0.0f))  // also NaN
            return 0;
        return c >= (float)last ? last : (int)c;
    };
    int tx = index(x * scale), tz = index(z * scale);
    return terrain->tileMap ? terrain->tileMap[(size_t)tz * (size_t)(last + 1) + (size_t)tx] : 0;
}

float TileFriction(const Terrain* terrain, int tile, float speedSquared)
{
    const float* values = terrain->frictionValues[tile];
    const float* speeds = terrain->frictionSpeeds[tile];
    int k = 0;
    while (k < TerrainFrictionPoints && speeds[k] != 0.0f && !(speeds[k] * speeds[k] > speedSquared))
        k++;
    if (k == 0)
        return values[0];
    if (k == TerrainFrictionPoints || speeds[k] == 0.0f)
        return values[k - 1];
    float low = speeds[k - 1] * speeds[k - 1], high = speeds[k] * speeds[k];
    float u = Clamp01((speedSquared - low) / (high - low));
    return values[k - 1] + (values[k] - values[k - 1]) * u;
}

void TileRollResistance(const Terrain* terrain, int tile, float speed, float pair[2])
{
    const float(*values)[2] = terrain->rollResistValues[tile];
    const float* speeds = terrain->rollResistSpeeds[tile];
    int k = 0;
    while (k < TerrainRollResistPoints && speeds[k] != 0.0f && !(speeds[k] > speed))
        k++;
    if (k == 0 || k == TerrainRollResistPoints || speeds[k] == 0.0f) {
        int from = k == 0 ? 0 : k - 1;
        pair[0] = values[from][0];
        pair[1] = values[from][1];
        return;
    }
    float u = Clamp01((speed - speeds[k - 1]) / (speeds[k] - speeds[k - 1]));
    for (int j = 0; j < 2; j++)
        pair[j] = values[k - 1][j] + (values[k][j] - values[k - 1][j]) * u;
}

dContact WheelContactRecord(const Terrain* terrain, const BikeWheel* wheel, const float point[3],
                            const float normal[3], float depth, const float pointVelocity[3], float frictionScale)
{
    ContactVec pv = ContactVecAt(pointVelocity), n = ContactVecAt(normal);
    int tile = TileAt(terrain, point[0], point[2]);
    float mu = TileFriction(terrain, tile, ContactLengthSquared(pv)) * frictionScale;
    float q3 = WheelDepthFraction(wheel, depth);
    q3 = q3 * q3 * q3;
    dContact contact = ContactRecordMake(point, normal, depth, mu, 1000.0f + 24000.0f * q3, 200.0f + 2300.0f * q3);
    // The friction pyramid faces the sliding direction; nearly at rest it
    // lines up with the axle instead.
    ContactVec f = ContactCross(n, pv);
    if (ContactLengthSquared(f) < 1.0f / 1024.0f) {
        dVector3 axis;
        dBodyVectorToWorld(wheel->body, wheel->spinAxis[0], wheel->spinAxis[1], wheel->spinAxis[2], axis);
        f = ContactCross(n, ContactVecAt(axis));
    }
    float direction[3];
    ContactVecStore(f, direction);
    ContactRecordSetDirection(&contact, direction);
    return contact;
}

int WheelTerrainContact(const Terrain* terrain, BikeWheel* wheel, float frictionScale)
{
    float point[3], normal[3], depth;
    if (!WheelFieldContact(terrain, wheel, point, normal, &depth)) {
        wheel->contactDepth = 0.0f;
        return 0;
    }
    dVector3 pointVelocity;
    dBodyGetPointVel(wheel->body, point[0], point[1], point[2], pointVelocity);
    ContactVec pv = ContactVecAt(pointVelocity), n = ContactVecAt(normal);
    ContactCopy(wheel->contactPoint, point);
    ContactVecStore(pv, wheel->contactPointVelocity);
    ContactCopy(wheel->contactNormal, normal);
    wheel->contactDepth = depth;

    dContact contact = WheelContactRecord(terrain, wheel, point, normal, depth, wheel->contactPointVelocity,
                                          frictionScale);
    ContactJointCreate(&contact, wheel->body, nullptr, &wheel->contactFeedback);

    ContactVec v = ContactVecAt(dBodyGetLinearVel(wheel->body));
    ContactVec along = v - n * ContactDot(v, n);
    float speed = ContactLength(along);
    float pair[2];
    TileRollResistance(terrain, TileAt(terrain, point[0], point[2]), speed, pair);
    float q = WheelDepthFraction(wheel, depth);
    if (speed > 1.0f)
        along = along / speed;
    ContactVec force = along * -(pair[0] + (pair[1] - pair[0]) * q);
    if (ContactVecFinite(force))
        dBodyAddForce(wheel->body, force.x, force.y, force.z);
    return 1;
}
