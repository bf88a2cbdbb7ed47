// Bikes drawn with a GL context: the models each rider mode draws, the
// programs chosen from the maps, the reflection pass, the bikes left out
// of view, the tipped torso, the GL state left behind, and a race that
// drawing does not change.
#include "bike/bike_draw.h"
#include "bike/bike_scene.h"
#include "bike/bike_info.h"
#include "bike/dirt_values.h"
#include "bike/rider_pose.h"
#include "common/program_values.h"
#include "media/model.h"
#include "media/scene_values.h"
#include "media/shaders.h"
#include "media/view_projection.h"
#include "tests/bike/bike_fixture.h"
#include "tests/bike/riding_fixture.h"
#include "tests/media/gl/gl_fixture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One call to a draw hook. The flag tells which hook was called, so it marks the pass and not
// whether the model itself has translucent parts.
struct Drawn {
    ModelPart* model;
    bool translucent;
};
// Global because the hooks are plain functions with no context argument. The order of calls is
// kept and the tests compare it, so clear the list before each draw that is checked.
std::vector<Drawn> DrawnModels;

// The recording hooks ignore their matrices and issue no GL calls, so a test that uses them learns
// which models were submitted and in what order, not where they were placed.
void RecordRigid(ModelPart* m, const float*, const float*, const float*) { DrawnModels.push_back({m, false}); }
void RecordRigidTranslucent(ModelPart* m, const float*, const float*, const float*)
{
    DrawnModels.push_back({m, true});
}
// Skinned models go into the same list as rigid ones, so the rider's place among the bike's parts
// is checked too.
void RecordSkinned(ModelPart* m, const float*, const float*, const float*, const float*, const float*, const float*,
                   int)
{
    DrawnModels.push_back({m, false});
}
void RecordSkinnedTranslucent(ModelPart* m, const float*, const float*, const float*, const float*, const float*,
                              const float*, int)
{
    DrawnModels.push_back({m, true});
}

// Recording is opt-in through Record(). Tests that skip it, such as GlStateOnReturn, run BikeDraw
// with the hooks as they stand by default.
struct BikeDrawGl : PhysicsTest {
    void SetUp() override
    {
        PhysicsTest::SetUp();
        DrawnModels.clear();
        // The roost and rut options as the game's start-up leaves them.
        RoostFrequency = 250;
        ErodeStrength = 0.0f;
    }
    // The hooks and DebugLevel are globals that outlive a test. Left set, they would carry one
    // test's recording or debug level into the next.
    void TearDown() override
    {
        BikeDrawHooksReset();
        DebugLevel = 0;
        PhysicsTest::TearDown();
    }
    static void Record()
    {
        BikeDrawHook.drawRigid = RecordRigid;
        BikeDrawHook.drawTranslucentRigid = RecordRigidTranslucent;
        BikeDrawHook.drawSkinned = RecordSkinned;
        BikeDrawHook.drawTranslucentSkinned = RecordSkinnedTranslucent;
    }
    // The models of one pass, in call order. Calls {A, opaque}, {B, opaque}, {A, translucent} give
    // {A, B} for false and {A} for true.
    static std::vector<ModelPart*> Pass(bool translucent)
    {
        std::vector<ModelPart*> models;
        for (const Drawn& d : DrawnModels)
            if (d.translucent == translucent)
                models.push_back(d.model);
        return models;
    }
};

// An eye for tests that don't depend on where the bike is seen from.
const float Eye[3] = {10, 5, 10};

void ExpectNear3(const float* a, const float* b)
{
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR(a[k], b[k], 1e-4f) << k;
}

