#include "media/shapes.h"

#include "media/model.h"

#include "tests/media/model_test_support.h"
#include "tests/support/hostile_bytes.h"
#include "tests/support/search_folders.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

TEST(Shapes, OneSphereBoundingRadius)
{
    TempDir dir;
    WriteWholeFile(dir / "ball.shp", "1\n0 1 0 0.5 1 3000 300\n");
    const ShapeSet* set = ShapeFileLoad((dir / "ball.shp").c_str());
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->sphereCount, 1);
    const ShapeSphere& s = set->spheres[0];
    EXPECT_FLOAT_EQ(s.centre[1], 1.0f);
    EXPECT_FLOAT_EQ(s.radius, 0.5f);
    EXPECT_FLOAT_EQ(s.friction, 1.0f);
    EXPECT_FLOAT_EQ(s.spring, 3000.0f);
    EXPECT_FLOAT_EQ(s.damping, 300.0f);
    EXPECT_FLOAT_EQ(ShapeBoundingRadius(set), 1.5f);
    EXPECT_STREQ(ShapeName(set), (dir / "ball.shp").c_str());
    EXPECT_EQ(set->source, nullptr);
}

TEST(Shapes, EmptySet)
{
    TempDir dir;
    WriteWholeFile(dir / "none.shp", "0\n");
    const ShapeSet* set = ShapeFileLoad((dir / "none.shp").c_str());
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->sphereCount, 0);
    EXPECT_EQ(ShapeBoundingRadius(set), 0.0f);
}

// Short, hostile and unreadable files give null; mended, a file is read
// at once (another size, or another file), and so is a missing one.
TEST(Shapes, BadFilesRefused)
{
    const struct {
        std::string text;
        bool gzip = false;
    } cases[] = {
        {"3\n0 0 0 1 1 1 1\n1 1 1 1 1 1 1\n"},  // announces 3, holds 2
        {"2000000000\n0 0 0 1 1 1 1\n"},         // huge count
        {"4097\n"},
        {"-1\n"},
        {"x\n"},
        {""},
        {"1\n0 0 0 1 1 1\n"},  // a sphere one number short
        // A short gzip member unpacking past the bytes a shape may have.
        {"1\n" + std::string((size_t)ShapeFileBytesMax, ' ') + "0 0 0 1 1 1 1\n", true},
    };
    TempDir dir;
    int k = 0;
    for (const auto& c : cases) {
        std::string name = dir / ("bad" + std::to_string(k++) + ".shp");
        if (c.gzip)
            WriteWholeFile(name + ".gz", GzipBytes(c.text));
        else
            WriteWholeFile(name, c.text);
        EXPECT_EQ(ShapeFileLoad(name.c_str()), nullptr) << c.text.substr(0, 80);
        EXPECT_EQ(ShapeInstanceCreate(name.c_str()), nullptr) << c.text.substr(0, 80);
        EXPECT_EQ(ShapeSharedCreate(name.c_str()), nullptr) << c.text.substr(0, 80);
        std::filesystem::remove(name + ".gz");
        WriteWholeFile(name, "1 0 0 0 0.25 1 1 1");
        EXPECT_NE(ShapeFileLoad(name.c_str()), nullptr) << c.text.substr(0, 80);
    }
    EXPECT_EQ(ShapeFileLoad((dir / "missing.shp").c_str()), nullptr);
    WriteWholeFile(dir / "missing.shp", "0\n");
    EXPECT_NE(ShapeFileLoad((dir / "missing.shp").c_str()), nullptr);
    // The same member at the bound reads.
    std::string most = "1\n0 0 0 0.25 1 1 1";
    most.resize((size_t)ShapeFileBytesMax, ' ');
    WriteWholeFile(dir / "most.shp.gz", GzipBytes(most));
    EXPECT_NE(ShapeFileLoad((dir / "most.shp").c_str()), nullptr);
}

TEST(Shapes, CachedOnceAndInstancesIndependent)
{
    TempDir dir;
    std::string name = dir / "pair.shp";
    WriteWholeFile(name, "2\n1 0 0 0.5 0.4 2500 250\n0 0 -2 0.25 1 2500 250\n");
    const ShapeSet* first = ShapeFileLoad(name.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->boundingRadius, 2.25f);
    // The file changes on disk: the cache keeps what it read.
    WriteWholeFile(name, "0\n");
    EXPECT_EQ(ShapeFileLoad(name.c_str()), first);

    ShapeSet* a = ShapeInstanceCreate(name.c_str());
    ShapeSet* b = ShapeInstanceCreate(name.c_str());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->source, first);
    EXPECT_EQ(b->source, first);
    EXPECT_NE(a->spheres, b->spheres);
    EXPECT_NE(a->spheres, first->spheres);
    EXPECT_EQ(a->sphereCount, 2);
    EXPECT_FLOAT_EQ(a->boundingRadius, 2.25f);
    EXPECT_STREQ(a->name, name.c_str());
    EXPECT_NE(a->name, first->name);
    a->spheres[1].centre[2] = 100;
    EXPECT_FLOAT_EQ(b->spheres[1].centre[2], -2.0f);
    EXPECT_FLOAT_EQ(first->spheres[1].centre[2], -2.0f);
    free(a);
    free(b);

    // Shared headers: any number of them hold the one cached set of spheres.
    ShapeSet* shared[2] = {ShapeSharedCreate(name.c_str()), ShapeSharedCreate(name.c_str())};
    for (const ShapeSet* s : shared) {
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->source, first);
        EXPECT_EQ(s->spheres, first->spheres);
        EXPECT_EQ(s->sphereCount, 2);
        EXPECT_FLOAT_EQ(s->boundingRadius, 2.25f);
        EXPECT_STREQ(ShapeName(s), name.c_str());
    }
    EXPECT_NE(shared[0], shared[1]);
    free(shared[0]);
    free(shared[1]);
}

