// One frame of the race world, in the order the depth handling relies on:
// the sky at any depth, the terrain back to front, then everything else
// tested against it, the blended billboards last without depth writes,
// and the flare over the finished frame.
#include "game/scene_render.h"

#include "bike/bike_scene.h"
#include "track/billboard_draw.h"
#include "track/lens_flare.h"
#include "track/lighting.h"
#include "track/race_values.h"
#include "track/scene_reads.h"
#include "track/statue_draw.h"
#include "track/timing_gates.h"

#include "common/program_values.h"
#include "media/gl_caps.h"
#include "media/model_draw.h"
#include "media/scene_values.h"
#include "media/shaders.h"
#include "media/texture.h"
#include "media/view_projection.h"
#include "terrain/ground_texture.h"
#include "terrain/terrain.h"
#include "terrain/terrain_lod.h"

#include <algorithm>

namespace {

// Gives the camera to SceneCamera and to the active terrain, which must exist. It has to run
// before the ground textures and the terrain are worked on for this frame.
void CameraStore(const float eye[3], const float rotation[9])
{
    for (int i = 0; i < 3; ++i) {
        SceneCamera.eye[i] = eye[i];
        ActiveTerrain->cameraPosition[i] = eye[i];
        // The view direction is the negated third column of the rotation; an identity rotation
        // looks along (0, 0, -1).
        ActiveTerrain->viewDirection[i] = -rotation[i * 3 + 2];
    }
    for (int i = 0; i < 9; ++i)
        SceneCamera.rotation[i] = rotation[i];
}

// The robots' recorded lines, fading with the distance from the eye.
void RacingLinesDraw(const float eye[3])
{
    const LineMemory& memory = TimingGates.lines;
    // Leaves before any GL state is changed.
    if (!memory.slots)
        return;
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Lines are still tested against the depth buffer but do not write to it, so they cannot hide
    // one another.
    glDepthMask(GL_FALSE);
    for (int s = 0; s < TimingGates.firstLapGates * LineSlotsPerSection; ++s) {
        const LineSlot& slot = memory.slots[s];
        if (!slot.points || slot.count <= 0)
            continue;
        glBegin(GL_LINE_STRIP);
        for (int i = 0; i < slot.count; ++i) {
            const LinePoint& p = slot.points[i];
            float dx = p.x - eye[0], dy = p.y - eye[1], dz = p.z - eye[2];
            // Uses the squared distance: 10 units away gives an alpha of 0.9, and from about 31
            // units on it stays at 0.0625, so far lines remain faintly visible.
            glColor4f(1, 1, 1, std::clamp(1 - 0.001f * (dx * dx + dy * dy + dz * dz), 0.0625f, 1.0f));
            glVertex3f(p.x, p.y, p.z);
        }
        glEnd();
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace

void SceneRender(const float eye[3], const float rotation[9], float fieldOfView, int viewedSlot)
{
    RenderStats = {};
    // The counter runs on across frames, so the frame's share is the difference taken at the end.
    int shaderChangesBefore = ShaderPrograms.changes;

    // Without standings the leader's gate count is -1, which keeps it apart from a leader who has
    // passed none.
    SceneRaceView race = {RaceClock.tick, RaceClock.startSequenceTick, RaceClock.laps, RaceClock.halfwayLap,
                          Standings.count > 0 ? Standings.rows[0].gatesPassed : -1};
    BikeSceneAlerts();
    SceneFiguresUpdate(&race);
    AnimationsUpdate(RaceClock.tick);

    CameraStore(eye, rotation);
    GroundTexturesUpdate(ActiveTerrain);
    SetViewProjection((float)FrameWidth, (float)FrameHeight, fieldOfView);
    // Only the rotation is loaded at first, so the background turns with the camera but does not
    // shift with the eye. The translation for the world follows it.
    glLoadIdentity();
    SceneViewRotate(rotation);
    int shaders = ModelShadersUsable();
    if (shaders)
        ShaderSetEnvMatrix(rotation);

    SceneBackgroundDraw();
    int fog = Lighting.fogDensity > 0;
    // Switched on after the background, which therefore stays unfogged.
    if (fog)
        glEnable(GL_FOG);
    glTranslatef(-eye[0], -eye[1], -eye[2]);
    TerrainDraw(ActiveTerrain);

    SceneLightSet();
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_ALPHA_TEST);
    // Fragments with an alpha below 0.75 are dropped whole in the first bike pass and the statues.
    glAlphaFunc(GL_GEQUAL, 0.75f);
    float opacity[RaceSlotCount];
    // Worked out once, so both bike passes use the same opacities.
    BikeSceneOpacities(opacity);
    BikeScenePass(opacity, eye, viewedSlot, 0);
    StatuesDraw(eye, StatueSceneView());
    glDisable(GL_ALPHA_TEST);
    BillboardsDraw(eye, rotation);
    BikeScenePass(opacity, eye, viewedSlot, 1);
    // Goes back to fixed function before the immediate-mode lines.
    if (shaders)
        ShaderProgramUse((int)ShaderProgram::FixedFunction);
    if (DebugLevel == 2)
        RacingLinesDraw(eye);

    if (fog)
        glDisable(GL_FOG);
    glLoadIdentity();
    // The flare is not to be hidden by depth already in the buffer.
    glDepthFunc(GL_ALWAYS);
    LensFlareDraw(eye, rotation);
    RenderStats.shaderChanges = ShaderPrograms.changes - shaderChangesBefore;
}
