// The scene-description export of the generated "ravorireve": the file is
// parsed here, then rendered by POV-Ray in a scene of the test's own.
#include "editor/pov_export.h"

#include "common/console.h"
#include "common/data_file.h"
#include "common/data_names.h"
#include "media/image.h"
#include "terrain/terrain.h"
#include "terrain/terrain_values.h"
#include "tests/support/search_folders.h"
#include "tests/support/temp_dir.h"
#include "track/track_load.h"
#include "track/track_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

namespace {

// Both tests start from a freshly loaded track and a user folder of their own. The search folders
// sit in an optional so that SetUp can build them on a path under dir, and TearDown can drop them
// while dir is still there.
struct Ravorireve : ::testing::Test {
    TempDir dir;
    std::optional<TestSearchFolders> search;
    void SetUp() override
    {
        search.emplace(dir / "user", TRELMO_BINARY_DIR "/bin");
        ConsoleClear();
        // The name has to be heap memory, because TearDown passes it to free.
        TrackName.folder = strdup("ravorireve");
        ASSERT_EQ(TrackLoad(), 1);
    }
    void TearDown() override
    {
        TrackFree();
        free(TrackName.folder);
        TrackName.folder = nullptr;
        search.reset();
    }
    std::string Export()
    {
        // A fatal ASSERT can't be used in a function that returns a value, so a failed export is
        // only recorded here and the caller goes on with whatever text was read.
        EXPECT_EQ(PovExport(), 1);
        return ReadWholeFile(dir / "user/Trelmo/ravorireve/track.pov");
    }
};

// Every byte of a data name, decoded.
std::string DataBytes(const std::string& name)
{
    std::string bytes;
    DataFileHolder file(DataFileOpen(name.c_str(), "rb"));
    // A name that can't be opened gives the same empty string as an empty file; the callers assert
    // against both at once.
    if (!file)
        return bytes;
    // c stays an int until it has been compared with -1. As a signed char, a 0xFF byte inside a
    // PNG would look like the end of the file.
    for (int c; (c = DataFileGetc(file.get())) != -1;)
        bytes.push_back((char)c);
    return bytes;
}

// A small reader over the export's text.
struct Reader {
    // Held by reference, so the string must outlive the reader. Each method moves at forward past
    // what it accepted.
    const std::string& text;
    size_t at = 0;
    void Space()
    {
        while (at < text.size() && isspace((unsigned char)text[at]))
            ++at;
    }
    // Skips leading white space even when the word then fails to match, but consumes the word only
    // on a match. This is a prefix test: Take("mesh") would also accept the start of "mesh2".
    bool Take(const std::string& word)
    {
        Space();
        if (text.compare(at, word.size(), word) != 0)
            return false;
        at += word.size();
        return true;
    }
    bool Int(long* out)
    {
        Space();
        char* end;
        *out = strtol(text.c_str() + at, &end, 10);
        // With no digits strtol leaves end at the start, so used is 0, at doesn't move and the
        // result is false.
        size_t used = (size_t)(end - (text.c_str() + at));
        at += used;
        return used > 0;
    }
    // "<a,b,...>" with n finite components.
    bool Vector(int n, std::vector<double>* out)
    {
        if (!Take("<"))
            return false;
        for (int k = 0; k < n; ++k) {
            if (k > 0 && !Take(","))
                return false;
            Space();
            char* end;
            // strtod also accepts "nan" and "inf" and returns infinity on overflow, hence the
            // finite test beside the one for no number at all.
            double v = strtod(text.c_str() + at, &end);
            if (end == text.c_str() + at || !std::isfinite(v))
                return false;
            at = (size_t)(end - text.c_str());
            // Components read before a failure stay in out, so its contents count only after a
            // true return.
            out->push_back(v);
        }
        return Take(">");
    }
    // "name { count <v>, ... <v> }": the count equal to the vectors, commas
    // between them and none after the last.
    bool Block(const std::string& name, int n, std::vector<double>* values, long* count)
    {
        if (!Take(name) || !Take("{") || !Int(count) || *count < 0)
            return false;
        for (long i = 0; i < *count; ++i) {
            if (!Vector(n, values))
                return false;
            // With a count of 3, commas must follow vectors 0 and 1. A comma or a fourth vector
            // after the last one makes the closing Take fail, so a count that is too small is
            // caught as well as one that is too large.
            if (i + 1 < *count && !Take(","))
                return false;
        }
        return Take("}");
    }
};

const std::regex Identifier("[A-Za-z_][A-Za-z0-9_]*");

TEST_F(Ravorireve, ExportParses)
{
    std::string text = Export();
    ASSERT_FALSE(text.empty());
    // Braces balanced, never closing more than opened.
    int depth = 0;
    // The final sum alone would pass "}{", which goes to -1 and back to 0; the check inside the
    // loop stops at the first step.
    for (char c : text) {
        depth += c == '{';
        depth -= c == '}';
        ASSERT_GE(depth, 0);
    }
    EXPECT_EQ(depth, 0);

    std::set<std::string> declared, meshes;
    // The name is captured as anything up to the space, so that a malformed one is found and
    // reported by the Identifier check instead of being skipped by the search.
    std::regex declaration("#declare ([^ ]*) = ");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), declaration); it != std::sregex_iterator(); ++it) {
        std::string name = (*it)[1];
        EXPECT_TRUE(std::regex_match(name, Identifier)) << name;
        EXPECT_TRUE(declared.insert(name).second) << "declared twice: " << name;
        // Offset of the first character after " = ", where the declared value begins. Values other
        // than mesh2 get only the name checks.
        size_t body = (size_t)it->position(0) + (size_t)it->length(0);
        if (text.compare(body, 5, "mesh2") != 0)
            continue;
        meshes.insert(name);
        Reader r{text, body};
        ASSERT_TRUE(r.Take("mesh2") && r.Take("{")) << name;
        // Positions, normals and texture coordinates all pile up in v and are not looked at again:
        // Block has already checked them, and only the three counts are compared.
        std::vector<double> v;
        long vertices, normals, uvs, faces;
        ASSERT_TRUE(r.Block("vertex_vectors", 3, &v, &vertices)) << name;
        ASSERT_TRUE(r.Block("normal_vectors", 3, &v, &normals)) << name;
        ASSERT_TRUE(r.Block("uv_vectors", 2, &v, &uvs)) << name;
        std::vector<double> indices;
        ASSERT_TRUE(r.Block("face_indices", 3, &indices, &faces)) << name;
        EXPECT_TRUE(r.Take("}")) << name;
        EXPECT_GT(vertices, 0) << name;
        EXPECT_EQ(normals, vertices) << name;
        EXPECT_EQ(uvs, vertices) << name;
        // Indices come through Vector as doubles, so being whole must be tested too. With 4
        // vertices, 0 to 3 pass, while 4 and 1.5 fail.
        for (double i : indices)
            EXPECT_TRUE(i >= 0 && i < (double)vertices && i == std::floor(i)) << name << " index " << i;
    }
    for (const char* name : {"statues", "billboards", "ground"})
        EXPECT_EQ(declared.count(name), 1u) << name;
    EXPECT_GE(meshes.size(), 3u);

    // Every statue object names a declared mesh; one object per statue with a model.
    size_t start = text.find("#declare statues = union {\n"), end = text.find("#declare billboards");
    ASSERT_NE(start, std::string::npos);
    std::string statues = text.substr(start, end - start);
    std::regex object("\tobject \\{\n\t\t([^\n]*)\n");
    int objects = 0;
    for (auto it = std::sregex_iterator(statues.begin(), statues.end(), object); it != std::sregex_iterator(); ++it) {
        EXPECT_EQ(meshes.count((*it)[1]), 1u) << (*it)[1];
        objects++;
    }
    int withModel = 0;
    // Counts from statue 0, so those before FirstTrackStatue are expected in the export as well.
    for (int i = 0; i < Statues.count; ++i)
        withModel += StatueAt(i)->model != nullptr;
    EXPECT_EQ(objects, withModel);
    EXPECT_GT(objects, 20);

    // Every number in the file is finite; the billboards call well-formed macros.
    std::regex vector("<([^<>]*)>");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), vector); it != std::sregex_iterator(); ++it) {
        std::stringstream parts((*it)[1]);
        for (std::string part; std::getline(parts, part, ',');) {
            char* stop;
            // An empty component, as in "<1,,2>", leaves stop at the start of the part and fails.
            double value = strtod(part.c_str(), &stop);
            EXPECT_TRUE(stop != part.c_str() && std::isfinite(value)) << part;
        }
    }
    // The empty parentheses tell a macro call from a statue's object, which names a mesh.
    std::regex call("object \\{\n\t([^\n(]*)\\(\\)\n");
    int calls = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it, ++calls)
        EXPECT_TRUE(std::regex_match((*it)[1].str(), Identifier)) << (*it)[1];
    EXPECT_GT(calls, 10);
}

