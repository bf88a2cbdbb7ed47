#include "media/model.h"
#include "media/model_values.h"

#include "common/data_names.h"
#include "common/load_budget.h"
#include "common/program_values.h"

#include "model_test_support.h"
#include "tests/support/console_watch.h"
#include "tests/support/hostile_bytes.h"
#include "tests/support/search_folders.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace {

// The per-user folder dir/user and the data folder dir/data, indexed anew
// while the result lives.
TestSearchFolders UseDataFolders(const TempDir& dir) { return TestSearchFolders(dir / "user", (dir / "data").c_str()); }

// One part of one triangle.
std::string KwSmall() { return "KW1\n" + KwPart("10 1 1 1 1", 3, 1, KwTriangleBody); }

std::string WriteModel(const TempDir& dir, const std::string& name, const std::string& text)
{
    std::string path = dir / name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteWholeFile(path, text);
    return path;
}

TEST(ModelFile, TwoPartsSecondTranslucent)
{
    TempDir dir;
    std::string path = WriteModel(dir, "m.kw",
                                  "KW1\n" + KwPart("60 0.5 0.1 0.2 0.3", 3, 1, KwTriangleBody) +
                                      KwPart("-1 0.5 1 1 1", 3, 1, KwTriangleBody));
    ModelPart* model = ModelRead(path.c_str());
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->next, nullptr);
    EXPECT_EQ(model->next->next, nullptr);
    EXPECT_EQ(model->translucent, 1);
    EXPECT_EQ(model->next->translucent, 1);
    EXPECT_FLOAT_EQ(model->shininess, 60.0f);
    EXPECT_FLOAT_EQ(model->alpha, 1.0f);  // positive shininess ignores the file's alpha
    EXPECT_FLOAT_EQ(model->r, 0.1f);
    EXPECT_FLOAT_EQ(model->b, 0.3f);
    EXPECT_FLOAT_EQ(model->next->alpha, 0.5f);
    EXPECT_EQ(model->boneCount, 0);
    EXPECT_EQ(model->weights, nullptr);
    EXPECT_STREQ(ModelName(model), path.c_str());
    EXPECT_STREQ(model->next->name, path.c_str());

    ReflectionsEnabled = 1;
    EXPECT_EQ(ModelIsTranslucent(model), 1);
    ReflectionsEnabled = 0;
    EXPECT_EQ(ModelIsTranslucent(model), 0);
    ReflectionsEnabled = 1;
    ModelFree(model);
}

TEST(ModelFile, HeaderlessForm)
{
    TempDir dir;
    std::string path = WriteModel(dir, "plain.kw", std::string("3 1\n") + KwTriangleBody);
    ModelPart* model = ModelRead(path.c_str());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->vertexCount, 3);
    EXPECT_EQ(model->triangleCount, 1);
    EXPECT_FLOAT_EQ(model->r, 1.0f);
    EXPECT_FLOAT_EQ(model->g, 1.0f);
    EXPECT_FLOAT_EQ(model->b, 1.0f);
    EXPECT_FLOAT_EQ(model->alpha, 1.0f);
    EXPECT_FLOAT_EQ(model->shininess, 32.0f);
    EXPECT_EQ(model->translucent, 0);
    EXPECT_EQ(model->next, nullptr);
    EXPECT_EQ(model->triangles[2], 2);
    ModelFree(model);
}

TEST(ModelFile, TextureVFlipped)
{
    TempDir dir;
    std::string path = WriteModel(dir, "v.kw",
                                  "KW1\n1 1 1 1 1 3 1\n"
                                  "0 0 0 0 0 1 0 0.25\n"
                                  "1 0 0 0 0 1 1 0.25\n"
                                  "0 1 0 0 0 1 0 1.25\n"
                                  "0 1 2\n");
    ModelPart* model = ModelRead(path.c_str());
    ASSERT_NE(model, nullptr);
    EXPECT_FLOAT_EQ(model->uv[1], 0.75f);
    EXPECT_FLOAT_EQ(model->uv[5], -0.25f);
    // u grows along +x, but the flip mirrors the mapping: the tangent turns round.
    for (int v = 0; v < 3; ++v) {
        EXPECT_NEAR(model->tangents[3 * v], -1.0f, 1e-6);
        EXPECT_NEAR(model->tangents[3 * v + 1], 0.0f, 1e-6);
    }
    ModelFree(model);
}

// A triangle whose texture mapping has no area takes its longer edge.
TEST(ModelFile, DegenerateUvTangent)
{
    TempDir dir;
    std::string path = WriteModel(dir, "d.kw",
                                  "KW1\n1 1 1 1 1 3 1\n"
                                  "0 0 0 0 0 1 0.5 0.5\n"
                                  "0 1 0 0 0 1 0.5 0.5\n"
                                  "0 0 3 0 0 1 0.5 0.5\n"
                                  "0 1 2\n");
    ModelPart* model = ModelRead(path.c_str());
    ASSERT_NE(model, nullptr);
    for (int v = 0; v < 3; ++v) {
        EXPECT_NEAR(model->tangents[3 * v], 0.0f, 1e-6);
        EXPECT_NEAR(model->tangents[3 * v + 2], 1.0f, 1e-6);
    }
    ModelFree(model);
}

