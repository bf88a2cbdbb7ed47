/*
 * Loads and creates textures in a real GL context and reads them back, so sizes, texels, filters
 * and wrap modes are judged by what GL holds. Small image and animation files are written into a
 * temporary folder, requested by name, and checked against the level sizes, the byte counter and
 * the console ring. The loader keeps an entry per name, so a second request returns the earlier
 * texture whatever the settings are by then; cases that need a new load use a new file name. The
 * texture table, detail level, compression policy and debug level are globals, so the order of
 * assignments and loads within a test matters.
 */
#include "tests/media/gl/gl_fixture.h"

#include "common/console.h"
#include "media/image.h"
#include "media/texture.h"
#include "media/texture_values.h"
#include "tests/media/png_fixture.h"
#include "tests/support/process_state.h"
#include "tests/support/temp_dir.h"

#include <cstring>
#include <string>

namespace {

// The newest line sits one slot before head. Adding ConsoleRingLines - 1 rather than subtracting 1
// keeps the index from going negative: with head at 0 it gives the last slot.
std::string LastConsoleLine()
{
    return ConsoleRing.lines[(ConsoleRing.head + ConsoleRingLines - 1) % ConsoleRingLines];
}

// Counts whole-line matches, not substrings, among the lines the ring still holds, so a line that
// has been overwritten no longer counts.
int ConsoleCount(const std::string& text)
{
    int count = 0;
    for (const auto& line : ConsoleRing.lines)
        count += text == line;
    return count;
}

// A P6 file of the given size whose pixel (x, y) is (x, y, 77).
void WritePpm(const std::string& path, int w, int h)
{
    std::string bytes = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    // Coordinates above 255 wrap to fit a byte: column 299 is stored as 43. Expected values for
    // wide pictures need the same mask.
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            bytes += {(char)(x & 255), (char)(y & 255), (char)77};
    WriteWholeFile(path, bytes);
}

// Writes a plain grey picture of three bytes a pixel. The assertion is fatal only to this helper:
// on failure it returns here and the calling test goes on.
void WritePng(const std::string& path, int w, int h, std::vector<std::string> after = {})
{
    PngPicture picture;
    picture.width = w;
    picture.height = h;
    picture.rows.assign((size_t)w * h * 3, 90);
    picture.textAfter = after;
    ASSERT_TRUE(PngFixture(path, picture));
}

TEST(TextureGl, LevelsComeFromTheirPlacesInTheChain)
{
    OPEN_GL_OR_SKIP(gl);
    // 8 x 2 RGB: levels 8 x 2, 4 x 1, 2 x 1, 1 x 1, each its own grey.
    std::vector<uint8_t> chain((size_t)MipChainPixels(8, 2) * 3);
    // Offsets are in pixels, hence the factor 3 below: 16, then 16 + 4, 20 + 2 and 22 + 1. The
    // fifth entry is the end of the chain, so the last level's length is also a difference of
    // neighbours.
    const int offsets[5] = {0, 16, 20, 22, 23}, greys[4] = {10, 60, 110, 160};
    for (int level = 0; level < 4; level++)
        memset(&chain[offsets[level] * 3], greys[level], (offsets[level + 1] - offsets[level]) * 3);
    // The counter runs on across loads, so only its growth is compared: 23 pixels of 3 bytes are
    // 69.
    int64_t before = TextureTable.byteCounter;
    TextureId texture = TextureCreate(chain.data(), 8, 2, 3, 0);
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(TextureTable.byteCounter - before, 23 * 3);
    // The fifth entry expects a size of 0 x 0: nothing may be uploaded below the 1 x 1 level.
    const GlLevel expected[5] = {{8, 2}, {4, 1}, {2, 1}, {1, 1}, {0, 0}};
    for (int level = 0; level < 5; level++) {
        GlLevel got = GlTextureLevel(texture, level);
        EXPECT_EQ(got.width, expected[level].width) << level;
        EXPECT_EQ(got.height, expected[level].height) << level;
        if (level < 4) {
            EXPECT_EQ(GlTextureBytes(texture, level)[0], greys[level]) << level;
        }
    }
    // The parameter queries below read whichever texture is bound, so this one has to be bound
    // first.
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint value;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR_MIPMAP_NEAREST);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
    EXPECT_EQ(value, GL_CLAMP_TO_EDGE);
    GLfloat border[4];
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    EXPECT_FLOAT_EQ(border[0], 0);
    glDeleteTextures(1, &texture);

