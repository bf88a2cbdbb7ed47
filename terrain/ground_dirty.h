// Which ground textures must be rendered again: page and window stamps,
// and the low-detail textures' dirty bits.
#pragma once

struct Terrain;

// First column (or row) of the ground-texture window of level 0..5 for a
// camera sample cell: it never leaves the field.
int GroundWindowOrigin(const Terrain* terrain, int level, int cameraCell);
// Stamps with the frame counter, when clean, every page and every window
// slot of the levels in use that overlaps samples [x0, x1] x [z0, z1].
void GroundTexturesStamp(Terrain* terrain, int x0, int z0, int x1, int z1);
// After heights or shading changed over samples [x0, x1] x [z0, z1]:
// method 1 stamps the ground textures, methods 2 and 3 mark the low-detail
// textures (the ground textures are stamped when those are uploaded).
void GroundTexturesInvalidate(Terrain* terrain, int x0, int z0, int x1, int z1);