// The fork upper body moved so that the left grip lies apart from the
// left shoulder along the rider's forward axis.
void GripApart(Bike* bike, float apart)
{
    // Both points are taken with x = 0, in the middle plane of their bodies, so the distance is
    // set without any sideways part.
    const BikeInfo& info = bike->parameters;
    dVector3 shoulder, forward, grip;
    dBodyGetRelPointPos(bike->bodies[RiderBody], 0, info.leftShoulder[1], info.leftShoulder[2], shoulder);
    // Forward is -z in the rider's own frame, turned here into world axes.
    dBodyVectorToWorld(bike->bodies[RiderBody], 0, 0, -1, forward);
    dBodyGetRelPointPos(bike->bodies[ForkUpperBody], 0, info.leftGrip[1], info.leftGrip[2], grip);
    const dReal* p = dBodyGetPosition(bike->bodies[ForkUpperBody]);
    // Only the position changes, so the grip keeps its offset from the body's origin. Adding
    // (shoulder + apart * forward - grip) to the origin therefore lands the grip exactly on the
    // wanted point. The result doesn't depend on where the fork was, so calls with different
    // distances don't add up.
    dBodySetPosition(bike->bodies[ForkUpperBody], p[0] + shoulder[0] + apart * forward[0] - grip[0],
                     p[1] + shoulder[1] + apart * forward[1] - grip[1],
                     p[2] + shoulder[2] + apart * forward[2] - grip[2]);
}

TEST_F(BikeDrawGl, EachModeDrawsItsModels)
{
    OPEN_GL_OR_SKIP(gl);
    BikeHolder holder = BikeMake();
    Bike* b = holder.get();
    ASSERT_NE(b->riderBodyModel, nullptr);
    ASSERT_NE(b->helmetModel, nullptr);
    ASSERT_NE(b->riderPlateModel, nullptr);
    // The first-person model is optional. Without one, the full rider body is expected in its
    // place.
    ModelPart* firstPerson = b->riderFirstPersonModel ? b->riderFirstPersonModel : b->riderBodyModel;
    ModelPart *frame = b->frameModel, *forkUpper = b->forkUpperModel, *forkLower = b->forkLowerModel,
              *swingarm = b->swingarmModel, *front = b->frontWheelModel, *rear = b->rearWheelModel,
              *body = b->riderBodyModel, *helmet = b->helmetModel, *frontPlate = b->frontPlateModel,
              *sidePlates = b->sidePlatesModel, *riderPlate = b->riderPlateModel;
    // Both lists are in drawing order, since they are compared element by element with what the
    // hooks recorded.
    struct Case {
        int mode;
        int crashTimer;
        std::vector<ModelPart*> opaque;
        std::vector<ModelPart*> reflected;  // those of them with translucent parts
    };
    const std::vector<ModelPart*> crashed = {frame, forkUpper, forkLower, swingarm, front, rear};
    // The crash timer matters in the hidden and first-person modes. At 0 the swingarm and rear
    // wheel are left out, and the fork lower and front wheel are drawn opaque but not reflected.
    // With 512 or 300 on the timer, all of these are back in both passes.
    const Case cases[] = {
        {RiderDrawFull, 0,
         {frame, forkUpper, forkLower, swingarm, front, rear, body, helmet, frontPlate, sidePlates, riderPlate},
         {frame, forkUpper, forkLower, swingarm, front, rear, body, helmet, frontPlate, sidePlates, riderPlate}},
        {RiderDrawHidden, 0,
         {frame, forkUpper, forkLower, front, frontPlate, sidePlates},
         {frame, forkUpper, frontPlate, sidePlates}},
        {RiderDrawHidden, 512,
         {frame, forkUpper, forkLower, swingarm, front, rear, frontPlate, sidePlates},
         {frame, forkUpper, forkLower, swingarm, front, rear, frontPlate, sidePlates}},
        {RiderDrawFirstPerson, 0,
         {frame, forkUpper, forkLower, front, firstPerson, frontPlate, sidePlates},
         {frame, forkUpper, firstPerson, frontPlate, sidePlates}},
        {RiderDrawFirstPerson, 300,
         {frame, forkUpper, forkLower, swingarm, front, rear, firstPerson, frontPlate, sidePlates},
         {frame, forkUpper, forkLower, swingarm, front, rear, firstPerson, frontPlate, sidePlates}},
    };
    // Guards against an empty check: if no model had translucent parts, each expected reflection
    // list would be empty and the second comparison would prove nothing.
    int translucent = 0;
    for (ModelPart* m : cases[0].reflected)
        translucent += ModelIsTranslucent(m);
    ASSERT_GT(translucent, 0) << "the generated bike reflects somewhere";
    Record();
    for (const Case& c : cases) {
        DrawnModels.clear();
        b->crashTimer = c.crashTimer;
        BikeDraw(b, c.mode, Eye);
        EXPECT_EQ(Pass(false), c.opaque) << "mode " << c.mode << " crash " << c.crashTimer;
        // The table lists what may be reflected in each mode. Which of those models really have
        // translucent parts depends on the generated bike, so the list is filtered here, keeping
        // its order.
        std::vector<ModelPart*> reflected;
        for (ModelPart* m : c.reflected)
            if (ModelIsTranslucent(m))
                reflected.push_back(m);
        EXPECT_EQ(Pass(true), reflected) << "mode " << c.mode << " crash " << c.crashTimer;
    }
}

