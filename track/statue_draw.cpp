// Drawing the statues: the opaque lit pass with normal and specular maps,
// then the translucent parts.
#include "track/statue_draw.h"

#include "track/scene_settings.h"
#include "track/track_objects.h"

#include "media/gl_caps.h"
#include "media/model.h"
#include "media/model_draw.h"
#include "media/model_values.h"
#include "media/scene_values.h"
#include "media/shaders.h"
#include "media/view_projection.h"

#include <algorithm>
#include <cmath>

// Any one statue a file gives is drawn, even the nearest.
static_assert(StatueFrameTriangleMax >= ModelTriangleMax);

namespace {

// A statue in view this frame: its distance key and what its level draws.
struct StatueCandidate {
    // Squared, as InView gives it; lower keys are taken first when the triangle bound cannot hold
    // every candidate.
    float key;
    int32_t index;
    int32_t triangles;
};

// The frame's candidates and those it draws, their room kept from frame
// to frame.
std::vector<StatueCandidate> Candidates;
std::vector<int32_t> Chosen;

int Drawable(const Statue* s) { return s->model && s->texture; }

float EyeDistance2(const Statue* s, const float eye[3])
{
    float dx = eye[0] - s->x, dy = eye[1] - s->y, dz = eye[2] - s->z;
    return dx * dx + dy * dy + dz * dz;
}

// Needs the entry point to be present. The map functions rely on the shaders flag of StatuesDraw,
// which checks for it.
void ActiveTexture(GLenum unit) { GlCaps.glActiveTextureARB(unit); }

// Switches a map's unit on or off and binds the map there.
void MapBind(GLenum unit, unsigned map)
{
    ActiveTexture(unit);
    if (map)
        glEnable(GL_TEXTURE_2D);
    else
        glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, map);
    RenderStats.textureChanges++;
    // Back to unit 0, because the passes bind the statue and sky textures without choosing a unit.
    ActiveTexture(GL_TEXTURE0_ARB);
}

void MapUnbind(GLenum unit)
{
    ActiveTexture(unit);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    ActiveTexture(GL_TEXTURE0_ARB);
}

// Whether the statue's sphere touches the view; *key its squared distance
// from the eye, or across the view when the view is orthographic.
int InView(const StatueView& view, const Statue* s, float* key)
{
    const float at[3] = {s->x, s->y, s->z};
    float c[3];
    ViewCameraPoint(view.eye, view.rotation, at, c);
    float w = view.halfWidth, h = view.halfHeight;
    if (view.orthographic) {
        *key = c[0] * c[0] + c[1] * c[1];
        // A parallel view has no depth test here: the sphere counts once it overlaps the view's
        // rectangle, however far along the view it lies.
        return std::fabs(c[0]) < w + s->radius && std::fabs(c[1]) < h + s->radius;
    }
    *key = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
    // A view without positive half extents culls nothing.
    return !(w > 0) || !(h > 0) || ViewSphereVisible(c, s->radius, w, h);
}

// Counts the level chosen for the statue's position, not the full model, so the bound is spent on
// what would really be drawn.
int32_t LevelTriangles(Statue* s)
{
    const float pos[3] = {s->x, s->y, s->z};
    int32_t triangles = 0;
    for (const ModelPart* part = ModelLodChoose(s->model, pos); part; part = part->next)
        triangles += part->triangleCount;
    return triangles;
}

