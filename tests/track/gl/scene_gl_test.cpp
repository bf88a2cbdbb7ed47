// The scene drawn under the test command's Xvfb: sky faces, statues,
// billboards in depth order, the lens flare's read-backs, and the progress
// screen. Pixels are checked where the drawing is unambiguous.
#include "game/scene_render.h"
#include "track/billboard_draw.h"
#include "track/camera_rotation.h"
#include "track/lighting.h"
#include "track/progress_screen.h"
#include "track/race_values.h"
#include "track/scene_reads.h"
#include "track/timing_gates.h"
#include "track/track_load.h"
#include "track/track_objects.h"

#include "common/data_names.h"
#include "media/font.h"
#include "media/gl_caps.h"
#include "media/model.h"
#include "media/scene_values.h"
#include "media/shaders.h"
#include "media/texture.h"
#include "media/view_projection.h"
#include "platform/vosk_window.h"
#include "terrain/terrain.h"

#include "tests/support/scene_settings_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/track/gl/scene_window.h"

#include <gtest/gtest.h>

#include <ode/ode.h>

#include <cstdlib>
#include <numbers>
#include <string>

namespace {

constexpr int Width = 160, Height = 120;
constexpr float Pi = std::numbers::pi_v<float>;

// Three bytes with no padding, so glReadPixels can write one GL_RGB pixel straight into it.
struct Rgb {
    unsigned char r, g, b;
};

// All 16 texels hold the same colour, so a pixel check doesn't depend on texture coordinates or
// filtering. A row is 4 * 3 = 12 bytes, a multiple of four, so it needs no padding under GL's
// default unpack alignment.
unsigned SolidTexture(unsigned char r, unsigned char g, unsigned char b)
{
    uint8_t pixels[4 * 4 * 3];
    for (int i = 0; i < 16; ++i) {
        pixels[i * 3] = r;
        pixels[i * 3 + 1] = g;
        pixels[i * 3 + 2] = b;
    }
    return TextureCreate(pixels, 4, 4, 3, TextureBaseOnly);
}

// Reads the frame being drawn, in GL's window coordinates: y counts up from the bottom edge, so
// the top rows are those near Height. Each call waits for the drawing to finish, so keep scans
// over many pixels small.
Rgb PixelAt(int x, int y)
{
    Rgb p{};
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, &p);
    return p;
}
Rgb Centre() { return PixelAt(Width / 2, Height / 2); }

// The scene's window with a sky of five colours.
struct SceneGl : SceneWindow {
    // Holds the model files Quad writes. As a member it is removed after ~SceneGl's body has run,
    // but before the base class closes the window.
    TempDir dir;
    // The base Open must come first: it makes the GL context the fog and texture calls need. When
    // it fails nothing here has been touched and the test is skipped.
    bool Open()
    {
        if (!SceneWindow::Open("scene", Width, Height))
            return false;
        LightingResetDefaults();
        LightingApplyFog();  // the shaders fog by GL's density, 1 until set
        // Indexed as Lighting.sky is: north, east, south, west, up. Five different colours let one
        // centre pixel tell which face was drawn.
        const unsigned char faces[5][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 255}};
        for (int f = 0; f < 5; ++f)
            Lighting.sky[f] = SolidTexture(faces[f][0], faces[f][1], faces[f][2]);
        Lighting.skyEnvironment = SolidTexture(0, 0, 0);
        return true;
    }
    // Runs before the base destructor, so the flare list goes while the window is still open. It
    // runs in tests that never create the list too.
    ~SceneGl() { DynArrayFree(&LensFlares); }
    // A white quad model facing +z, half wide and twice half high, from y = 0.
    ModelPart* Quad(float half)
    {
        // Each vertex line is position, normal, then texture coordinates. For half = 5 the corners
        // are (-5, 0), (5, 0), (5, 10) and (-5, 10), and both triangles run counter-clockwise as
        // seen from +z.
        char body[512];
        snprintf(body, sizeof body,
                 "10 1 1 1 1 4 2\n%g 0 0 0 0 1 0 0\n%g 0 0 0 0 1 1 0\n%g %g 0 0 0 1 1 1\n%g %g 0 0 0 1 0 1\n"
                 "0 1 2\n0 2 3\n",
                 -half, half, half, 2 * half, -half, 2 * half);
        // The name takes only the whole part of half: 5 gives quad5.kw and 200 gives quad200.kw,
        // but 5.5 would overwrite the file of 5.
        std::string name = "quad" + std::to_string((int)half) + ".kw";
        WriteWholeFile(dir / name, std::string("KW1\n") + body);
        return ModelLoad((dir / name).c_str());
    }
    int Statue(ModelPart* model, float x, float y, float z, unsigned texture)
    {
        ::Statue s{};
        s.model = model;
        s.texture = texture;
        s.x = x;
        s.y = y;
        s.z = z;
        // Identity rotation. The struct starts zeroed, and a frame left at zero would collapse the
        // model to a point.
        s.frame[0] = s.frame[4] = s.frame[8] = 1;
        return StatueAppend(&s);
    }
};

