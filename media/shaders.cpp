// Building, switching and feeding the model programs.
#include "media/shaders.h"

#include "platform/vosk_base.h"

#include <cstdlib>
#include <initializer_list>

// Builds the model programs through the ARB shader object calls, keeps track of the one in use and
// feeds their uniforms. Initialisation compiles and links the programs in turn, assigns the map
// samplers to texture units and ends on program 0; one failure deletes them all and clears the
// shader flags in GlCaps. The functions share this record, whose current field mirrors what GL has
// bound, so a switch must go through ShaderProgramUse or the two drift apart. GL writes a uniform
// to the bound program, so the bone setter needs its program made current first, while the
// environment matrix setter binds its programs itself.
ShaderProgramsRecord ShaderPrograms;

namespace {

constexpr int ShaderEnvIndex(int number) { return number == (int)ShaderProgram::Env ? 0 : 1; }

// Location 0 is a valid one, so a zeroed record is not enough: -1 has to mark what is not yet
// looked up.
void ShaderForgetLocations()
{
    for (int i = 0; i < ShaderProgramCount; ++i) {
        ShaderPrograms.nbonesLocation[i] = ShaderPrograms.boneCLocation[i] = -1;
        ShaderPrograms.boneTLocation[i] = ShaderPrograms.boneRLocation[i] = -1;
    }
    ShaderPrograms.envmatLocation[0] = ShaderPrograms.envmatLocation[1] = -1;
}

// Logs a non-empty info log of a shader or program object.
void ShaderLogInfo(GLhandleARB object, const char* what, const char* name)
{
    GLint length = 0;
    GlCaps.glGetObjectParameterivARB(object, GL_OBJECT_INFO_LOG_LENGTH_ARB, &length);
    // The reported length includes the terminator, so 1 means an empty log.
    if (length <= 1)
        return;
    auto* text = (GLcharARB*)malloc((size_t)length + 1);
    if (!text)
        return;
    GLsizei written = 0;
    GlCaps.glGetInfoLogARB(object, length, &written, text);
    text[written < length ? written : length] = 0;
    if (*text)
        VoskLog("%s for %s:\n%s\n", what, name, text);
    free(text);
}

// The log is written before the status is read, so warnings of a successful compile are reported
// too. The null length array tells GL that the source ends at its zero byte.
int ShaderCompile(GLhandleARB shader, const char* source, const char* what, const char* name)
{
    const GLcharARB* text = source;
    GlCaps.glShaderSourceARB(shader, 1, &text, nullptr);
    GlCaps.glCompileShaderARB(shader);
    ShaderLogInfo(shader, what, name);
    GLint compiled = 0;
    GlCaps.glGetObjectParameterivARB(shader, GL_OBJECT_COMPILE_STATUS_ARB, &compiled);
    return compiled != 0;
}

// Initialisation stops unless all of these exist, which lets the build and uniform code call them
// without further tests.
int ShaderEntryPointsPresent()
{
    return GlCaps.glCreateShaderObjectARB && GlCaps.glShaderSourceARB && GlCaps.glCompileShaderARB &&
           GlCaps.glCreateProgramObjectARB && GlCaps.glAttachObjectARB && GlCaps.glLinkProgramARB &&
           GlCaps.glUseProgramObjectARB && GlCaps.glGetObjectParameterivARB && GlCaps.glGetInfoLogARB &&
           GlCaps.glDetachObjectARB && GlCaps.glDeleteObjectARB && GlCaps.glGetUniformLocationARB &&
           GlCaps.glUniform1iARB && GlCaps.glUniform3fvARB && GlCaps.glUniformMatrix3fvARB;
}

// A uniform that the linked program does not use also yields -1 and is therefore asked for again
// at each call.
GLint ShaderLocation(GLint* cached, int number, const char* uniform)
{
    if (*cached == -1)
        *cached = GlCaps.glGetUniformLocationARB(ShaderPrograms.program[number], uniform);
    return *cached;
}

// Switches program only if the sampler exists there. The "tex" sampler is never set, since linking
// starts samplers at unit 0.
void ShaderBindSampler(int number, const char* sampler, int unit)
{
    GLint location = GlCaps.glGetUniformLocationARB(ShaderPrograms.program[number], sampler);
    if (location >= 0) {
        ShaderProgramUse(number);
        GlCaps.glUniform1iARB(location, unit);
    }
}

} // namespace