// The scene around the export: a camera looking at the first statue with a
// model, a light, a plain post for every billboard macro.
std::string Scene(const std::string& exported, const float at[3])
{
    // A set, since many billboards may call one macro and each needs a single definition.
    std::set<std::string> macros;
    std::regex call("object \\{\n\t([^\n(]*)\\(\\)\n");
    for (auto it = std::sregex_iterator(exported.begin(), exported.end(), call); it != std::sregex_iterator(); ++it)
        macros.insert((*it)[1]);
    char camera[256];
    // The camera stands off by (40, 30, 40): a statue at (100, 5, 200) is seen from (140, 35,
    // 240).
    snprintf(camera, sizeof camera, "camera { location <%f,%f,%f> look_at <%f,%f,%f> angle 60 }\n", at[0] + 40,
             at[1] + 30, at[2] + 40, at[0], at[1], at[2]);
    std::string scene = "#version 3.7;\nglobal_settings { assumed_gamma 1.0 }\n";
    scene += camera;
    scene += "light_source { <2000, 4000, 1000> color rgb <1,1,1> }\n";
    scene += "background { color rgb <0.5,0.7,1> }\n";
    for (const std::string& m : macros)
        scene += "#macro " + m + "() cylinder { <0,0,0>, <0,6,0>, 0.5 pigment { rgb <0.1,0.5,0.1> } } #end\n";
    // The macros must come before this line because track.pov calls them while it is being parsed,
    // and the objects after it because they use names it declares.
    scene += "#include \"track.pov\"\n";
    scene += "object { ground pigment { rgb <0.55,0.42,0.28> } }\n";
    scene += "object { statues }\nobject { billboards }\n";
    return scene;
}