// A macro and not a function, because GTEST_SKIP returns from the function it stands in, and
// because the scene has to live until the end of the test body.
#define OPEN_SCENE_OR_SKIP(scene)                                                                                      \
    SceneGl scene;                                                                                                     \
    if (!scene.Open())                                                                                                 \
        GTEST_SKIP() << "no display or no GL context";

const float Eye[3] = {0, 2, 0};

// North is -z here: objects placed at negative z are the ones this view shows. Yaw 0 looks the
// opposite way, to the south.
void LookNorth(float rotation[9]) { CameraBasisFromAngles(rotation, 0, Pi); }

// Renders a scene with no objects in five directions, so the centre pixel is sky alone, then
// repeats the north view with cheap rendering to see the clear colour instead. The upward case
// uses a pitch of 1.5, about 86 degrees, where the yaw of 0.3 makes no difference to the face at
// the centre.
TEST(SceneGl, SkyFacesAndCheapRendering)
{
    OPEN_SCENE_OR_SKIP(scene);
    struct Case {
        float pitch, yaw;
        Rgb colour;
        const char* face;
    } cases[] = {{0, Pi, {255, 0, 0}, "north"},      {0, Pi / 2, {0, 255, 0}, "east"},
                 {0, 0, {0, 0, 255}, "south"},       {0, -Pi / 2, {255, 255, 0}, "west"},
                 {1.5f, 0.3f, {255, 0, 255}, "up"}};
    for (const Case& c : cases) {
        float rotation[9];
        CameraBasisFromAngles(rotation, c.pitch, c.yaw);
        SceneRender(Eye, rotation, 90, -1);
        Rgb p = Centre();
        EXPECT_EQ(p.r, c.colour.r) << c.face;
        EXPECT_EQ(p.g, c.colour.g) << c.face;
        EXPECT_EQ(p.b, c.colour.b) << c.face;
        // The render has to leave this depth function behind whichever way it looked, so it is
        // checked after every direction.
        GLint depthFunc = 0;
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
        EXPECT_EQ(depthFunc, GL_ALWAYS);
    }
    // The count is for the last frame alone, as the zero after the cheap render shows. It matches
    // the five sky faces, though only one of them covers the centre.
    EXPECT_EQ(RenderStats.textureChanges, 5);

    // Not set back here; SceneWindow::Open clears it for the next test.
    CheapRendering = 1;
    // With no sky drawn these values reach the screen as bytes: 0.25 * 255 = 63.75 gives 64, 0.5
    // gives 128 and 0.75 * 255 = 191.25 gives 191.
    glClearColor(0.25f, 0.5f, 0.75f, 1);
    float rotation[9];
    LookNorth(rotation);
    SceneRender(Eye, rotation, 90, -1);
    Rgb p = Centre();
    EXPECT_EQ(p.r, 64);
    EXPECT_EQ(p.g, 128);
    EXPECT_EQ(p.b, 191);
    EXPECT_EQ(RenderStats.textureChanges, 0) << "no sky face bound";
}