TEST_F(BikeDrawGl, ModelsWithoutTranslucentPartsReflectNothing)
{
    OPEN_GL_OR_SKIP(gl);
    BikeHolder holder = BikeMake();
    Bike* b = holder.get();
    // The loop keeps the last opaque model it finds. Any one will do, as it only serves to fill
    // the bike's model pointers.
    ModelPart* opaque = nullptr;
    for (ModelPart* m : {b->frameModel, b->forkUpperModel, b->forkLowerModel, b->swingarmModel, b->frontWheelModel,
                         b->rearWheelModel, b->helmetModel, b->frontPlateModel, b->sidePlatesModel})
        if (m && !ModelIsTranslucent(m))
            opaque = m;
    ASSERT_NE(opaque, nullptr) << "the generated bike has an opaque model";
    // Twelve pointers are replaced, but full mode leaves the first-person model out, hence the 11
    // opaque draws expected below.
    for (ModelPart** m : {&b->frameModel, &b->forkUpperModel, &b->forkLowerModel, &b->swingarmModel,
                          &b->frontWheelModel, &b->rearWheelModel, &b->helmetModel, &b->frontPlateModel,
                          &b->sidePlatesModel, &b->riderBodyModel, &b->riderFirstPersonModel, &b->riderPlateModel})
        *m = opaque;
    Record();
    BikeDraw(b, RiderDrawFull, Eye);
    EXPECT_EQ(Pass(false).size(), 11u);
    EXPECT_TRUE(Pass(true).empty());
}

// The helmet's far levels have no lens, so from 32 ft on it leaves the
// reflection pass.
TEST_F(BikeDrawGl, AFarLevelWithoutTranslucentPartsReflectsNothing)
{
    OPEN_GL_OR_SKIP(gl);
    BikeHolder holder = BikeMake();
    Bike* b = holder.get();
    ASSERT_TRUE(ModelIsTranslucent(b->helmetModel));
    // The camera is a global that the loop moves, so it is saved here and put back at the end.
    const SceneCameraRecord camera = SceneCamera;
    const dReal* p = dBodyGetPosition(b->bodies[RiderBody]);
    Record();
    // One distance on each side of the 32 ft switch: at 5 the helmet must be in the reflection
    // pass, at 100 it must not.
    for (float away : {5.0f, 100.0f}) {
        DrawnModels.clear();
        // The eye is set in the scene camera and the same eye is passed to BikeDraw, so both agree
        // on the distance.
        SceneCamera.eye[0] = (float)p[0], SceneCamera.eye[1] = (float)p[1], SceneCamera.eye[2] = (float)p[2] + away;
        BikeDraw(b, RiderDrawFull, SceneCamera.eye);
        std::vector<ModelPart*> reflected = Pass(true);
        bool helmet = std::find(reflected.begin(), reflected.end(), b->helmetModel) != reflected.end();
        EXPECT_EQ(helmet, away < 32) << away;
    }
    SceneCamera = camera;
}

