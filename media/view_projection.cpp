// The projection the scene, the overlay and the menus draw through.
#include "media/view_projection.h"

#include "common/unit_math.h"

#include <GL/gl.h>

#include <cmath>

// The extents of a 90 degree view at 4:3, in force until SetViewProjection stores others.
float ScreenHalfWidth = 1.0f;
float ScreenHalfHeight = 0.75f;

void ViewHalfExtents(float width, float height, float fieldOfView, float* halfX, float* halfY)
{
    // Dividing by 360 halves the angle as it turns degrees into radians. At 90 degrees t is 1: a
    // 16:9 view gets 0.75 by 1.333, a square one 1 by 1.
    float t = std::tan(fieldOfView * Pi / 360.0f);
    if (width / height > 4.0f / 3.0f) {
        *halfY = 0.75f * t;
        *halfX = *halfY * (width / height);
    } else {
        *halfX = t;
        *halfY = t * height / width;
    }
}

void SetViewProjection(float width, float height, float fieldOfView)
{
    glViewport(0, 0, (int)width, (int)height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    ViewHalfExtents(width, height, fieldOfView, &ScreenHalfWidth, &ScreenHalfHeight);
    // The extents hold at distance 1, so they are scaled by 0.25 to the near plane.
    glFrustum(-ScreenHalfWidth * 0.25, ScreenHalfWidth * 0.25, -ScreenHalfHeight * 0.25, ScreenHalfHeight * 0.25,
              0.25, 5000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void ViewCameraPoint(const float eye[3], const float rotation[9], const float point[3], float out[3])
{
    const float* r = rotation;
    float d[3] = {point[0] - eye[0], point[1] - eye[1], point[2] - eye[2]};
    // Multiplies by the rotation's columns, its transpose, which undoes the turn. The third column
    // points backward, hence the minus sign below.
    out[0] = d[0] * r[0] + d[1] * r[3] + d[2] * r[6];
    out[1] = d[0] * r[1] + d[1] * r[4] + d[2] * r[7];
    out[2] = -(d[0] * r[2] + d[1] * r[5] + d[2] * r[8]);
}

int ViewSphereVisible(const float camera[3], float radius, float halfX, float halfY)
{
    // The side tests are multiplied through by the plane's length instead of dividing. With halfX
    // 1, z 10, x 11 and radius 1, 11 - 10 = 1 is below 1.414, so the sphere touches the view.
    float x = camera[0], y = camera[1], z = camera[2];
    // A side plane's distance from the centre grows with its slope.
    return z > -radius && std::fabs(x) - halfX * z < radius * std::sqrt(1 + halfX * halfX) &&
           std::fabs(y) - halfY * z < radius * std::sqrt(1 + halfY * halfY);
}