TEST(SceneGl, StatuesAndBillboardsInDepthOrder)
{
    OPEN_SCENE_OR_SKIP(scene);
    ModelPart* quad = scene.Quad(5);
    ASSERT_NE(quad, nullptr);
    scene.Statue(quad, 0, 0, -30, SolidTexture(255, 255, 255));
    // Fills the first RoostBillboardCount places of the list with zeroed billboards, so those
    // under test come after them. The drawn count further down shows that the blank ones are not
    // counted.
    for (int i = 0; i < RoostBillboardCount; ++i) {
        Billboard none{};
        BillboardAppend(&none);
    }
    // Green nearer than blue, both over the middle of the view, each 2 ft
    // wide: the far one is drawn first and the near one covers it.
    auto add = [](float z, unsigned texture, float size2) {
        Billboard b{};
        b.z = z;
        b.size = 4;
        b.size2 = size2;
        b.texture = texture;
        // Full tint leaves the texture's own colour on the screen, which the exact comparisons
        // below rely on.
        b.tint[0] = b.tint[1] = b.tint[2] = b.tint[3] = 255;
        return BillboardAppend(&b);
    };
    // Added nearest first, the reverse of the far-to-near order the drawing needs, so the list
    // order alone would not give the right result.
    add(-20, SolidTexture(0, 255, 0), 0.5f);
    add(-25, SolidTexture(0, 0, 255), 1.0f);
    add(-40, SolidTexture(255, 0, 0), 10.0f);  // behind the statue
    add(10, SolidTexture(255, 0, 0), 10.0f);   // behind the eye
    float rotation[9];
    LookNorth(rotation);
    SceneRender(Eye, rotation, 90, -1);
    Rgb middle = Centre();
    EXPECT_EQ(middle.g, 255);
    EXPECT_EQ(middle.r, 0);
    EXPECT_EQ(middle.b, 0);
    // Green, blue and the red one behind the statue. Being hidden by the statue does not take a
    // billboard out of the count; lying behind the eye does.
    EXPECT_EQ(RenderStats.billboardsDrawn, 3);
    // Beside both, within the wider blue one.
    Rgb blue = PixelAt(Width / 2 + 5, Height / 2);
    EXPECT_EQ(blue.b, 255);
    EXPECT_EQ(blue.g, 0);
    // Beside every billboard, the lit statue; the red one behind it stays hidden.
    Rgb statue = PixelAt(Width / 2 + 10, Height / 2);
    // Lighting scales the white texture, so the exact level is left open. Equal channels are what
    // rule out the red billboard behind.
    EXPECT_GT(statue.r, 150) << (int)statue.g << " " << (int)statue.b;
    EXPECT_EQ(statue.r, statue.g);
    EXPECT_EQ(statue.g, statue.b);
    EXPECT_GT(RenderStats.models.triangles, 0);

    // At "Model Geometric Detail" 10 a statue 2100 ft away is left out.
    SceneSettingsFixture.modelDetail = 10;
    // Empties the lists, so the near statue and the billboards no longer cover the middle of the
    // view.
    TrackObjectsFree();
    TrackObjectsCreate();
    // Reaches from y = -200 to 200 and 200 ft to each side, so at 2100 ft it still spans about 5
    // degrees on every side of the centre pixel.
    scene.Statue(scene.Quad(200), 0, -200, -2100, SolidTexture(255, 255, 255));
    SceneRender(Eye, rotation, 90, -1);
    EXPECT_EQ(Centre().r, 255) << "the north sky";
    EXPECT_EQ(Centre().g, 0);
    SceneSettingsFixture.modelDetail = 11;
    SceneRender(Eye, rotation, 90, -1);
    // The north sky is pure red, so equal red and green can only come from the statue.
    EXPECT_EQ(Centre().g, Centre().r) << "drawn at any distance";
}

