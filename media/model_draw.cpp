// Drawing model parts: the two passes, skinning and the reflection map on
// the processor when no shader does them, and the ways a part reaches GL.
#include "media/model_draw.h"

#include "common/unit_math.h"
#include "media/gl_caps.h"
#include "media/model.h"
#include "media/model_values.h"
#include "media/scene_values.h"
#include "media/shaders.h"

#include "common/data_file.h"
#include "platform/vosk_window.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <cmath>

namespace {

// Draws a model in two passes, opaque parts with ModelDraw and translucent ones with
// ModelDrawTranslucent. Both passes choose a level of detail by distance from the camera, hand the
// bones to the shaders and walk that level's parts. Without fragment shaders the processor takes
// over, writing skinned vertices and reflection coordinates into the part's own arrays before it
// is drawn. ModelPartDraw then picks a display list, immediate mode or vertex arrays. The
// remaining functions outline a part, write it out as a mesh2 text and compile its list.
constexpr float ModelMinShininess = 0.125f;

// Tangents, weights and bone indices go to the shaders on units 1 to 3.
int ModelShaderAttributes() { return ModelShadersUsable() && GlCaps.textureUnits > 3; }

void ModelNormalise(float* v)
{
    float length = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector is left as it is, which avoids a division by zero.
    if (length > 0) {
        float s = 1.0f / length;
        v[0] *= s, v[1] *= s, v[2] *= s;
    }
}

void ModelSetMaterial(const ModelPart* part)
{
    float value;
    // An emissive part has to look the same from every side, so diffuse and specular are blacked
    // out and its colour is supplied as the ambient term of light 0.
    if (part->shininess == -2.0f) {
        const float black[4] = {0, 0, 0, 1};
        const float glow[4] = {part->r, part->g, part->b, part->alpha};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
        glLightfv(GL_LIGHT0, GL_AMBIENT, glow);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, black);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
        value = 1.0f;
    } else {
        const float specular[4] = {part->r, part->g, part->b, part->alpha};
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
        value = ModelShininessValue(part->shininess);
    }
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, value);
}

// Undoes the light and diffuse changes of an emissive part, which would otherwise tint whatever is
// drawn next. Specular and shininess are left, because ModelSetMaterial sets both for each part.
void ModelRestoreAfterEmissive()
{
    const float global[4] = {Lighting.globalAmbient[0], Lighting.globalAmbient[1], Lighting.globalAmbient[2], 1};
    const float ambient[4] = {Lighting.ambient[0], Lighting.ambient[1], Lighting.ambient[2], 1};
    const float white[4] = {1, 1, 1, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, global);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
}

// Writes a count and then one vector per line, with a comma after all but the last. Any size other
// than 3 is written as pairs.
void ModelWriteVectors(DataFile* file, const char* block, const float* values, int count, int size)
{
    DataFilePrintf(file, "\t%s {\n", block);
    DataFilePrintf(file, "\t\t%d\n", count);
    for (int i = 0; i < count; ++i) {
        const float* v = values + (size_t)size * i;
        const char* comma = i + 1 < count ? "," : "";
        if (size == 3)
            DataFilePrintf(file, "\t\t<%f,%f,%f>%s\n", v[0], v[1], v[2], comma);
        else
            DataFilePrintf(file, "\t\t<%f,%f>%s\n", v[0], v[1], comma);
    }
    DataFilePuts(file, "\t}\n");
}

} // namespace

int ModelShadersUsable() { return GlCaps.fragmentShader != 0; }

// Raises small and negative values to the minimum, so 0 becomes 0.125 while 20 stays 20. The
// negative markers therefore never reach GL as an exponent.
float ModelShininessValue(float shininess) { return shininess <= ModelMinShininess ? ModelMinShininess : shininess; }

ModelPart* ModelLodChoose(ModelPart* model, const float pos[3])
{
    float dx = pos[0] - SceneCamera.eye[0], dy = pos[1] - SceneCamera.eye[1], dz = pos[2] - SceneCamera.eye[2];
    // The scale is applied twice because the distance is squared; comparing squares saves a root.
    float d2 = (dx * dx + dy * dy + dz * dz) * ModelLodScale * ModelLodScale;
    ModelPart* chosen = model;
    for (ModelPart* level = model->nextLod; level; level = level->nextLod) {
        float reach = level->lodThreshold - ModelLodBias;
        // A reach of zero or less is accepted on its own, since squaring would turn -6 into a
        // distance of 6. With scale 1, bias 0, thresholds 4 and 8 and a distance of 6, 16 <= 36
        // takes the first level and 64 > 36 ends the search.
        if (!(reach <= 0 || reach * reach <= d2))
            break;
        chosen = level;
    }
    return chosen;
}

