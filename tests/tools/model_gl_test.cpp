// The generated kx250f bike in its start pose and the rider in its bind
// pose, drawn under Xvfb with the "lit" program and with fixed function.
// The frames are kept as PNG files in the build's test-output folder.
#include "bike/bike_info.h"
#include "media/font.h"
#include "media/gl_caps.h"
#include "media/image.h"
#include "media/model.h"
#include "media/model_draw.h"
#include "media/shaders.h"
#include "media/texture.h"
#include "platform/vosk_window.h"
#include "tests/support/display_missing.h"
#include "tests/support/gl/context_caches.h"
#include "tests/support/search_folders.h"
#include "tests/support/temp_dir.h"
#include "tools/mesh_builder.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

// Draws a generated bike, a rider and some track props with OpenGL, reads the pixels back and
// checks chosen points of the picture. A test calls Open first, then each drawing runs as
// BeginScene, some DrawAt or ModelDraw calls, and EndScene, which returns the frame as a Picture.
// The same Camera goes to BeginScene and to Project, so a world point can be looked up at the
// pixel where it was drawn. Colours are judged against Background, the clear colour, which the
// models must not come close to. The capability flags and the context's caches are shared state,
// set up in Open and released in TearDown.
constexpr int Width = 640, Height = 480;
constexpr float Background[3] = {0.5f, 0.0f, 0.5f};

struct Camera {
    float view[16], projection[16];
};

// Builds column-major matrices as glLoadMatrixf takes them: the rows of the view's upper 3x3 are
// right, up and minus forward, so what lies ahead has negative z. The eye must not be straight
// above or below the target, because the cross product with (0, 1, 0) is zero there.
Camera LookAt(Vec3 eye, Vec3 target)
{
    Camera c{};
    Vec3 f = Normalise(target - eye), s = Normalise(Cross(f, {0, 1, 0})), u = Cross(s, f);
    float* m = c.view;
    m[0] = s.x, m[4] = s.y, m[8] = s.z, m[1] = u.x, m[5] = u.y, m[9] = u.z;
    m[2] = -f.x, m[6] = -f.y, m[10] = -f.z, m[15] = 1;
    m[12] = -Dot(s, eye), m[13] = -Dot(u, eye), m[14] = Dot(f, eye);
    // 20 degrees is half the vertical field of view, so focal is about 2.75 and the picture shows
    // 0.364 units up and down for each unit of distance. Anything nearer than 0.5 or farther than
    // 100 is clipped.
    float focal = 1 / tanf(20 * 3.14159265f / 180), near = 0.5f, far = 100;
    float* p = c.projection;
    p[0] = focal * Height / Width, p[5] = focal, p[10] = (far + near) / (near - far), p[11] = -1;
    p[14] = 2 * far * near / (near - far);
    return c;
}

// Window pixel (x right, y up) of a world point.
std::array<int, 2> Project(const Camera& c, Vec3 point)
{
    // Repeats on the processor what GL does with the two matrices. Because p[11] is -1, k[3] is
    // the distance ahead of the eye, and dividing by it gives -1 to 1 across the window. The
    // camera's target has k[0] = k[1] = 0 and lands on pixel (320, 240).
    float v[4] = {point.x, point.y, point.z, 1}, e[4] = {}, k[4] = {};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            e[i] += c.view[j * 4 + i] * v[j];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            k[i] += c.projection[j * 4 + i] * e[j];
    return {(int)((k[0] / k[3] + 1) / 2 * Width), (int)((k[1] / k[3] + 1) / 2 * Height)};
}

struct Picture {
    std::vector<uint8_t> rgb;  // bottom row first
    // There is no bounds check, so a projected point has to fall inside the window before it is
    // looked up.
    std::array<int, 3> At(std::array<int, 2> p) const
    {
        const uint8_t* q = &rgb[3 * ((size_t)p[1] * Width + p[0])];
        return {q[0], q[1], q[2]};
    }
    bool IsBackground(std::array<int, 2> p) const
    {
        auto c = At(p);
        // A clear value of 0.5 is 127.5 in eight bits and may be stored as 127 or 128. The
        // tolerance accepts 126 to 130 for red and blue and 0 to 2 for green.
        return abs(c[0] - 128) < 3 && c[1] < 3 && abs(c[2] - 128) < 3;
    }
    double Coverage() const
    {
        int drawn = 0;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                drawn += !IsBackground({x, y});
        return (double)drawn / (Width * Height);
    }
};

class ModelGl : public ::testing::Test {
public:
    TempDir user;
    // Filled only once a display is known to exist. It is declared after user, so it is destroyed
    // first, while the folder it was given still exists.
    std::optional<TestSearchFolders> search;
    VoskWindow* window = nullptr;

