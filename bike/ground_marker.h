// A marker on the ground for a point of a racing line, drawn into a
// GL_QUADS batch the caller has opened.
#pragma once

// A black 3 x 3 ft square at the point and two 2 x 2 ft squares in colour
// height above and below it, each with both windings so both faces show.
void GroundMarkerDraw(const float point[3], const float colour[3], float height);
