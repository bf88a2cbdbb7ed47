// Model drawing logic that needs no picture: level choice, the passes'
// part selection, skinning, the reflection map and the export text.
#include "media/model.h"
#include "media/model_draw.h"
#include "media/model_values.h"
#include "media/scene_values.h"

#include "common/data_file.h"
#include "model_test_support.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each call overwrites the same m.kw in the directory. The result may be null, which the tests
// assert against, and must be released with ModelFree.
ModelPart* ReadModelText(const TempDir& dir, const std::string& text)
{
    WriteWholeFile(dir / "m.kw", text);
    return ModelRead((dir / "m.kw").c_str());
}

TEST(ModelDraw, LevelChoice)
{
    ModelPart base{}, four{}, eight{};
    four.lodThreshold = 4;
    eight.lodThreshold = 8;
    base.nextLod = &four;
    four.nextLod = &eight;
    ModelPart single{}, onlyFour{};
    onlyFour.lodThreshold = 4;
    single.nextLod = &onlyFour;
    // The rows fit a rule where distance times scale, plus bias, must reach a level's
    // lodThreshold. With bias 5, distance 2.9 gives 7.9 and stays on the level at 4, while
    // distance 3 gives exactly 8 and moves to the next. The single model shows that bias alone can
    // leave the base level at distance 0.
    const struct {
        ModelPart* model;
        float bias, scale, distance;
        const ModelPart* expected;
    } cases[] = {
        {&base, 0, 1, 0, &base},       {&base, 0, 1, 3.9f, &base},   {&base, 0, 1, 4, &four},
        {&base, 0, 1, 7.9f, &four},    {&base, 0, 1, 8, &eight},     {&base, 0, 1, 1000, &eight},
        {&base, 0, 2, 2, &four},       {&base, 0, 0.5f, 8, &four},   {&base, 1, 1, 3, &four},
        {&single, 5, 1, 0, &onlyFour}, {&single, 4, 1, 0, &onlyFour}, {&base, 5, 1, 2.9f, &four},
        {&base, 5, 1, 3, &eight},
    };
    // The eye is off the origin and each position differs from it only in x, so the distance is
    // exactly the row's value, and a choice that ignored the eye would fail.
    SceneCamera.eye[0] = 1, SceneCamera.eye[1] = 2, SceneCamera.eye[2] = 3;
    for (const auto& c : cases) {
        ModelLodBias = c.bias;
        ModelLodScale = c.scale;
        float pos[3] = {1 + c.distance, 2, 3};
        EXPECT_EQ(ModelLodChoose(c.model, pos), c.expected)
            << "bias " << c.bias << " scale " << c.scale << " distance " << c.distance;
    }
    // Bias and scale are globals, so they are put back to 0 and 1 for whatever runs next in this
    // process.
    ModelLodBias = 0;
    ModelLodScale = 1;
}

// The model is opaque, translucent, opaque, with 3, 4 and 3 vertices. The counts of 3 and then 4
// show that the rigid pass stops at the translucent part and the translucent pass draws only that
// one; the opaque part behind it is counted by neither.
TEST(ModelDraw, PassesSplitAtTheFirstTranslucentPart)
{
    TempDir dir;
    std::string body = KwTriangleBody;
    ModelPart* model = ReadModelText(dir, "KW1\n" + KwPart("10 1 1 1 1", 3, 1, body) +
                                              KwPart("-1 0.5 1 1 1", 4, 2,
                                                     "0 0 0 0 0 1 0 0\n1 0 0 0 0 1 1 0\n0 1 0 0 0 1 0 1\n"
                                                     "1 1 0 0 0 1 1 1\n0 1 2 1 3 2\n") +
                                              KwPart("10 1 1 1 1", 3, 1, body));
    ASSERT_NE(model, nullptr);
    // The translucent part keeps its arrays for the reflection map.
    EXPECT_EQ(model->next->displayList, 0u);
    float zero[3] = {0, 0, 0};
    float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Cleared before each pass so that the expected numbers belong to that pass alone.
    RenderStats = {};
    ModelDrawRigid(model, zero, zero, identity);
    EXPECT_EQ(RenderStats.models.vertices, 3);
    EXPECT_EQ(RenderStats.models.triangles, 1);
    RenderStats = {};
    ModelDrawTranslucentRigid(model, zero, zero, identity);
    EXPECT_EQ(RenderStats.models.vertices, 4);
    EXPECT_EQ(RenderStats.models.triangles, 2);
    ModelFree(model);
}

