/*
 * Writes short lighting files into a temporary folder, reads them with LightingRead and checks
 * what that leaves in the global Lighting, in the LensFlares list and on the console. Every read
 * starts again from the defaults, so a file only has to name what it changes; the fog colour alone
 * outlives a read that sets no fog. Lines take effect in order, and an unknown keyword or too many
 * flare groups ends the read with the earlier lines kept. All but the last test run without a
 * window; that one opens a GL context to check sky textures and fog state.
 */
#include "track/lighting.h"

#include "common/console.h"
#include "common/program_values.h"
#include "media/gl_caps.h"
#include "media/scene_values.h"
#include "media/texture.h"
#include "platform/vosk_window.h"
#include "tests/support/console_watch.h"
#include "tests/support/gl/context_caches.h"
#include "tests/support/search_folders.h"
#include "tests/support/temp_dir.h"
#include "tools/lighting_writer.h"
#include "tests/support/display_missing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Search folders with nothing in them, unless a test puts files there.
struct LightingFiles {
    // Must be declared before search, which builds its folder names from it. It is also destroyed
    // after search, so the folders outlast their use.
    TempDir dir;
    TestSearchFolders search{dir / "user", (dir / "data").c_str()};
    // Always writes to the same name, so a second call replaces the first text. The console
    // messages quote that name, 'lighting'.
    std::string Write(const std::string& text)
    {
        WriteWholeFile(dir / "lighting", text);
        return dir / "lighting";
    }
};

// Compares the first three floats only, so it also takes the four-part fog colour. The tolerance
// covers the rounding left by normalising a direction.
void ExpectVector(const float* v, float x, float y, float z)
{
    EXPECT_NEAR(v[0], x, 1e-6);
    EXPECT_NEAR(v[1], y, 1e-6);
    EXPECT_NEAR(v[2], z, 1e-6);
}

// Does no range check: i must be below LensFlares.count, so assert the count before calling it.
const LensFlare& Flare(int i) { return *(const LensFlare*)DynArrayAt(&LensFlares, i); }

// Counts lines, not occurrences, and sees every line still in the ring, including those of earlier
// reads. A test that expects an exact number needs a text of its own or a ConsoleClear before it.
int ConsoleLinesWith(const char* text)
{
    int found = 0;
    for (const auto& line : ConsoleRing.lines)
        found += strstr(line, text) != nullptr;
    return found;
}

TEST(Lighting, OnlyTheSunGivenTheRestDefaults)
{
    LightingFiles files;
    // The length of 2 is divided out, which leaves (0, 1, 0).
    LightingRead(files.Write("sun_vector [ 0 2 0 ]\n").c_str());
    ExpectVector(Lighting.sunVector, 0, 1, 0);
    ExpectVector(Lighting.sunColour, 1, 1, 1);
    ExpectVector(Lighting.ambient, 0.5f, 0.5f, 0.5f);
    ExpectVector(Lighting.globalAmbient, 0.2f, 0.2f, 0.2f);
    EXPECT_EQ(Lighting.fogDensity, 0.0f);
    EXPECT_EQ(LensFlares.count, 0);
}

TEST(Lighting, EveryKeywordAndTheLineRules)
{
    LightingFiles files;
    // Covers blank lines, lines of blanks only, leading blanks, a tab after the keyword, brackets
    // with no space inside and a CR before the line end. The sun (3, 0, 4) has length 5 and
    // becomes (0.6, 0, 0.8).
    LightingRead(files.Write("\n"
                             "   \t \n"
                             "  sun_vector\t[ 3 0 4 ]\n"
                             "sun_color [ 0.9 0.8 0.7 ]\n"
                             "ambient [0.1 0.2 0.3]\n"
                             "global_ambient [ 0.3 0.3 0.3 ]\r\n"
                             "fog [ 0.6 0.7 0.8 ] 0.002\n")
                     .c_str());
    ExpectVector(Lighting.sunVector, 0.6f, 0, 0.8f);
    ExpectVector(Lighting.sunColour, 0.9f, 0.8f, 0.7f);
    ExpectVector(Lighting.ambient, 0.1f, 0.2f, 0.3f);
    ExpectVector(Lighting.globalAmbient, 0.3f, 0.3f, 0.3f);
    ExpectVector(Lighting.fogColour, 0.6f, 0.7f, 0.8f);
    // The file gives three colour parts; the fourth is always 1.
    EXPECT_FLOAT_EQ(Lighting.fogColour[3], 1.0f);
    EXPECT_FLOAT_EQ(Lighting.fogDensity, 0.002f);
}