std::string SkinnedModel(int bones, const std::string& weights)
{
    std::string skeleton = "KW2\n" + std::to_string(bones) + " skeleton\n";
    return skeleton + "10 1 1 1 1 1 0\n0 0 0 0 1 0 0.5 0.5 " + weights + "\n";
}

TEST(ModelFile, WeightsKeepFourStrongestNormalised)
{
    const struct {
        int bones;
        const char* weights;
        float w[4];
        int b[4];
        int warns;
    } cases[] = {
        {2, "0.2 0.6", {0.25f, 0.75f, 0, 0}, {0, 1, 0, 0}, 0},
        {3, "0 0 0", {0.25f, 0.25f, 0.25f, 0.25f}, {0, 0, 0, 0}, 0},
        {3, "-1 0 2", {1, 0, 0, 0}, {2, 0, 0, 0}, 0},
        {5, "1 2 3 4 5", {5 / 14.0f, 2 / 14.0f, 3 / 14.0f, 4 / 14.0f}, {4, 1, 2, 3}, 1},
        {5, "5 4 3 2 1", {5 / 14.0f, 4 / 14.0f, 3 / 14.0f, 2 / 14.0f}, {0, 1, 2, 3}, 1},
    };
    TempDir dir;
    int n = 0;
    for (const auto& c : cases) {
        std::string path = WriteModel(dir, "w" + std::to_string(n++) + ".kw", SkinnedModel(c.bones, c.weights));
        int before = ConsoleLinesWith("more than 4 bone influences in '" + path + "'");
        ModelPart* model = ModelRead(path.c_str());
        ASSERT_NE(model, nullptr) << c.weights;
        EXPECT_EQ(model->boneCount, c.bones);
        for (int s = 0; s < 4; ++s) {
            EXPECT_NEAR(model->weights[s], c.w[s], 1e-6) << c.weights << " slot " << s;
            EXPECT_EQ(model->boneIndices[s], c.b[s]) << c.weights << " slot " << s;
        }
        EXPECT_EQ(ConsoleLinesWith("more than 4 bone influences in '" + path + "'") - before, c.warns);
        ModelFree(model);
    }
}

TEST(ModelFile, FiveWeightsWarnOncePerPart)
{
    TempDir dir;
    std::string vertex = "0 0 0 0 1 0 0 0 1 1 1 1 1\n";
    std::string part = "10 1 1 1 1 3 1\n" + vertex + vertex + vertex + "0 1 2\n";
    std::string path = WriteModel(dir, "five.kw", "KW2\n5 bones\n" + part + part);
    ModelPart* model = ModelRead(path.c_str());
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->next, nullptr);
    EXPECT_EQ(ConsoleLinesWith("Warning: vertex with more than 4 bone influences in '" + path + "'"), 2);
    for (int s = 0; s < 4; ++s)
        EXPECT_FLOAT_EQ(model->weights[s], 0.25f);
    // The bind pose copy sits behind the current positions.
    EXPECT_FLOAT_EQ(model->normals[3 * 3 + 1], 1.0f);
    ModelFree(model);
}

std::string Repeated(const std::string& text, int count)
{
    std::string out;
    out.reserve(text.size() * (size_t)count);
    for (int i = 0; i < count; ++i)
        out += text;
    return out;
}

// A rigid part of n vertices at the origin and t triangles on the first three.
std::string KwZeroPart(int n, int t)
{
    return KwPart("10 1 1 1 1", n, t, Repeated("0 0 0 0 0 1 0 0\n", n) + Repeated("0 1 2\n", t));
}

// Files that fill one of the whole file's bounds, so that any more is too much.
std::string KwPartsAtBound() { return "KW1\n" + Repeated(KwZeroPart(1, 0), ModelPartMax); }
std::string KwVerticesAtBound() { return "KW1\n" + KwZeroPart(ModelVertexMax - 1, 0) + KwZeroPart(1, 0); }
std::string KwTrianglesAtBound() { return "KW1\n" + KwZeroPart(3, ModelTriangleMax - 1) + KwZeroPart(3, 1); }

