// "KW" model text from the mesh builder's models: version 1 for rigid
// models, version 2 with one weight per bone for skinned ones.
#pragma once

#include "tools/mesh_builder.h"

#include <string>

std::string KwModelText(const MeshModel& model);