// Values that do not parse leave what they would have set.
TEST(Lighting, PartialValues)
{
    LightingFiles files;
    // Numbers are stored one by one as they parse: the x stops the sun's colour after 0.5 and
    // 0.25, and blue keeps its default of 1. The fog line has no density, so fog stays off.
    LightingRead(files.Write("sun_color [ 0.5 0.25 x ]\n"
                             "fog [ 0.1 0.1 0.1 ]\n"
                             "ambient nothing\n")
                     .c_str());
    ExpectVector(Lighting.sunColour, 0.5f, 0.25f, 1);
    EXPECT_EQ(Lighting.fogDensity, 0.0f);
    ExpectVector(Lighting.ambient, 0.5f, 0.5f, 0.5f);
}

TEST(Lighting, SunOfZeroLengthKeepsTheDefaultDirection)
{
    LightingFiles files;
    LightingRead(files.Write("sun_vector [ 0 0 0 ]\n").c_str());
    // One over the square root of three: the default sun is (1, 1, 1) at unit length. A zero
    // vector has no direction to normalise, so the default stays in place.
    float d = 0.57735026f;
    ExpectVector(Lighting.sunVector, d, d, d);
}

// A track without the file keeps the defaults and turns the last track's fog off.
TEST(Lighting, MissingFile)
{
    LightingFiles files;
    // Every value here differs from its default, so the second read can only pass by resetting
    // them.
    LightingRead(files.Write("sun_vector [ 0 0 1 ]\nsun_color [ 0 0 0 ]\nfog [ 0.2 0.3 0.4 ] 0.5\n"
                             "flare_element [ 0 1 ] [ 1 1 1 ] 1 @flare.png\nflare_vector [ 0 1 0 ]\n")
                     .c_str());
    // Proves that the first read did add a flare; without this the zero further down would mean
    // little.
    EXPECT_EQ(LensFlares.count, 1);
    LightingRead((files.dir / "missing").c_str());
    float d = 0.57735026f;
    ExpectVector(Lighting.sunVector, d, d, d);
    ExpectVector(Lighting.sunColour, 1, 1, 1);
    EXPECT_EQ(Lighting.fogDensity, 0.0f);
    ExpectVector(Lighting.fogColour, 0.2f, 0.3f, 0.4f);  // kept, as no fog shows
    EXPECT_EQ(LensFlares.count, 0);
    for (unsigned face : Lighting.sky)
        EXPECT_EQ(face, 0u);
    EXPECT_EQ(Lighting.skyEnvironment, 0u);
}

TEST(Lighting, FlareGroups)
{
    LightingFiles files;
    std::string text;
    // Nine elements for a group that holds eight. Element e has offset 0.e and size e + 1, so the
    // last one kept, index 7, shows 0.7 and 8; the ninth is dropped and overwrites nothing.
    for (int e = 0; e < 9; ++e)
        text += "flare_element [ 0." + std::to_string(e) + " -1 ] [ 1 0.5 0.25 ] " + std::to_string(e + 1) +
                " @flare.png\n";
    text += "flare_element [ 1 2 ] [ 1 1 1 ] 7\n";  // no texture name: ignored
    // A flare_point or flare_vector line closes the group: it takes the elements gathered since
    // the last such line and adds one flare.
    text += "flare_point [ 10 20 30 ]\n";
    text += "flare_element [ 0.5 0.5 ] [ 0 1 0 ] 2 @glow.png\n";
    text += "flare_vector [ 0 1 0 ]\n";
    // With no closing line after it, this element never becomes a flare, and the count stays at 2.
    text += "flare_element [ 9 9 ] [ 9 9 9 ] 9 @late.png\n";  // closed by nothing
    LightingRead(files.Write(text).c_str());
    ASSERT_EQ(LensFlares.count, 2);
    const LensFlare& first = Flare(0);
    EXPECT_EQ(first.kind, 0);
    ExpectVector(first.position, 10, 20, 30);
    EXPECT_EQ(first.elementCount, 8);
    EXPECT_FLOAT_EQ(first.offsets[7][0], 0.7f);
    EXPECT_FLOAT_EQ(first.offsets[7][1], -1.0f);
    ExpectVector(first.colours[3], 1, 0.5f, 0.25f);
    EXPECT_FLOAT_EQ(first.sizes[7], 8.0f);
    EXPECT_EQ(first.visibility, 0.0f);
    const LensFlare& second = Flare(1);
    EXPECT_EQ(second.kind, 1);
    EXPECT_EQ(second.elementCount, 1);
    ExpectVector(second.colours[0], 0, 1, 0);
    // The first group filled this element with (1, 0.5, 0.25), so finding white here shows that
    // gathering starts clean after each group.
    ExpectVector(second.colours[1], 1, 1, 1);  // unused elements keep their defaults
    EXPECT_FLOAT_EQ(second.sizes[1], 1.0f);
}