// A bike is drawn when a sphere round its bodies, wide enough for every
// part, meets the view: in front, or just outside an edge, but not behind
// the eye or well to the side.
TEST_F(BikeDrawGl, BikesOutsideTheViewAreNotDrawn)
{
    OPEN_GL_OR_SKIP(gl);
    BikeHolder holder = BikeMake();
    Bike* b = holder.get();
    const SceneCameraRecord camera = SceneCamera;
    // SetViewProjection changes these globals, so they are saved with the camera and restored
    // after the cases.
    const float halfWidth = ScreenHalfWidth, halfHeight = ScreenHalfHeight;
    SetViewProjection(800, 600, 90);  // the view's edges at 45 degrees
    const float rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // looking down -z
    std::copy(rotation, rotation + 9, SceneCamera.rotation);
    const dReal* p = dBodyGetPosition(b->bodies[FrameBody]);
    struct Case {
        float right, ahead;  // of the bike from the eye
        bool drawn;
    };
    // With edges at 45 degrees, a bike 32 to the side and 30 ahead has its centre (32 - 30) /
    // 1.414 = 1.4 outside the edge, near enough for its sphere to reach in. At 60 to the side the
    // centre is 21.2 outside, and the bike is left out.
    const Case cases[] = {{0, 30, true}, {0, -30, false}, {32, 30, true}, {-32, 30, true}, {60, 30, false}};
    // The slot holds a plain pointer while the holder owns the bike. It is cleared below, before
    // the holder goes out of scope, so that no slot is left pointing at a destroyed bike.
    RaceSlots[0].bike = b;
    float opacity[RaceSlotCount];
    std::fill(opacity, opacity + RaceSlotCount, 1.0f);
    Record();
    for (const Case& c : cases) {
        // The eye is moved and the bike stays. Since the camera looks down -z, an eye at greater z
        // has the bike ahead of it, and an eye at smaller x has it to the right.
        SceneCamera.eye[0] = (float)p[0] - c.right, SceneCamera.eye[1] = (float)p[1];
        SceneCamera.eye[2] = (float)p[2] + c.ahead;
        DrawnModels.clear();
        BikeScenePass(opacity, SceneCamera.eye, -1, 0);
        EXPECT_EQ(!DrawnModels.empty(), c.drawn) << c.right << " right, " << c.ahead << " ahead";
    }
    RaceSlots[0].bike = nullptr;
    SceneCamera = camera;
    ScreenHalfWidth = halfWidth, ScreenHalfHeight = halfHeight;
}

