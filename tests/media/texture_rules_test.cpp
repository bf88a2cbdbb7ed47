#include "media/texture.h"

#include "common/console.h"
#include "common/data_file.h"
#include "media/font.h"
#include "media/image.h"
#include "tests/media/png_fixture.h"
#include "tests/media/texture_cache_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(TextureRules, WrapFlagsFromTheName)
{
    const struct {
        const char* key;
        int flags;
    } cases[] = {
        {"@sky.png", 0},
        {"@dirt-hrepeat.png", 1},
        {"@dirt-vrepeat.png", 2},
        {"@dirt-hrepeat-vrepeat.png", 2},  // "-hrepeat" without its dot
        {"@dirt-repeat.png", 3},
        {"@dirt-repeat", 0},  // the dot belongs to the key
        {"@dirt-vrepeat.x-hrepeat.seq", 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextureWrapFlags(c.key), c.flags) << c.key;
}

std::vector<uint8_t> Filled(int w, int h, std::vector<uint8_t> colour)
{
    std::vector<uint8_t> pixels;
    for (int i = 0; i < w * h; i++)
        pixels.insert(pixels.end(), colour.begin(), colour.end());
    return pixels;
}

TEST(TextureRules, BorderColourFromTheEdges)
{
    float c[4];
    TextureBorderColour(Filled(4, 4, {255, 255, 255}).data(), 4, 4, 3, c);
    EXPECT_EQ(std::vector<float>(c, c + 4), (std::vector<float>{1, 1, 1, 0}));
    TextureBorderColour(Filled(4, 4, {0, 0, 0}).data(), 4, 4, 3, c);
    EXPECT_EQ(std::vector<float>(c, c + 4), (std::vector<float>{0, 0, 0, 0}));
    TextureBorderColour(Filled(4, 4, {200, 10, 90, 255}).data(), 4, 4, 4, c);
    EXPECT_EQ(std::vector<float>(c, c + 4), (std::vector<float>{0, 0, 0, 0}));  // RGBA: transparent black
    // A channel reaches bin 7 only at 255: 254 is bin 6.
    TextureBorderColour(Filled(3, 3, {254, 0, 255}).data(), 3, 3, 3, c);
    EXPECT_FLOAT_EQ(c[0], 6 / 7.f);
    EXPECT_FLOAT_EQ(c[2], 1);
    // Red top row (4 + 2 corners counted again) against green elsewhere (10).
    std::vector<uint8_t> mixed = Filled(4, 4, {0, 255, 0});
    for (int x = 0; x < 4; x++)
        mixed[x * 3] = 255, mixed[x * 3 + 1] = 0;
    TextureBorderColour(mixed.data(), 4, 4, 3, c);
    EXPECT_EQ(std::vector<float>(c, c + 3), (std::vector<float>{0, 1, 0}));
    // A tie goes to the first bin.
    std::vector<uint8_t> tie = Filled(2, 1, {0, 0, 255});
    tie[0] = 255, tie[2] = 0;
    TextureBorderColour(tie.data(), 2, 1, 3, c);
    EXPECT_EQ(std::vector<float>(c, c + 3), (std::vector<float>{0, 0, 1}));
}

TEST(TextureRules, DetailLevelsSkipWholeLevels)
{
    const struct {
        int w, h, levels, outW, outH;
    } cases[] = {
        {512, 512, 1, 256, 256},
        {1024, 256, 4, 512, 128},  // a side below 129 ends the dropping
        {128, 128, 4, 128, 128},
        {256, 256, 4, 128, 128},
        {512, 512, 0, 512, 512},
    };
    for (const auto& c : cases) {
        const uint8_t* base = nullptr;
        int w = c.w, h = c.h;
        const uint8_t* level = TextureSkipLevels(base + 1000, &w, &h, 3, c.levels);
        EXPECT_EQ(w, c.outW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.outH);
        EXPECT_EQ(level - (base + 1000), (MipChainPixels(c.w, c.h) - MipChainPixels(w, h)) * 3);
    }
}

TEST(TextureRules, NonPowerOfTwoImages)
{
    int pw, ph;
    EXPECT_TRUE(TexturePowerOfTwoSize(300, 200, &pw, &ph));
    EXPECT_EQ(pw, 512);
    EXPECT_EQ(ph, 256);
    EXPECT_FALSE(TexturePowerOfTwoSize(64, 1, &pw, &ph));
    EXPECT_TRUE(TexturePowerOfTwoSize(16384, 8193, &pw, &ph));  // kept within the image limits
    EXPECT_LE((int64_t)pw * ph, ImagePixelsMax);

    // Nearest resampling: destination (x, y) takes source (x w / W, y h / H).
    std::vector<uint8_t> source(3 * 2 * 3);
    for (int i = 0; i < 6; i++)
        source[i * 3] = (uint8_t)(i * 10);
    uint8_t* resampled = ImageResample(source.data(), 3, 2, 3, 4, 2);
    EXPECT_EQ(resampled[0], 0);
    EXPECT_EQ(resampled[3], 0);
    EXPECT_EQ(resampled[6], 10);
    EXPECT_EQ(resampled[9], 20);
    EXPECT_EQ(resampled[12], 30);
    EXPECT_EQ(resampled[8 * 3], (0 + 0 + 30 + 30) / 4);  // level 1 built
    free(resampled);

    // A CPU image drops levels first, then resamples: 300 x 200 at detail 1
    // is 150 x 100 resampled to 256 x 128.
    const struct {
        int w, h, levels, outW, outH;
        bool same;
    } cases[] = {
        {300, 200, 0, 512, 256, false},
        {300, 200, 1, 256, 128, false},
        {256, 256, 0, 256, 256, true},
        {256, 256, 1, 128, 128, false},
        {128, 64, 3, 128, 64, true},
    };
    for (const auto& c : cases) {
        uint8_t* chain = MipChainAlloc(c.w, c.h, 4);
        memset(chain, 7, (size_t)MipChainPixels(c.w, c.h) * 4);
        int w = c.w, h = c.h;
        uint8_t* reduced = ImageReduceDetail(chain, &w, &h, 4, c.levels);
        EXPECT_EQ(w, c.outW);
        EXPECT_EQ(h, c.outH);
        EXPECT_EQ(reduced == chain, c.same);
        EXPECT_EQ(reduced[(MipChainPixels(w, h) - 1) * 4], 7);
        free(reduced);
    }
}

void NumberFontLoad()
{
    FontClear(&NumberFont);
    FontClear(&CondensedNumberFont);
    uint8_t* pixels = MipChainAlloc(128, 16, 4);
    for (int i = 0; i < 128 * 16; i++) {
        uint8_t* p = pixels + i * 4;
        p[0] = p[1] = p[2] = 0;
        p[3] = i < 128 ? 0 : 255;  // black glyphs below the marker row
    }
    for (int d = 0; d <= 10; d++) {
        uint8_t* p = pixels + d * 8 * 4;
        p[0] = 255, p[1] = 0, p[2] = 255, p[3] = 255;
    }
    FontCut(&NumberFont, pixels, 128, 16, "0123456789");
}

TEST(TextureRules, NumberPlateColoursAndEdges)
{
    NumberFontLoad();
    const uint8_t background[3] = {200, 100, 0}, foreground[3] = {0, 0, 255};
    uint8_t* plate = NumberPlatePixels("7", 32, 32, background, foreground);
    auto at = [&](int x, int y) { return plate + ((size_t)y * 32 + x) * 4; };
    // Untouched pixels take the background, glyph pixels the foreground.
    EXPECT_EQ(std::vector<uint8_t>(at(5, 5), at(5, 5) + 4), (std::vector<uint8_t>{200, 100, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(at(15, 16), at(15, 16) + 4), (std::vector<uint8_t>{0, 0, 255, 255}));
    // Every level's outermost pixels are transparent white.
    uint8_t* level = plate;
    for (int w = 32; w >= 1; w /= 2) {
        for (int i = 0; i < w; i++) {
            for (const uint8_t* p : {level + i * 4, level + ((size_t)(w - 1) * w + i) * 4, level + (size_t)i * w * 4})
                EXPECT_EQ(std::vector<uint8_t>(p, p + 4), (std::vector<uint8_t>{255, 255, 255, 0})) << w;
        }
        level += (size_t)w * w * 4;
    }
    free(plate);
}

TEST(TextureRules, OutsideNamesMustBeDataNames)
{
    for (const char* good : {"@bikes/blue.png", "!@bikes/blue.png", "@a"})
        EXPECT_TRUE(TextureNameIsAcceptable(good)) << good;
    for (const char* bad : {"/etc/passwd", "bikes/blue.png", "@../x.png", "@a/../../x", "@/abs", "@a\\b", "!!@a", "@", "",
                            "!/etc/x"})
        EXPECT_FALSE(TextureNameIsAcceptable(bad)) << bad;
    EXPECT_FALSE(TextureNameIsAcceptable(nullptr));
}

struct AnimationFixture {
    TempDir dir;
    AnimatedTexture* Read(const std::string& bytes)
    {
        WriteWholeFile(dir / "a.seq", bytes);
        DataFileHolder file(DataFileOpen((dir / "a.seq").c_str(), "rb"));
        char token[16];
        EXPECT_EQ(DataFileScanf(file.get(), "%15s", token), 1);
        EXPECT_STREQ(token, "ANIM1");
        return AnimationRead(file.get(), (dir / "a.seq").c_str());
    }
};

std::string LastConsoleLine()
{
    return ConsoleRing.lines[(ConsoleRing.head + ConsoleRingLines - 1) % ConsoleRingLines];
}

// The lines printed since the last "-".
std::vector<std::string> LinesSinceMark()
{
    std::vector<std::string> lines;
    for (int i = 1; i <= ConsoleRingLines; i++) {
        std::string line = ConsoleRing.lines[(ConsoleRing.head + ConsoleRingLines - i) % ConsoleRingLines];
        if (line == "-")
            break;
        lines.insert(lines.begin(), line);
    }
    return lines;
}

std::string R7Frame(int w, int h, uint8_t first)
{
    std::string frame = "R7 " + std::to_string(w) + " " + std::to_string(h) + "\n";
    std::string data((size_t)w * h * 4, '\0');
    data[0] = (char)first;
    return frame + data + "\n";
}

TEST(TextureRules, AnimationStepsOverTime)
{
    AnimationFixture fixture;
    AnimatedTexture* once = fixture.Read("ANIM1\n4 2 32 0\n1 0 1 1\n" + R7Frame(2, 2, 10) + R7Frame(2, 2, 20));
    ASSERT_NE(once, nullptr);
    EXPECT_EQ(once->frameShown, 1);  // the frame of step 0
    EXPECT_EQ(once->frames[1].pixels[0], 20);
    const struct {
        int time, loop, start, frame;
    } cases[] = {
        {-1, 0, 0, -1},  {0, 0, 0, 1},  {31, 0, 0, 1}, {32, 0, 0, 0},   {96, 0, 0, 1},
        {5000, 0, 0, 1}, {127, 1, 0, 1}, {128, 1, 0, 1}, {160, 1, 0, 0}, {100, 1, 200, 1},
        {232, 1, 200, 0},
    };
    for (const auto& c : cases) {
        once->loop = c.loop;
        once->startTime = c.start;
        EXPECT_EQ(AnimationFrameAt(once, c.time), c.frame) << c.time << " loop " << c.loop;
    }
    // Step 3 stays from t = 96; with loop 1 step 0 is back at 128.
    once->loop = 0;
    once->startTime = 0;
    once->steps[3] = 0;
    once->steps[0] = 1;
    EXPECT_EQ(AnimationFrameAt(once, 96), 0);
    EXPECT_EQ(AnimationFrameAt(once, 1 << 30), 0);
    once->loop = 1;
    EXPECT_EQ(AnimationFrameAt(once, 128), 1);
    once->startTime = -2000000000;
    EXPECT_EQ(AnimationFrameAt(once, 2000000000), AnimationFrameAt(once, 2000000000));
    AnimationFree(once);
}

TEST(TextureRules, AnimationFramesFromPngFiles)
{
    AnimationFixture fixture;
    PngPicture picture;
    picture.width = picture.height = 2;
    picture.colourType = PNG_COLOR_TYPE_RGB;
    picture.rows.assign(12, 99);
    ASSERT_TRUE(PngFixture(fixture.dir / "f.png", picture));
    AnimatedTexture* animation = fixture.Read("ANIM1 2 2 8 1\n0 1\nPNG   " + (fixture.dir / "f.png") + "  \nPNG " +
                                              (fixture.dir / "f.png") + "\n");
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->frames[1].channels, 3);
    EXPECT_EQ(animation->frames[1].pixels[0], 99);
    AnimationFree(animation);
}

// Bad files stop with their message and give no animation.
TEST(TextureRules, BadAnimationsStop)
{
    AnimationFixture fixture;
    PngPicture picture;
    picture.width = picture.height = 2;
    picture.rows.assign(12, 1);
    ASSERT_TRUE(PngFixture(fixture.dir / "rgb.png", picture));
    const std::string f = R7Frame(2, 2, 1);
    // Frames of 256 x 256 and the texture made of one, each a MIP chain, up
    // to the bound of one animation, and a frame more.
    const int frames = (int)(AnimationPixelsMax / MipChainPixels(256, 256)) - 1;
    picture.width = picture.height = 256;
    picture.rows.assign((size_t)256 * 256 * 3, 0);
    ASSERT_TRUE(PngFixture(fixture.dir / "f256.png", picture));
    auto frames256 = [&](int count) {
        return "ANIM1 1 " + std::to_string(count) + " 5 0\n0\nPNG " + (fixture.dir / "f256.png") + "\n";
    };
    const std::string atTheBudget = frames256(frames), pastTheBudget = frames256(frames + 1);
    // A PNG's signature and header alone: two frames of the largest image.
    WriteWholeFile(fixture.dir / "header.png", PngHeaderOnly(4096, 4096));
    const struct {
        std::string bytes;
        const char* message;
    } cases[] = {
        {"ANIM1 1 1 0 0\n0\n" + f, "Error reading .seq header"},  // duration 0 would divide by zero
        {"ANIM1 1 1 -5 0\n0\n" + f, "Error reading .seq header"},
        {"ANIM1 1 2000000000 5 0\n0\n", "Error reading .seq header"},
        {"ANIM1 2 1 5 0\n0 1\n" + f, "Error reading .seq step 1"},  // no frame 1
        {"ANIM1 2 1 5 0\n-1 0\n" + f, "Error reading .seq step 0"},
        {"ANIM1 1 2 5 0\n0\n" + f + "JPG x\n", "Error reading .seq frame 1"},
        {"ANIM1 1 2 5 0\n0\n" + f, "Error reading .seq frame 1"},
        {"ANIM1 1 1 5 0\n0\nR7 x", "Error reading .seq frame 0"},
        {"ANIM1 1 1 5 0\n0\nPNG", "EOF while reading .seq"},
        {"ANIM1 1 1 5 0\n0\nPNG /nonexistent/x.png\n", "Can't read /nonexistent/x.png"},
        {"ANIM1 1 2 5 0\n0\n" + f + R7Frame(3, 2, 1), "Width/height mismatch reading .seq"},
        {"ANIM1 1 2 5 0\n0\n" + f + "PNG " + (fixture.dir / "rgb.png") + "\n", "Depth mismatch reading .seq"},
        // The frames' pixels over the budget, known from the first frame.
        {pastTheBudget, "Frames too large reading .seq"},
        {atTheBudget, "Error reading .seq frame 1"},
        {"ANIM1 1 2 5 0\n0\nPNG " + (fixture.dir / "header.png") + "\n", "Frames too large reading .seq"},
        {"ANIM1 1 1024 5 0\n0\nR7 512 257\n", "Frames too large reading .seq"},
    };
    const std::string name = fixture.dir / "a.seq";
    for (const auto& c : cases) {
        ConsolePrint("-");
        EXPECT_EQ(fixture.Read(c.bytes), nullptr) << c.bytes;
        EXPECT_EQ(LastConsoleLine(), c.message) << c.bytes;
        // Through the cache a damaged file says its message at every
        // request.
        TextureTable.generation++;
        ConsolePrint("-");
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(TextureLoad(name.c_str()), 0u) << c.bytes;
        EXPECT_EQ(LinesSinceMark(), std::vector<std::string>(3, c.message)) << c.bytes;
    }
    // A damaged image mended on disk is read again at once, as a missing
    // one is.
    EXPECT_EQ(TextureLoad(("!" + name).c_str()), 0u);
    EXPECT_EQ(LinesSinceMark(), std::vector<std::string>(4, cases[std::size(cases) - 1].message));
    uint8_t* pixels = nullptr;
    int w = 0, h = 0;
    EXPECT_EQ(ImageLoad(name.c_str(), &pixels, &w, &h), 0);
    WriteWholeFile(name, R7Frame(2, 2, 1));
    EXPECT_EQ(ImageLoad(name.c_str(), &pixels, &w, &h), 1);
    EXPECT_EQ(w, 2);
    const std::string missing = fixture.dir / "missing.ppm";
    EXPECT_EQ(ImageLoad(missing.c_str(), &pixels, &w, &h), 0);
    WriteWholeFile(missing, "P6 1 1 255\n" + std::string(3, '\x7f'));
    EXPECT_EQ(ImageLoad(missing.c_str(), &pixels, &w, &h), 1);
    // Header numbers that cannot be read, or counts below 1: silently no animation.
    for (const char* bad : {"ANIM1 1 1 5", "ANIM1 0 1 5 0\n", "ANIM1 1 0 5 0\n", "ANIM1 1 1 5 0\nx"}) {
        ConsolePrint("-");
        EXPECT_EQ(fixture.Read(bad), nullptr) << bad;
        if (std::string(bad).find('x') == std::string::npos) {
            EXPECT_EQ(LastConsoleLine(), "-") << bad;
        }
    }
}

// An animation is bounded by its frames with the texture shown from them,
// MIP chains as they are held: 256 frames of 256 x 256, RGBA or RGB, load
// (257 chains, about a frame past the largest image's chain; the frames
// name one file, but the bound counts each as its own), and the bound fits
// each owner's image budget beside the game's own; 257 frames of
// 4096 x 4096 are refused from the first frame's header, before a pixel is
// decoded (the PNG has nothing past its header).
TEST(TextureRules, AnimationsBoundedByTheirFramesWithTheirTexture)
{
    AnimationFixture fixture;
    const std::string frames = "ANIM1 1 256 5 0\n0\n";
    for (int colourType : {PNG_COLOR_TYPE_RGB_ALPHA, PNG_COLOR_TYPE_RGB}) {
        const int channels = colourType == PNG_COLOR_TYPE_RGB ? 3 : 4;
        PngPicture picture;
        picture.width = picture.height = 256;
        picture.colourType = colourType;
        picture.rows.assign((size_t)256 * 256 * channels, 40);
        const std::string name = fixture.dir / ("f" + std::to_string(channels) + ".png");
        ASSERT_TRUE(PngFixture(name, picture));
        std::string seq = frames;
        for (int i = 0; i < 256; i++)
            seq += "PNG " + name + "\n";
        ConsolePrint("-");
        AnimatedTexture* animation = fixture.Read(seq);
        ASSERT_NE(animation, nullptr) << channels;
        EXPECT_EQ(animation->frameCount, 256);
        EXPECT_EQ(animation->frames[255].channels, channels);
        EXPECT_EQ(animation->frames[255].pixels[0], 40);
        EXPECT_EQ(LinesSinceMark(), std::vector<std::string>{});
        AnimationFree(animation);
    }
    WriteWholeFile(fixture.dir / "header.png", PngHeaderOnly(4096, 4096));
    for (const std::string& frame : {"PNG " + (fixture.dir / "header.png") + "\n", std::string("R7 4096 4096\n")}) {
        ConsolePrint("-");
        EXPECT_EQ(fixture.Read("ANIM1 1 257 5 0\n0\n" + frame), nullptr) << frame;
        EXPECT_EQ(LinesSinceMark(), std::vector<std::string>{"Frames too large reading .seq"}) << frame;
    }
    const LoadBudgetRow& images = LoadBudgetRows[LoadBudgetImageBytes];
    for (int owner = 0; owner < LoadOwnerCount; owner++)
        EXPECT_LE(AnimationPixelsMax * 4 + images.gameOwn[owner], images.bound[owner]) << owner;
}

// Data loads run before any window exists (and in tests without one): with
// no GL context current, texture creation answers 0 instead of calling GL.
TEST(TextureRules, NoContextNoTexture)
{
    const std::vector<uint8_t> pixels = Filled(4, 4, {255, 0, 0, 255});
    EXPECT_EQ(TextureCreateMipmapped(pixels.data(), 4, 4, 4), 0u);
    EXPECT_EQ(TextureCreateNoMip(pixels.data(), 4, 4, 4), 0u);
    const uint8_t white[3] = {255, 255, 255}, black[3] = {0, 0, 0};
    EXPECT_EQ(TextureCreateNumbered("7", 64, 32, white, black), 0u);
}

} // namespace
