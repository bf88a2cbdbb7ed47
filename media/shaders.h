// The five GLSL programs that draw models (per-pixel light, environment
// map, each with a normal map, and per-pixel light with normal and specular
// maps), all skinned by up to 10 bones; program 0 is fixed function.
#pragma once

#include "media/gl_caps.h"

constexpr int ShaderProgramCount = 6;
constexpr int ShaderMaxBones = 10;

enum class ShaderProgram : int {
    FixedFunction = 0,
    Lit = 1,
    Env = 2,
    NormLit = 3,
    NormEnv = 4,
    NormSpecLit = 5,
};

struct ShaderProgramsRecord {
    GLhandleARB program[ShaderProgramCount]; // entry 0 stays 0
    GLhandleARB vertexShader[ShaderProgramCount];
    GLhandleARB fragmentShader[ShaderProgramCount];
    int32_t current;
    int32_t changes; // program switches, for the render statistics
    GLint envmatLocation[2]; // in "env" and "norm_env"; -1 until looked up
    GLint nbonesLocation[ShaderProgramCount];
    GLint boneCLocation[ShaderProgramCount];
    GLint boneTLocation[ShaderProgramCount];
    GLint boneRLocation[ShaderProgramCount];
};
extern ShaderProgramsRecord ShaderPrograms;

struct ShaderSource {
    const char* name;
    const char* vertex;
    const char* fragment;
};
// "lit", "env", "norm_lit", "norm_env", "norm_spec_lit", in program order.
extern const ShaderSource ShaderSources[ShaderProgramCount - 1];

// 1 when all five are built. Needs both shader flags of GlCaps; a failed
// build clears them, so callers fall back to fixed function.
int ShaderProgramsInit();
// The same over the given five sources.
int ShaderProgramsInitFrom(const ShaderSource* sources);
int ShaderProgramBuild(GLhandleARB* program, GLhandleARB* vertexShader, GLhandleARB* fragmentShader,
                       const char* vertexSource, const char* fragmentSource, const char* name);
// 0 to 5 only; a change is counted.
void ShaderProgramUse(int number);
GLhandleARB ShaderProgramHandle(int number);
void ShaderProgramsDelete();
// 3 x 3 floats row after row: the rotation from eye space to the
// environment map's. Leaves program 0 current.
void ShaderSetEnvMatrix(const float* matrix);
// For the current program (1-5): count bones (at most 10 are used) of vec3
// centres, vec3 translations and 3 x 3 rotations; 0 selects the unskinned
// path.
void ShaderSetBones(int count, const float* centres, const float* translations, const float* rotations);