// On failure everything held in ShaderPrograms is deleted, not just this program. The three
// pointers must lead into that record, or the handles made here would not be reached by the
// clean-up.
int ShaderProgramBuild(GLhandleARB* program, GLhandleARB* vertexShader, GLhandleARB* fragmentShader,
                       const char* vertexSource, const char* fragmentSource, const char* name)
{
    *vertexShader = GlCaps.glCreateShaderObjectARB(GL_VERTEX_SHADER_ARB);
    *fragmentShader = GlCaps.glCreateShaderObjectARB(GL_FRAGMENT_SHADER_ARB);
    // Evaluation stops at the first failure, so the fragment shader is not compiled after a bad
    // vertex shader.
    int built = *vertexShader && *fragmentShader &&
                ShaderCompile(*vertexShader, vertexSource, "vertex shader status", name) &&
                ShaderCompile(*fragmentShader, fragmentSource, "fragment shader status", name);
    if (built) {
        *program = GlCaps.glCreateProgramObjectARB();
        GlCaps.glAttachObjectARB(*program, *vertexShader);
        GlCaps.glAttachObjectARB(*program, *fragmentShader);
        GlCaps.glLinkProgramARB(*program);
        ShaderLogInfo(*program, "link status", name);
        GLint linked = 0;
        GlCaps.glGetObjectParameterivARB(*program, GL_OBJECT_LINK_STATUS_ARB, &linked);
        built = linked != 0;
    }
    if (!built)
        ShaderProgramsDelete();
    return built;
}

int ShaderProgramsInitFrom(const ShaderSource* sources)
{
    if (!GlCaps.vertexShader || !GlCaps.fragmentShader)
        return 0;
    if (!ShaderEntryPointsPresent()) {
        GlCaps.vertexShader = GlCaps.fragmentShader = 0;
        return 0;
    }
    // The record is overwritten without releasing anything, so ShaderProgramsDelete has to run
    // before a second initialisation.
    ShaderPrograms = ShaderProgramsRecord{};
    ShaderForgetLocations();
    for (int number = 1; number < ShaderProgramCount; ++number) {
        const ShaderSource& source = sources[number - 1];
        if (!ShaderProgramBuild(&ShaderPrograms.program[number], &ShaderPrograms.vertexShader[number],
                                &ShaderPrograms.fragmentShader[number], source.vertex, source.fragment,
                                source.name)) {
            // Whoever draws models now takes the fixed-function path.
            GlCaps.vertexShader = GlCaps.fragmentShader = 0;
            return 0;
        }
    }
    // The normal map programs are numbered 3 to 5 without a gap, which this loop depends on.
    // Whoever draws must bind the normal map to unit 1 and the specular map to unit 2.
    for (int number = (int)ShaderProgram::NormLit; number <= (int)ShaderProgram::NormSpecLit; ++number)
        ShaderBindSampler(number, "nmap", 1);
    ShaderBindSampler((int)ShaderProgram::NormSpecLit, "smap", 2);
    ShaderProgramUse(0);
    return 1;
}

int ShaderProgramsInit() { return ShaderProgramsInitFrom(ShaderSources); }

void ShaderProgramUse(int number)
{
    // Asking for the program already in use returns here, so it costs no GL call and is not
    // counted as a change.
    if (number < 0 || number >= ShaderProgramCount || number == ShaderPrograms.current)
        return;
    if (GlCaps.glUseProgramObjectARB)
        GlCaps.glUseProgramObjectARB(ShaderPrograms.program[number]);
    ShaderPrograms.current = number;
    ShaderPrograms.changes++;
}

