// The scene's arithmetic without a window: camera bases, billboard keys,
// their sort and grouping, the figures' choices, the flare's tests, the
// statues' detail cut and turn, and the view's half extents.
#include "game/scene_render.h"
#include "track/billboard_draw.h"
#include "track/camera_rotation.h"
#include "track/lens_flare.h"
#include "track/lighting.h"
#include "track/statue_draw.h"
#include "track/track_load.h"

#include "media/scene_values.h"
#include "media/view_projection.h"

#include "tests/support/scene_settings_fixture.h"
#include "tests/track/track_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// The nine entries run row by row. In a camera basis the columns are right, up and backward, so
// backward is entries 2, 5 and 8.
void ExpectMatrix(const float* got, const std::vector<float>& want, const char* what)
{
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-6f) << what << " entry " << i;
}

TEST(SceneCamera, BasesFromAnglesAndQuaternions)
{
    float m[9];
    CameraBasisFromAngles(m, 0, 0);
    ExpectMatrix(m, {-1, 0, 0, 0, 1, 0, 0, 0, -1}, "pitch 0, yaw 0");
    struct Case {
        float pitch, yaw;
    } cases[] = {{0, 0}, {0.5f, 0}, {0, Pi / 2}, {-0.7f, 2.5f}, {1.2f, -1.0f}};
    for (const Case& c : cases) {
        CameraBasisFromAngles(m, c.pitch, c.yaw);
        // The view direction is the third column negated: (sin yaw cos pitch, sin pitch, cos yaw
        // cos pitch). Pitch 0 and yaw pi/2 therefore look along +x, and yaw 0 along +z.
        float cp = std::cos(c.pitch), sp = std::sin(c.pitch), cy = std::cos(c.yaw), sy = std::sin(c.yaw);
        EXPECT_NEAR(-m[2], sy * cp, 1e-6f);
        EXPECT_NEAR(-m[5], sp, 1e-6f);
        EXPECT_NEAR(-m[8], cy * cp, 1e-6f);
        // right x up = backward: a proper rotation.
        EXPECT_NEAR(m[3] * m[7] - m[6] * m[4], m[2], 1e-6f);
        EXPECT_NEAR(m[6] * m[1] - m[0] * m[7], m[5], 1e-6f);
        EXPECT_NEAR(m[0] * m[4] - m[3] * m[1], m[8], 1e-6f);
    }
    RotationFromQuaternion(m, 1, 0, 0, 0);
    ExpectMatrix(m, {1, 0, 0, 0, 1, 0, 0, 0, 1}, "identity");
    // The scalar part comes first in the arguments. Both h values are the cosine and sine of 45
    // degrees, half of the angle turned, which makes a turn of 90.
    float h = std::sqrt(0.5f);
    RotationFromQuaternion(m, h, 0, h, 0);  // a quarter turn about y takes x to -z
    ExpectMatrix(m, {0, 0, 1, 0, 1, 0, -1, 0, 0}, "quarter turn about y");
    CameraPitchBy(m, 0);
    ExpectMatrix(m, {0, 0, 1, 0, 1, 0, -1, 0, 0}, "no pitch");
}

// Fills the billboard array by hand and runs the sort on it. The indices that Add returns are what
// the sorted lists hold, so tests compare orders directly with them.
struct BillboardScene : TrackFixture {
    int Add(float x, float z, unsigned texture, float width = 2, unsigned char alpha = 255)
    {
        Billboard b{};
        b.x = x;
        b.z = z;
        b.size = 1;
        b.size2 = width;
        b.texture = texture;
        b.tint[0] = b.tint[1] = b.tint[2] = 255;
        b.tint[3] = alpha;
        return BillboardAppend(&b);
    }
    // Track billboards after the roost particles' places, which stay empty.
    void ReserveRoost()
    {
        // The lowest indices count as roost particles, whose width changes their sort key. Filling
        // those places with texture 0, which is not drawn, gives the billboards added later plain
        // distance keys and keeps the fillers out of the list.
        for (int i = 0; i < RoostBillboardCount; ++i)
            Add(0, 0, 0);
    }
    std::vector<int> Sorted(const float eye[3], const float backward[3])
    {
        int count = 0;
        int32_t* list = BillboardsSortedList(eye, backward, &count);
        std::vector<int> order(list, list + count);
        // This reads one entry past the count, so the list needs room for count + 1 entries even
        // when every billboard is in it.
        EXPECT_EQ(list[count], -1) << "the terminator";
        return order;
    }
};

