// Ground tiles: the per-tile friction, rolling resistance, roost and
// erosion tables of the terrain, read from a track's "tileinfo" or
// "texturelist", and the family codes that tie transition and variant
// tiles to their base tiles.
#pragma once

struct DataFile;
struct Terrain;

// Smallest speed of a given point: a stored point never ends its list.
constexpr float TileSpeedMin = 9.5367431640625e-07f;  // 2^-20
// "erode_radius" is kept to this many feet: a huge brush would stall a tick.
constexpr float TileErodeRadiusMax = 64.0f;
constexpr int TileFamilyNone = -1;
constexpr int TileFamilyUnknownSecond = -256;

// Reads an open "tileinfo" into the tile tables (textures as images with
// method 1, else as textures), sets the tile count and family codes.
// Problems only warn; always 1.
int TileinfoRead(Terrain* terrain, DataFile* file);
// The older one-line-per-tile form; never fails either.
int TexturelistRead(Terrain* terrain, DataFile* file);

// Code of a tile named family among names: (A << 16) | (B << 8) | mask for
// a transition from tile A to tile B, (A << 16) | (A << 8) for a variant
// "-altN" of A, -256 when the second tile is unknown, -1 when the name has
// no "-" or its first part names no tile.
int TileFamilyLookup(const char* family, const char* const* names, int count);
