// ".shp" collision shape text: the sphere count, then per sphere its
// centre, radius, friction, spring constant and damping.
#pragma once

#include "tools/mesh_builder.h"

#include <string>
#include <vector>

struct ShpSphere {
    Vec3 centre;  // feet, in the body's frame
    float radius;
    float friction;
    float spring;   // lbf per foot
    float damping;  // lbf seconds per foot
};

std::string ShpText(const std::vector<ShpSphere>& spheres);
