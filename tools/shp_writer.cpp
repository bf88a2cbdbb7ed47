// Writing ".shp" collision shape text.
#include "tools/shp_writer.h"

#include "tools/archive_writer.h"

#include <cstdio>

// Builds the text in memory, one line per sphere in list order, and hands a list of more than 4096
// to GeneratorFail first.
std::string ShpText(const std::vector<ShpSphere>& spheres)
{
    if (spheres.size() > 4096)
        GeneratorFail("shape of %zu spheres", spheres.size());
    std::string out = std::to_string(spheres.size()) + "\n";
    for (const ShpSphere& s : spheres) {
        char line[256];
        // The == 0 tests match negative zero too, so it prints as 0, not -0.
        snprintf(line, sizeof line, "%.6g %.6g %.6g %.6g %.6g %.6g %.6g\n", s.centre.x == 0 ? 0.0 : s.centre.x,
                 s.centre.y == 0 ? 0.0 : s.centre.y, s.centre.z == 0 ? 0.0 : s.centre.z, s.radius, s.friction,
                 s.spring, s.damping);
        out += line;
    }
    return out;
}
