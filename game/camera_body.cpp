// The rider's view: a camera fixed to the rider's body.
#include "game/scene_render.h"
#include "common/unit_math.h"
#include "track/camera_rotation.h"
#include "track/race_values.h"
#include "track/scene_reads.h"
#include "track/scene_settings.h"

#include "media/scene_values.h"

#include <ode/ode.h>

#include <cstdio>

namespace {

// The camera point at the lowest and the highest "1st Person Height".
constexpr float BodyCameraLow[3] = {0, 0.5f, -0.4f};
constexpr float BodyCameraHigh[3] = {0, 1.058383f, -1.1933695f};

}  // namespace

// Linear between the two points: t of 0 gives the low one, 1 the high one, and 0.5 about (0,
// 0.779, -0.797). t is not clamped, so a value outside 0 to 1 runs on past the ends.
void BodyCameraPoint(double t, float point[3])
{
    for (int i = 0; i < 3; ++i)
        point[i] = BodyCameraLow[i] + (float)t * (BodyCameraHigh[i] - BodyCameraLow[i]);
}

void BodyCameraRender(dxBody* body, int viewedSlot)
{
    float local[3];
    BodyCameraPoint(SettingFirstPersonHeight, local);
    dVector3 world;
    dBodyGetRelPointPos(body, local[0], local[1], local[2], world);
    const float eye[3] = {(float)world[0], (float)world[1], (float)world[2]};
    const dReal* r = dBodyGetRotation(body);
    float rotation[9];
    // ODE keeps a rotation as three rows of four, the fourth entry being padding, so the source
    // steps by 4 and the packed copy by 3.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            rotation[row * 3 + column] = (float)r[row * 4 + column];
    // Standard output may carry the --record-video frames.
    if (PrintOrientation)
        fprintf(stderr, "t=%f p0=%f p1=%f p2=%f x0=%f x1=%f x2=%f z0=%f z1=%f z2=%f\n", RaceClock.tick / (double)TicksPerSecond,
                eye[0], eye[1], eye[2], rotation[0], rotation[3], rotation[6], rotation[2], rotation[5],
                rotation[8]);
    // The pitch comes after the print, so the logged axes are those of the body itself. The
    // setting is in degrees, hence the conversion.
    CameraPitchBy(rotation, (float)(SettingFirstPersonAngle * PiDouble / 180));
    const dReal* velocity = dBodyGetLinearVel(body);
    for (int i = 0; i < 3; ++i)
        SceneCamera.velocity[i] = (float)velocity[i];
    SceneRender(eye, rotation, (float)SettingFieldOfView, viewedSlot);
}
