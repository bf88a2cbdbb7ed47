// Racing-line markers.
#include "bike/ground_marker.h"

#include <GL/gl.h>

namespace {

// A horizontal square of half edge r at height y, once each way round.
void SquareBothWays(const float p[3], float r, float y)
{
    const float corners[4][2] = {{-r, -r}, {r, -r}, {r, r}, {-r, r}};
    for (int k = 0; k < 4; k++)
        glVertex3f(p[0] + corners[k][0], y, p[2] + corners[k][1]);
    for (int k = 3; k >= 0; k--)
        glVertex3f(p[0] + corners[k][0], y, p[2] + corners[k][1]);
}

} // namespace

void GroundMarkerDraw(const float point[3], const float colour[3], float height)
{
    glColor3f(0, 0, 0);
    SquareBothWays(point, 1.5f, point[1]);
    glColor3f(colour[0], colour[1], colour[2]);
    SquareBothWays(point, 1.0f, point[1] + height);
    SquareBothWays(point, 1.0f, point[1] - height);
}