void OpaquePass(const float eye[3], int shaders, const std::vector<int32_t>& chosen)
{
    // Remembers what is bound so that neighbours sharing textures cost no switch. The zeros match
    // the Lit program that StatuesDraw selects beforehand; starting with another program would
    // leave statues without maps on it.
    unsigned texture = 0, normalMap = 0, specularMap = 0;
    for (int32_t i : chosen) {
        Statue* s = StatueAt(i);
        if (s->texture != texture) {
            glBindTexture(GL_TEXTURE_2D, s->texture);
            texture = s->texture;
            RenderStats.textureChanges++;
        }
        if (shaders && (s->normalMap != normalMap || s->specularMap != specularMap)) {
            if (s->normalMap != normalMap)
                MapBind(GL_TEXTURE1_ARB, s->normalMap);
            if (s->specularMap != specularMap)
                MapBind(GL_TEXTURE2_ARB, s->specularMap);
            normalMap = s->normalMap;
            specularMap = s->specularMap;
            // A specular map decides first, then a normal map. The program changes only together
            // with the maps, so it always fits the units just bound.
            ShaderProgramUse((int)(specularMap  ? ShaderProgram::NormSpecLit
                                   : normalMap ? ShaderProgram::NormLit
                                               : ShaderProgram::Lit));
        }
        StatueDraw(s, eye, 0);
    }
    if (shaders && (normalMap || specularMap)) {
        if (specularMap)
            MapUnbind(GL_TEXTURE2_ARB);
        MapUnbind(GL_TEXTURE1_ARB);
    }
}

void TranslucentPass(const float eye[3], int shaders, const std::vector<int32_t>& chosen)
{
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_ONE, GL_ONE);
    // One environment texture serves the whole pass, added to the frame at full strength; the
    // statues' own textures are not bound here.
    glBindTexture(GL_TEXTURE_2D, Lighting.skyEnvironment);
    unsigned normalMap = 0;
    for (int32_t i : chosen) {
        Statue* s = StatueAt(i);
        if (!ModelIsTranslucent(s->model))
            continue;
        if (shaders && s->normalMap != normalMap) {
            MapBind(GL_TEXTURE1_ARB, s->normalMap);
            normalMap = s->normalMap;
            ShaderProgramUse((int)(normalMap ? ShaderProgram::NormEnv : ShaderProgram::Env));
        }
        StatueDraw(s, eye, 1);
    }
    if (shaders && normalMap)
        MapUnbind(GL_TEXTURE1_ARB);
}

}  // namespace

// The reach is 20 * detail^2, compared in squares: detail 5 reaches 500, so a d2 above 250000 is
// too far. Above detail 10 there is no limit.
int StatueBeyondDetail(double detail, float d2)
{
    if (detail > 10)
        return 0;
    double reach2 = 20 * detail * detail;
    return (double)d2 > reach2 * reach2;
}

int StatueTurnsToViewer(const Statue* statue, float d2)
{
    float v = statue->faceViewer;
    if (v == 0)
        return 0;
    // Compares distance * ModelLodScale with v - ModelLodBias in squares, which saves a root.
    return (v - ModelLodBias) * (v - ModelLodBias) < d2 * ModelLodScale * ModelLodScale;
}

void StatueFaceEye(Statue* statue, const float eye[3])
{
    // Height is left out, so the statue turns about its upright axis and does not tilt towards a
    // higher eye.
    float dx = eye[0] - statue->x, dz = eye[2] - statue->z;
    float length = std::sqrt(dx * dx + dz * dz);
    // An eye straight above or below gives no direction to turn to; the last frame stays.
    if (!(length > 0))
        return;
    dx /= length;
    dz /= length;
    // Columns right (dz, 0, -dx), up (0, 1, 0), backward (dx, 0, dz).
    const float frame[9] = {dz, 0, dx, 0, 1, 0, -dx, 0, dz};
    for (int i = 0; i < 9; ++i)
        statue->frame[i] = frame[i];
}

