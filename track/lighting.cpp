// Reading the track's "lighting" file.
#include "track/lighting.h"

#include "media/scene_values.h"
#include "media/texture.h"

#include "common/console.h"
#include "common/data_file.h"
#include "terrain/track_file_bounds.h"
#include "track/track_files.h"

#include <GL/gl.h>
#include <cmath>
#include <cstdio>
#include <cstring>

// Gets one entry for each flare_point or flare_vector line taken. The flare_element lines before
// such a line belong to it; elements after the last one never get here.
DynArray LensFlares;

namespace {

// The index is shared with LightingSkyKeywords, LightingSkyNames::faces and Lighting.sky, so a
// change of order must be made in both tables.
constexpr const char* LightingSkyDefaults[5] = {"@sky-n.ppm", "@sky-e.ppm", "@sky-s.ppm", "@sky-w.ppm",
                                                "@sky-u.ppm"};
constexpr const char* LightingSkyKeywords[5] = {"sky_n", "sky_e", "sky_s", "sky_w", "sky_u"};

// The memset also takes elementCount to 0, where the next flare_element line starts filling.
void LensFlareEmpty(LensFlare* flare)
{
    memset(flare, 0, sizeof *flare);
    for (int e = 0; e < LensFlareElementMax; ++e) {
        flare->colours[e][0] = flare->colours[e][1] = flare->colours[e][2] = 1.0f;
        flare->sizes[e] = 1.0f;
    }
    flare->kind = 1;
}

void LightingSetVector(float* out, float x, float y, float z) { out[0] = x, out[1] = y, out[2] = z; }

void LightingCopyVector(float* out, const float* from) { LightingSetVector(out, from[0], from[1], from[2]); }

// The light values only; sky textures and fog density are the caller's.
void LightingResetLight()
{
    LightingCopyVector(Lighting.sunVector, LightingDefaults.sunVector);
    LightingCopyVector(Lighting.sunColour, LightingDefaults.sunColour);
    LightingCopyVector(Lighting.ambient, LightingDefaults.ambient);
    LightingCopyVector(Lighting.globalAmbient, LightingDefaults.globalAmbient);
}

// A sun of zero length keeps the default direction.
void LightingNormaliseSun()
{
    float* s = Lighting.sunVector;
    float length = sqrtf(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    // Written negated so that a NaN length is caught too; an infinite one would scale the vector
    // to zeros or NaN.
    if (!(length > 0) || !std::isfinite(length)) {
        LightingCopyVector(s, LightingDefaults.sunVector);
        return;
    }
    float scale = 1.0f / length;
    s[0] *= scale, s[1] *= scale, s[2] *= scale;
}

// The sky textures the file names, loaded once it is read: only a face's
// last line counts, and a file of sky lines must not open a file per line.
struct LightingSkyNames {
    // As long as the line buffer in LightingRead, so a name from one line is not cut.
    char faces[5][1024];
    char environment[1024];
};

// The name is the whole argument, blanks included; a CR left by a CRLF file
// is no part of it. Empty when it may not be loaded.
void LightingTextureName(const char* argument, char (&name)[1024])
{
    snprintf(name, sizeof name, "%s", argument);
    size_t length = strlen(name);
    if (length && name[length - 1] == '\r')
        name[--length] = 0;
    // An unusable name also wipes an earlier good one for the same face, which then falls back to
    // its default texture.
    if (!length || !TrackNameLoadable(name))
        name[0] = 0;
}

unsigned LightingTexture(const char* name) { return name[0] ? TextureLoad(name) : 0; }

// Splits a line into keyword and argument; 0 for a blank line.
int LightingSplit(char* line, char** keyword, char** argument)
{
    // Cuts the line in place: both results point into it and hold only until the next line is
    // read. "fog [ 1 1 1 ] 0.5" becomes "fog" and "[ 1 1 1 ] 0.5".
    char* p = line;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p == '\n' || *p == 0)
        return 0;
    *keyword = p;
    while (*p && *p != ' ' && *p != '\t' && *p != '\n')
        ++p;
    // Noted before the terminator overwrites the character. At the line's end p stays where it is
    // and the argument is an empty string; stepping on would leave the text.
    int atEnd = *p == '\n' || *p == 0;
    *p = 0;
    if (!atEnd) {
        ++p;
        while (*p == ' ' || *p == '\t')
            ++p;
    }
    *argument = p;
    char* feed = strchr(p, '\n');
    if (feed)
        *feed = 0;
    return 1;
}

// 0 when the keyword is unknown, -1 for a flare past the bound (said
// already): the read stops there.
int LightingLine(const char* keyword, const char* argument, LensFlare* group, LightingSkyNames* sky)
{
    // Static is fine here because the table holds addresses inside the global Lighting, which is
    // assigned in place and does not move.
    static const struct {
        const char* keyword;
        float* values;
    } vectors[] = {
        {"sun_vector", Lighting.sunVector},
        {"sun_color", Lighting.sunColour},
        {"ambient", Lighting.ambient},
        {"global_ambient", Lighting.globalAmbient},
    };
    for (const auto& v : vectors)
        if (strcmp(keyword, v.keyword) == 0) {
            // sscanf stores numbers as it meets them, so a line with two numbers changes the first
            // two components and keeps the third.
            sscanf(argument, " [ %f %f %f ] ", &v.values[0], &v.values[1], &v.values[2]);
            return 1;
        }
    for (int face = 0; face < 5; ++face)
        if (strcmp(keyword, LightingSkyKeywords[face]) == 0) {
            LightingTextureName(argument, sky->faces[face]);
            return 1;
        }
    if (strcmp(keyword, "sky_env") == 0) {
        LightingTextureName(argument, sky->environment);
        return 1;
    }
    if (strcmp(keyword, "fog") == 0) {
        float r, g, b, density;
        // Read into locals first, so a fog line takes effect with all four numbers or not at all;
        // an incomplete one is passed over and reading goes on.
        if (sscanf(argument, " [ %f %f %f ] %f ", &r, &g, &b, &density) == 4) {
            LightingSetVector(Lighting.fogColour, r, g, b);
            Lighting.fogDensity = density;
        }
        return 1;
    }
    if (strcmp(keyword, "flare_element") == 0) {
        float a, b, r, g, bl, size;
        char name[1024];
        // The room test comes first, as elementCount is the index written below. An extra or
        // incomplete element is dropped without a message. Unlike the sky names, this name ends at
        // the first blank.
        if (group->elementCount < LensFlareElementMax &&
            sscanf(argument, " [ %f %f ] [ %f %f %f ] %f %1023s", &a, &b, &r, &g, &bl, &size, name) == 7) {
            int e = group->elementCount++;
            group->offsets[e][0] = a;
            group->offsets[e][1] = b;
            LightingSetVector(group->colours[e], r, g, bl);
            group->sizes[e] = size;
            group->textures[e] = TrackNameLoadable(name) ? TextureLoad(name) : 0;
        }
        return 1;
    }
    int point = strcmp(keyword, "flare_point") == 0;
    if (point || strcmp(keyword, "flare_vector") == 0) {
        // Tested before the append, so the list stops at LensFlareMax entries. The -1 ends the
        // whole read, so later lines of other kinds are not taken either.
        if (LensFlares.count >= LensFlareMax) {
            ConsolePrintf("Warning: 'lighting' holds more than %d lens flares; the rest is not read", LensFlareMax);
            return -1;
        }
        sscanf(argument, " [ %f %f %f ] ", &group->position[0], &group->position[1], &group->position[2]);
        group->kind = point ? 0 : 1;
        VoskArrayAppend(&LensFlares, group);
        // The next group starts empty; without this it would inherit the elements just stored.
        LensFlareEmpty(group);
        return 1;
    }
    return 0;
}

} // namespace