TEST_F(BikeDrawGl, TheMapsChooseTheProgram)
{
    OPEN_GL_OR_SKIP(gl);
    if (!ShaderProgramsInit())
        GTEST_SKIP() << "no shader programs";
    unsigned t[3];
    glGenTextures(3, t);
    // The texture in use on a unit, or 0 when 2D texturing is off there, even if a name is still
    // bound. Unit 0 is made active again before returning, because later binding queries read the
    // active unit.
    auto bound = [](int unit) {
        GlCaps.glActiveTextureARB(GL_TEXTURE0_ARB + (GLenum)unit);
        GLint name = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        bool on = glIsEnabled(GL_TEXTURE_2D);
        GlCaps.glActiveTextureARB(GL_TEXTURE0_ARB);
        return on ? (unsigned)name : 0u;
    };
    // The programs expected for the lit and the environment pass, and the textures expected on
    // units 1 and 2 after the lit bind; 0 means the unit is off.
    struct Case {
        unsigned normal, specular;
        ShaderProgram lit, env;
        unsigned unit1, unit2;
    };
    const Case cases[] = {
        {t[1], t[2], ShaderProgram::NormSpecLit, ShaderProgram::NormEnv, t[1], t[2]},
        {t[1], 0, ShaderProgram::NormLit, ShaderProgram::NormEnv, t[1], 0},
        {0, 0, ShaderProgram::Lit, ShaderProgram::Env, 0, 0},
        {0, t[2], ShaderProgram::Lit, ShaderProgram::Env, 0, 0},  // a specular map alone is ignored
    };
    for (const Case& c : cases) {
        PartTexturesBind(t[0], c.normal, c.specular);
        EXPECT_EQ(ShaderPrograms.current, (int)c.lit) << c.normal << " " << c.specular;
        EXPECT_EQ(bound(1), c.unit1);
        EXPECT_EQ(bound(2), c.unit2);
        GLint active = 0, diffuse = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &diffuse);
        EXPECT_EQ(active, GL_TEXTURE0_ARB);
        EXPECT_EQ((unsigned)diffuse, t[0]);
        // The environment pass is bound straight after the lit one, so a normal map must still be
        // on unit 1, and without one the unit must be off.
        EnvPassBind(c.normal);
        EXPECT_EQ(ShaderPrograms.current, (int)c.env);
        EXPECT_EQ(bound(1), c.normal);
    }
    // The current program is state shared with later tests, so it is switched off here.
    ShaderProgramUse(0);
    glDeleteTextures(3, t);
}

TEST_F(BikeDrawGl, GlStateOnReturn)
{
    OPEN_GL_OR_SKIP(gl);
    bool shaders = ShaderProgramsInit() != 0;
    // A texture name is enough: the test only asks whether this name is the one left bound, and
    // never looks at its contents.
    glGenTextures(1, &Lighting.skyEnvironment);
    BikeHolder holder = BikeMake();
    // The two levels end differently: blending and 2D texturing are left on at level 0 and off at
    // level 2. The other state checked is the same for both.
    for (int level : {0, 2}) {
        DebugLevel = level;
        BikeDraw(holder.get(), RiderDrawFull, Eye);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
        GLint src = 0, dst = 0, texture = 0, active = 0;
        glGetIntegerv(GL_BLEND_SRC, &src);
        glGetIntegerv(GL_BLEND_DST, &dst);
        glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
        // This query reads the active unit, so the sky texture is only found if drawing has
        // returned to unit 0.
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        EXPECT_EQ(src, GL_ONE);
        EXPECT_EQ(dst, GL_ONE);
        EXPECT_EQ(active, GL_TEXTURE0_ARB);
        EXPECT_EQ((unsigned)texture, Lighting.skyEnvironment);
        EXPECT_EQ((bool)glIsEnabled(GL_BLEND), level == 0) << level;
        EXPECT_EQ((bool)glIsEnabled(GL_TEXTURE_2D), level == 0) << level;
        if (shaders) {
            EXPECT_EQ(ShaderPrograms.current, 0);
            // The loop changes the active unit, so unit 0 is selected again after it, before the
            // next level is drawn.
            for (int unit : {1, 2}) {
                GlCaps.glActiveTextureARB(GL_TEXTURE0_ARB + (GLenum)unit);
                glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
                EXPECT_EQ(texture, 0) << unit;
                EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << unit;
            }
            GlCaps.glActiveTextureARB(GL_TEXTURE0_ARB);
        }
    }
    glDeleteTextures(1, &Lighting.skyEnvironment);
    // The name has just been deleted, so the global must not keep it for later drawing.
    Lighting.skyEnvironment = 0;
}