TEST(SceneBillboards, RadixOrderIsStableOnEveryByteAndEndsWithTheTerminator)
{
    BillboardScene scene;
    // Keys that differ only in byte 0, 1, 2 or 3, and two equal ones.
    const int32_t keys[] = {0x01020304, 0x01020305, 0x01030304, 0x02020304, 0x00020304, 0x01020304, 7};
    std::vector<int32_t> list;
    for (int32_t key : keys) {
        int i = scene.Add(0, 0, 1);
        BillboardAt(i)->drawKey = key;
        list.push_back(i);
    }
    // The scratch array is as long as the list, and the sorted result is expected back in the list
    // itself.
    std::vector<int32_t> scratch(list.size());
    BillboardsRadixSort(list.data(), scratch.data(), (int)list.size());
    // Ascending by key: 7 is the smallest, so index 6 leads, then 0x00020304 at index 4. Indices 0
    // and 5 share a key and must keep their order, which a byte-by-byte sort needs for its earlier
    // passes to survive the later ones.
    EXPECT_EQ(list, (std::vector<int32_t>{6, 4, 0, 5, 1, 2, 3}));

    // Every billboard listed: the terminator still has its own place.
    BillboardScene all;
    const float eye[3] = {0, 0, 0}, backward[3] = {0, 0, 1};
    for (int i = 0; i < 5; ++i)
        all.Add(0, -10.0f - (float)i, 1);
    EXPECT_EQ(all.Sorted(eye, backward), (std::vector<int>{4, 3, 2, 1, 0}));
    // Two entries for each billboard and one for the terminator: at least 11 for these five.
    EXPECT_GE(BillboardSides.count, 2 * Billboards.count + 1);
}

TEST(SceneBillboards, ListsOnlyDrawableBillboardsInFrontFarthestFirst)
{
    BillboardScene scene;
    scene.ReserveRoost();
    const float eye[3] = {5, 2, 100}, backward[3] = {0, 0, 1};
    int near = scene.Add(5, 90, 1);
    int behind = scene.Add(5, 110, 1);
    int far = scene.Add(5, 50, 1);
    int clear = scene.Add(5, 70, 1, 2, 0);
    int bare = scene.Add(5, 60, 0);
    // Beyond 16,000 ft along the view: its key stays the smallest.
    int beyond = scene.Add(5, 100 - 17000, 1);
    std::vector<int> order = scene.Sorted(eye, backward);
    EXPECT_EQ(order, (std::vector<int>{beyond, far, near}));
    (void)behind, (void)clear, (void)bare;
    // A key is the eye's key less 1024 for each foot in front. Here the depth is 100 - 90 = 10 ft.
    // Farther billboards get smaller keys, so an ascending sort puts the farthest first.
    EXPECT_EQ(BillboardAt(near)->drawKey, BillboardEyeKey - 10 * 1024);

    // A roost particle's width moves it back along the view.
    BillboardScene roost;
    const float origin[3] = {0, 0, 0};
    roost.Add(0, -10, 1, 4);  // index 0: a particle 4 ft wide
    // The key is still the zero it was appended with; it gets its value in the sorting call below.
    EXPECT_EQ(BillboardAt(0)->drawKey, 0);
    EXPECT_EQ(roost.Sorted(origin, backward).size(), 1u);
    // The particle is 10 ft away and 4 ft wide, so it is keyed as if at 10 - 4 = 6 ft.
    EXPECT_EQ(BillboardAt(0)->drawKey, BillboardEyeKey - 6 * 1024);
}

// The angles of a billboard's base as seen from the eye at the origin.
struct Extent {
    double low, high;
};
Extent ExtentOf(const Billboard* b)
{
    // Holds for an eye at the origin looking along -z with +x to the right. A billboard 2 ft wide
    // at x 0, z -20 reaches from atan(-1/20) to atan(1/20), about -0.05 to 0.05 radians.
    double half = b->size * b->size2 / 2;
    double a = std::atan2(b->x - half, -b->z), c = std::atan2(b->x + half, -b->z);
    return {std::min(a, c), std::max(a, c)};
}