// Damaged files are refused whole; a merely truncated later part ends the model.
TEST(ModelFile, HostileAndBrokenFilesRefused)
{
    const std::string good = KwPart("10 1 1 1 1", 3, 1, KwTriangleBody);
    const struct {
        const char* what;
        std::string text;
        const char* file = "bad.kw";
    } cases[] = {
        {"huge vertex count", "KW1\n10 1 1 1 1 2000000000 1\n"},
        {"vertex count over the limit", "KW1\n10 1 1 1 1 1000001 0\n"},
        {"triangle count over the limit", "KW1\n10 1 1 1 1 3 2000001\n"},
        {"negative count", "KW1\n10 1 1 1 1 -3 1\n"},
        {"index past the vertices", "KW1\n10 1 1 1 1 3 1\n0 0 0 0 0 1 0 0\n1 0 0 0 0 1 1 0\n0 1 0 0 0 1 0 1\n0 1 3\n"},
        {"negative index", "KW1\n10 1 1 1 1 3 1\n0 0 0 0 0 1 0 0\n1 0 0 0 0 1 1 0\n0 1 0 0 0 1 0 1\n0 -1 2\n"},
        {"bad index in a later part", "KW1\n" + good + "10 1 1 1 1 1 1\n0 0 0 0 0 1 0 0\n0 0 7\n"},
        {"eleven bones", "KW2\n11 skeleton\n" + good},
        {"negative bones", "KW2\n-1 skeleton\n" + good},
        {"huge headerless count", "2000000000 2000000000\n"},
        {"headerless bad index", "3 1\n0 0 0 0 0 1 0 0\n1 0 0 0 0 1 1 0\n0 1 0 0 0 1 0 1\n0 1 9\n"},
        {"version 3", "KW3\n" + good},
        {"no skeleton name", "KW2\n4\n"},
        {"first part short", "KW1\n10 1 1 1 1 3 1\n0 0 0\n"},
        {"empty", ""},
        {"one part past the part bound", KwPartsAtBound() + KwZeroPart(0, 0)},
        {"vertices past the bound over two parts", GzipBytes(KwVerticesAtBound() + KwZeroPart(1, 0)),
         "bad.kw.gz"},
        {"triangles past the bound over two parts", GzipBytes(KwTrianglesAtBound() + KwZeroPart(3, 1)),
         "bad.kw.gz"},
        {"member unpacking past the byte bound",
         GzipBytes("KW1\n" + good + std::string((size_t)ModelFileBytesMax, ' ')), "bad.kw.gz"},
    };
    TempDir dir;
    const std::string name = dir / "bad.kw";
    for (const auto& c : cases) {
        std::string path = WriteModel(dir, c.file, c.text);
        EXPECT_EQ(ModelRead(name.c_str()), nullptr) << c.what;
        // Asked for again unchanged, the cache says again what the reading
        // said; the file mended is read at once.
        ModelCache.generation++;
        int before = ConsoleLinesWith(name);
        EXPECT_EQ(ModelLoad(name.c_str()), nullptr) << c.what;
        int said = ConsoleLinesWith(name) - before;
        EXPECT_EQ(ModelLoad(name.c_str()), nullptr) << c.what;
        EXPECT_EQ(ModelLoad(name.c_str()), nullptr) << c.what;
        EXPECT_EQ(ConsoleLinesWith(name) - before, 3 * said) << c.what;
        std::filesystem::remove(path);
        std::string mended = "KW1\n" + good;
        if (mended.size() == c.text.size())
            mended += "\n";  // a changed size, whatever the clock says
        WriteModel(dir, "bad.kw", mended);
        EXPECT_NE(ModelLoad(name.c_str()), nullptr) << c.what;
        ModelCache.generation++;
        ModelPurge();
        std::filesystem::remove(name);
    }
    std::string path = WriteModel(dir, "short.kw", "KW1\n" + good + "10 1 1 1 1 3 1\n0 0 0 0 0 1\n");
    ModelPart* model = ModelRead(path.c_str());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->next, nullptr);
    ModelFree(model);
    // A missing file is looked for again at once.
    std::string missing = dir / "missing.kw";
    EXPECT_EQ(ModelLoad(missing.c_str()), nullptr);
    WriteModel(dir, "missing.kw", "KW1\n" + good);
    EXPECT_NE(ModelLoad(missing.c_str()), nullptr);
}

// Ten bones is what the shaders hold, and is accepted.
TEST(ModelFile, TenBonesAccepted)
{
    TempDir dir;
    std::string path = WriteModel(dir, "ten.kw", SkinnedModel(10, "0 0 0 0 0 0 0 0 0 1"));
    ModelPart* model = ModelRead(path.c_str());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->boneIndices[0], 9);
    EXPECT_FLOAT_EQ(model->weights[0], 1.0f);
    ModelFree(model);
}

// A file may fill each bound exactly; one part past it is refused with a line.
TEST(ModelFile, FilesAtTheBoundsRead)
{
    const struct {
        const char* what;
        std::string text;
        int parts, vertices, triangles;
    } cases[] = {
        {"parts", KwPartsAtBound(), ModelPartMax, ModelPartMax, 0},
        {"vertices", KwVerticesAtBound(), 2, ModelVertexMax, 0},
        {"triangles", KwTrianglesAtBound(), 2, 6, ModelTriangleMax},
    };
    TempDir dir;
    for (const auto& c : cases) {
        WriteModel(dir, "full.kw.gz", GzipBytes(c.text));
        ModelPart* model = ModelRead((dir / "full.kw").c_str());
        ASSERT_NE(model, nullptr) << c.what;
        int parts = 0, vertices = 0, triangles = 0;
        for (ModelPart* part = model; part; part = part->next)
            ++parts, vertices += part->vertexCount, triangles += part->triangleCount;
        EXPECT_EQ(parts, c.parts) << c.what;
        EXPECT_EQ(vertices, c.vertices) << c.what;
        EXPECT_EQ(triangles, c.triangles) << c.what;
        ModelFree(model);
    }
    std::string path = WriteModel(dir, "over.kw", KwPartsAtBound() + KwZeroPart(0, 0));
    EXPECT_EQ(ModelRead(path.c_str()), nullptr);
    EXPECT_EQ(ConsoleLinesWith("Warning: '" + path + "' holds more than " + std::to_string(ModelPartMax) +
                               " parts; the model is not loaded"),
              1);
}

