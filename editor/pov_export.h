// The scene-description export: the loaded track as a file for the POV-Ray
// ray tracer, meant to be included by a scene of the user's that adds the
// camera, the light and one macro per billboard picture. Written, never
// read back.
#pragma once

#include <string>
#include <string_view>

struct DataFile;

// A file name as a scene identifier: without a leading '@', from the last
// '/' (kept, as '_') to the last '.' after it; '_' in front of a leading
// digit and for every character that is not a letter or digit.
std::string PovIdentifierText(std::string_view name);
void PovIdentifier(DataFile* file, const char* name);

// "@" + the track's folder + "/track.pov": the statues' model meshes once
// each, the statues, the billboards as macro calls, the ground as a height
// field over "terrain.png". 1 only when the whole file was written and
// replaced the old one.
int PovExport();