void StatueDraw(Statue* statue, const float eye[3], int translucent)
{
    float d2 = EyeDistance2(statue, eye);
    // Returns before glPushMatrix, so the matrix stack stays balanced.
    if (StatueBeyondDetail(SettingModelDetail, d2))
        return;
    glPushMatrix();
    glTranslatef(statue->x, statue->y, statue->z);
    // The turn is written into the statue itself and must precede the matrix below, which is built
    // from the same frame.
    if (StatueTurnsToViewer(statue, d2))
        StatueFaceEye(statue, eye);
    const float* f = statue->frame;
    // The frame is stored by rows while OpenGL takes columns, hence the steps of three.
    const GLfloat m[16] = {f[0], f[3], f[6], 0, f[1], f[4], f[7], 0, f[2], f[5], f[8], 0, 0, 0, 0, 1};
    glMultMatrixf(m);
    glColor4f(1, 1, 1, 1);
    const float pos[3] = {statue->x, statue->y, statue->z};
    if (translucent)
        ModelDrawTranslucentRigid(statue->model, eye, pos, statue->frame);
    else
        ModelDrawRigid(statue->model, eye, pos, statue->frame);
    glPopMatrix();
}

StatueView StatueSceneView()
{
    StatueView view{};
    std::copy(SceneCamera.eye, SceneCamera.eye + 3, view.eye);
    std::copy(SceneCamera.rotation, SceneCamera.rotation + 9, view.rotation);
    view.halfWidth = ScreenHalfWidth;
    view.halfHeight = ScreenHalfHeight;
    return view;
}

int64_t StatuesChoose(const StatueView& view, const float eye[3], double detail, int64_t bound,
                      std::vector<int32_t>* chosen, int outlines)
{
    Candidates.clear();
    int64_t total = 0;
    for (int i = 0; i < Statues.count; ++i) {
        Statue* s = StatueAt(i);
        float key;
        // Outlines need just a model; normal drawing also needs a texture and a distance within
        // the detail's reach.
        if (outlines ? !s->model : !Drawable(s) || StatueBeyondDetail(detail, EyeDistance2(s, eye)))
            continue;
        if (!InView(view, s, &key))
            continue;
        int32_t triangles = outlines ? s->model->triangleCount : LevelTriangles(s);
        Candidates.push_back({key, i, triangles});
        total += triangles;
    }
    chosen->clear();
    // Everything fits, so the sort is skipped; the candidates are already in index order.
    if (total <= bound) {
        for (const StatueCandidate& c : Candidates)
            chosen->push_back(c.index);
        return total;
    }
    std::sort(Candidates.begin(), Candidates.end(), [](const StatueCandidate& a, const StatueCandidate& b) {
        // The index settles equal distances, so the same statues win each time and do not flicker
        // in and out.
        return a.key < b.key || (a.key == b.key && a.index < b.index);
    });
    total = 0;
    for (const StatueCandidate& c : Candidates) {
        // Stops at the first statue that does not fit instead of trying smaller ones behind it.
        // With bound 100 and counts 60, 50, 10 the first alone is drawn, so no farther statue
        // shows while a nearer one is missing.
        if (c.triangles > bound - total)
            break;
        total += c.triangles;
        chosen->push_back(c.index);
    }
    // Back to index order, the same order as when everything fits.
    std::sort(chosen->begin(), chosen->end());
    return total;
}

void StatuesDraw(const float eye[3], const StatueView& view)
{
    StatuesChoose(view, eye, SettingModelDetail, StatueFrameTriangleMax, &Chosen);
    const GLfloat material[4] = {1, 1, 1, BikeAlpha};
    glMaterialfv(GL_FRONT, GL_AMBIENT, material);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, material);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Both passes use the map units only under this flag; without it they draw with the base and
    // environment textures alone.
    int shaders = ModelShadersUsable() && GlCaps.glActiveTextureARB;
    if (shaders)
        ShaderProgramUse((int)ShaderProgram::Lit);
    OpaquePass(eye, shaders, Chosen);
    // TranslucentPass starts from this program and switches only when a statue's normal map
    // differs from the last.
    if (shaders)
        ShaderProgramUse((int)ShaderProgram::Env);
    // Comes second because it adds to the colours the opaque pass has left in the frame.
    TranslucentPass(eye, shaders, Chosen);
    glDisable(GL_BLEND);
    if (shaders)
        ShaderProgramUse((int)ShaderProgram::FixedFunction);
}