// For kind 1 the position is a direction, as for the sun; for kind 0 it is a point in the world.
// Visibility starts at zero, so any other value was set by a render.
LensFlare* AddFlare(int kind, float x, float y, float z, unsigned texture)
{
    LensFlare f{};
    f.kind = kind;
    f.position[0] = x;
    f.position[1] = y;
    f.position[2] = z;
    f.elementCount = 1;
    f.offsets[0][1] = 1;  // on the light
    // Blue only: the flare then changes one channel and leaves red to show the sky underneath.
    f.colours[0][2] = 1;
    f.sizes[0] = 0.05f;
    f.textures[0] = texture;
    DynArrayAppend(&LensFlares, &f);
    return (LensFlare*)DynArrayAt(&LensFlares, LensFlares.count - 1);
}

TEST(SceneGl, FlaresShowOverBrightSkyAndHideBehindWhatIsNearer)
{
    OPEN_SCENE_OR_SKIP(scene);
    // Replaces the coloured faces with a grey that is bright enough for the sun to count as seen,
    // yet below 255, so that light added on top can still be measured.
    for (int f = 0; f < 5; ++f)
        Lighting.sky[f] = SolidTexture(230, 230, 230);
    // SceneWindow::Open makes only the track object lists, so this one has to be created before
    // the first AddFlare. ~SceneGl frees it.
    DynArrayCreate(&LensFlares, sizeof(LensFlare));
    unsigned white = SolidTexture(255, 255, 255);
    AddFlare(1, 0, 0, -1, white);        // the sun straight ahead
    AddFlare(0, 0, 2, -100, white);      // a lamp 100 ft ahead
    const float eye[3] = {0, 2, 0};
    float rotation[9];
    LookNorth(rotation);
    SceneRender(eye, rotation, 90, -1);
    // One render takes visibility from 0 all the way to 1, with no fading over frames.
    EXPECT_FLOAT_EQ(((LensFlare*)DynArrayAt(&LensFlares, 0))->visibility, 1);
    EXPECT_FLOAT_EQ(((LensFlare*)DynArrayAt(&LensFlares, 1))->visibility, 1);
    Rgb lit = Centre();
    EXPECT_EQ(lit.r, 230);
    EXPECT_EQ(lit.b, 255) << "the flare's blue added over the sky";

    // A statue between the eye and the lamp hides both.
    scene.Statue(scene.Quad(5), 0, 0, -50, SolidTexture(255, 255, 255));
    // The quad stands at 50 ft, in front of the lamp at 100, and covers heights 0 to 10, so it
    // crosses the line of sight at height 2. Both flares drop from 1 to 0 in this single frame.
    SceneRender(eye, rotation, 90, -1);
    EXPECT_EQ(((LensFlare*)DynArrayAt(&LensFlares, 0))->visibility, 0);
    EXPECT_EQ(((LensFlare*)DynArrayAt(&LensFlares, 1))->visibility, 0);

    // A hill 1000 ft away, bright as the sky, still hides the sun.
    TrackObjectsFree();
    TrackObjectsCreate();
    scene.Statue(scene.Quad(200), 0, -200, -1000, SolidTexture(255, 255, 255));
    LensFlare* sun = (LensFlare*)DynArrayAt(&LensFlares, 0);
    // Only the sun is checked, since the lamp at 100 ft stands in front of the hill. The hill is
    // white, so brightness alone could not tell it from sky; its distance has to count.
    SceneRender(eye, rotation, 90, -1);
    EXPECT_EQ(sun->visibility, 0);

    SceneSettingsFixture.lensFlares = 0;
    TrackObjectsFree();
    TrackObjectsCreate();
    // The statues are gone, so the sun is in open sky again and a flare would raise blue above 230
    // if the setting were ignored.
    SceneRender(eye, rotation, 90, -1);
    EXPECT_EQ(Centre().b, 230) << "flares off: none drawn";
}