    // A skip or a failed assertion in here ends only this method, so each test asks IsSkipped()
    // and HasFatalFailure() before it draws. The probe needs the window's context, and the flags
    // must have their final values before the first model is loaded.
    void Open(bool shaders)
    {
        const char* display = getenv("DISPLAY");
        if (!display || !*display)
            return DisplayMissing("no display");
        search.emplace(user.path.string(), TRELMO_BINARY_DIR "/bin");
        window = VoskGlOpen("models", Width, Height, VoskOpenFixedSize | 32, 0, 24, 0, 0);
        ASSERT_NE(window, nullptr);
        GlCapsProbe();
        FontsLoad();  // the digits of the number plates
        if (shaders) {
            ASSERT_TRUE(GlCaps.fragmentShader && GlCaps.vertexShader);
            ASSERT_EQ(ShaderProgramsInit(), 1);
        } else {
            // Loaded without shaders, the parts take the processor's paths.
            GlCaps.vertexShader = GlCaps.fragmentShader = 0;
        }
    }
    void TearDown() override
    {
        // Null after a skip or a failed open, when there is no context to clean up. The caches
        // hold objects of this context, so they go before the window does.
        if (window) {
            ContextCachesFree();  // made for this context and these capabilities
            VoskGlClose(window);
        }
    }

    void BeginScene(const Camera& camera, int program)
    {
        ASSERT_NE(VoskGlBeginFrame(window), nullptr);
        glViewport(0, 0, Width, Height);
        glClearColor(Background[0], Background[1], Background[2], 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(camera.projection);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(camera.view);
        const float sun[4] = {0.57735f, 0.57735f, 0.57735f, 0}, white[4] = {1, 1, 1, 1};
        const float ambient[4] = {0.5f, 0.5f, 0.5f, 1}, global[4] = {0.2f, 0.2f, 0.2f, 1};
        // GL transforms a light's position by the modelview matrix current at this call. Set after
        // the view matrix is loaded, the sun keeps its direction in the world wherever the camera
        // stands. The zero w makes it a direction, and 0.57735 is 1/sqrt(3), which gives it unit
        // length.
        glLightfv(GL_LIGHT0, GL_POSITION, sun);
        glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glLightfv(GL_LIGHT0, GL_SPECULAR, white);
        // In fixed function a face turned away from the sun still gets 0.5 + 0.2 = 0.7 of its
        // texture's colour with these materials, so shaded parts stay distinct from black.
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, global);
        glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHTING);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, white);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
        glFogf(GL_FOG_DENSITY, 0);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glEnable(GL_ALPHA_TEST);
        // Drops whole fragments instead of blending them: an eight-bit alpha of 191 (0.749) is
        // discarded and 192 (0.753) is kept.
        glAlphaFunc(GL_GEQUAL, 0.75f);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        ShaderProgramUse(program);
    }

    Picture EndScene(const std::string& name)
    {
        ShaderProgramUse(0);
        Picture picture;
        picture.rgb.resize((size_t)Width * Height * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        // Must come before VoskGlEndFrame, as the back buffer's contents are not defined after a
        // swap. GL hands over the bottom row first, which is the order At and Project count in.
        glReadPixels(0, 0, Width, Height, GL_RGB, GL_UNSIGNED_BYTE, picture.rgb.data());
        VoskGlEndFrame(window);
        std::string folder = TRELMO_BINARY_DIR "/test-output";
        std::filesystem::create_directories(folder);
        EXPECT_EQ(PngWriteRgb((folder + "/" + name + ".png").c_str(), picture.rgb.data(), Width, Height), 1);
        return picture;
    }
};

// Moves the model by its position on top of the view matrix BeginScene loaded, and restores that
// matrix for the next part. A missing model returns before the push, so the matrix stack stays
// balanced.
void DrawAt(const char* modelName, const float* position, TextureId texture)
{
    ModelPart* model = ModelLoad(modelName);
    ASSERT_NE(model, nullptr) << modelName;
    glBindTexture(GL_TEXTURE_2D, texture);
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    glPushMatrix();
    glTranslatef(position[0], position[1], position[2]);
    ModelDrawRigid(model, position, position, identity);
    glPopMatrix();
}

