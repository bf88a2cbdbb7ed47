// Drawing "KW" models: level-of-detail choice, the opaque and translucent
// passes, skinning and the reflection mapping on the processor when no
// shader does them, display lists, vertex arrays, immediate mode, outlines
// and the "mesh2" scene-description export. Main thread, GL context current.
#pragma once

struct ModelPart;
struct DataFile;

// The level drawn for a model at pos, seen from the frame's eye.
ModelPart* ModelLodChoose(ModelPart* model, const float pos[3]);

// The opaque parts (up to the first translucent one) and the translucent
// parts of the level chosen for pos. Skinned draws pass K bones (at most
// ModelBoneMax): centres and translations 3 floats each, rotations 9 floats
// each, row i of bone b's rotation being the image of the model's axis i.
// The eye and rotation serve the reflection map only.
void ModelDraw(ModelPart* model, const float eye[3], const float pos[3], const float rotation[9],
               const float* centres, const float* translations, const float* rotations, int boneCount);
void ModelDrawTranslucent(ModelPart* model, const float eye[3], const float pos[3], const float rotation[9],
                          const float* centres, const float* translations, const float* rotations, int boneCount);
void ModelDrawRigid(ModelPart* model, const float eye[3], const float pos[3], const float rotation[9]);
void ModelDrawTranslucentRigid(ModelPart* model, const float eye[3], const float pos[3], const float rotation[9]);

// Recomputes the current positions, normals and tangents from the bind pose
// (only without shaders, and only when the part has exactly boneCount bones).
void ModelSkinCpu(ModelPart* part, const float* centres, const float* translations, const float* rotations,
                  int boneCount);
// Overwrites the texture coordinates with an angular reflection map seen
// from eye for a model at pos turned by rotation.
void ModelReflectionMap(ModelPart* part, const float eye[3], const float pos[3], const float rotation[9]);
// The angular map's coordinates of a world direction (any length): +y at
// the centre, -y on the rim, straight up or down at the centre.
void ModelAngularMap(const float direction[3], float* u, float* v);
// The shininess GL gets for a part that is not emissive.
float ModelShininessValue(float shininess);

void ModelPartDraw(ModelPart* part);
void ModelDrawArrays(const ModelPart* part);
void ModelDrawImmediate(const ModelPart* part);
void ModelDrawOutline(const ModelPart* part);
// Writes the part as a "mesh2" object.
void ModelPovWrite(const ModelPart* part, DataFile* file);

// 1 when shader programs can be used (the GL's fragment-shader flag).
int ModelShadersUsable();
// Compiles the part into a display list (none when the GL gives no list).
void ModelPartCompile(ModelPart* part);