void ModelDraw(ModelPart* model, const float*, const float pos[3], const float*, const float* centres,
               const float* translations, const float* rotations, int boneCount)
{
    ModelPart* level = ModelLodChoose(model, pos);
    ShaderSetBones(boneCount, centres, translations, rotations);
    for (ModelPart* part = level; part; part = part->next) {
        // Ends the pass instead of skipping the part, so opaque parts must stand before
        // translucent ones in the list.
        if (part->shininess == -1.0f)
            break;
        ModelSetMaterial(part);
        if (boneCount > 0)
            ModelSkinCpu(part, centres, translations, rotations, boneCount);
        ModelPartDraw(part);
        if (part->shininess == -2.0f)
            ModelRestoreAfterEmissive();
    }
}

void ModelDrawTranslucent(ModelPart* model, const float eye[3], const float pos[3], const float rotation[9],
                          const float* centres, const float* translations, const float* rotations, int boneCount)
{
    ModelPart* level = ModelLodChoose(model, pos);
    ShaderSetBones(boneCount, centres, translations, rotations);
    for (ModelPart* part = level; part; part = part->next) {
        if (part->shininess != -1.0f)
            continue;
        if (!ModelShadersUsable())
            ModelReflectionMap(part, eye, pos, rotation);
        // The colour is multiplied by alpha here and the alpha sent is 1: red 0.8 at alpha 0.5
        // goes out as 0.4.
        glColor4f(part->alpha * part->r, part->alpha * part->g, part->alpha * part->b, 1.0f);
        if (boneCount > 0)
            ModelSkinCpu(part, centres, translations, rotations, boneCount);
        ModelPartDraw(part);
    }
}

// Passes zero bones and null pose arrays, so the skinning step is not entered.
void ModelDrawRigid(ModelPart* model, const float eye[3], const float pos[3], const float rotation[9])
{
    ModelDraw(model, eye, pos, rotation, nullptr, nullptr, nullptr, 0);
}

void ModelDrawTranslucentRigid(ModelPart* model, const float eye[3], const float pos[3], const float rotation[9])
{
    ModelDrawTranslucent(model, eye, pos, rotation, nullptr, nullptr, nullptr, 0);
}

void ModelSkinCpu(ModelPart* part, const float* centres, const float* translations, const float* rotations,
                  int boneCount)
{
    // Does nothing when the shaders do the skinning or when the pose has a different number of
    // bones. The second test keeps the part's bone indices from being used with a pose they were
    // not made for.
    if (ModelShadersUsable() || part->boneCount != boneCount || boneCount <= 0)
        return;
    int n = part->vertexCount;
    for (int v = 0; v < n; ++v) {
        // The bind pose is the second half of each array. Every call starts from it and writes
        // only the first half, so errors do not build up from frame to frame.
        const float* bindP = part->positions + 3 * ((size_t)n + v);
        const float* bindN = part->normals + 3 * ((size_t)n + v);
        const float* bindT = part->tangents + 3 * ((size_t)n + v);
        float p[3] = {0, 0, 0}, nm[3] = {0, 0, 0}, t[3] = {0, 0, 0};
        for (int s = 0; s < 4; ++s) {
            float w = part->weights[4 * v + s];
            // Unused slots are passed over before their bone index is read, so that index need not
            // be meaningful.
            if (!(w > 0))
                continue;
            int b = part->boneIndices[4 * v + s];
            const float* c = centres + 3 * b;
            const float* tr = translations + 3 * b;
            const float* R = rotations + 9 * b;
            float x = bindP[0] - c[0], y = bindP[1] - c[1], z = bindP[2] - c[2];
            for (int i = 0; i < 3; ++i) {
                // The vertex is taken relative to the bone's centre, rotated, then moved by the
                // translation. With weight 1, centre (1,0,0), no rotation and translation (1,0,2),
                // a bind position of (3,0,0) becomes (2,0,0) and then (3,0,2). Weights are not
                // rescaled, so they should add up to 1.
                p[i] += w * (x * R[i] + y * R[3 + i] + z * R[6 + i] + tr[i]);
                nm[i] += w * (bindN[0] * R[i] + bindN[1] * R[3 + i] + bindN[2] * R[6 + i]);
                t[i] += w * (bindT[0] * R[i] + bindT[1] * R[3 + i] + bindT[2] * R[6 + i]);
            }
        }
        // Blending several rotations shortens a direction, so the length is restored; positions
        // must not be treated this way.
        ModelNormalise(nm);
        ModelNormalise(t);
        for (int i = 0; i < 3; ++i) {
            part->positions[3 * v + i] = p[i];
            part->normals[3 * v + i] = nm[i];
            part->tangents[3 * v + i] = t[i];
        }
    }
}