void DrawBike(ModelGl& test, const BikeInfo& b, const std::string& name, int program)
{
    Vec3 centre = V3(b.framePosition);
    // The bike points towards -z, so +x is its right side. The eye stands 13 units out on that
    // side, a little above and ahead.
    Camera camera = LookAt(centre + Vec3{13, 3, -2.5f}, centre + Vec3{0, 0.2f, 0});
    test.BeginScene(camera, program);
    TextureId bike = TextureLoad(b.defaultBikeTexture), wheels = TextureLoad(b.defaultWheelsTexture);
    ASSERT_NE(bike, 0u);
    ASSERT_NE(wheels, 0u);
    const uint8_t white[3] = {255, 255, 255}, black[3] = {0, 0, 0};
    TextureId plate = TextureCreateNumbered("27", 128, 128, white, black);
    DrawAt(b.frameModel, b.framePosition, bike);
    DrawAt(b.forkUpperModel, b.steeringHead, bike);
    DrawAt(b.forkLowerModel, b.forkLowerPosition, bike);
    DrawAt(b.swingarmModel, b.swingarmPosition, bike);
    DrawAt(b.frontWheelModel, b.frontWheelCentre, wheels);
    DrawAt(b.rearWheelModel, b.rearWheelCentre, wheels);
    DrawAt(b.sidePlatesModel, b.framePosition, plate);
    DrawAt(b.frontPlateModel, b.steeringHead, plate);
    Picture picture = test.EndScene(name);

    Vec3 head = V3(b.steeringHead), pivot = V3(b.swingarmPivot), rear = V3(b.rearWheelCentre);
    // Unit vector up the fork, from the lower part to the steering head. The fork leg's point lies
    // half a unit back down it, shifted by half the leg spacing to the leg nearer the camera.
    Vec3 axis = Normalise(head - V3(b.forkLowerPosition));
    EXPECT_TRUE(picture.IsBackground({2, 2}));
    EXPECT_TRUE(picture.IsBackground({Width - 3, Height - 3}));
    const struct {
        const char* what;
        Vec3 point;
    } parts[] = {
        {"tank", centre + Vec3{0.2f, 0.97f, -0.55f}},
        {"seat", centre + Vec3{0.1f, 1.12f, 0.6f}},
        {"front tyre", V3(b.frontWheelCentre) + Vec3{0.15f, -1.0f, 0}},
        {"rear tyre", rear + Vec3{0.15f, 0, 0.88f}},
        {"fork leg", head + Vec3{b.forkLegSpacing / 2, 0, 0} - axis * 0.5f},
        {"swingarm", Lerp(pivot, rear, 0.5f) + Vec3{0.31f, 0, 0}},
        {"right grip", head + V3(b.rightGrip)},
    };
    // Asks only that something was drawn at each pixel, so a part hidden behind another one passes
    // as well.
    for (const auto& part : parts)
        EXPECT_FALSE(picture.IsBackground(Project(camera, part.point))) << part.what;
    // The colour checks pick the tank and the front tyre by index, so entries 0 and 2 of the table
    // must keep their places.
    auto tank = picture.At(Project(camera, parts[0].point));
    EXPECT_GT(tank[1], tank[0]) << "a kx is green";
    EXPECT_GT(tank[1], tank[2]) << "a kx is green";
    auto tyre = picture.At(Project(camera, parts[2].point));
    EXPECT_LT(tyre[0] + tyre[1] + tyre[2], 3 * 110) << "tyres are dark";
    // Between 24576 and 184320 of the 307200 pixels: the bike is neither tiny or mostly missing
    // nor filling the window.
    EXPECT_GT(picture.Coverage(), 0.08);
    EXPECT_LT(picture.Coverage(), 0.6);
}