TEST_F(BikeDrawGl, TorsoTipsBackAsTheShouldersNearTheGrips)
{
    BikeHolder holder = BikeMake();
    Bike* b = holder.get();
    BikeResetPose(b);
    // A copy of the untipped place. Each case below starts from it, because BikeTorsoTip changes
    // the place it is given.
    const BodyPlace body = BodyPlaceOf(b->bodies[RiderBody]);

    GripApart(b, 1.25f);
    BodyPlace place = body;
    // With the grip 1.25 ahead of the shoulder there is no tip: the result is 0 and the place must
    // stay the same byte for byte.
    EXPECT_EQ(BikeTorsoTip(b, &place), 0.0f);
    EXPECT_EQ(memcmp(&place, &body, sizeof place), 0);

    GripApart(b, 0.25f);
    place = body;
    // At 0.25 the tip is complete, and the result is 1.
    EXPECT_NEAR(BikeTorsoTip(b, &place), 1.0f, 1e-5f);
    // The new up axis is the old up plus 0.375 of the old back, made unit;
    // x stays, and the left hip does not move.
    float up[3], x[3];
    float length = 0;
    for (int r = 0; r < 3; r++) {
        // Rotations are stored by rows, so column 0 is the body's x axis, column 1 its up and
        // column 2 its back. For an upright body the sum is (0, 1, 0.375) with length 1.068,
        // giving a new up of (0, 0.936, 0.351), a lean of about 20.6 degrees.
        up[r] = body.rotation[3 * r + 1] + 0.375f * body.rotation[3 * r + 2];
        length += up[r] * up[r];
        x[r] = body.rotation[3 * r];
    }
    for (int r = 0; r < 3; r++) {
        EXPECT_NEAR(place.rotation[3 * r + 1], up[r] / std::sqrt(length), 1e-5f);
        EXPECT_NEAR(place.rotation[3 * r], x[r], 1e-6f);
    }
    const float* hip = b->parameters.leftHip;
    for (int r = 0; r < 3; r++) {
        // The hip in world coordinates is position + rotation * hip. For it to stay put while the
        // rotation changes, the position must shift as well.
        float before = body.position[r], after = place.position[r];
        for (int c = 0; c < 3; c++) {
            before += body.rotation[3 * r + c] * hip[c];
            after += place.rotation[3 * r + c] * hip[c];
        }
        EXPECT_NEAR(after, before, 1e-5f);
    }
}

TEST_F(BikeDrawGl, RiderPosedFromAPlaceAsFromTheBody)
{
    BikeHolder holder = BikeMake();
    Bike* b = holder.get();
    BikeResetPose(b);
    dMatrix3 turn;
    // A tilt about a skew axis, together with a velocity, keeps the comparison from passing merely
    // because the body is upright and at rest.
    dRFromAxisAndAngle(turn, 0.3, 1, 0.2, 0.7);
    dBodySetRotation(b->bodies[RiderBody], turn);
    dBodySetLinearVel(b->bodies[RiderBody], 3, 0.5, -20);
    RiderPose fromBody, fromPlace;
    RiderPoseBuild(b, &fromBody);
    BodyPlace place = BodyPlaceOf(b->bodies[RiderBody]);
    RiderPoseBuildFrom(b, place, &fromPlace);
    for (int bone = 0; bone < RiderBoneCount; bone++)
        for (int k = 0; k < 9; k++) {
            EXPECT_NEAR(fromPlace.bones[bone].rotation[k], fromBody.bones[bone].rotation[k], 1e-4f) << bone;
            // One loop covers both arrays: nine rotation entries, of which only the first three
            // indices also exist in the translation.
            if (k < 3) {
                EXPECT_NEAR(fromPlace.bones[bone].translation[k], fromBody.bones[bone].translation[k], 1e-4f) << bone;
            }
        }
    float head[3], headRotation[9], placeHead[3], placeRotation[9];
    RiderHeadAim(b, head, headRotation);
    RiderHeadAimFrom(b, place, placeHead, placeRotation);
    for (int k = 0; k < 9; k++)
        EXPECT_NEAR(placeRotation[k], headRotation[k], 1e-4f);
    ExpectNear3(placeHead, head);

    // A tipped place leans the torso bone back; the body stays.
    GripApart(b, 0.25f);
    // Taken after the fork has been moved and before the tip, so the comparison at the end covers
    // the tip and both pose builds.
    const BodyPlace before = BodyPlaceOf(b->bodies[RiderBody]);
    place = before;
    ASSERT_GT(BikeTorsoTip(b, &place), 0.0f);
    RiderPoseBuildFrom(b, place, &fromPlace);
    RiderPoseBuild(b, &fromBody);
    // The bound of 0.05 is far above the 1e-4 allowed between equal poses, so rounding can't pass
    // for a lean.
    EXPECT_GT(std::fabs(fromPlace.bones[RiderTorso].rotation[5] - fromBody.bones[RiderTorso].rotation[5]), 0.05f);
    const BodyPlace after = BodyPlaceOf(b->bodies[RiderBody]);
    EXPECT_EQ(memcmp(&before, &after, sizeof before), 0);
}

