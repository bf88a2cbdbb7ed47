// The generated bike, rider, start gate and sky assets, read from the
// archive the build made, as the game reads them.
#include "bike/bike_info.h"
#include "common/console.h"
#include "common/data_file.h"
#include "media/image.h"
#include "media/model.h"
#include "media/shapes.h"
#include "tests/support/search_folders.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

namespace {

// Search folders: a fresh per-user folder and the build's data.
struct BuiltData {
    TempDir user;
    TestSearchFolders folders{user.path.string(), TRELMO_BINARY_DIR "/bin"};
};

int ConsoleWarnings()
{
    int found = 0;
    for (const auto& line : ConsoleRing.lines)
        if (strstr(line, "Warning") || strstr(line, "rror"))
            ++found;
    return found;
}

std::vector<const char*> AssetNames(const BikeInfo& b)
{
    return {b.frameModel,      b.frameShape,        b.defaultBikeTexture,   b.forkUpperModel,
            b.forkUpperShape,  b.forkLowerModel,    b.forkLowerShape,       b.swingarmModel,
            b.swingarmShape,   b.frontWheelModel,   b.frontWheelShape,      b.rearWheelModel,
            b.rearWheelShape,  b.defaultWheelsTexture, b.helmetModel,       b.defaultHelmetTexture,
            b.riderBodyModel,  b.riderFirstPersonModel, b.riderShape,       b.defaultRidingGearTexture,
            b.sidePlatesModel, b.frontPlateModel,   b.riderPlateModel};
}

bool EndsWith(const std::string& text, const char* end)
{
    size_t n = strlen(end);
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

// Loads one asset as the game would; "" when it loads cleanly.
std::string LoadAsset(const std::string& name)
{
    int before = ConsoleWarnings();
    std::string problem;
    if (EndsWith(name, ".kw")) {
        ModelPart* model = ModelLoad(name.c_str());
        if (!model)
            problem = "model does not load";
        else if (model->vertexCount <= 0 || model->triangleCount <= 0)
            problem = "empty model";
    } else if (EndsWith(name, ".shp")) {
        const ShapeSet* set = ShapeFileLoad(name.c_str());
        if (!set || set->sphereCount <= 0)
            problem = "shape does not load";
    } else if (EndsWith(name, ".png")) {
        uint8_t* pixels = nullptr;
        int w = 0, h = 0, channels = 0;
        if (!PngRead(name.c_str(), &pixels, &w, &h, &channels, nullptr))
            problem = "texture does not load";
        free(pixels);
    } else if (EndsWith(name, ".ppm")) {
        DataFileHolder file(DataFileOpen(name.c_str(), "rb"));
        uint8_t* pixels = nullptr;
        int w = 0, h = 0;
        if (!file || !ImageReadRgb(file.get(), &pixels, &w, &h) || w != h)
            problem = "picture does not load";
        free(pixels);
    } else {
        problem = "unknown kind of asset";
    }
    if (problem.empty() && ConsoleWarnings() != before)
        problem = "loads with a warning";
    return problem;
}

TEST(ModelAssets, EveryNameOfTheBikeTableLoads)
{
    BuiltData data;
    std::set<std::string> names;
    for (int i = 0; BikeInfoTable[i]; ++i)
        for (const char* name : AssetNames(*BikeInfoTable[i]))
            names.insert(name);
    // 20 stems of six models, 21 bike textures, 7 shapes, wheels and rider.
    EXPECT_EQ(names.size(), 20u * 6 + 21 + 7 + 9);
    for (const std::string& name : names)
        EXPECT_EQ(LoadAsset(name), "") << name;
}

TEST(ModelAssets, StartGateAndSkyLoad)
{
    BuiltData data;
    for (const char* name : {"@startgate.kw", "@startgate.ppm", "@startgate.shp", "@sky-n.ppm", "@sky-e.ppm",
                             "@sky-s.ppm", "@sky-w.ppm", "@sky-u.ppm", "@sky-env.ppm"})
        EXPECT_EQ(LoadAsset(name), "") << name;
}

// Every bike, rider, wheel and statue model has its coarser levels, drawn
// from 16 ft to 256 ft on, each no finer than the one before; the far
// ones draw a fraction of the triangles. A bike's and rider's levels from
// 32 ft on are one opaque part, drawn in one pass.
TEST(ModelAssets, ModelsHaveCoarserLevelsOfDetail)
{
    BuiltData data;
    const BikeInfo& bike = *BikeInfoTable[0];
    const std::set<std::string> figures = {bike.frameModel,      bike.forkUpperModel, bike.forkLowerModel,
                                           bike.swingarmModel,   bike.frontWheelModel, bike.rearWheelModel,
                                           bike.riderBodyModel,  bike.helmetModel};
    for (const char* name : {bike.frameModel, bike.forkUpperModel, bike.forkLowerModel, bike.swingarmModel,
                             bike.frontWheelModel, bike.rearWheelModel, bike.riderBodyModel, bike.helmetModel,
                             "@hay_bale.kw", "@tyre_stack.kw", "@tower.kw", "@startgate.kw"}) {
        const ModelPart* model = ModelLoad(name);
        ASSERT_NE(model, nullptr) << name;
        auto triangles = [](const ModelPart* level) {
            int count = 0;
            for (const ModelPart* part = level; part; part = part->next)
                count += part->triangleCount;
            return count;
        };
        std::vector<float> thresholds;
        int previous = triangles(model), last = previous;
        for (const ModelPart* level = model->nextLod; level; level = level->nextLod) {
            thresholds.push_back(level->lodThreshold);
            last = triangles(level);
            EXPECT_GT(last, 0) << name;
            EXPECT_LE(last, previous) << name << " at " << level->lodThreshold;
            previous = last;
            if (figures.count(name) && level->lodThreshold >= 32) {
                EXPECT_EQ(level->next, nullptr) << name << " at " << level->lodThreshold;
                EXPECT_FALSE(level->translucent) << name << " at " << level->lodThreshold;
            }
        }
        EXPECT_EQ(thresholds, (std::vector<float>{16, 32, 64, 128, 256})) << name;
        if (triangles(model) > 1000) {
            EXPECT_LT(last, triangles(model) / 4) << name;
        }
    }
}

// The nearest vertex of a model's first level to a point.
float NearestVertex(const ModelPart* model, const float* point)
{
    float best = 1e9f;
    for (const ModelPart* part = model; part; part = part->next)
        for (int v = 0; v < part->vertexCount; ++v) {
            const float* p = part->positions + 3 * v;
            best = fminf(best, sqrtf((p[0] - point[0]) * (p[0] - point[0]) + (p[1] - point[1]) * (p[1] - point[1]) +
                                     (p[2] - point[2]) * (p[2] - point[2])));
        }
    return best;
}

float LargestRadius(const ModelPart* model)
{
    float best = 0;
    for (const ModelPart* part = model; part; part = part->next)
        for (int v = 0; v < part->vertexCount; ++v) {
            const float* p = part->positions + 3 * v;
            best = fmaxf(best, sqrtf(p[1] * p[1] + p[2] * p[2]));
        }
    return best;
}

// Parts sit in their bodies' own frames: pegs on the frame, grips on the
// fork, wheels about their axles and as large as the physics' wheels.
TEST(ModelAssets, PartsSitInTheirBodiesFrames)
{
    BuiltData data;
    const BikeInfo& b = *BikeInfoFind("kx250f(2009)");
    ModelPart* frame = ModelLoad(b.frameModel);
    ModelPart* fork = ModelLoad(b.forkUpperModel);
    ModelPart* front = ModelLoad(b.frontWheelModel);
    ModelPart* rear = ModelLoad(b.rearWheelModel);
    ASSERT_TRUE(frame && fork && front && rear);
    EXPECT_LT(NearestVertex(frame, b.leftPeg), 0.15f);
    EXPECT_LT(NearestVertex(frame, b.rightPeg), 0.15f);
    EXPECT_LT(NearestVertex(fork, b.leftGrip), 0.1f);
    EXPECT_LT(NearestVertex(fork, b.rightGrip), 0.1f);
    EXPECT_NEAR(LargestRadius(front), b.frontRimRadius + b.frontTyreRadius, 0.01f);
    EXPECT_NEAR(LargestRadius(rear), b.rearRimRadius + b.rearTyreRadius, 0.01f);
    // Nothing of the frame reaches the ground in the start pose.
    for (const ModelPart* part = frame; part; part = part->next)
        for (int v = 0; v < part->vertexCount; ++v)
            ASSERT_GT(part->positions[3 * v + 1] + b.framePosition[1], 0.5f);
}

// The rider is skinned by the nine bones in the pose's order, about the
// reference points: hands at the forearms' ends, feet at the shins' ends.
TEST(ModelAssets, RiderBodyIsATPoseAboutTheReferencePoints)
{
    BuiltData data;
    const BikeInfo& b = *BikeInfoTable[0];
    for (const char* name : {b.riderBodyModel, b.riderFirstPersonModel, b.riderPlateModel}) {
        ModelPart* model = ModelLoad(name);
        ASSERT_NE(model, nullptr) << name;
        EXPECT_EQ(model->boneCount, RiderReferencePointCount) << name;
    }
    ModelPart* body = ModelLoad(b.riderBodyModel);
    for (int side = 0; side < 2; ++side) {
        const float* elbow = RiderReferencePoints[side];
        const float* knee = RiderReferencePoints[4 + side];
        float hand[3] = {elbow[0] + (side ? 1 : -1) * b.forearmLength, elbow[1], elbow[2]};
        float sole[3] = {knee[0], knee[1] - b.shinLength, knee[2]};
        EXPECT_LT(NearestVertex(body, hand), 0.15f);
        EXPECT_LT(NearestVertex(body, sole), 0.15f);
    }
    // Every vertex leans on the bone of its limb: the hands on the forearms.
    int handVertices = 0;
    for (const ModelPart* part = body; part; part = part->next)
        for (int v = 0; v < part->vertexCount; ++v) {
            const float* p = part->positions + 3 * v;
            if (fabsf(p[0]) < RiderReferencePoints[1][0] + 0.3f)
                continue;
            ++handVertices;
            int expected = p[0] < 0 ? 0 : 1;
            float weight = 0;
            for (int s = 0; s < 4; ++s)
                if (part->boneIndices[4 * v + s] == expected)
                    weight += part->weights[4 * v + s];
            EXPECT_NEAR(weight, 1.0f, 1e-4f);
        }
    EXPECT_GT(handVertices, 0);
}

struct PlacedShape {
    const char* name;
    const float* position;
};

// Fork, swingarm and rider stay off flat ground upright and at 45 degrees
// of lean, so only wheels and frame touch it in normal riding.
TEST(ModelAssets, ShapesClearOfTheGround)
{
    BuiltData data;
    const BikeInfo& b = *BikeInfoFind("kx250f(2009)");
    const PlacedShape shapes[] = {{b.forkUpperShape, b.steeringHead},
                                  {b.forkLowerShape, b.forkLowerPosition},
                                  {b.swingarmShape, b.swingarmPosition},
                                  {b.riderShape, b.riderStartPosition}};
    const float lean = 3.14159265f / 4;
    for (const PlacedShape& placed : shapes) {
        const ShapeSet* set = ShapeFileLoad(placed.name);
        ASSERT_NE(set, nullptr) << placed.name;
        for (int i = 0; i < set->sphereCount; ++i) {
            const ShapeSphere& s = set->spheres[i];
            float x = s.centre[0] + placed.position[0], y = s.centre[1] + placed.position[1];
            EXPECT_GT(y - s.radius, 0.5f) << placed.name << " sphere " << i;
            EXPECT_GT(y * cosf(lean) - fabsf(x) * sinf(lean) - s.radius, 0.1f) << placed.name << " sphere " << i;
        }
    }
}

} // namespace
