// Contacts into the physics world: the spring and damping of a contact as
// ODE's ERP and CFM, and one soft joint per contact in the contact group.
#include "bike/contact_joint.h"

#include "bike/contact_vector.h"
#include "bike/physics_world.h"
#include "terrain/terrain.h"

#include <cmath>
#include <initializer_list>

namespace {

// Null means joints are made at once. Being thread-local, it lets each searching thread note into
// its own batch without locking. It only points at the caller's batch, which must stay alive until
// ContactBatchClose.
thread_local ContactBatch* ContactBatchNoting = nullptr;

// Neither checks the record nor looks at ContactBatchNoting, so ContactBatchMake can run through
// its entries even while a batch is open, without noting them again into the vector it is walking.
dJointID ContactJointMake(const dContact* contact, dBodyID first, dBodyID second, dJointFeedback* feedback)
{
    dJointID joint = dJointCreateContact(PhysicsWorld, ContactGroup, contact);
    dJointAttach(joint, first, second);
    if (feedback)
        dJointSetFeedback(joint, feedback);
    return joint;
}

} // namespace

// A spring of 2500 and damping of 250 at a step of 0.01 s would give h k = 25, so cfm = 1/275 =
// 0.0036 and erp = 25/275 = 0.091. With positive damping erp stays below 1. Spring and damping
// both zero give values that are not finite, and ContactJointCreate then refuses the record.
void ContactSoftness(double spring, double damping, float* erp, float* cfm)
{
    double h = TickSeconds;
    float c = (float)(1.0 / (h * spring + damping));
    *cfm = c;
    *erp = (float)(h * spring * (double)c);
}

dContact ContactRecordMake(const float point[3], const float normal[3], float depth, float mu, float spring,
                           float damping)
{
    float erp, cfm;
    ContactSoftness(spring, damping, &erp, &cfm);
    // Every field set by name: the zeroing of the whole record (a string
    // store) cost more than the rest of it.
    dContact contact;
    dSurfaceParameters& s = contact.surface;
    // The Approx1 flags make mu a coefficient on the normal force; without them ODE reads it as a
    // plain force limit.
    s.mode = dContactApprox1_1 | dContactApprox1_2 | dContactSoftERP | dContactSoftCFM;
    s.mu = mu;
    // A zero mu2 does not remove sideways friction: dContactMu2 is not in the mode, so ODE applies
    // mu in both directions.
    s.mu2 = s.rho = s.rho2 = s.rhoN = s.bounce = s.bounce_vel = 0.0;
    s.soft_erp = erp;
    s.soft_cfm = cfm;
    s.motion1 = s.motion2 = s.motionN = s.slip1 = s.slip2 = 0.0;
    dContactGeom& g = contact.geom;
    for (int k = 0; k < 3; k++) {
        g.pos[k] = point[k];
        g.normal[k] = normal[k];
    }
    g.pos[3] = g.normal[3] = 0.0;
    g.depth = depth;
    g.g1 = g.g2 = nullptr;
    g.side1 = g.side2 = 0;
    for (dReal& f : contact.fdir1)
        f = 0.0;
    return contact;
}

int ContactRecordSetDirection(dContact* contact, const float f[3])
{
    ContactVec v = ContactVecAt(f);
    float lengthSquared = ContactLengthSquared(v);
    // Written as a negation so that a NaN length is turned away too. The record is then left as it
    // was, and ODE picks the friction directions itself.
    if (!(lengthSquared > 0.0f))
        return 0;
    v = v / std::sqrt(lengthSquared);
    contact->surface.mode |= dContactFDir1;
    contact->fdir1[0] = v.x;
    contact->fdir1[1] = v.y;
    contact->fdir1[2] = v.z;
    return 1;
}