void WriteGzip(const std::string& path, const std::string& text)
{
    gzFile out = gzopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    gzwrite(out, text.data(), (unsigned)text.size());
    gzclose(out);
}

TEST(ModelCache, LevelsOfDetailFromDataNames)
{
    ModelCacheEmptied emptied;
    TempDir dir;
    const auto folders = UseDataFolders(dir);
    const std::string base = "KW1\n" + KwPart("10 1 1 1 1", 3, 1, KwTriangleBody);
    WriteModel(dir, "data/bikes/a.kw", base);
    WriteModel(dir, "data/bikes/a_lod2.kw", "KW1\n" + KwPart("20 1 1 1 1", 3, 1, KwTriangleBody));
    WriteGzip(dir / "data/bikes/a_lod1.kw.gz", "KW1\n" + KwPart("30 1 1 1 1", 3, 1, KwTriangleBody));
    WriteModel(dir, "data/bikes/a_lodx.kw", base);
    WriteModel(dir, "data/bikes/a_lod3.kw", "broken");
    WriteModel(dir, "data/bikes/a_lod0.5e1.kw", "KW1\n" + KwPart("40 1 1 1 1", 3, 1, KwTriangleBody));
    WriteModel(dir, "data/bikes/b.kw", base);
    WriteModel(dir, "data/bikes/b_lod1.kw", base);

    ModelPart* model = ModelLoad("@bikes/a.kw");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->lodThreshold, 0.0f);
    ModelPart* lod1 = model->nextLod;
    ASSERT_NE(lod1, nullptr);
    EXPECT_FLOAT_EQ(lod1->lodThreshold, 2.0f);
    EXPECT_FLOAT_EQ(lod1->shininess, 30.0f);
    EXPECT_STREQ(lod1->name, "@bikes/a_lod1.kw");
    ModelPart* lod2 = lod1->nextLod;
    ASSERT_NE(lod2, nullptr);
    EXPECT_FLOAT_EQ(lod2->lodThreshold, 4.0f);
    EXPECT_FLOAT_EQ(lod2->shininess, 20.0f);
    // Exponents belong to the number: 0.5e1 is 5.
    ModelPart* lod5 = lod2->nextLod;
    ASSERT_NE(lod5, nullptr);
    EXPECT_FLOAT_EQ(lod5->lodThreshold, 32.0f);
    EXPECT_FLOAT_EQ(lod5->shininess, 40.0f);
    EXPECT_EQ(lod5->nextLod, nullptr);

    // The same file by its path is the same model; a model first loaded by
    // a path has no levels.
    EXPECT_EQ(ModelLoad((dir / "data/bikes/a.kw").c_str()), model);
    ModelPart* byPath = ModelLoad((dir / "data/bikes/b.kw").c_str());
    ASSERT_NE(byPath, nullptr);
    EXPECT_EQ(byPath->nextLod, nullptr);
}

// A model and its levels share one budget: a level that would pass what is
// left is refused with a line, the levels before it stay, and a later one
// that fits is still read.
TEST(ModelCache, LevelsPastTheChainBudgetRefused)
{
    ModelCacheEmptied emptied;
    const std::string small = KwSmall();
    // Reading stops at the "x"; the bytes after it count all the same.
    const std::string tail = GzipBytes(small + "x" + std::string((size_t)ModelFileBytesMax / 2, ' '));
    const struct {
        const char* what;
        std::string level;  // both lod1 and lod2; lod3 is small
        const char* extension;
        int bound;
        int thirdKept;
    } cases[] = {
        {"vertices", "KW1\n" + KwZeroPart(ModelVertexMax, 0), ".kw", ModelChainBudget.vertices, 1},
        {"triangles", "KW1\n" + KwZeroPart(3, ModelTriangleMax), ".kw", ModelChainBudget.triangles, 1},
        {"parts", KwPartsAtBound(), ".kw", ModelChainBudget.parts, 1},
        // Measuring a level past the bytes left may cost them all.
        {"bytes", tail, ".kw.gz", (int)ModelChainBudget.bytes, 0},
    };
    TempDir dir;
    const auto folders = UseDataFolders(dir);
    for (const auto& c : cases) {
        std::string folder = std::string("data/") + c.what + "/";
        WriteModel(dir, folder + "a.kw", small);
        for (const char* lod : {"a_lod1", "a_lod2"})
            WriteModel(dir, folder + lod + c.extension, c.level);
        WriteModel(dir, folder + "a_lod3.kw", small);
    }
    DataNamesReset();
    for (const auto& c : cases) {
        std::string name = std::string("@") + c.what + "/a.kw";
        std::string refused = std::string("Warning: level '@") + c.what + "/a_lod2.kw' would take its model past " +
                              std::to_string(c.bound) + " " + c.what + "; the level is not loaded";
        ModelPart* model = ModelLoad(name.c_str());
        ASSERT_NE(model, nullptr) << c.what;
        ModelPart* first = model->nextLod;
        ASSERT_NE(first, nullptr) << c.what;
        EXPECT_FLOAT_EQ(first->lodThreshold, 2.0f) << c.what;
        ModelPart* third = first->nextLod;
        if (c.thirdKept) {
            ASSERT_NE(third, nullptr) << c.what;
            EXPECT_FLOAT_EQ(third->lodThreshold, 8.0f) << c.what;
            EXPECT_EQ(third->nextLod, nullptr) << c.what;
        } else {
            EXPECT_EQ(third, nullptr) << c.what;
        }
        EXPECT_EQ(ConsoleLinesWith(refused), 1) << c.what;
    }
}

