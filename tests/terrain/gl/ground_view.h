// The projection and the camera of a terrain's stored eye and view
// direction, for drawing it the way the scene does.
#pragma once

#include "terrain/terrain.h"

#include <GL/gl.h>
#include <cmath>

inline void GroundViewMatrices(const Terrain* t, double halfWidth, double halfHeight, double nearPlane, double farPlane)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-halfWidth, halfWidth, -halfHeight, halfHeight, nearPlane, farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float* v = t->viewDirection;
    float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    glRotatef(std::asin(-v[1] / length) * 57.29578f, 1, 0, 0);
    glRotatef(std::atan2(v[0], -v[2]) * 57.29578f, 0, 1, 0);
    glTranslatef(-t->cameraPosition[0], -t->cameraPosition[1], -t->cameraPosition[2]);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
}