TEST(ModelDraw, ShininessValues)
{
    // Values below 0.125, zero and negatives included, are raised to 0.125; larger ones pass
    // through unchanged.
    const struct {
        float file, value;
    } cases[] = {{0, 0.125f}, {-0.5f, 0.125f}, {0.1f, 0.125f}, {0.125f, 0.125f}, {0.2f, 0.2f}, {60, 60}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ModelShininessValue(c.file), c.value) << c.file;
}

TEST(ModelDraw, AngularMap)
{
    // The distance from the centre (0.5, 0.5) is the angle from +y divided by 360 degrees, laid
    // out along x and z. For (0, -1, 1) the angle is 135 degrees, so v is 0.5 + 0.375 = 0.875.
    // Length doesn't matter, as (0, 0, 2) shows. Straight up, straight down and the zero vector
    // have no sideways direction and give the centre.
    const struct {
        float d[3];
        float u, v;
    } cases[] = {
        {{1, 0, 0}, 0.75f, 0.5f},  {{0, 0, -1}, 0.5f, 0.25f}, {{0, 0, 2}, 0.5f, 0.75f},
        {{-3, 0, 0}, 0.25f, 0.5f}, {{0, 1, 0}, 0.5f, 0.5f},   {{0, -1, 0}, 0.5f, 0.5f},
        {{0, 0, 0}, 0.5f, 0.5f},   {{1, 1, 0}, 0.625f, 0.5f}, {{0, -1, 1}, 0.5f, 0.875f},
    };
    for (const auto& c : cases) {
        // Starting at -1, outside the expected values, makes an output that was never written
        // fail.
        float u = -1, v = -1;
        ModelAngularMap(c.d, &u, &v);
        EXPECT_NEAR(u, c.u, 1e-6) << c.d[0] << " " << c.d[1] << " " << c.d[2];
        EXPECT_NEAR(v, c.v, 1e-6) << c.d[0] << " " << c.d[1] << " " << c.d[2];
    }
}

TEST(ModelDraw, ReflectionMapSeesTheViewerBehind)
{
    TempDir dir;
    ModelPart* part = ReadModelText(dir, std::string("KW1\n") + KwPart("-1 1 1 1 1", 3, 1, KwTriangleBody));
    ASSERT_NE(part, nullptr);
    float eye[3] = {0, 0, 0};
    float pos[3] = {0, 0, -10};
    float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // The coordinates are written into the part's own uv array, replacing what was read from the
    // file. The expected (0.5, 0.75) is what the angular map gives for +z.
    ModelReflectionMap(part, eye, pos, identity);
    // The surface faces the eye, so it reflects the sky behind the viewer (+z).
    EXPECT_NEAR(part->uv[0], 0.5f, 1e-5);
    EXPECT_NEAR(part->uv[1], 0.75f, 1e-5);
    // Turned half round about y, the same model reflects -z.
    float turned[9] = {-1, 0, 0, 0, 1, 0, 0, 0, -1};
    // The model moves to the other side of the eye as it turns, so its surface still faces the
    // viewer and only the reflected direction flips.
    float behind[3] = {0, 0, 10};
    ModelReflectionMap(part, eye, behind, turned);
    EXPECT_NEAR(part->uv[0], 0.5f, 1e-5);
    EXPECT_NEAR(part->uv[1], 0.25f, 1e-5);
    ModelFree(part);
}