TEST(ModelCache, CaseMismatchAndGenerations)
{
    ModelCacheEmptied emptied;
    TempDir dir;
    const std::string text = "KW1\n" + KwPart("10 1 1 1 1", 3, 1, KwTriangleBody);
    std::string oldPath = WriteModel(dir, "Old.kw", text);
    std::string keptPath = WriteModel(dir, "kept.kw", text);
    std::string earlyPath = WriteModel(dir, "early.kw", text);

    ModelPart* early = ModelLoad(earlyPath.c_str());  // generation 0 stays
    ModelCache.generation = 1;
    ModelPart* old = ModelLoad(oldPath.c_str());
    ModelPart* kept = ModelLoad(keptPath.c_str());
    ASSERT_NE(early, nullptr);
    ASSERT_NE(old, nullptr);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(ModelLoad(oldPath.c_str()), old);

    std::string upper = dir / "OLD.kw";
    EXPECT_EQ(ConsoleLinesWith("Warning: case mismatch on '" + upper + "'"), 0);
    EXPECT_EQ(ModelLoad(upper.c_str()), old);
    EXPECT_EQ(ConsoleLinesWith("Warning: case mismatch on '" + upper + "'"), 1);

    ModelCache.generation = 2;
    EXPECT_EQ(ModelLoad(keptPath.c_str()), kept);
    DebugLevel = 1;
    ModelPurge();
    DebugLevel = 0;
    EXPECT_EQ(ConsoleLinesWith("deleting model " + oldPath), 1);
    EXPECT_EQ(ConsoleLinesWith("deleting model " + keptPath), 0);
    ASSERT_EQ(ModelCache.models.count, 2);
    EXPECT_EQ(((ModelPart**)ModelCache.models.data)[0], early);
    EXPECT_EQ(((ModelPart**)ModelCache.models.data)[1], kept);
    EXPECT_EQ(early->generation, 0);
}

// A file that failed is asked for again: the same unchanged file is not
// read again but says again what its reading said, through any spelling;
// changed, it is read at once.
TEST(ModelCache, FailedFileReadAgainOnlyWhenChanged)
{
    ModelCacheEmptied emptied;
    TempDir dir;
    const std::string name = dir / "m.kw";
    const std::string good = "KW1\n" + KwPart("10 1 1 1 1", 3, 1, KwTriangleBody);
    std::string bad = "KW1\n10 1 1 1 1 300000 0\n";
    bad.resize(good.size(), ' ');
    WriteWholeFile(name, bad);
    const std::string line = "Warning: '" + name + "' holds more than " + std::to_string(ModelVertexMax) +
                             " vertices; the model is not loaded";
    ModelCache.generation++;
    EXPECT_EQ(ModelLoad(name.c_str()), nullptr);
    EXPECT_EQ(ConsoleLinesWith(line), 1);
    RewriteUnchanged(name, good);
    EXPECT_EQ(ModelLoad(name.c_str()), nullptr);
    EXPECT_EQ(ConsoleLinesWith(line), 2);
    EXPECT_EQ(ModelLoad((dir.path.string() + "//m.kw").c_str()), nullptr);
    EXPECT_EQ(ConsoleLinesWith(line), 3);
    TouchLater(name);
    ModelPart* model = ModelLoad(name.c_str());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->vertexCount, 3);
    EXPECT_EQ(ConsoleLinesWith(line), 3);
}

int64_t Held(LoadBudgetKind kind, LoadBudgetOwner owner = LoadOwnerStartup) { return LoadBudgetUsed(kind, owner); }

constexpr LoadBudgetKind ModelKinds[] = {LoadBudgetModelVertices, LoadBudgetModelTriangles};

// Others' files charged to the owner's model budgets but two vertices and
// two triangles, so that a model of one triangle (KwSmall) is past them;
// given back when it goes.
struct ModelBudgetsFilled {
    LoadBudgetOwner owner;
    int64_t charged[2];
    explicit ModelBudgetsFilled(LoadBudgetOwner full) : owner(full)
    {
        for (int k = 0; k < 2; ++k) {
            charged[k] = LoadBudgetBound(ModelKinds[k], owner) - Held(ModelKinds[k], owner) - 2;
            EXPECT_EQ(LoadBudgetCharge(ModelKinds[k], owner, charged[k], "others", 0), 1);
        }
    }
    ~ModelBudgetsFilled()
    {
        for (int k = 0; k < 2; ++k)
            LoadBudgetRelease(ModelKinds[k], owner, charged[k]);
    }
    ModelBudgetsFilled(const ModelBudgetsFilled&) = delete;
    ModelBudgetsFilled& operator=(const ModelBudgetsFilled&) = delete;
};

std::string VerticesRefused(const std::string& name, LoadBudgetOwner owner = LoadOwnerStartup)
{
    const LoadBudgetRow& row = LoadBudgetRows[LoadBudgetModelVertices];
    return "'" + name + "' would take the " + LoadBudgetOwnerNames[owner] + " " + row.name + " budget past " +
           std::to_string(row.bound[owner]) + " " + row.unit + "; not loaded";
}

