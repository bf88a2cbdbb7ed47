// Collision shapes: named sets of spheres read from ".shp" text files,
// cached by file for the whole run, handed out as the cached set, as a
// private instance whose centres the contact code overwrites, or as a
// header sharing the cached spheres.
#pragma once

#include <cstdint>

struct DataFile;

struct ShapeSphere {
    float centre[3];  // feet, in the body's frame
    float radius;
    float friction;
    float spring;     // lbf per foot
    float damping;    // lbf seconds per foot
};

// One block: this header, the spheres, then the name.
struct ShapeSet {
    char* name;
    int sphereCount;
    ShapeSphere* spheres;
    const ShapeSet* source;  // the cached set an instance copies or shares; null in the cache
    float boundingRadius;    // largest |centre| + radius, 0 without spheres
};

// Files announcing more spheres than this are refused, and so are files
// larger than ShapeFileBytesMax: the bytes of that many spheres written
// long-hand, far above the game's own shapes (under 1 KB).
constexpr int ShapeSphereMax = 4096;
constexpr int64_t ShapeFileBytesMax = 4 << 20;

// The cached set of the file that name reaches (any spelling of it: "@x",
// "@./x", a name asked for before in another case after its warning), read
// first when needed. Null when the file is missing or malformed; nothing is
// cached then, but a malformed file is not read again while it is
// unchanged, until the model generation is raised (a new track load); asked
// for again, what its reading said is said again.
const ShapeSet* ShapeFileLoad(const char* name);
// A private copy the caller frees with free(); null when the set won't load.
ShapeSet* ShapeInstanceCreate(const char* name);
// A header of its own over the cached set's spheres, freed with free();
// null when the set won't load. Its spheres are the cache's, so it is never
// placed itself: the contact code places a copy of it (as for statues),
// and any number of them costs one set of spheres.
ShapeSet* ShapeSharedCreate(const char* name);
const char* ShapeName(const ShapeSet* set);
float ShapeBoundingRadius(const ShapeSet* set);

// Parses a whole shape text; null when malformed. Used by the loader and by
// the generator's self-check.
ShapeSet* ShapeParse(DataFile* file, const char* name);