void LightingResetDefaults() { Lighting = LightingDefaults; }

void LightingApplyFog()
{
    // In this mode a surface keeps exp(-(density * distance)^2) of its own colour: density 0.01 at
    // distance 100 leaves about 0.37, and density 0 means no fog.
    glFogi(GL_FOG_MODE, GL_EXP2);
    glFogf(GL_FOG_DENSITY, Lighting.fogDensity);
    glFogfv(GL_FOG_COLOR, Lighting.fogColour);
}

void LightingRead(const char* path)
{
    // Done before the file is opened, so a missing file leaves an empty list and not the previous
    // track's flares.
    DynArrayFree(&LensFlares);
    DynArrayCreate(&LensFlares, sizeof(LensFlare));
    LightingResetLight();
    memset(Lighting.sky, 0, sizeof Lighting.sky);
    Lighting.skyEnvironment = 0;
    Lighting.fogDensity = LightingDefaults.fogDensity;
    Lighting.fogColour[3] = LightingDefaults.fogColour[3];
    LensFlare group;
    LensFlareEmpty(&group);
    LightingSkyNames sky{};

    DataFileHolder file(TrackFileRead(path));
    if (!file) {
        // No sky, but the lit shaders must not keep the previous track's fog.
        LightingNormaliseSun();
        LightingApplyFog();
        return;
    }
    char line[1024];
    while (DataFileGets(file.get(), line, sizeof line)) {
        char *keyword, *argument;
        if (!LightingSplit(line, &keyword, &argument))
            continue;
        int taken = LightingLine(keyword, argument, &group, &sky);
        if (taken == 0)
            ConsolePrintf("Error reading lighting: Unknown identifier '%.950s'\n", keyword);
        // An unknown keyword ends the read as well, but what the lines before it set stays in
        // force.
        if (taken != 1)
            break;
    }
    // Waits for the end of the loop because sun_vector may come more than once, and the last
    // values are the ones to scale.
    LightingNormaliseSun();
    file.reset();
    for (int face = 0; face < 5; ++face)
        Lighting.sky[face] = LightingTexture(sky.faces[face]);
    Lighting.skyEnvironment = LightingTexture(sky.environment);
    // Catches faces the file did not name, names that were turned down and loads that returned 0.
    for (int face = 0; face < 5; ++face)
        if (!Lighting.sky[face])
            Lighting.sky[face] = TextureLoad(LightingSkyDefaults[face]);
    if (!Lighting.skyEnvironment)
        Lighting.skyEnvironment = TextureLoad("@sky-env.ppm");
    LightingApplyFog();
}