// 1 when a model of that name is in the cache.
int Cached(const char* name)
{
    for (int i = 0; i < ModelCache.models.count; ++i)
        if (strcmp(ModelName(((ModelPart**)ModelCache.models.data)[i]), name) == 0)
            return 1;
    return 0;
}

int LevelCount(const ModelPart* model)
{
    int levels = 0;
    for (const ModelPart* level = model->nextLod; level; level = level->nextLod)
        ++levels;
    return levels;
}

// Every spelling that reaches one file is one model read once, and so is a
// level that stands under two data names (with and without ".gz", or a
// link to it).
TEST(ModelCache, OneFileOneEntryWhateverTheSpelling)
{
    ModelCacheEmptied emptied;
    TempDir dir;
    const auto folders = UseDataFolders(dir);
    const std::string small = KwSmall();
    WriteModel(dir, "data/props/fence.kw", small);
    WriteModel(dir, "data/props/fence_lod1.kw", small);
    WriteModel(dir, "data/props/fence_lod1.kw.gz", GzipBytes(small));
    std::filesystem::create_symlink("fence_lod1.kw", dir / "data/props/fence_lod2.kw");
    int64_t before = Held(LoadBudgetModelVertices);

    ModelPart* model = ModelLoad("@props/fence.kw");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(LevelCount(model), 1);
    for (const std::string& spelling : {std::string("@./props/fence.kw"), std::string("@props//fence.kw"),
                                        std::string("@PROPS/Fence.kw"), dir / "data/props/fence.kw"})
        EXPECT_EQ(ModelLoad(spelling.c_str()), model) << spelling;
    EXPECT_EQ(ConsoleLinesWith("Warning: case mismatch on '@PROPS/Fence.kw'"), 1);
    EXPECT_EQ(ModelCache.models.count, 1);
    EXPECT_EQ(Held(LoadBudgetModelVertices) - before, 6);
}

// Other loads hold all but four vertices and four triangles: a model past
// either is refused from its declared counts with the budget's line, is not
// taken for a damaged file, and a model that fits still loads.
TEST(ModelCache, ModelsPastTheLoadBudgetRefused)
{
    ModelCacheEmptied emptied;
    const struct {
        const char* file;
        std::string text;
        LoadBudgetKind kind;
        bool loads;
    } cases[] = {
        {"declared.kw", "KW1\n10 1 1 1 1 200000 0\n", LoadBudgetModelVertices, false},
        {"vertices.kw", "KW1\n" + KwZeroPart(3, 0) + KwZeroPart(2, 0), LoadBudgetModelVertices, false},
        {"triangles.kw", "KW1\n" + KwZeroPart(3, 5), LoadBudgetModelTriangles, false},
        {"headerless.kw", "5 0\n" + Repeated("0 0 0 0 0 1 0 0\n", 5), LoadBudgetModelVertices, false},
        {"fits.kw", "KW1\n" + KwZeroPart(3, 1), LoadBudgetModelVertices, true},
    };
    TempDir dir;
    int64_t others[2];
    for (int k = 0; k < 2; ++k) {
        others[k] = LoadBudgetBound(ModelKinds[k], LoadOwnerStartup) - Held(ModelKinds[k]) - 4;
        ASSERT_EQ(LoadBudgetCharge(ModelKinds[k], LoadOwnerStartup, others[k], "others", 0), 1);
    }
    ModelCache.generation++;
    for (const auto& c : cases) {
        std::string name = WriteModel(dir, c.file, c.text);
        const LoadBudgetRow& row = LoadBudgetRows[c.kind];
        std::string line = "'" + name + "' would take the start-up " + row.name + " budget past " +
                           std::to_string(row.bound[LoadOwnerStartup]) + " " + row.unit + "; not loaded";
        for (int ask = 1; ask <= 2; ++ask) {
            ModelPart* model = ModelLoad(name.c_str());
            EXPECT_EQ(model != nullptr, c.loads) << c.file;
            EXPECT_EQ(ConsoleLinesWith(line), c.loads ? 0 : ask) << c.file;
        }
    }
    EXPECT_EQ(Held(LoadBudgetModelVertices), LoadBudgetBound(LoadBudgetModelVertices, LoadOwnerStartup) - 1);
    EXPECT_EQ(Held(LoadBudgetModelTriangles), LoadBudgetBound(LoadBudgetModelTriangles, LoadOwnerStartup) - 3);
    // Room again: the same unchanged file loads in the same load.
    LoadBudgetRelease(LoadBudgetModelVertices, LoadOwnerStartup, 8);
    LoadBudgetRelease(LoadBudgetModelTriangles, LoadOwnerStartup, 8);
    EXPECT_NE(ModelLoad((dir / "triangles.kw").c_str()), nullptr);
    for (int k = 0; k < 2; ++k)
        LoadBudgetRelease(ModelKinds[k], LoadOwnerStartup, others[k] - 8);
}