TEST(SceneGl, ProgressScreenShowsTitleMessageAndVersion)
{
    OPEN_SCENE_OR_SKIP(scene);
    // Needs the GL context, because the font is a texture.
    FontsLoad();
    ASSERT_NE(MainFont.texture, 0u);
    TitleTexture = SolidTexture(0, 200, 0);
    for (const char* message : {"Loading track...", ""}) {
        // Red is a marker: wherever the progress screen fails to paint, red stays and the checks
        // on red below fail.
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        SetViewProjection(Width, Height, 90);
        ProgressScreen(message);
        EXPECT_EQ(Centre().g, 200) << "the title picture";
        EXPECT_EQ(Centre().r, 0);
        Rgb corner = PixelAt(Width / 4 - 2, Height / 2);
        EXPECT_EQ(corner.r + corner.g + corner.b, 0) << "black beside the picture";
        // The message's row: one 25th of the height at the top left.
        int white = 0, grey = 0;
        // 120 / 25 = 4, so this scans rows 116 to 119 of the left half. Leftover red from the
        // clear would count as white too, so zero for the empty message also proves that the row
        // was painted over.
        for (int y = Height - Height / 25; y < Height; ++y)
            for (int x = 0; x < Width / 2; ++x)
                white += PixelAt(x, y).r > 100;
        // 120 / 16 = 7, so this scans rows 0 to 6 of the right half. Equal channels keep the red
        // clear and the green title out of the count.
        for (int y = 0; y < Height / 16; ++y)
            for (int x = Width / 2; x < Width; ++x) {
                Rgb p = PixelAt(x, y);
                grey += p.r > 60 && p.r == p.g && p.g == p.b;
            }
        if (*message)
            EXPECT_GT(white, 5) << "the message";
        else
            EXPECT_EQ(white, 0) << "no message";
        // Expected on both passes: the version line does not depend on the message.
        EXPECT_GT(grey, 5) << "the version line";
    }
    // The texture goes with this test's context, so the global must not keep its name for a later
    // test.
    TitleTexture = 0;
}

}  // namespace

namespace {

TEST(SceneGl, BodyCameraRidesTheBodyAndPrintsItsPoseToStandardError)
{
    OPEN_SCENE_OR_SKIP(scene);
    // ODE has to be started before the world is made and closed after it is destroyed. It follows
    // the skip, so a skipped test leaves nothing open.
    dInitODE2(0);
    dWorldID world = dWorldCreate();
    dBodyID body = dBodyCreate(world);
    dBodySetPosition(body, 10, 3, 20);
    // Three different values, so swapped or negated components would show in the camera's
    // velocity.
    dBodySetLinearVel(body, 1, 2, 3);
    SceneSettingsFixture.firstPersonHeight = 1;
    SceneSettingsFixture.firstPersonAngle = 90;
    PrintOrientation = 1;
    RaceClock.tick = 256;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    BodyCameraRender(body, -1);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    // Switched off before the first check, so a failing assertion cannot leave later tests
    // printing.
    PrintOrientation = 0;
    EXPECT_EQ(out, "") << "standard output carries the video frames";
    float t, p[3], x[3], z[3];
    // Ten conversions mean that every field was there, in this order and under these names.
    ASSERT_EQ(sscanf(err.c_str(), "t=%f p0=%f p1=%f p2=%f x0=%f x1=%f x2=%f z0=%f z1=%f z2=%f\n", &t, &p[0], &p[1],
                     &p[2], &x[0], &x[1], &x[2], &z[0], &z[1], &z[2]),
              10)
        << err;
    // 256 ticks print as 2 seconds, which is 128 ticks a second.
    EXPECT_FLOAT_EQ(t, 2);
    // A new ODE body is not turned, so the eye's offset from it adds directly along the world's y
    // and z, and x stays 10.
    const float eye[3] = {10, 3 + 1.058383f, 20 - 1.1933695f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(p[i], eye[i], 1e-5f);
        EXPECT_NEAR(SceneCamera.eye[i], eye[i], 1e-5f);
        EXPECT_FLOAT_EQ(x[i], i == 0 ? 1.0f : 0.0f) << "the x axis before the turn";
        EXPECT_FLOAT_EQ(z[i], i == 2 ? 1.0f : 0.0f) << "the z axis before the turn";
        EXPECT_FLOAT_EQ(SceneCamera.velocity[i], (float)(i + 1));
    }
    // Turned a quarter about its right axis: up becomes minus backward and
    // backward becomes up, so the camera looks straight down.
    const float turned[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(SceneCamera.rotation[i], turned[i], 1e-6f) << i;
    dWorldDestroy(world);
    dCloseODE();
}

}  // namespace