    // Base level only, repeating: one level, linear filtering.
    std::vector<uint8_t> white(5 * 3 * 3, 255);
    texture = TextureCreate(white.data(), 5, 3, 3, TextureRepeatS | TextureRepeatT | TextureBaseOnly);
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(GlTextureLevel(texture, 0).width, 5);
    EXPECT_EQ(GlTextureLevel(texture, 1).width, 0);
    // Pixel 14 is the last of the 15, and the read-back has four bytes a pixel. A source row is 15
    // bytes, while GL's default row alignment of 4 would step 16 bytes a row.
    EXPECT_EQ(GlTextureBytes(texture, 0)[14 * 4], 255);  // odd RGB rows are packed
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
    EXPECT_EQ(value, GL_REPEAT);
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    EXPECT_EQ(std::vector<float>(border, border + 4), (std::vector<float>{1, 1, 1, 0}));
    glDeleteTextures(1, &texture);

    // A side below 1 is never uploaded.
    EXPECT_EQ(TextureCreate(white.data(), 0, 3, 3, 0), 0u);
    EXPECT_EQ(TextureCreate(white.data(), 3, -1, 3, 0), 0u);
    EXPECT_EQ(TextureCreateDetail(white.data(), 0, 0, 3, 0, 0), 0u);
}

TEST(TextureGl, DetailReductionAndResampling)
{
    OPEN_GL_OR_SKIP(gl);
    TempDir dir;
    WritePng(dir / "square.png", 512, 512);
    WritePng(dir / "wide.png", 1024, 256);
    WritePpm(dir / "odd.ppm", 300, 200);
    WritePpm(dir / "odd2.ppm", 300, 200);
    // Detail is the number of halvings asked for, but the wide picture asks for 4 and gets one.
    // Odd sizes are halved first and then brought to powers of two: 300 x 200 becomes 150 x 100,
    // then 256 x 128. The two odd files have the same content but need separate names, or the
    // second request would return the first one's texture.
    const struct {
        std::string name;
        int detail, width, height;
    } cases[] = {
        {dir / "square.png", 1, 256, 256},
        {dir / "wide.png", 4, 512, 128},
        {dir / "odd.ppm", 0, 512, 256},
        {dir / "odd2.ppm", 1, 256, 128},
    };
    ScopedValue detail(TextureDetailLevels);
    for (const auto& c : cases) {
        TextureDetailLevels = c.detail;
        TextureId texture = TextureLoad(c.name.c_str());
        ASSERT_NE(texture, 0u) << c.name;
        GlLevel level = GlTextureLevel(texture, 0);
        EXPECT_EQ(level.width, c.width) << c.name;
        EXPECT_EQ(level.height, c.height) << c.name;
    }
    // The odd2.ppm case ran last, so its warning is the newest line.
    EXPECT_EQ(LastConsoleLine(), "Warning: Non power of 2 texture '" + (dir / "odd2.ppm") + "'");
    // Resampled nearest: texel x of 512 came from source x * 300 / 512.
    TextureId odd = TextureLoad((dir / "odd.ppm").c_str());
    // The detail level is still 1 from the last case, yet the entry made at detail 0 comes back.
    // The base is therefore 512 wide, as the indices below assume.
    std::vector<uint8_t> base = GlTextureBytes(odd, 0);
    // Worked out for column 511: 511 * 300 / 512 is 299, stored as 43. Row 100 comes from source
    // row 100 * 200 / 256, which is 78.
    EXPECT_EQ(base[(100 * 512 + 511) * 4], (511 * 300 / 512) & 255);
    EXPECT_EQ(base[(100 * 512 + 511) * 4 + 1], 100 * 200 / 256);
}