void DrawRider(ModelGl& test, const BikeInfo& b, const std::string& name, int program)
{
    Camera camera = LookAt({1.5f, 0, -13}, {0, -1.4f, 0});
    test.BeginScene(camera, program);
    TextureId gear = TextureLoad(b.defaultRidingGearTexture), helmet = TextureLoad(b.defaultHelmetTexture);
    ModelPart* body = ModelLoad(b.riderBodyModel);
    ModelPart* head = ModelLoad(b.helmetModel);
    ASSERT_TRUE(body && head && gear && helmet);
    // The bind pose: every bone at its centre, unturned.
    float translations[27], rotations[81];
    for (int k = 0; k < 9; ++k) {
        for (int i = 0; i < 3; ++i)
            translations[3 * k + i] = RiderReferencePoints[k][i];
        // Entries 0, 4 and 8 are the diagonal of a 3x3 matrix, so each bone gets the identity.
        for (int i = 0; i < 9; ++i)
            rotations[9 * k + i] = i % 4 == 0 ? 1.0f : 0.0f;
    }
    const float origin[3] = {0, 0, 0}, identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    glBindTexture(GL_TEXTURE_2D, gear);
    ModelDraw(body, origin, origin, identity, &RiderReferencePoints[0][0], translations, rotations, 9);
    // The helmet at the neck, which sits on the torso's axis as far from
    // the hips as on the rider body.
    Vec3 hips{0, b.leftHip[1], b.leftHip[2]};
    // hips takes its height and depth from the left hip but has x = 0, so the length is measured
    // from the middle of the body and not from one side.
    const float neck[3] = {0, RiderReferencePoints[8][1] + Length(V3(b.neckPoint) - hips), 0.01f};
    DrawAt(b.helmetModel, neck, helmet);
    Picture picture = test.EndScene(name);

    // In the bind pose the left forearm reaches out along -x. The point stops 0.1 short of its
    // full length to land on the glove and not past it.
    Vec3 leftHand = V3(RiderReferencePoints[0]) + Vec3{-b.forearmLength + 0.1f, 0, -0.05f};
    Vec3 rightBoot = V3(RiderReferencePoints[5]) + Vec3{0, -1.0f, -0.1f};
    const struct {
        const char* what;
        Vec3 point;
    } parts[] = {
        {"chest", {0, 0.2f, -0.2f}},
        {"left hand", leftHand},
        {"right elbow", V3(RiderReferencePoints[1])},
        {"right boot", rightBoot},
        {"left knee", V3(RiderReferencePoints[4]) + Vec3{0, 0, -0.1f}},
        {"helmet", Vec3{neck[0], neck[1] + 0.45f, -0.3f}},
    };
    for (const auto& part : parts)
        EXPECT_FALSE(picture.IsBackground(Project(camera, part.point))) << part.what;
    auto glove = picture.At(Project(camera, leftHand));
    EXPECT_GT(glove[0], glove[1] + 30) << "red gloves";
}

TEST_F(ModelGl, BikeAndRiderWithTheLitProgram)
{
    Open(true);
    if (IsSkipped() || HasFatalFailure())
        return;
    const BikeInfo& b = *BikeInfoFind("kx250f(2009)");
    DrawBike(*this, b, "kx250f_lit", 1);
    DrawRider(*this, b, "rider_lit", 1);
}

TEST_F(ModelGl, BikeAndRiderWithFixedFunction)
{
    // Clears the shader flags before any model is loaded. Program 0 then leaves the drawing to the
    // fixed pipeline, while the points and colours checked are those of the lit test.
    Open(false);
    if (IsSkipped() || HasFatalFailure())
        return;
    const BikeInfo& b = *BikeInfoFind("kx250f(2009)");
    DrawBike(*this, b, "kx250f_fixed", 0);
    DrawRider(*this, b, "rider_fixed", 0);
}

} // namespace

namespace {

// The track's statues stand on their origins, upright and closed: seen
// from the side, each covers a point inside its body and nothing below
// the ground or beside it.
TEST_F(ModelGl, TrackPropsStandOnTheirOrigins)
{
    Open(true);
    if (IsSkipped() || HasFatalFailure())
        return;
    const struct {
        const char* model;
        const char* texture;
        Vec3 inside;   // a point within the body
        float reach;   // half its width
        float height;
    } props[] = {
        {"@hay_bale.kw", "@hay_bale.png", {0, 1, 0}, 2.5f, 2},
        {"@tyre_stack.kw", "@tyre_stack.ppm", {0, 1.4f, 0}, 1.3f, 2.8f},
        {"@tower.kw", "@tower.ppm", {0, 15, 0}, 5, 20},
    };
    for (const auto& p : props) {
        Vec3 target = {0, p.height / 2, 0};
        // The distance grows with the prop so that it fits the picture with room around it. The
        // tower, 20 high, is seen from 88 units away, still inside the far plane at 100; a much
        // taller prop would be clipped.
        Camera camera = LookAt(target + Vec3{0.5f, 0.3f, -4 * p.height - 8}, target);
        BeginScene(camera, 1);
        const float origin[3] = {0, 0, 0};
        DrawAt(p.model, origin, TextureLoad(p.texture));
        // Skips the leading "@", so "@hay_bale.kw" is kept as "prop_hay_bale.kw.png".
        Picture picture = EndScene(std::string("prop_") + (p.model + 1));
        EXPECT_FALSE(picture.IsBackground(Project(camera, p.inside))) << p.model;
        EXPECT_TRUE(picture.IsBackground(Project(camera, {0, -0.6f, 0}))) << p.model;
        // One unit beside the body, which must still be inside the picture for At. For the hay
        // bale that is x = 3.5, where the view reaches about 7.7 to each side.
        EXPECT_TRUE(picture.IsBackground(Project(camera, {p.reach + 1, p.height / 2, 0}))) << p.model;
        EXPECT_TRUE(picture.IsBackground(Project(camera, {0, p.height + 1, 0}))) << p.model;
    }
}

} // namespace
