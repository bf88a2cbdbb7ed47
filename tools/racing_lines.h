// The robots' first racing lines of a track, worked out from its layout
// without any riding: three lanes through every timing section (and one
// line from each start place into the first gate), points a quarter
// second of travel apart at speeds the bike can hold through the turns,
// the whoops and over the jumps, airborne points negated and at the height
// the flight carries the frame to. One "lines_*" file per skill level, the
// faster levels riding nearer the grip.
#pragma once

#include "tools/archive_writer.h"
#include "tools/ravorireve_layout.h"
#include "track/timing_gates.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct LinesTrack {
    std::vector<Checkpoint> gates;
    std::vector<int32_t> firstLap, normalLap;  // the lap lists as "timing_gates" holds them
    // The centreline ridden, points about a foot apart: the first lap's from
    // the start places through its last gate, the normal lap's from the last
    // real gate of a lap once round to it and beyond.
    std::vector<LayoutPathPoint> firstPath, normalPath;
    std::vector<LayoutPoint> starts;  // the start places
    std::function<float(float x, float z)> ground;
};

// The texts of "lines_novice", "lines_amateur" and "lines_expert".
std::vector<std::string> RacingLinesTexts(const LinesTrack& track);
// Adds them to the track's folder.
void ArchiveAddRacingLines(DataArchive& archive, const std::string& folder, const LinesTrack& track);
// A height field's bilinear height at (x, z): samples per side, spacing.
float LinesGridHeight(const std::vector<float>& heights, int samples, float spacing, float x, float z);
// Re-measures s along the points (after joining paths).
void LinesPathMeasure(std::vector<LayoutPathPoint>& path);
