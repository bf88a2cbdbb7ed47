// Coarser copies of a model for its levels of detail: vertices that share a
// cell of a grid and roughly a facing become one, and triangles that
// collapse go.
#pragma once

#include "tools/mesh_builder.h"

// The model with its vertices clustered in cubes of cell feet; each
// cluster keeps its first vertex (position, normal, texture place and
// weights), so the result depends only on the model. Parts left with no
// triangle are dropped.
MeshModel MeshSimplified(const MeshModel& model, float cell);
// The model with its lit opaque parts made one, in their order, with their
// materials weighted by area, and its translucent parts left out: a far
// level drawn in one call and one pass. Emissive parts stay as they are.
MeshModel MeshOnePart(const MeshModel& model);