// What a model holds with its levels is charged once, a short last part
// and a refused file charge nothing, and the purge gives all of it back.
TEST(ModelCache, ChargesGivenBackByThePurge)
{
    ModelCacheEmptied emptied;
    TempDir dir;
    const auto folders = UseDataFolders(dir);
    const std::string part = KwPart("10 1 1 1 1", 3, 1, KwTriangleBody);
    WriteModel(dir, "data/c.kw", "KW1\n" + part + part + "10 1 1 1 1 3 1\n0 0 0 0 0 1\n");
    WriteModel(dir, "data/c_lod1.kw", "KW1\n" + part);
    WriteModel(dir, "data/c_lod2.kw", "KW1\n" + part + "10 1 1 1 1 3 1\n" + Repeated("0 0 0 0 0 1 0 0\n", 3) + "0 1 7\n");
    WriteModel(dir, "data/d.kw", "KW1\n" + part + "10 1 1 1 1 1 1\n0 0 0 0 0 1 0 0\n0 0 7\n");
    ModelCache.generation++;
    int64_t vertices = Held(LoadBudgetModelVertices), triangles = Held(LoadBudgetModelTriangles);
    ModelPart* model = ModelLoad("@c.kw");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(LevelCount(model), 1);
    EXPECT_EQ(ModelLoad("@d.kw"), nullptr);
    EXPECT_EQ(Held(LoadBudgetModelVertices) - vertices, 9);
    EXPECT_EQ(Held(LoadBudgetModelTriangles) - triangles, 3);
    ModelCache.generation++;
    ModelPurge();
    EXPECT_EQ(ModelCache.models.count, 0);
    EXPECT_EQ(Held(LoadBudgetModelVertices), vertices);
    EXPECT_EQ(Held(LoadBudgetModelTriangles), triangles);
}

// A load that finds the budget full first frees what earlier loads held and
// it has not asked for, as the purge after it would.
TEST(ModelCache, FullBudgetFreesWhatEarlierLoadsHeld)
{
    ModelCacheEmptied emptied;
    TempDir dir;
    const std::string small = KwSmall();
    std::string earlier = WriteModel(dir, "earlier.kw", small);
    std::string kept = WriteModel(dir, "kept.kw", small);
    std::string later = WriteModel(dir, "later.kw", small);
    ModelCache.generation++;
    ASSERT_NE(ModelLoad(earlier.c_str()), nullptr);
    ModelPart* keptModel = ModelLoad(kept.c_str());
    ModelCache.generation++;
    EXPECT_EQ(ModelLoad(kept.c_str()), keptModel);
    ModelBudgetsFilled filled(LoadOwnerStartup);
    EXPECT_NE(ModelLoad(later.c_str()), nullptr);
    ASSERT_EQ(ModelCache.models.count, 2);
    EXPECT_EQ(((ModelPart**)ModelCache.models.data)[0], keptModel);
}

// One owner's models fill its budgets (a track's statues): the player's
// models of each other owner still load, charged to their own, and a model
// of the game's own still loads in the full one, charged all the same. The
// purge gives every charge back to the owner it was made to.
TEST(ModelCache, OwnersBudgetsApart)
{
    ModelCacheEmptied emptied;
    const LoadBudgetOwner owners[] = {LoadOwnerStartup, LoadOwnerTrack, LoadOwnerRiders};
    const char* const ownerNames[] = {"startup", "track", "riders"};
    TempDir dir;
    const auto folders = UseDataFolders(dir);
    const std::string small = KwSmall();
    for (LoadBudgetOwner full : owners) {
        for (LoadBudgetOwner owner : owners)
            WriteModel(dir, std::string("user/Trelmo/") + ownerNames[full] + "-full/" + ownerNames[owner] + ".kw",
                       small);
        WriteModel(dir, std::string("data/") + ownerNames[full] + "-full/shipped.kw", small);
    }
    int64_t held[LoadOwnerCount];
    for (LoadBudgetOwner owner : owners)
        held[owner] = Held(LoadBudgetModelVertices, owner);
    ModelCache.generation++;
    for (LoadBudgetOwner full : owners) {
        ModelBudgetsFilled filled(full);
        std::string folder = std::string("@") + ownerNames[full] + "-full/";
        for (LoadBudgetOwner owner : owners) {
            std::string name = folder + ownerNames[owner] + ".kw";
            LoadBudgetOwnerScope scope(owner);
            int64_t before = Held(LoadBudgetModelVertices, owner);
            EXPECT_EQ(ModelLoad(name.c_str()) != nullptr, owner != full) << name;
            EXPECT_EQ(Held(LoadBudgetModelVertices, owner) - before, owner != full ? 3 : 0) << name;
            EXPECT_EQ(ConsoleLinesWith(VerticesRefused(name, full)), owner == full ? 1 : 0) << name;
        }
        LoadBudgetOwnerScope scope(full);
        std::string shipped = folder + "shipped.kw";
        EXPECT_NE(ModelLoad(shipped.c_str()), nullptr) << shipped;
        EXPECT_EQ(Held(LoadBudgetModelVertices, full), LoadBudgetBound(LoadBudgetModelVertices, full) + 1) << shipped;
    }
    ModelCache.generation++;
    ModelPurge();
    EXPECT_EQ(ModelCache.models.count, 0);
    for (LoadBudgetOwner owner : owners)
        EXPECT_EQ(Held(LoadBudgetModelVertices, owner), held[owner]) << ownerNames[owner];
}