void ModelAngularMap(const float direction[3], float* u, float* v)
{
    float q[3] = {direction[0], direction[1], direction[2]};
    ModelNormalise(q);
    float horizontal = q[0] * q[0] + q[2] * q[2];
    if (!(horizontal > 0)) {
        // Straight up or down has no bearing: the centre of the map.
        *u = 0.5f;
        *v = 0.5f;
        return;
    }
    // Rounding can leave y just outside -1 to 1, where acosf would return NaN.
    float y = q[1] < -1.0f ? -1.0f : (q[1] > 1.0f ? 1.0f : q[1]);
    float a = acosf(y) / TwoPi;
    float k = 1.0f / sqrtf(horizontal);
    *u = 0.5f + q[0] * k * a;
    *v = 0.5f + q[2] * k * a;
}

// Works in model space: the offset from the eye is turned into it once, each vertex reflects its
// view ray there, and the transposed matrix turns the result back. This holds only for a pure
// rotation, whose transpose is its inverse. The results overwrite the part's texture coordinates.
void ModelReflectionMap(ModelPart* part, const float eye[3], const float pos[3], const float rotation[9])
{
    const float* R = rotation;
    float d[3] = {pos[0] - eye[0], pos[1] - eye[1], pos[2] - eye[2]};
    float o[3];
    for (int i = 0; i < 3; ++i)
        o[i] = d[0] * R[i] + d[1] * R[3 + i] + d[2] * R[6 + i];
    for (int v = 0; v < part->vertexCount; ++v) {
        const float* x = part->positions + 3 * v;
        const float* n = part->normals + 3 * v;
        float p[3] = {x[0] + o[0], x[1] + o[1], x[2] + o[2]};
        float np = 2 * (n[0] * p[0] + n[1] * p[1] + n[2] * p[2]);
        // The usual mirror formula, p - 2(n.p)n, which needs normals of unit length.
        float r[3] = {p[0] - np * n[0], p[1] - np * n[1], p[2] - np * n[2]};
        float q[3];
        for (int i = 0; i < 3; ++i)
            q[i] = r[0] * R[3 * i] + r[1] * R[3 * i + 1] + r[2] * R[3 * i + 2];
        ModelAngularMap(q, &part->uv[2 * v], &part->uv[2 * v + 1]);
    }
}

void ModelPartDraw(ModelPart* part)
{
    RenderStats.models.vertices += part->vertexCount;
    RenderStats.models.triangles += part->triangleCount;
    // A part without a list has 0 here, so a failed or skipped compile falls back to drawing from
    // the arrays.
    if (part->displayList)
        glCallList(part->displayList);
    else if (NoVertexArrays)
        ModelDrawImmediate(part);
    else
        ModelDrawArrays(part);
}

