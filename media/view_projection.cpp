// The projection the scene, the overlay and the menus draw through.
#include "media/view_projection.h"

#include "common/unit_math.h"

#include <GL/gl.h>

#include <cmath>

float ScreenHalfWidth = 1.0f;
float ScreenHalfHeight = 0.75f;

void ViewHalfExtents(float width, float height, float fieldOfView, float* halfX, float* halfY)
{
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
    glFrustum(-ScreenHalfWidth * 0.25, ScreenHalfWidth * 0.25, -ScreenHalfHeight * 0.25, ScreenHalfHeight * 0.25,
              0.25, 5000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
