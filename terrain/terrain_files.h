// A track folder's terrain files ("terrain.hf" with "terrain.png",
// "shadingx2.ppm" or "shading.ppm", "shadows.pgm", "tileinfo" or
// "texturelist", "tilemap", "decals"): load, save and free.
#pragma once

struct DataFile;
struct Terrain;

// Size exponents a "terrain.hf" may give: the ground-texture pages and
// window need 7, the sizes overflow past 12.
constexpr int TerrainSizeExponentMin = 7;

// folder + "/" + name through DataFileOpen. Null when it does not open;
// when required, "Can't open '%.950s'" is printed first.
DataFile* TrackFileOpen(const char* folder, const char* name, const char* mode, int required);

// Loads the folder ("@" + folder name) with the requested ground-texture
// method (1 TexSubImage, 2 CopyTexSubImage, 3 framebuffer objects).
// 1 when loaded; on 0 the record is unloaded.
int TerrainLoad(Terrain* terrain, const char* folder, int method);
// Writes "terrain.hf", "terrain.png", "shading.ppm", "shadingx2.ppm",
// "tilemap" and (when one was read) "decals" into "@" + TrackName.folder.
// Whole or nothing: every file goes to a temporary first and all are
// renamed only when every one was written; 0 otherwise, with no file
// changed. Updates the record's minimum and maximum.
int TerrainSave(Terrain* terrain);
// The same into any folder prefix: a data name or a path.
int TerrainSaveFolder(Terrain* terrain, const char* folder);
// GL objects first, then every array; safe on an unloaded record.
void TerrainFree(Terrain* terrain);

// A checkerboard of squareSize texels at brightness 0..255 of the
// terrain's ground texture size, shown until the real ground is rendered.
// 0 without a GL context.
unsigned int GroundPlaceholderTexture(Terrain* terrain, int squareSize, int brightness);
