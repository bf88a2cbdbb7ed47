// The sky box and the sun's light.
#include "game/scene_render.h"

#include "track/scene_reads.h"

#include "media/gl_caps.h"
#include "media/scene_values.h"

namespace {

// Half the cube's edge: its corners, at about 4999 ft, stay inside the far
// plane of 5000 ft.
constexpr float SkyHalfSize = 2886.0f;

// North, east, south, west and up, four corners each on the unit cube.
constexpr float SkyFaces[5][4][3] = {
    {{-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}},
    {{1, 1, -1}, {1, -1, -1}, {1, -1, 1}, {1, 1, 1}},
    {{1, 1, 1}, {1, -1, 1}, {-1, -1, 1}, {-1, 1, 1}},
    {{-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}, {-1, 1, -1}},
    {{-1, 1, 1}, {-1, 1, -1}, {1, 1, -1}, {1, 1, 1}},
};
// Each face inset by 1/128 of its texture, so no edge texel of a
// neighbouring face bleeds in.
constexpr float SkyInset = 1.0f / 128, SkyOutset = 127.0f / 128;
constexpr float SkyTexCoords[4][2] = {{SkyInset, SkyInset}, {SkyInset, SkyOutset}, {SkyOutset, SkyOutset},
                                      {SkyOutset, SkyInset}};

}  // namespace

void SceneViewRotate(const float rotation[9])
{
    const float* r = rotation;
    const GLfloat m[16] = {r[0], r[1], r[2], 0, r[3], r[4], r[5], 0, r[6], r[7], r[8], 0, 0, 0, 0, 1};
    glMultMatrixf(m);
}

void SceneSkyDraw()
{
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glColor3f(1, 1, 1);
    glPushMatrix();
    glScalef(SkyHalfSize, SkyHalfSize, SkyHalfSize);
    for (int face = 0; face < 5; ++face) {
        glBindTexture(GL_TEXTURE_2D, Lighting.sky[face]);
        RenderStats.textureChanges++;
        glBegin(GL_QUADS);
        for (int corner = 0; corner < 4; ++corner) {
            glTexCoord2fv(SkyTexCoords[corner]);
            glVertex3fv(SkyFaces[face][corner]);
        }
        glEnd();
    }
    glPopMatrix();
}

void SceneBackgroundDraw()
{
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    if (CheapRendering) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    glClear(GL_DEPTH_BUFFER_BIT);
    SceneSkyDraw();
}

void SceneLightSet()
{
    const GLfloat position[4] = {Lighting.sunVector[0], Lighting.sunVector[1], Lighting.sunVector[2], 0};
    const GLfloat ambient[4] = {Lighting.ambient[0], Lighting.ambient[1], Lighting.ambient[2], 1};
    const GLfloat sun[4] = {Lighting.sunColour[0], Lighting.sunColour[1], Lighting.sunColour[2], 1};
    const GLfloat global[4] = {Lighting.globalAmbient[0], Lighting.globalAmbient[1], Lighting.globalAmbient[2], 1};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, sun);
    glLightfv(GL_LIGHT0, GL_SPECULAR, sun);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, global);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
    glEnable(GL_LIGHT0);
}