// Unit 0 must be the active client unit on entry, as the first texture pointer goes to whichever
// unit is current.
void ModelDrawArrays(const ModelPart* part)
{
    glVertexPointer(3, GL_FLOAT, 0, part->positions);
    glTexCoordPointer(2, GL_FLOAT, 0, part->uv);
    glNormalPointer(GL_FLOAT, 0, part->normals);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    int attributes = ModelShaderAttributes();
    if (attributes) {
        GlCaps.glClientActiveTextureARB(GL_TEXTURE1_ARB);
        glTexCoordPointer(3, GL_FLOAT, 0, part->tangents);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        // Rigid parts have no weights, so units 2 and 3 stay off for them.
        if (part->weights) {
            GlCaps.glClientActiveTextureARB(GL_TEXTURE2_ARB);
            glTexCoordPointer(4, GL_FLOAT, 0, part->weights);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            GlCaps.glClientActiveTextureARB(GL_TEXTURE3_ARB);
            glTexCoordPointer(4, GL_INT, 0, part->boneIndices);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        }
    }
    glDrawElements(GL_TRIANGLES, 3 * part->triangleCount, GL_UNSIGNED_INT, part->triangles);
    // Arrays left enabled would be read by the next draw through pointers to this part. The units
    // are switched off one by one, ending on unit 0 so that the disable below reaches its texture
    // array.
    if (attributes) {
        if (part->weights) {
            GlCaps.glClientActiveTextureARB(GL_TEXTURE3_ARB);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            GlCaps.glClientActiveTextureARB(GL_TEXTURE2_ARB);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        GlCaps.glClientActiveTextureARB(GL_TEXTURE1_ARB);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        GlCaps.glClientActiveTextureARB(GL_TEXTURE0_ARB);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
}

void ModelDrawImmediate(const ModelPart* part)
{
    int attributes = ModelShaderAttributes();
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < 3 * part->triangleCount; ++i) {
        int v = part->triangles[i];
        if (attributes) {
            GlCaps.glMultiTexCoord3fvARB(GL_TEXTURE1_ARB, part->tangents + 3 * v);
            if (part->weights) {
                GlCaps.glMultiTexCoord4fvARB(GL_TEXTURE2_ARB, part->weights + 4 * v);
                GlCaps.glMultiTexCoord4ivARB(GL_TEXTURE3_ARB, part->boneIndices + 4 * v);
            }
        }
        glNormal3fv(part->normals + 3 * v);
        glTexCoord2fv(part->uv + 2 * v);
        // The position comes last, because glVertex emits the vertex with the attributes current
        // at that moment.
        glVertex3fv(part->positions + 3 * v);
    }
    glEnd();
}

// Draws each triangle as its own loop, so an edge shared by two triangles is drawn twice. Colour
// and line state are whatever the caller has set.
void ModelDrawOutline(const ModelPart* part)
{
    for (int k = 0; k < part->triangleCount; ++k) {
        glBegin(GL_LINE_LOOP);
        for (int c = 0; c < 3; ++c)
            glVertex3fv(part->positions + 3 * part->triangles[3 * k + c]);
        glEnd();
    }
}

// Reads the first vertexCount entries, so a skinned part is written in its current pose and not
// its bind pose. One set of face indices is enough, since positions, normals and texture
// coordinates share their numbering.
void ModelPovWrite(const ModelPart* part, DataFile* file)
{
    DataFilePuts(file, "mesh2 {\n");
    ModelWriteVectors(file, "vertex_vectors", part->positions, part->vertexCount, 3);
    ModelWriteVectors(file, "normal_vectors", part->normals, part->vertexCount, 3);
    ModelWriteVectors(file, "uv_vectors", part->uv, part->vertexCount, 2);
    DataFilePuts(file, "\tface_indices {\n");
    DataFilePrintf(file, "\t\t%d\n", part->triangleCount);
    for (int k = 0; k < part->triangleCount; ++k) {
        const int* t = part->triangles + 3 * k;
        DataFilePrintf(file, "\t\t<%d,%d,%d>%s\n", t[0], t[1], t[2], k + 1 < part->triangleCount ? "," : "");
    }
    DataFilePuts(file, "\t}\n");
    DataFilePuts(file, "}\n");
}

void ModelPartCompile(ModelPart* part)
{
    // Without a current context GL calls are not valid, so the part keeps its arrays as its way to
    // be drawn.
    if (!VoskGlContextCurrent())
        return;
    GLuint list = glGenLists(1);
    if (!list)
        return;
    glNewList(list, GL_COMPILE);
    // The list copies the array contents at this moment. Later writes by ModelSkinCpu or
    // ModelReflectionMap do not show in it, so a part they rewrite must be drawn without a list.
    ModelDrawArrays(part);
    glEndList();
    part->displayList = list;
}