dJointID ContactJointCreate(const dContact* contact, dBodyID first, dBodyID second, dJointFeedback* feedback)
{
    // Checked before the batch is looked at, so ContactBatchMake need not check again. An infinite
    // mu is refused as well, so unlimited friction needs a large finite value.
    const dReal values[] = {contact->geom.pos[0],    contact->geom.pos[1],      contact->geom.pos[2],
                            contact->geom.normal[0], contact->geom.normal[1],   contact->geom.normal[2],
                            contact->geom.depth,     contact->surface.mu,       contact->surface.mu2,
                            contact->fdir1[0],       contact->fdir1[1],         contact->fdir1[2],
                            contact->surface.soft_erp, contact->surface.soft_cfm};
    for (dReal value : values)
        if (!std::isfinite(value))
            return nullptr;
    if (ContactBatchNoting) {
        // The record is copied, but the bodies and the feedback are kept as pointers and must
        // still exist when ContactBatchMake runs. A caller cannot tell this null from that of a
        // refused record.
        ContactBatchNoting->entries.push_back({*contact, first, second, feedback});
        return nullptr;
    }
    return ContactJointMake(contact, first, second, feedback);
}

void ContactBatchOpen(ContactBatch* batch) { ContactBatchNoting = batch; }

void ContactBatchClose() { ContactBatchNoting = nullptr; }

void ContactBatchMake(ContactBatch* batch)
{
    for (const ContactBatchEntry& entry : batch->entries)
        ContactJointMake(&entry.contact, entry.first, entry.second, entry.feedback);
    batch->entries.clear();
}

void ContactNormalCorrect(float normal[3])
{
    ContactVec n = ContactVecAt(normal);
    if (n.y < 0.0f) {
        // The limit is a horizontal part of 1/32, squared, and so assumes a roughly unit normal.
        // (0.02, -1, 0) becomes straight up, while (0.6, -0.8, 0) loses its y and ends as (1, 0,
        // 0).
        if (n.x * n.x + n.z * n.z < 1.0f / 1024.0f)
            n = {0.0f, 1.0f, 0.0f};
        else
            n.y = 0.0f;
    }
    float length = ContactLength(n);
    n = length > 0.0f && std::isfinite(length) ? n / length : ContactVec{0.0f, 1.0f, 0.0f};
    ContactVecStore(n, normal);
}

namespace {

// Cell indices stay far inside int: a search this far out of any field
// has nothing to meet.
constexpr float TerrainCellIndexLimit = 1073741824.0f;

int TerrainCellIndexFloor(float c) { return (int)std::floor(c); }
int TerrainCellIndexCeil(float c) { return (int)std::ceil(c); }

// Also rejects NaN, and keeps the later casts to int defined with room to add 1 to an index.
bool TerrainCellCoordinateUsable(float c) { return std::isfinite(c) && std::fabs(c) < TerrainCellIndexLimit; }

} // namespace

// With spacing 4, x = 10 and reach 3 the bounds are 1.75 and 3.25, giving x0 = 1 and x1 = 4:
// columns 1, 2 and 3. The range is not clamped to the field, so indices may be negative or past
// the last sample.
int TerrainCellRangeAround(const Terrain* terrain, float x, float z, float reach, TerrainCellRange* out)
{
    if (!terrain->heights || terrain->samplesPerSide <= 0 || !(terrain->spacing > 0.0f))
        return 0;
    float d = terrain->spacing;
    float lowX = (x - reach) / d, highX = (x + reach) / d;
    float lowZ = (z - reach) / d, highZ = (z + reach) / d;
    const float bounds[] = {lowX, highX, lowZ, highZ};
    for (float c : bounds)
        if (!TerrainCellCoordinateUsable(c))
            return 0;
    out->x0 = TerrainCellIndexFloor(lowX);
    out->x1 = TerrainCellIndexCeil(highX);
    out->z0 = TerrainCellIndexFloor(lowZ);
    out->z1 = TerrainCellIndexCeil(highZ);
    return out->x0 < out->x1 && out->z0 < out->z1;
}

namespace {

void TerrainGridVertex(const Terrain* terrain, int i, int j, float* out)
{
    int last = terrain->samplesPerSide - 1;
    int column = i < 0 ? 0 : i > last ? last : i;
    int row = j < 0 ? 0 : j > last ? last : j;
    out[0] = (float)i * terrain->spacing;
    out[1] = terrain->heights[(size_t)row * (size_t)terrain->samplesPerSide + (size_t)column];
    out[2] = (float)j * terrain->spacing;
}

} // namespace