// A flare group past the bound ends the read like an unknown keyword; at
// the bound every group and the lines after them are taken.
TEST(Lighting, FlareGroupsPastTheBound)
{
    struct Case {
        int groups;
        int kept;
        float ambient;
        int said;
    };
    // At 256 groups the ambient line after them is read and gives 0.25. At 257 the extra group
    // ends the read, so ambient stays at its default of 0.5 and one warning is printed.
    const Case cases[] = {{LensFlareMax, LensFlareMax, 0.25f, 0}, {LensFlareMax + 1, LensFlareMax, 0.5f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.groups);
        LightingFiles files;
        std::string text;
        // A group with no elements still adds a flare and counts towards the bound.
        for (int i = 0; i < c.groups; ++i)
            text += "flare_vector [ 0 1 0 ]\n";
        LightingRead(files.Write(text + "ambient [ 0.25 0.25 0.25 ]\n").c_str());
        EXPECT_EQ(LensFlares.count, c.kept);
        ExpectVector(Lighting.ambient, c.ambient, c.ambient, c.ambient);
        EXPECT_EQ(ConsoleLinesWith("Warning: 'lighting' holds more than 256 lens flares; the rest is not read"), c.said);
        // The ring outlives the fixture, so the warning would otherwise be counted again by a
        // later check.
        ConsoleClear();
    }
}

// Only a face's last sky line is opened, after the read: a file of sky
// lines opens no file per line.
TEST(Lighting, SkyLinesOpenOnlyEachFacesLastName)
{
    LightingFiles files;
    std::string text;
    // Names run from 0 to 49 for two different faces, so a read that opened each line's picture
    // would report 100 failures.
    for (int i = 0; i < 50; ++i)
        text += "sky_n @north" + std::to_string(i) + ".png\nsky_env @env" + std::to_string(i) + ".png\n";
    // At this level a texture that cannot be opened is reported on the console. The search folders
    // are empty, so each attempt leaves a line, and counting lines counts attempts.
    DebugLevel = 1;
    LightingRead(files.Write(text).c_str());
    DebugLevel = 0;
    // The text stops before the number and so matches any of the 50 names. Together with the next
    // check it shows that the single attempt was for the last one.
    EXPECT_EQ(ConsoleLinesWith("Can't open texture \"@north"), 1);
    EXPECT_EQ(ConsoleLinesWith("Can't open texture \"@north49.png\""), 1);
    EXPECT_EQ(ConsoleLinesWith("Can't open texture \"@env"), 1);
    EXPECT_EQ(Lighting.sky[0], 0u);
}

TEST(Lighting, UnknownKeywordStopsTheRead)
{
    LightingFiles files;
    // One line stands before the unknown keyword and one after it: the sun is kept, not rolled
    // back, and the ambient line is never reached.
    LightingRead(files.Write("sun_vector [ 0 0 3 ]\nsky_x @sky.ppm\nambient [ 0.1 0.1 0.1 ]\n").c_str());
    EXPECT_EQ(ConsoleLinesWith("Error reading lighting: Unknown identifier 'sky_x'"), 1);
    ExpectVector(Lighting.sunVector, 0, 0, 1);
    ExpectVector(Lighting.ambient, 0.5f, 0.5f, 0.5f);
}