TEST_F(Ravorireve, ExportRendersInPovRay)
{
    std::string exported = Export();
    std::filesystem::path scene = dir.path / "scene";
    std::filesystem::create_directories(scene);
    WriteWholeFile((scene / "track.pov").string(), exported);
    std::string ground = DataBytes("@ravorireve/terrain.png");
    ASSERT_FALSE(ground.empty());
    WriteWholeFile((scene / "terrain.png").string(), ground);
    // The pictures the statues name, out of the game data.
    std::regex image("image_map \\{ (png|ppm) \"([^\"]*)\"\\}");
    std::set<std::string> copied;
    for (auto it = std::sregex_iterator(exported.begin(), exported.end(), image); it != std::sregex_iterator(); ++it) {
        std::string name = (*it)[2];
        // Statues may share a picture; only its first mention is copied.
        if (!copied.insert(name).second)
            continue;
        std::string bytes = DataBytes("@" + name);
        ASSERT_FALSE(bytes.empty()) << name;
        // The relative path is kept, so that the name in image_map resolves from the scene folder:
        // "a/b.png" is read as "@a/b.png" and written to a/b.png there.
        std::filesystem::create_directories((scene / name).parent_path());
        WriteWholeFile((scene / name).string(), bytes);
    }
    EXPECT_GE(copied.size(), 2u);
    const Statue* first = nullptr;
    // Passes over the statues below FirstTrackStatue and stops at the first one with a model,
    // which the camera then looks at.
    for (int i = FirstTrackStatue; i < Statues.count && !first; ++i)
        if (StatueAt(i)->model)
            first = StatueAt(i);
    ASSERT_NE(first, nullptr);
    const float at[3] = {first->x, first->y, first->z};
    WriteWholeFile((scene / "scene.pov").string(), Scene(exported, at));

    // Running inside the scene folder lets the relative file names resolve. -D turns the preview
    // window off, +FN asks for PNG, and both output streams go to the log that the checks below
    // print.
    std::string command = "cd '" + scene.string() +
                          "' && povray -D +W640 +H480 +Iscene.pov +Orender.png +FN > povray.log 2>&1";
    // system returns a wait status, not an exit code, so it is unpacked with the W macros; a shell
    // that can't find povray exits with 127 and fails the second check.
    int status = system(command.c_str());
    std::string log = ReadWholeFile((scene / "povray.log").string());
    ASSERT_TRUE(WIFEXITED(status)) << log;
    EXPECT_EQ(WEXITSTATUS(status), 0) << log;
    EXPECT_EQ(log.find("Parse Error"), std::string::npos) << log;

    std::filesystem::path kept = TRELMO_BINARY_DIR "/test-output";
    std::filesystem::create_directories(kept);
    // Copied before the pixel checks, so the picture can be inspected when they fail. Without
    // overwrite_existing a second run would end in an error here.
    std::filesystem::copy_file(scene / "render.png", kept / "editor_track_pov.png",
                               std::filesystem::copy_options::overwrite_existing);
    uint8_t* pixels = nullptr;
    int width = 0, height = 0, channels = 0;
    ASSERT_EQ(PngRead((scene / "render.png").c_str(), &pixels, &width, &height, &channels, nullptr), 1);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    // Sky, ground and the statues' pictures: far more than a few flat colours.
    std::set<int> colours;
    for (int i = 0; i < width * height; ++i) {
        const uint8_t* p = pixels + (size_t)i * (size_t)channels;
        // Packs the first three channels into one int, so (1, 2, 3) becomes 0x010203; a fourth
        // channel, if present, is ignored.
        colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
    }
    free(pixels);
    EXPECT_GT(colours.size(), 200u);
}

} // namespace
