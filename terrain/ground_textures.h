// The GL textures a loaded terrain holds besides its tiles: low-detail
// shading textures (methods 2 and 3), the window and page placeholders,
// and method 3's framebuffer object. Tile and decal textures belong to the
// texture cache.
#pragma once

struct Terrain;

// m x m textures of the shading, each 448 samples plus a border of 32,
// with their dirty bits clear; sets m, the texel scale and the cursor.
void LowDetailTexturesCreate(Terrain* terrain);
// The shading under low-detail texture (column, row) with its border, into
// the compose buffer; its texel size through width and height.
void LowDetailShadingCopy(Terrain* terrain, int column, int row, int* width, int* height);
// Checkerboards for the 6 x 4 x 4 window textures and the P x P pages.
void PlaceholderTexturesCreate(Terrain* terrain);
// Deletes the framebuffer object and every texture above (ids 0 after).
void GroundTexturesDelete(Terrain* terrain);