TEST(TextureGl, FullResolutionPrefixAndCaseMismatch)
{
    OPEN_GL_OR_SKIP(gl);
    TempDir dir;
    WritePng(dir / "a.png", 256, 256);
    WritePng(dir / "b.png", 256, 256);
    // One level of reduction takes 256 to 128, so the width tells which of two requests made the
    // shared entry.
    ScopedValue detail(TextureDetailLevels, 1);
    // "!" first: both requests share the full-resolution entry.
    TextureId full = TextureLoad(("!" + (dir / "a.png")).c_str());
    EXPECT_EQ(TextureLoad((dir / "a.png").c_str()), full);
    EXPECT_EQ(GlTextureLevel(full, 0).width, 256);
    // The plain name first: both get the reduced texture.
    TextureId reduced = TextureLoad((dir / "b.png").c_str());
    EXPECT_EQ(TextureLoad(("!" + (dir / "b.png")).c_str()), reduced);
    EXPECT_EQ(GlTextureLevel(reduced, 0).width, 128);
    EXPECT_EQ(TextureName(reduced), dir / "b.png");

    // Another case finds the earlier entry, with a warning each time.
    std::string upper = dir / "A.PNG";
    // Only a.png was written, so getting the same id shows that the upper-case name was matched to
    // the existing entry.
    EXPECT_EQ(TextureLoad(upper.c_str()), full);
    EXPECT_EQ(TextureLoad(upper.c_str()), full);
    EXPECT_EQ(ConsoleCount("Warning: case mismatch on '" + upper + "'"), 2);

    // Missing files are silent unless debugging.
    ConsolePrint("-");
    EXPECT_EQ(TextureLoad((dir / "none.png").c_str()), 0u);
    // The marker is still the newest line, so the failed load printed nothing.
    EXPECT_EQ(LastConsoleLine(), "-");
    DebugLevel = 1;
    EXPECT_EQ(TextureLoad((dir / "none.png").c_str()), 0u);
    EXPECT_EQ(LastConsoleLine(), "Can't open texture \"" + (dir / "none.png") + "\"");
    DebugLevel = 0;
    WriteWholeFile(dir / "empty.png", "");
    EXPECT_EQ(TextureLoad((dir / "empty.png").c_str()), 0u);
    // The third number of a P6 header is the maximum sample value, which must be above zero.
    WriteWholeFile(dir / "bad.ppm", "P6 1 1 0\nabc");
    EXPECT_EQ(TextureLoad((dir / "bad.ppm").c_str()), 0u);
}

// The bytes counted for a compressed texture are what the driver stored.
TEST(TextureGl, CompressionPolicy)
{
    OPEN_GL_OR_SKIP(gl);
    ASSERT_GT(GlCaps.majorVersion, 1);
    TempDir dir;
    // Policy 0 ignores the request in the .info file, 1 compresses only where that file asks, and
    // 2 compresses without being asked.
    const struct {
        const char* name;
        bool infoAsks;
        int policy;
        bool requested;
    } cases[] = {
        {"p0.png", true, 0, false}, {"p1.png", true, 1, true}, {"p1n.png", false, 1, false},
        {"p2.png", false, 2, true},
    };
    ScopedValue policy(TextureCompressPolicy);
    for (const auto& c : cases) {
        WritePng(dir / c.name, 64, 64);
        if (c.infoAsks)
            WriteWholeFile(dir / (std::string(c.name) + ".info"), "[compress]");
        // The policy and the .info file must both be in place before the load, since that is when
        // the texture is made and counted.
        TextureCompressPolicy = c.policy;
        int64_t before = TextureTable.byteCounter;
        TextureId texture = TextureLoad((dir / c.name).c_str());
        ASSERT_NE(texture, 0u);
        glBindTexture(GL_TEXTURE_2D, texture);
        GLint compressed = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED, &compressed);
        // Only the unrequested cases have a fixed outcome. A requested compression may still be
        // declined by the driver, so the branch below follows what GL reports.
        if (!c.requested) {
            EXPECT_FALSE(compressed) << c.name;
        }
        if (!compressed) {
            // Asked for or not, a texture the driver kept plain counts its plain bytes.
            EXPECT_EQ(TextureTable.byteCounter - before, MipChainPixels(64, 64) * 3) << c.name;
        } else {
            int total = 0;
            // 64 halves six times to reach 1, which makes seven levels, 0 to 6.
            for (int level = 0; level <= 6; level++) {
                GLint size = 0;
                glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &size);
                total += size;
            }
            EXPECT_EQ(TextureTable.byteCounter - before, total) << c.name;
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_STREQ(TextureInfoText(texture), c.infoAsks ? "[compress]" : "");
    }
}

