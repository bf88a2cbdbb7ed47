// What the model content producers share: archive member names of data
// names, and models stored gzip-compressed under their data names.
#pragma once

#include "tools/archive_writer.h"
#include "tools/mesh_builder.h"

#include <string>

// "@kx250f_frame.kw" -> "kx250f_frame.kw"; anything else fails the generator.
std::string ContentMemberName(const char* dataName);
// The model's "KW" text as the member name + ".gz", which the data name
// finds, and beside it its coarser levels "<name>_lod<n>.kw.gz" for n from
// ContentModelFirstLevel to ContentModelLastLevel, drawn from 2^n ft on.
void ContentAddModel(DataArchive& archive, const char* dataName, const MeshModel& model);
constexpr int ContentModelFirstLevel = 4;
constexpr int ContentModelLastLevel = 8;
// A level's grid cell is its threshold over this.
constexpr float ContentModelCellsPerThreshold = 120;
