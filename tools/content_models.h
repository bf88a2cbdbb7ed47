// What the model content producers share: archive member names of data
// names, and models stored gzip-compressed under their data names.
#pragma once

#include "tools/archive_writer.h"
#include "tools/mesh_builder.h"

#include <string>

// "@kx250f_frame.kw" -> "kx250f_frame.kw"; anything else fails the generator.
std::string ContentMemberName(const char* dataName);
constexpr int ContentModelFirstLevel = 4;
constexpr int ContentModelLastLevel = 8;
// How coarse a kind of model's levels get: a level's grid cell is its
// threshold over cellsPerThreshold, and from level onePartFrom on its lit
// parts are one part with one material and no translucent part, drawn in
// one call and one pass.
struct ContentDetail {
    float cellsPerThreshold;
    int onePartFrom;
};
// Statues stand alone: cells under two pixels at the threshold in the
// default view (110 degrees over 800 pixels), so thin legs and posts stay.
constexpr ContentDetail ContentDetailStatue = {120, ContentModelLastLevel + 1};
// Bikes, wheels and riders come twenty at a time: cells of about three
// and a half pixels, and from 32 ft, where a bike is some fifty pixels
// long, one material (the goggle lens's reflection is a pixel or two).
constexpr ContentDetail ContentDetailFigure = {80, 5};
// The model's "KW" text as the member name + ".gz", which the data name
// finds, and beside it its coarser levels "<name>_lod<n>.kw.gz" for n from
// ContentModelFirstLevel to ContentModelLastLevel, drawn from 2^n ft on.
void ContentAddModel(DataArchive& archive, const char* dataName, const MeshModel& model,
                     ContentDetail detail = ContentDetailStatue);