// Builds one inline animation frame of four bytes a pixel. Only the first pixel gets a red value
// and full alpha, the rest stay zero, so the first byte read back identifies the frame.
std::string R7(int w, int h, uint8_t red)
{
    std::string frame = "R7 " + std::to_string(w) + " " + std::to_string(h) + "\n";
    std::string data((size_t)w * h * 4, '\0');
    data[0] = (char)red;
    data[3] = (char)255;
    return frame + data + "\n";
}

TEST(TextureGl, AnimatedTexturePlaysItsSteps)
{
    OPEN_GL_OR_SKIP(gl);
    TempDir dir;
    // Frames of red 10, 20, 30; steps 2 0 1; each shown 32 ticks, once.
    WriteWholeFile(dir / "flag-repeat.seq", "ANIM1\n3 3 32 0\n2 0 1\n" + R7(3, 2, 10) + R7(3, 2, 20) + R7(3, 2, 30));
    ConsolePrint("-");
    TextureId texture = TextureLoad((dir / "flag-repeat.seq").c_str());
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(LastConsoleLine(), "-");  // animations are not reported as odd sizes
    EXPECT_EQ(GlTextureLevel(texture, 0).width, 3);
    EXPECT_EQ(GlTextureLevel(texture, 1).width, 1);
    auto red = [&] { return (int)GlTextureBytes(texture, 0)[0]; };
    auto redLast = [&] { return (int)GlTextureBytes(texture, 1)[0]; };
    // Before any update the texture already shows the first step, which is frame 2, not frame 0.
    EXPECT_EQ(red(), 30);
    const struct {
        int time, red;
    } steps[] = {{0, 30}, {31, 30}, {32, 10}, {64, 20}, {96, 20}, {100000, 20}, {-5, 20}};
    // The step is the time divided by 32: 31 is still step 0 (frame 2, red 30), 32 is step 1
    // (frame 0, red 10) and 64 is step 2 (frame 1, red 20). From 96 on the single run is over and
    // the last step stays.
    for (const auto& s : steps) {
        AnimationsUpdate(s.time);
        EXPECT_EQ(red(), s.red) << s.time;
    }
    EXPECT_EQ(redLast(), 20);  // the smaller levels follow the frame too
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint wrap;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_REPEAT);
    // Stopped it stays; started again it plays from the start time.
    AnimationStop(texture);
    // If it were still running, time 40 would be step 1 and show red 10.
    AnimationsUpdate(40);
    EXPECT_EQ(red(), 20);
    AnimationStart(texture, 1000);
    AnimationsUpdate(1000);
    EXPECT_EQ(red(), 30);
    // Time counts from the new start: 1040 - 1000 is 40, which falls in step 1, frame 0.
    AnimationsUpdate(1040);
    EXPECT_EQ(red(), 10);
    AnimationStart(12345, 0);  // no animation: nothing happens
    AnimationStop(12345);

    // A damaged animation falls back to the PNG read, which fails.
    WriteWholeFile(dir / "bad.seq", "ANIM1\n1 1 0 0\n0\n" + R7(3, 2, 10));
    // The third header number, the ticks a step is shown, is 0 here, which makes the animation
    // invalid.
    EXPECT_EQ(TextureLoad((dir / "bad.seq").c_str()), 0u);
}

