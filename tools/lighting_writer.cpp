// Writing a track's "lighting" text.
#include "tools/lighting_writer.h"

#include "tools/archive_writer.h"

#include <cstdio>

namespace {

// Builds the lighting text line by line: the four sun and ambient vectors, the sky textures that
// are named, fog if there is any, and then the flare groups. Numbers are printed with six
// significant digits. Names go in unquoted, so those that would break the line format are refused
// through GeneratorFail before they are written.
std::string LightingVector(const char* keyword, Vec3 v)
{
    char line[256];
    snprintf(line, sizeof line, "%s [ %.6g %.6g %.6g ]\n", keyword, v.x, v.y, v.z);
    return line;
}

void LightingName(std::string& out, const char* keyword, const std::string& name)
{
    if (name.empty())
        return;
    // The reader takes the rest of the line, blanks included.
    if (name[0] == ' ' || name[0] == '\t' || name.find_first_of("\r\n") != std::string::npos || name.size() > 1000)
        GeneratorFail("lighting texture name '%s' cannot be written", name.c_str());
    out += std::string(keyword) + " " + name + "\n";
}

} // namespace

std::string LightingText(const LightingContent& content)
{
    std::string out = LightingVector("sun_vector", content.sunVector) + LightingVector("sun_color", content.sunColour) +
                      LightingVector("ambient", content.ambient) + LightingVector("global_ambient", content.globalAmbient);
    const char* faces[5] = {"sky_n", "sky_e", "sky_s", "sky_w", "sky_u"};
    // The keywords must stay in the order of content.sky, as the shared index is all that pairs
    // them.
    for (int i = 0; i < 5; ++i)
        LightingName(out, faces[i], content.sky[i]);
    LightingName(out, "sky_env", content.skyEnvironment);
    if (content.fogDensity > 0) {
        char line[256];
        snprintf(line, sizeof line, "fog [ %.6g %.6g %.6g ] %.6g\n", content.fogColour[0], content.fogColour[1],
                 content.fogColour[2], content.fogDensity);
        out += line;
    }
    for (const LightingFlareGroup& group : content.flares) {
        // Checked before any element of this group is written.
        if (group.elements.size() > 8)
            GeneratorFail("lens flare of %zu elements (8 are read)", group.elements.size());
        for (const LightingFlareElement& e : group.elements) {
            // Stricter than for sky names: this name follows blank-separated numbers on its line,
            // so it may not contain a blank at all.
            if (e.texture.empty() || e.texture.find_first_of(" \t\r\n") != std::string::npos)
                GeneratorFail("flare texture '%s' cannot be written", e.texture.c_str());
            char line[1200];
            snprintf(line, sizeof line, "flare_element [ %.6g %.6g ] [ %.6g %.6g %.6g ] %.6g %s\n", e.offset[0],
                     e.offset[1], e.colour[0], e.colour[1], e.colour[2], e.size, e.texture.c_str());
            out += line;
        }
        // Comes after the elements because this line closes the group; moving it up would attach
        // the elements to the following group.
        out += LightingVector(group.point ? "flare_point" : "flare_vector", group.where);
    }
    return out;
}