TEST(ModelDraw, SkinningOnTheProcessor)
{
    TempDir dir;
    // Vertex 0 wholly on bone 1, vertex 1 shared half and half.
    ModelPart* part = ReadModelText(dir,
                                    "KW2\n2 arm\n10 1 1 1 1 3 1\n"
                                    "2 0 0 0 1 0 0 0 0 1\n"
                                    "1 0 0 0 1 0 1 0 1 1\n"
                                    "0 1 0 0 1 0 0 1 1 0\n"
                                    "0 1 2\n");
    ASSERT_NE(part, nullptr);
    const float centres[6] = {0, 0, 0, 1, 0, 0};
    const float translations[6] = {0, 0, 0, 5, 5, 5};
    // Bone 0 stays; bone 1 turns a quarter about z: x -> y, y -> -x.
    const float rotations[18] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, -1, 0, 0, 0, 0, 1};
    ModelSkinCpu(part, centres, translations, rotations, 2);
    const float* p = part->positions;
    // Vertex 0 is taken relative to bone 1's centre, turned and then translated: (2, 0, 0) - (1,
    // 0, 0) = (1, 0, 0), which turns to (0, 1, 0) and lands on (5, 6, 5). The centre is not added
    // back.
    EXPECT_NEAR(p[0], 5, 1e-6);
    EXPECT_NEAR(p[1], 6, 1e-6);
    EXPECT_NEAR(p[2], 5, 1e-6);
    EXPECT_NEAR(p[3], 0.5f * 1 + 0.5f * 5, 1e-6);
    EXPECT_NEAR(p[4], 0.5f * 0 + 0.5f * 5, 1e-6);
    // Bone 1 turns the up normal to -x; the shared vertex's normal is renormalised.
    EXPECT_NEAR(part->normals[0], -1, 1e-6);
    // Vertex 1 blends (0, 1, 0) and (-1, 0, 0) to (-0.5, 0.5, 0), whose length is about 0.707, so
    // without renormalising both values would be 0.5 in size.
    EXPECT_NEAR(part->normals[1], 0, 1e-6);
    EXPECT_NEAR(part->normals[3], -sqrtf(0.5f), 1e-6);
    EXPECT_NEAR(part->normals[4], sqrtf(0.5f), 1e-6);
    // The bind pose is untouched, so skinning again gives the same result.
    EXPECT_FLOAT_EQ(part->positions[9], 2);
    ModelSkinCpu(part, centres, translations, rotations, 2);
    // Skinning the earlier result instead of the bind pose would give -1 here.
    EXPECT_NEAR(part->positions[0], 5, 1e-6);

    // Drawn with another bone count, the part stays as it was.
    const float moved[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The part has 2 bones and the call says 3, so it must change nothing. Applying these zero
    // centres and translations would have moved vertex 0's x to 0.
    ModelSkinCpu(part, moved, moved, rotations, 3);
    EXPECT_NEAR(part->positions[0], 5, 1e-6);
    ModelFree(part);
}

// Compares the whole text, so spacing, six decimals and the missing comma after each list's last
// entry all count. The v coordinate is flipped on export: 0.25 in the model becomes 0.75, and 0
// becomes 1.
TEST(ModelDraw, PovWriteGolden)
{
    TempDir dir;
    ModelPart* part = ReadModelText(dir, std::string("KW1\n") + KwPart("10 1 1 1 1", 3, 1,
                                                                        "0 0 0 0 0 1 0 0\n"
                                                                        "1.5 0 0 0 0 1 1 0.25\n"
                                                                        "0 -2 0.125 0 0 1 0 1\n"
                                                                        "0 1 2\n"));
    ASSERT_NE(part, nullptr);
    std::string out = dir / "part.pov";
    DataFile* file = DataFileOpen(out.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ModelPovWrite(part, file);
    // Closed before the file is read back, so that no buffered output is still waiting to be
    // written.
    DataFileClose(file);
    EXPECT_EQ(ReadWholeFile(out),
              "mesh2 {\n"
              "\tvertex_vectors {\n"
              "\t\t3\n"
              "\t\t<0.000000,0.000000,0.000000>,\n"
              "\t\t<1.500000,0.000000,0.000000>,\n"
              "\t\t<0.000000,-2.000000,0.125000>\n"
              "\t}\n"
              "\tnormal_vectors {\n"
              "\t\t3\n"
              "\t\t<0.000000,0.000000,1.000000>,\n"
              "\t\t<0.000000,0.000000,1.000000>,\n"
              "\t\t<0.000000,0.000000,1.000000>\n"
              "\t}\n"
              "\tuv_vectors {\n"
              "\t\t3\n"
              "\t\t<0.000000,1.000000>,\n"
              "\t\t<1.000000,0.750000>,\n"
              "\t\t<0.000000,0.000000>\n"
              "\t}\n"
              "\tface_indices {\n"
              "\t\t1\n"
              "\t\t<0,1,2>\n"
              "\t}\n"
              "}\n");
    ModelFree(part);
}

} // namespace