void TerrainCellTriangles(const Terrain* terrain, int x, int z, float triangles[2][9])
{
    // The diagonal alternates like a chessboard. An even x + z gives p = 1 and a split from (x, z)
    // to (x + 1, z + 1); an odd one splits from (x + 1, z) to (x, z + 1). The vertex order below
    // keeps both triangles facing up in either case.
    int p = ((x ^ z) & 1) == 0 ? 1 : 0;
    TerrainGridVertex(terrain, x, z, &triangles[0][0]);
    TerrainGridVertex(terrain, x, z + 1, &triangles[0][3]);
    TerrainGridVertex(terrain, x + 1, z + p, &triangles[0][6]);
    TerrainGridVertex(terrain, x + 1, z + 1, &triangles[1][0]);
    TerrainGridVertex(terrain, x + 1, z, &triangles[1][3]);
    TerrainGridVertex(terrain, x, z + 1 - p, &triangles[1][6]);
}

void TerrainRangeVertices(const Terrain* terrain, const TerrainCellRange& range, float* out)
{
    // Both ends are inclusive, since a row of cells has one more vertex than cells. Columns 1 to 4
    // and rows 0 to 2 write 12 vertices, so out needs room for 36 floats.
    for (int j = range.z0; j <= range.z1; j++)
        for (int i = range.x0; i <= range.x1; i++, out += 3)
            TerrainGridVertex(terrain, i, j, out);
}

float TerrainTrianglesTop(const float triangles[2][9])
{
    float top = triangles[0][1];
    for (const float* t : {triangles[0], triangles[1]})
        for (int k = 1; k < 9; k += 3)
            top = t[k] > top ? t[k] : top;
    return top;
}

// The clamped walk's samples, each once and in the same order: a sample
// seen again cannot raise the top (not even a zero's sign), so the rows
// and columns past the field's edge add nothing.
float TerrainRangeTop(const Terrain* terrain, const TerrainCellRange& range)
{
    // An empty range keeps minus infinity, which any finite height clears.
    float top = -INFINITY;
    if (range.z0 > range.z1 || range.x0 > range.x1)
        return top;
    int last = terrain->samplesPerSide - 1;
    auto clamp = [last](int v) { return v < 0 ? 0 : v > last ? last : v; };
    int x0 = clamp(range.x0), x1 = clamp(range.x1), z0 = clamp(range.z0), z1 = clamp(range.z1);
    for (int j = z0; j <= z1; j++) {
        const float* row = terrain->heights + (size_t)j * (size_t)terrain->samplesPerSide;
        for (int i = x0; i <= x1; i++)
            top = row[i] > top ? row[i] : top;
    }
    return top;
}

float PointPlaneDistance(const float planePoint[3], const float normal[3], const float point[3])
{
    ContactVec n = ContactVecAt(normal);
    return std::fabs(ContactDot(ContactVecAt(point) - ContactVecAt(planePoint), n)) / ContactLength(n);
}

int LinePlaneIntersect(float out[3], const float linePoint[3], const float direction[3], const float planePoint[3],
                       const float normal[3])
{
    ContactVec l = ContactVecAt(linePoint), d = ContactVecAt(direction), n = ContactVecAt(normal);
    float dn = ContactDot(d, n);
    // Only an exactly parallel line is caught; a nearly parallel one gives a very distant point.
    if (dn == 0.0f) {
        ContactVecStore(l, out);
        return 0;
    }
    // t counts lengths of direction, which need not be unit. From height 5 along (0, -2, 0) to the
    // plane y = 1, t = -4 / -2 = 2.
    float t = ContactDot(ContactVecAt(planePoint) - l, n) / dn;
    ContactVecStore(l + d * t, out);
    return 1;
}

// On entry point is the target, on return the tyre's surface. The step from the rim goes against
// the normal, towards the ground, and is tyreRadius long only for a unit normal.
void TyreSurfacePoint(float point[3], const float normal[3], const float centre[3], const float axis[3],
                      float rimRadius, float tyreRadius)
{
    float rim[3];
    RimClosestPoint(rim, centre, axis, rimRadius, point);
    ContactVecStore(ContactVecAt(rim) - ContactVecAt(normal) * tyreRadius, point);
}