// A player's file under a shipped name (in the per-user folder, which is
// searched first) is the player's, refused when its owner's budgets are
// full, and so is a player's level beside a shipped model, which loads.
TEST(ModelCache, PlayersFileUnderAShippedNameIsThePlayers)
{
    ModelCacheEmptied emptied;
    TempDir dir;
    const auto folders = UseDataFolders(dir);
    const std::string small = KwSmall();
    for (const char* file : {"data/frame.kw", "user/Trelmo/frame.kw", "data/fork.kw", "user/Trelmo/fork_lod1.kw"})
        WriteModel(dir, file, small);
    ModelCache.generation++;
    LoadBudgetOwnerScope scope(LoadOwnerRiders);
    ModelBudgetsFilled filled(LoadOwnerRiders);
    EXPECT_EQ(ModelLoad("@frame.kw"), nullptr);
    EXPECT_EQ(ConsoleLinesWith(VerticesRefused("@frame.kw", LoadOwnerRiders)), 1);
    ModelPart* fork = ModelLoad("@fork.kw");
    ASSERT_NE(fork, nullptr);
    EXPECT_EQ(fork->nextLod, nullptr);
    EXPECT_EQ(ConsoleLinesWith(VerticesRefused("@fork_lod1.kw", LoadOwnerRiders)), 1);
    EXPECT_EQ(ConsoleLinesWith(VerticesRefused("@fork.kw", LoadOwnerRiders)), 0);
    // Without the player's file the name reaches the shipped one.
    std::filesystem::remove(dir / "user/Trelmo/frame.kw");
    EXPECT_NE(ModelLoad("@frame.kw"), nullptr);
    EXPECT_EQ(ConsoleLinesWith(VerticesRefused("@frame.kw", LoadOwnerRiders)), 1);
}

// A load that finds its owner's budgets full first frees what earlier loads
// held and this one has not asked for, whoever loaded it, each model and
// level giving its charge back to the owner that loaded it; another owner's
// full budgets free nothing.
TEST(ModelCache, FullOwnerFreesWhatEarlierLoadsHeld)
{
    ModelCacheEmptied emptied;
    TempDir dir;
    const auto folders = UseDataFolders(dir);
    const std::string small = KwSmall();
    for (const char* file : {"statue.kw", "statue_lod1.kw", "earlier.kw", "kept.kw", "later.kw", "last.kw"})
        WriteModel(dir, std::string("user/Trelmo/") + file, small);
    int64_t track = Held(LoadBudgetModelVertices, LoadOwnerTrack);
    int64_t riders = Held(LoadBudgetModelVertices, LoadOwnerRiders);
    int64_t startup = Held(LoadBudgetModelVertices, LoadOwnerStartup);
    ModelCache.generation++;
    {
        LoadBudgetOwnerScope scope(LoadOwnerTrack);
        ModelPart* statue = ModelLoad("@statue.kw");
        ASSERT_NE(statue, nullptr);
        EXPECT_EQ(LevelCount(statue), 1);
    }
    EXPECT_EQ(Held(LoadBudgetModelVertices, LoadOwnerTrack) - track, 6);
    LoadBudgetOwnerScope scope(LoadOwnerRiders);
    ASSERT_NE(ModelLoad("@earlier.kw"), nullptr);
    ModelPart* kept = ModelLoad("@kept.kw");
    ModelCache.generation++;
    EXPECT_EQ(ModelLoad("@kept.kw"), kept);
    {
        ModelBudgetsFilled trackFull(LoadOwnerTrack);
        EXPECT_NE(ModelLoad("@later.kw"), nullptr);
        EXPECT_EQ(Cached("@statue.kw") + Cached("@earlier.kw"), 2);
    }
    {
        ModelBudgetsFilled ridersFull(LoadOwnerRiders);
        EXPECT_NE(ModelLoad("@last.kw"), nullptr);
        EXPECT_EQ(Cached("@statue.kw") + Cached("@earlier.kw"), 0);
        EXPECT_EQ(Cached("@kept.kw") + Cached("@later.kw") + Cached("@last.kw"), 3);
    }
    EXPECT_EQ(Held(LoadBudgetModelVertices, LoadOwnerTrack), track);
    EXPECT_EQ(Held(LoadBudgetModelVertices, LoadOwnerRiders) - riders, 9);
    EXPECT_EQ(Held(LoadBudgetModelVertices, LoadOwnerStartup), startup);
}

// A level that is listed but does not open (gone since the index was made)
// costs the chain nothing: the levels after it load.
TEST(ModelCache, LevelThatDoesNotOpenLeavesTheLaterOnes)
{
    ModelCacheEmptied emptied;
    TempDir dir;
    const auto folders = UseDataFolders(dir);
    const std::string small = KwSmall();
    for (const char* file : {"data/e.kw", "data/e_lod1.kw", "data/e_lod2.kw"})
        WriteModel(dir, file, small);
    ASSERT_NE(DataNameList()[0], nullptr);
    std::filesystem::remove(dir / "data/e_lod1.kw");
    ConsoleWatch watch;
    ModelPart* model = ModelLoad("@e.kw");
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->nextLod, nullptr);
    EXPECT_FLOAT_EQ(model->nextLod->lodThreshold, 4.0f);
    for (const std::string& line : watch.Lines())
        EXPECT_EQ(line.find("would take its model past"), std::string::npos) << line;
}

} // namespace