TEST(SceneBillboards, GroupingMovesLikeTexturesUpOnlyPastBillboardsItDoesNotOverlap)
{
    const float eye[3] = {0, 0, 0}, right[3] = {1, 0, 0};
    // Billboards 0 and 2 share a texture, with 1 between them. At x 10, z -10 the mover covers
    // about 0.73 to 0.83 radians, well clear of the middle one's -0.05 to 0.05. It lies two places
    // after its like, which a lookahead of 2 does not reach.
    struct Case {
        float movedX;  // the second billboard of texture 1
        int lookahead;
        std::vector<int32_t> order;
    } cases[] = {
        {10, 8, {0, 2, 1}},   // clear of the one between: moves up
        {0, 8, {0, 1, 2}},    // straight behind it: stays
        {10, 2, {0, 1, 2}},   // beyond the lookahead
        {10, 1, {0, 1, 2}},   // grouping off
    };
    for (const Case& c : cases) {
        BillboardScene scene;
        scene.Add(0, -30, 1);
        scene.Add(0, -20, 2);
        scene.Add(c.movedX, -10, 1);
        std::vector<int32_t> list = {0, 1, 2};
        BillboardsGroupByTexture(list.data(), 3, c.lookahead, eye, right);
        EXPECT_EQ(list, c.order) << "x " << c.movedX << ", lookahead " << c.lookahead;
    }

    // Many billboards of few textures: a pair changes order only when their
    // extents seen from the eye do not overlap.
    BillboardScene crowd;
    std::mt19937 random(15);
    std::uniform_real_distribution<float> across(-40, 40), depth(-200, -20), width(0.5f, 6);
    std::vector<int32_t> list;
    for (int i = 0; i < 300; ++i)
        list.push_back(crowd.Add(across(random), depth(random), 1 + random() % 4, width(random)));
    // Grouping starts from a list with the farthest first; the lowest z is the farthest from this
    // eye.
    std::sort(list.begin(), list.end(), [](int a, int b) { return BillboardAt(a)->z < BillboardAt(b)->z; });
    std::vector<int32_t> before = list;
    BillboardsGroupByTexture(list.data(), (int)list.size(), 8, eye, right);
    // The inverse of the list: place[b] is the position of billboard b after grouping. A pair has
    // swapped when the one that came first in the old order now has the higher place.
    std::vector<int> place(list.size());
    for (size_t i = 0; i < list.size(); ++i)
        place[(size_t)list[i]] = (int)i;
    int moved = 0;
    for (size_t i = 0; i < before.size(); ++i)
        for (size_t j = i + 1; j < before.size(); ++j)
            if (place[(size_t)before[i]] > place[(size_t)before[j]]) {
                ++moved;
                Extent a = ExtentOf(BillboardAt(before[i])), b = ExtentOf(BillboardAt(before[j]));
                EXPECT_TRUE(a.high <= b.low || b.high <= a.low) << before[i] << " and " << before[j];
            }
    // Without a swap the loop above would check nothing and pass, so at least one is required.
    EXPECT_GT(moved, 0) << "the crowd gave grouping nothing to do";
}

TEST(SceneBillboards, LookingStraightDownDrawsNone)
{
    BillboardScene scene;
    scene.Add(0, 0, 1);
    // Starts at a value other than zero, so that the zero below shows the call wrote the count.
    RenderStats.billboardsDrawn = 5;
    const float eye[3] = {0, 100, 0};
    const float down[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};  // backward (0, 1, 0)
    BillboardsDraw(eye, down);
    EXPECT_EQ(RenderStats.billboardsDrawn, 0);
}

