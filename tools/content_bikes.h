// The bike models, their textures and the bike collision shapes, built
// from the geometry and asset names of the bike parameter table.
#pragma once

#include "tools/canvas.h"
#include "tools/mesh_builder.h"

struct BikeInfo;

// Data names without "@" ("kx250f_frame.kw" and the like).
std::string ContentMemberName(const char* dataName);

// The six bike models of one asset stem, in their bodies' own coordinates
// (start pose of info).
MeshModel BikeFrameMesh(const BikeInfo& info);
MeshModel BikeForkUpperMesh(const BikeInfo& info);
MeshModel BikeForkLowerMesh(const BikeInfo& info);
MeshModel BikeSwingarmMesh(const BikeInfo& info);
MeshModel BikeSidePlatesMesh(const BikeInfo& info);
MeshModel BikeFrontPlateMesh(const BikeInfo& info);
// The bike texture of a default texture name ("@kx250f.png"): colours by make.
Canvas BikeTexture(const char* textureName);