// A ridden run on flat ground with a crash half-way: every body's state
// after 1000 ticks, with or without a frame drawn after each tick.
using DrawnRide = GroundRide;

// Rides the fixture's bike for 1000 ticks and returns the state of its bodies. The inputs depend
// on the tick number alone, so two rides differ only in the drawing. The tipped count grows only
// when drawing is on.
std::vector<dReal> RideTicks(DrawnRide* test, bool draw, int* tipped)
{
    Bike* b = test->bike.get();
    test->Place(b, 1024, 1024);
    for (int tick = 0; tick < 1000; tick++) {
        // Half the ride is under throttle and the rest coasts, while the steering swings from side
        // to side about every 209 ticks. The rider is thrown at tick 600, so the states compared
        // include the time after a crash.
        BikeSetThrottle(b, tick < 500 ? 0.7f : 0.0f);
        BikeSetClutch(b, 1);
        BikeSetSteer(b, 0.3f * (float)std::sin(tick * 0.03));
        if (tick == 600)
            BikeThrowRider(b);
        test->Tick(b);
        if (draw) {
            // The tip is worked out on a copy, only to count the frames where it applies.
            BodyPlace place = BodyPlaceOf(b->bodies[RiderBody]);
            *tipped += BikeTorsoTip(b, &place) > 0;
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            // The mode cycles through 0, 1 and 2, so each is drawn both before and after the rider
            // is thrown.
            BikeDraw(b, tick % 3, Eye);
        }
    }
    std::vector<dReal> state;
    for (dBodyID body : b->bodies) {
        // Thirteen numbers for each body: position, linear and angular velocity, then the
        // quaternion. Only three are taken from each vector, as ODE pads its vectors to four and
        // the fourth is not part of the state.
        for (const dReal* v : {dBodyGetPosition(body), dBodyGetLinearVel(body), dBodyGetAngularVel(body)})
            state.insert(state.end(), v, v + 3);
        const dReal* q = dBodyGetQuaternion(body);
        state.insert(state.end(), q, q + 4);
    }
    return state;
}

TEST_F(DrawnRide, DrawingChangesNothing)
{
    OPEN_GL_OR_SKIP(gl);
    int tipped = 0;
    std::vector<dReal> plain = RideTicks(this, false, &tipped);
    // Both rides use the fixture's one bike, so the second needs a fresh start for the results to
    // be comparable.
    RunAgain();
    std::vector<dReal> drawn = RideTicks(this, true, &tipped);
    // Without a tipped frame, the ride would not show that tipping the torso leaves the physics
    // alone.
    EXPECT_GT(tipped, 0) << "the torso was tipped on some frames";
    ASSERT_EQ(plain.size(), drawn.size());
    // Compared bit for bit, with no tolerance: a tiny disturbance from drawing would grow over the
    // ride, and even the smallest difference counts. The sizes are asserted first because memcmp
    // reads the same length from both.
    EXPECT_EQ(memcmp(plain.data(), drawn.data(), plain.size() * sizeof(dReal)), 0);
}

} // namespace