TEST(Lighting, WriterTextReadsBack)
{
    LightingFiles files;
    LightingContent content;
    // Not of unit length on purpose: (0, 3, 4) comes back as (0, 0.6, 0.8).
    content.sunVector = {0, 3, 4};
    content.sunColour = {1, 0.9f, 0.8f};
    content.ambient = {0.4f, 0.4f, 0.45f};
    content.globalAmbient = {0.25f, 0.25f, 0.3f};
    content.fogColour[0] = 0.7f, content.fogColour[1] = 0.75f, content.fogColour[2] = 0.8f;
    content.fogDensity = 0.0015f;
    LightingFlareGroup sun;
    // A group that is not a point is written as a direction and reads back as kind 1.
    sun.point = false;
    sun.where = {0, 3, 4};
    sun.elements = {{{0, 1}, {1, 1, 0.9f}, 3, "@flare.png"}, {{0.1f, -0.5f}, {0.5f, 0.5f, 1}, 1.5f, "@ring.png"}};
    content.flares = {sun};
    // Has to exist before the read, so that the messages printed during it are seen.
    ConsoleWatch watch;
    LightingRead(files.Write(LightingText(content)).c_str());
    ExpectVector(Lighting.sunVector, 0, 0.6f, 0.8f);
    ExpectVector(Lighting.sunColour, 1, 0.9f, 0.8f);
    ExpectVector(Lighting.ambient, 0.4f, 0.4f, 0.45f);
    ExpectVector(Lighting.globalAmbient, 0.25f, 0.25f, 0.3f);
    ExpectVector(Lighting.fogColour, 0.7f, 0.75f, 0.8f);
    EXPECT_FLOAT_EQ(Lighting.fogDensity, 0.0015f);
    ASSERT_EQ(LensFlares.count, 1);
    EXPECT_EQ(Flare(0).kind, 1);
    EXPECT_EQ(Flare(0).elementCount, 2);
    EXPECT_FLOAT_EQ(Flare(0).offsets[1][1], -0.5f);
    EXPECT_FLOAT_EQ(Flare(0).sizes[1], 1.5f);
    // Looks only for parse errors. The flare pictures are not in the search folders, so other
    // messages are no sign of bad text from the writer.
    for (const std::string& line : watch.Lines())
        EXPECT_EQ(line.find("Error reading lighting"), std::string::npos) << line;
}

// With a GL context: the sky faces a file leaves unset get the defaults,
// and GL's fog follows the file.
TEST(Lighting, SkyTexturesAndFogInGl)
{
    const char* display = getenv("DISPLAY");
    if (!display || !*display)
        return DisplayMissing("no display");
    LightingFiles files;
    setenv("ZQ_HOME", TRELMO_BINARY_DIR "/bin", 1);
    // The context must exist before GlCapsProbe and before the read, which makes textures and sets
    // GL's fog.
    VoskWindow* window = VoskGlOpen("lighting", 64, 64, VoskOpenFixedSize | 32, 0, 24, 0, 0);
    ASSERT_NE(window, nullptr);
    GlCapsProbe();
    // A sky name runs to the end of its line, blanks included, without a CR.
    std::filesystem::create_directories(files.dir / "user/Trelmo");
    // A complete picture: 2 * 2 pixels of 3 bytes each is the 12 bytes that follow the header.
    // Their value does not matter, as only the texture's name is checked.
    WriteWholeFile(files.dir / "user/Trelmo/sky two.ppm", std::string("P6\n2 2\n255\n") + std::string(12, 'x'));
    LightingRead(files.Write("sky_n @startgate.ppm\nsky_e @sky two.ppm\r\nfog [ 0.5 0.6 0.7 ] 0.01\n").c_str());
    EXPECT_STREQ(TextureName(Lighting.sky[0]), "@startgate.ppm");
    EXPECT_STREQ(TextureName(Lighting.sky[1]), "@sky two.ppm");
    // The first two are null because the file names those faces itself; the loop starts at 2.
    const char* defaults[5] = {nullptr, nullptr, "@sky-s.ppm", "@sky-w.ppm", "@sky-u.ppm"};
    for (int face = 2; face < 5; ++face) {
        ASSERT_NE(Lighting.sky[face], 0u) << face;
        EXPECT_STREQ(TextureName(Lighting.sky[face]), defaults[face]);
    }
    ASSERT_NE(Lighting.skyEnvironment, 0u);
    EXPECT_STREQ(TextureName(Lighting.skyEnvironment), "@sky-env.ppm");
    // Starts at a value no fog density can have, so a query that wrote nothing would fail the
    // check.
    float density = -1, colour[4] = {};
    GLint mode = 0;
    glGetFloatv(GL_FOG_DENSITY, &density);
    glGetFloatv(GL_FOG_COLOR, colour);
    glGetIntegerv(GL_FOG_MODE, &mode);
    EXPECT_FLOAT_EQ(density, 0.01f);
    EXPECT_NEAR(colour[2], 0.7f, 1e-6);
    EXPECT_EQ(mode, GL_EXP2);
    // The next track has no file: no fog left over from this one.
    LightingRead((files.dir / "missing").c_str());
    glGetFloatv(GL_FOG_DENSITY, &density);
    EXPECT_EQ(density, 0.0f);
    // Textures and other cached GL objects have to be freed while their context is still there, so
    // this comes before the window is closed.
    ContextCachesFree();
    VoskGlClose(window);
}

} // namespace