TEST(SceneFigures, StartFlaggerPosesAndWalk)
{
    // t0 = 5 s, a walk of 1 s: at A until 6 s, the fourth pose to 7 s.
    struct Case {
        // Pose 1 starts 0.1 s after t0, pose 2 at 0.4 s, pose 3 at 1 s, and pose 4 once the walk
        // is over. The walk is the fraction covered: (6.5 - 6) / 1 = 0.5. Times before t0 give
        // pose 0.
        double t;
        int pose;
        float walk;
    } cases[] = {{5.0, 0, 0},   {5.09, 0, 0}, {5.1, 1, 0},  {5.39, 1, 0}, {5.4, 2, 0},  {5.99, 2, 0},
                 {6.0, 3, 0},   {6.5, 3, 0.5f}, {6.99, 3, 0.99f}, {7.0, 4, 1}, {30, 4, 1}, {2, 0, 0}};
    for (const Case& c : cases) {
        float walk = -1;
        EXPECT_EQ(StartFlaggerPose(c.t, 5, 1.0, &walk), c.pose) << "t " << c.t;
        EXPECT_NEAR(walk, c.walk, 1e-5f) << "t " << c.t;
    }
}

TEST(SceneFigures, LapBoards)
{
    // Three first-lap entries, five a lap after; four laps, half-way at 2.
    struct Case {
        // Laps done are 1 + (g - 3) / 5 in whole numbers once the first lap's three entries are
        // in. So 8 is two laps, the half-way board; 13 is three, with one to go; 18 is all four,
        // and larger counts stay on board 3.
        int g;
        int board;
    } cases[] = {{0, 0}, {2, 0}, {3, 0}, {7, 0}, {8, 1}, {12, 1}, {13, 2}, {17, 2}, {18, 3}, {40, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(LapFlaggerBoard(c.g, 3, 5, 4, 2), c.board) << "g " << c.g;
    EXPECT_EQ(LapFlaggerBoard(9, 3, 0, 4, 2), 0) << "no normal-lap list: first lap done";
    EXPECT_EQ(LapFlaggerBoard(9, 3, 0, 1, 1), 3);
}

TEST(SceneFigures, UpdateMovesTheStarterAndChangesBoardsWithinBounds)
{
    TrackFixture fixture;
    Checkpoint checkpoints[2] = {};
    TimingGates.checkpoints = checkpoints;
    TimingGates.checkpointCount = 2;
    TimingGates.firstLapCount = 3;
    TimingGates.normalLapCount = 5;

    Billboard b{};
    b.texture = 11;
    StartFlagger = {BillboardAppend(&b), {11, 12, 13, 14, 15}, {8, 1, 8}, {24, 1, 8}, 1.0f};
    b.texture = 21;
    LapFlagger = {BillboardAppend(&b), {21, 22, 23, 24}};
    b.texture = 31;
    int marshal = BillboardAppend(&b);
    // Of the first flagger's four checkpoint slots, just the 1 names one of the two checkpoints;
    // -1 and 900 lie outside. Billboard 77 does not exist either, so the update has to check both
    // kinds of index before using them.
    Flagger flaggers[2] = {{marshal, 31, 32, {-1, 900, 1, -1}}, {77, 41, 42, {0, -1, -1, -1}}};
    DynArrayAppend(&Flaggers, &flaggers[0]);
    DynArrayAppend(&Flaggers, &flaggers[1]);

    // Ticks are 128 to the second, so 640 is 5 s. The last value is one less than the entry count:
    // 7 stands for 8 entries, which gives board 1 and texture 22.
    SceneRaceView race = {6 * 128 + 64, 640, 4, 2, 8 - 1};  // 6.5 s, t0 = 5 s; leader on lap 2
    checkpoints[1].alert = 1;
    SceneFiguresUpdate(&race);
    const Billboard* starter = BillboardAt(StartFlagger.billboard);
    // Half a second into a walk of one second puts him midway between x 8 and x 24.
    EXPECT_FLOAT_EQ(starter->x, 16);
    EXPECT_FLOAT_EQ(starter->y, 1 + 4 * 16 / 8.0f);  // 1 above the sloping ground at x = 16
    EXPECT_EQ(starter->texture, 14u);
    EXPECT_EQ(BillboardAt(LapFlagger.billboard)->texture, 22u);
    EXPECT_EQ(BillboardAt(marshal)->texture, 32u);
    checkpoints[1].alert = 0;
    SceneFiguresUpdate(&race);
    EXPECT_EQ(BillboardAt(marshal)->texture, 31u);

    // No lap lists: nothing changes.
    TimingGates.firstLapCount = TimingGates.normalLapCount = 0;
    // At 100 s the starter would be in his last pose, texture 15, if the lap lists were not empty.
    race.tick = 100 * 128;
    SceneFiguresUpdate(&race);
    EXPECT_EQ(starter->texture, 14u);
    // The checkpoints are a local array, so the global pointer must be cleared before the test
    // returns.
    TimingGates.checkpoints = nullptr;
    TimingGates.checkpointCount = 0;
}

// The depth-buffer value of an eye distance d (near 0.25, far 5000).
float DepthOf(float d) { return 5000.0f / 4999.75f * (1 - 0.25f / d); }

TEST(SceneLensFlare, DepthToLinear)
{
    // The result is close to the eye distance over the far distance: 1000 / 5000 = 0.2. Depth 0
    // has to give 0 itself, since the near plane's own ratio, 0.25 / 5000 = 0.00005, is outside
    // this tolerance.
    EXPECT_NEAR(DepthToLinear(0), 0, 1e-6f);
    EXPECT_NEAR(DepthToLinear(1), 1, 1e-4f);
    EXPECT_NEAR(DepthToLinear(DepthOf(2886)), 0.577, 1e-3f) << "the sky box's face";
    EXPECT_NEAR(DepthToLinear(DepthOf(1000)), 0.2, 1e-3f);
}

LensFlare Flare(int kind, float x, float y, float z)
{
    LensFlare f{};
    f.kind = kind;
    f.position[0] = x;
    f.position[1] = y;
    f.position[2] = z;
    return f;
}

TEST(SceneLensFlare, ProjectionSkipsTheRightAndTopEdges)
{
    const float eye[3] = {0, 0, 0}, identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const float halfX = 1, halfY = 0.75f;
    // The pixel is (x / halfX + 1) / 2 * 640, cut to a whole number: 0.999 gives 639.68, so 639.
    // At x = 1 it would be 640, one past the last column, hence not shown. Rows count up from the
    // bottom edge.
    struct Case {
        float x, y;
        int shown;
        int px, py;
    } cases[] = {{0, 0, 1, 320, 240}, {1, 0, 0, 0, 0}, {0, 0.75f, 0, 0, 0}, {-1, -0.75f, 1, 0, 0},
                 {0.999f, 0, 1, 639, 240}, {1.01f, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        LensFlare f = Flare(1, c.x, c.y, -1);
        LensFlareView view;
        EXPECT_EQ(LensFlareProject(&f, eye, identity, halfX, halfY, 640, 480, &view), c.shown) << c.x << " " << c.y;
        if (c.shown) {
            EXPECT_EQ(view.pixel[0], c.px);
            EXPECT_EQ(view.pixel[1], c.py);
        }
    }
    LensFlare behind = Flare(1, 0, 0, 1);
    LensFlareView view;
    EXPECT_EQ(LensFlareProject(&behind, eye, identity, halfX, halfY, 640, 480, &view), 0);
}

TEST(SceneLensFlare, EdgeFadeAndWhatCoversTheFlare)
{
    const float halfX = 1, halfY = 0.75f, margin = 0.75f / 32;
    // The fade falls linearly to 0 over the margin, 0.0234 here. Near a corner the smaller of the
    // two fades counts, not their product: 0.5 and 0.25 give 0.25.
    struct Case {
        float sx, sy, fade;
    } cases[] = {{0, 0, 1}, {1 - margin / 2, 0, 0.5f}, {-1 + margin / 4, 0, 0.25f}, {0, 0.75f - margin, 1},
                 {0, -0.75f + margin / 2, 0.5f}, {1, 0.75f, 0}, {1 - margin / 2, -0.75f + margin / 4, 0.25f}};
    for (const Case& c : cases) {
        const float screen[2] = {c.sx, c.sy};
        EXPECT_NEAR(LensFlareEdgeFade(screen, halfX, halfY), c.fade, 1e-4f) << c.sx << " " << c.sy;
    }

    // Kind 1 shows where the depth behind it is as far as the sky box, whatever its own position.
    // Kind 0 is compared with its own distance, 100 ft: a surface at 150 leaves it visible, one at
    // 50 hides it.
    LensFlare sun = Flare(1, 0, 0, -1), lamp = Flare(0, 0, 0, -100);
    LensFlareView centre = {{0, 0, -100}, {0, 0}, {320, 240}};
    // Each channel has to reach 224; a single 223 beside two 255s is enough to hide the flare.
    const unsigned char bright[3] = {224, 224, 224}, dull[3] = {255, 223, 255};
    EXPECT_FLOAT_EQ(LensFlareVisibility(&sun, &centre, bright, DepthOf(2886), halfX, halfY), 1) << "open sky";
    EXPECT_EQ(LensFlareVisibility(&sun, &centre, dull, DepthOf(2886), halfX, halfY), 0) << "not bright";
    EXPECT_EQ(LensFlareVisibility(&sun, &centre, bright, DepthOf(1000), halfX, halfY), 0) << "behind a hill";
    EXPECT_FLOAT_EQ(LensFlareVisibility(&lamp, &centre, bright, DepthOf(150), halfX, halfY), 1) << "in front";
    EXPECT_EQ(LensFlareVisibility(&lamp, &centre, bright, DepthOf(50), halfX, halfY), 0) << "behind a statue";
}

TEST(SceneStatues, DetailCutAndTurningToTheViewer)
{
    // The limits fit 20 times the detail squared: 500 ft at 5, 2000 ft at 10, 0 at 0. A distance
    // equal to the limit is still drawn, and above 10 nothing is cut. The function takes the
    // distance squared.
    struct Case {
        double detail;
        float distance;
        int beyond;
    } cases[] = {{10, 2000, 0}, {10, 2001, 1}, {11, 1e6f, 0}, {50, 1e6f, 0}, {0, 0, 0}, {0, 0.5f, 1}, {5, 499, 0},
                 {5, 501, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(StatueBeyondDetail(c.detail, c.distance * c.distance), c.beyond) << c.detail << " " << c.distance;

    Statue s{};
    s.x = 10;
    s.z = 20;
    for (int i = 0; i < 9; ++i)
        s.frame[i] = i % 4 == 0 ? 1.0f : 0.0f;
    EXPECT_EQ(StatueTurnsToViewer(&s, 1e12f), 0) << "heading below 3.25";
    // 2 to the power 3.5 is about 11.3 ft, and the statue turns when the eye is farther than that:
    // not at 11, but at 12.
    s.faceViewer = std::pow(2.0f, 3.5f);
    EXPECT_EQ(StatueTurnsToViewer(&s, 11 * 11), 0);
    EXPECT_EQ(StatueTurnsToViewer(&s, 12 * 12), 1);

    // The eye is 100 ft along +x and a little higher. The frame's third column turns to (1, 0, 0)
    // while up stays vertical, so the height difference does not tilt the statue.
    const float east[3] = {110, 5, 20};
    StatueFaceEye(&s, east);
    ExpectMatrix(s.frame, {0, 0, 1, 0, 1, 0, -1, 0, 0}, "turned to an eye along +x");
    // Straight above there is no horizontal direction to turn to, so the frame from the call
    // before must remain.
    const float above[3] = {10, 500, 20};
    StatueFaceEye(&s, above);
    ExpectMatrix(s.frame, {0, 0, 1, 0, 1, 0, -1, 0, 0}, "seen from straight above: kept");
}

TEST(SceneView, HalfExtents)
{
    // The angle is the full width of a 4:3 view. A wider window keeps that view's half height,
    // 0.75 * tan 55, and gains width; a narrower one keeps the half width and gains height, as 600
    // by 800 at 90 degrees gives 1 and 1.333.
    float x, y, t = std::tan(55 * Pi / 180);
    ViewHalfExtents(1280, 720, 110, &x, &y);
    EXPECT_NEAR(y, 0.75f * t, 1e-5f);
    EXPECT_NEAR(x, 0.75f * t * 16 / 9, 1e-5f);
    ViewHalfExtents(1024, 768, 110, &x, &y);
    EXPECT_NEAR(x, t, 1e-5f);
    EXPECT_NEAR(y, t * 0.75f, 1e-5f);
    ViewHalfExtents(600, 800, 90, &x, &y);
    EXPECT_NEAR(x, 1, 1e-5f);
    EXPECT_NEAR(y, 800.0f / 600, 1e-5f);
}

}  // namespace