GLhandleARB ShaderProgramHandle(int number)
{
    return number >= 1 && number < ShaderProgramCount ? ShaderPrograms.program[number] : 0;
}

// Copes with a partly built set, as zero handles are skipped. The program in use is released
// first, because GL puts off deleting a program that is current; shaders are detached for the same
// reason, since attached ones would outlive their deletion.
void ShaderProgramsDelete()
{
    if (!GlCaps.glDeleteObjectARB || !GlCaps.glDetachObjectARB)
        return;
    if (ShaderPrograms.current != 0 && GlCaps.glUseProgramObjectARB)
        GlCaps.glUseProgramObjectARB(0);
    ShaderPrograms.current = 0;
    for (int i = 0; i < ShaderProgramCount; ++i) {
        GLhandleARB program = ShaderPrograms.program[i];
        if (program && ShaderPrograms.vertexShader[i])
            GlCaps.glDetachObjectARB(program, ShaderPrograms.vertexShader[i]);
        if (program && ShaderPrograms.fragmentShader[i])
            GlCaps.glDetachObjectARB(program, ShaderPrograms.fragmentShader[i]);
        if (ShaderPrograms.vertexShader[i])
            GlCaps.glDeleteObjectARB(ShaderPrograms.vertexShader[i]);
        if (ShaderPrograms.fragmentShader[i])
            GlCaps.glDeleteObjectARB(ShaderPrograms.fragmentShader[i]);
        if (program)
            GlCaps.glDeleteObjectARB(program);
        // Deleted names may be handed out again; never use them.
        ShaderPrograms.program[i] = ShaderPrograms.vertexShader[i] = ShaderPrograms.fragmentShader[i] = 0;
    }
    // Cached locations belong to the deleted programs and may differ after a new build.
    ShaderForgetLocations();
}

void ShaderSetEnvMatrix(const float* matrix)
{
    for (int number : {(int)ShaderProgram::Env, (int)ShaderProgram::NormEnv}) {
        if (!ShaderPrograms.program[number])
            continue;
        ShaderProgramUse(number);
        GLint location = ShaderLocation(&ShaderPrograms.envmatLocation[ShaderEnvIndex(number)], number, "envmat");
        // Row after row in, so the driver is told to transpose.
        if (location >= 0)
            GlCaps.glUniformMatrix3fvARB(location, 1, GL_TRUE, matrix);
    }
    ShaderProgramUse(0);
}

// Acts on the current program and does nothing under fixed function. A count of 12 is cut to 10,
// the size of the shader's arrays, so later bones are not uploaded.
void ShaderSetBones(int count, const float* centres, const float* translations, const float* rotations)
{
    int number = ShaderPrograms.current;
    if (number < 1 || number >= ShaderProgramCount || !ShaderPrograms.program[number])
        return;
    if (count < 0)
        count = 0;
    if (count > ShaderMaxBones)
        count = ShaderMaxBones;
    GLint nbones = ShaderLocation(&ShaderPrograms.nbonesLocation[number], number, "nbones");
    GLint boneC = ShaderLocation(&ShaderPrograms.boneCLocation[number], number, "bone_c");
    GLint boneT = ShaderLocation(&ShaderPrograms.boneTLocation[number], number, "bone_t");
    GLint boneR = ShaderLocation(&ShaderPrograms.boneRLocation[number], number, "bone_r");
    GlCaps.glUniform1iARB(nbones, count);
    // With count 0 the old bone arrays stay in the program, but the vertex shader does not read
    // them when nbones is 0.
    if (count > 0) {
        GlCaps.glUniform3fvARB(boneC, count, centres);
        GlCaps.glUniform3fvARB(boneT, count, translations);
        // No transpose here: these matrices are stored column after column, unlike the environment
        // matrix.
        GlCaps.glUniformMatrix3fvARB(boneR, count, GL_FALSE, rotations);
    }
}