TEST(TextureGl, PurgeByGeneration)
{
    OPEN_GL_OR_SKIP(gl);
    TempDir dir;
    WritePng(dir / "hud.png", 16, 16);
    WritePng(dir / "track.png", 16, 16);
    WritePng(dir / "kept.png", 16, 16);
    WriteWholeFile(dir / "anim.seq", "ANIM1 1 1 8 1\n0\n" + R7(2, 2, 5));
    WritePpm(dir / "tile.ppm", 4, 4);
    TextureId hud = TextureLoad((dir / "hud.png").c_str());  // generation 0: kept for the run
    TextureTable.generation = 1;
    TextureId track = TextureLoad((dir / "track.png").c_str());
    TextureId kept = TextureLoad((dir / "kept.png").c_str());
    TextureId anim = TextureLoad((dir / "anim.seq").c_str());
    uint8_t* tile;
    int w, h;
    ASSERT_TRUE(ImageLoad((dir / "tile.ppm").c_str(), &tile, &w, &h));
    // A P6 file has no alpha, so the loader has filled it in as opaque.
    EXPECT_EQ(tile[3], 255);
    EXPECT_EQ(ImageName(tile), dir / "tile.ppm");
    uint8_t* again;
    ASSERT_TRUE(ImageLoad((dir / "tile.ppm").c_str(), &again, &w, &h));
    // The same pointer comes back: images are shared by name as textures are, and the caller
    // doesn't get a copy of its own.
    EXPECT_EQ(again, tile);
    ASSERT_EQ(TextureTable.animations.count, 1);

    // The next track asks again for one texture only.
    TextureTable.generation = 2;
    // Zeroed so that the counter shows only what this generation asks for: a 16 x 16 chain has 256
    // + 64 + 16 + 4 + 1 = 341 pixels, or 1023 bytes.
    TextureTable.byteCounter = 0;
    EXPECT_EQ(TextureLoad((dir / "kept.png").c_str()), kept);
    EXPECT_EQ(TextureTable.byteCounter, MipChainPixels(16, 16) * 3);  // re-stamped, counted again
    EXPECT_EQ(TextureLoad((dir / "hud.png").c_str()), hud);
    EXPECT_EQ(TextureTable.byteCounter, MipChainPixels(16, 16) * 3);  // generation 0 is never counted again
    DebugLevel = 1;
    // Drops entries whose generation is neither 0 nor the current one, so every texture to be kept
    // must be requested again before this call.
    TexturesPurge();
    DebugLevel = 0;
    EXPECT_TRUE(glIsTexture(hud));
    EXPECT_TRUE(glIsTexture(kept));
    // Checked before anything else is created, because GL may hand out a deleted id again.
    EXPECT_FALSE(glIsTexture(track));
    EXPECT_FALSE(glIsTexture(anim));
    EXPECT_EQ(TextureName(track), nullptr);
    // From the purge on, tile serves only as a lookup key; its pixels must not be read.
    EXPECT_EQ(ImageName(tile), nullptr);
    EXPECT_EQ(TextureTable.animations.count, 0);
    EXPECT_EQ(ConsoleCount("deleting tid " + std::to_string(track) + " (" + (dir / "track.png") + ")"), 1);
    EXPECT_EQ(ConsoleCount("deleting image " + (dir / "tile.ppm")), 1);
    EXPECT_EQ(ConsoleCount("deleting anim 0 for tid " + std::to_string(anim)), 1);
    EXPECT_EQ(TextureName(hud), dir / "hud.png");
}

TEST(TextureGl, ImagesAreRgbaWithTheirChain)
{
    OPEN_GL_OR_SKIP(gl);
    TempDir dir;
    WritePpm(dir / "odd.ppm", 300, 200);
    ScopedValue detail(TextureDetailLevels, 1);
    uint8_t* pixels;
    int w, h;
    ASSERT_TRUE(ImageLoad((dir / "odd.ppm").c_str(), &pixels, &w, &h));
    EXPECT_EQ(w, 256);  // 150 x 100 after one level, then 256 x 128
    EXPECT_EQ(h, 128);
    // This is the alpha of the very last pixel, the 1 x 1 level. The chain has 43691 pixels, so
    // the whole chain down to its end must have been allocated and filled.
    EXPECT_EQ(pixels[(MipChainPixels(256, 128) - 1) * 4 + 3], 255);
    EXPECT_FALSE(ImageLoad((dir / "none.ppm").c_str(), &pixels, &w, &h));
}

} // namespace