// Every spelling that reaches one file is one set, read once.
TEST(Shapes, OneFileOneEntryWhateverTheSpelling)
{
    TempDir dir;
    TestSearchFolders folders(dir / "user", (dir / "data").c_str());
    std::filesystem::create_directories(dir / "data");
    WriteWholeFile(dir / "data/gate.shp", "1 0 0 0 1 1 1 1\n");
    const ShapeSet* byName = ShapeFileLoad("@gate.shp");
    ASSERT_NE(byName, nullptr);
    // Other bytes behind the same size and time: a read would show.
    RewriteUnchanged(dir / "data/gate.shp", "0              \n");
    for (const std::string& spelling :
         {std::string("@./gate.shp"), std::string("@GATE.shp"), std::string("@.//gate.shp"), dir / "data/gate.shp"})
        EXPECT_EQ(ShapeFileLoad(spelling.c_str()), byName) << spelling;
    EXPECT_EQ(ConsoleLinesWith("Warning: case mismatch on '@GATE.shp'"), 1);
    ShapeSet* shared = ShapeSharedCreate("@./gate.shp");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->source, byName);
    free(shared);
    // Changed since (it may be another file in a deleted one's place): a
    // new spelling reads it, the old ones keep what they read, in any case.
    TouchLater(dir / "data/gate.shp");
    const ShapeSet* again = ShapeFileLoad("@././gate.shp");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, byName);
    EXPECT_EQ(again->sphereCount, 0);
    EXPECT_EQ(ShapeFileLoad("@gate.shp"), byName);
    EXPECT_EQ(ShapeFileLoad("@gate.SHP"), byName);
    EXPECT_EQ(ConsoleLinesWith("Warning: case mismatch on '@gate.SHP'"), 1);
}

// A name asked for again in another case is the same set after the
// warning, though no file answers to that spelling.
TEST(Shapes, AnotherCaseSameSetAfterTheWarning)
{
    TempDir dir;
    const std::string name = dir / "ball.shp";
    const std::string upper = dir / "BALL.SHP";
    WriteWholeFile(name, "1 0 0 0 1 1 1 1\n");
    const ShapeSet* set = ShapeFileLoad(name.c_str());
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(ShapeFileLoad(upper.c_str()), set);
    ShapeSet* shared = ShapeSharedCreate(upper.c_str());
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->source, set);
    free(shared);
    EXPECT_EQ(ShapeFileLoad(name.c_str()), set);
    EXPECT_EQ(ConsoleLinesWith("Warning: case mismatch on '" + upper + "'"), 2);
    EXPECT_EQ(ConsoleLinesWith("Warning: case mismatch on '" + name + "'"), 0);
}

// A file that failed is asked for again: the same unchanged file is not
// read again but says again what its reading said; changed, it is read.
TEST(Shapes, FailedFileReadAgainOnlyWhenChanged)
{
    TempDir dir;
    const std::string name = dir / "bad.shp";
    const std::string member = GzipBytes("1\n" + std::string((size_t)ShapeFileBytesMax, ' ') + "0 0 0 1 1 1 1\n");
    WriteWholeFile(name + ".gz", member);
    const std::string line = "'" + name + "' is larger than " + std::to_string(ShapeFileBytesMax) + " bytes";
    ModelCache.generation++;
    EXPECT_EQ(ShapeFileLoad(name.c_str()), nullptr);
    EXPECT_EQ(ConsoleLinesWith(line), 1);
    RewriteUnchanged(name + ".gz", GzipSized("1\n0 0 0 0.25 1 1 1\n", member.size()));
    EXPECT_EQ(ShapeSharedCreate(name.c_str()), nullptr);
    EXPECT_EQ(ConsoleLinesWith(line), 2);
    TouchLater(name + ".gz");
    const ShapeSet* set = ShapeFileLoad(name.c_str());
    ASSERT_NE(set, nullptr);
    EXPECT_FLOAT_EQ(set->boundingRadius, 0.25f);
    EXPECT_EQ(ConsoleLinesWith(line), 2);
}

} // namespace
