#include "media/image.h"

#include "common/console.h"
#include "common/data_file.h"
#include "common/data_names.h"
#include "tests/media/png_fixture.h"
#include "tests/support/console_watch.h"
#include "tests/support/process_state.h"
#include "tests/support/save_temporaries.h"
#include "tests/support/search_folders.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <csignal>
#include <vector>
#include <zlib.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator interface (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
#endif

namespace {

struct Image {
    std::vector<uint8_t> chain;
    int width = 0, height = 0, channels = 0;
    std::string options;
    bool ok = false;
    uint8_t At(int x, int y, int c) const { return chain[((size_t)y * width + x) * channels + c]; }
};

Image Take(int ok, uint8_t* pixels, int w, int h, int channels, size_t bytes)
{
    Image image;
    image.ok = ok;
    if (ok) {
        image.chain.assign(pixels, pixels + bytes);
        image.width = w;
        image.height = h;
        image.channels = channels;
        free(pixels);
    }
    return image;
}

// A whole RGB reader pass over text: the magic scanned, then ImageReadRgb.
Image ReadRgbText(const std::string& bytes)
{
    TempDir dir;
    WriteWholeFile(dir / "image", bytes);
    DataFileHolder file(DataFileOpen((dir / "image").c_str(), "rb"));
    uint8_t* pixels = nullptr;
    int w = 0, h = 0;
    int ok = ImageReadRgb(file.get(), &pixels, &w, &h);
    return Take(ok, pixels, w, h, 3, ok ? (size_t)MipChainPixels(w, h) * 3 : 0);
}

Image ReadPgmText(const std::string& bytes)
{
    TempDir dir;
    WriteWholeFile(dir / "image", bytes);
    DataFileHolder file(DataFileOpen((dir / "image").c_str(), "rb"));
    uint8_t* pixels = nullptr;
    int w = 0, h = 0;
    int ok = PgmRead(file.get(), &pixels, &w, &h);
    return Take(ok, pixels, w, h, 1, ok ? (size_t)w * h : 0);
}

Image ReadPred(const std::string& bytes, int channels)
{
    TempDir dir;
    WriteWholeFile(dir / "image", bytes);
    DataFileHolder file(DataFileOpen((dir / "image").c_str(), "rb"));
    char magic[16];
    EXPECT_EQ(DataFileScanf(file.get(), "%15s", magic), 1);
    uint8_t* pixels = nullptr;
    int w = 0, h = 0;
    int ok = PredImageRead(magic, file.get(), &pixels, &w, &h, channels);
    return Take(ok, pixels, w, h, channels, ok ? (size_t)MipChainPixels(w, h) * channels : 0);
}

Image ReadPng(const std::string& path)
{
    uint8_t* pixels = nullptr;
    int w = 0, h = 0, channels = 0;
    char* options = nullptr;
    int ok = PngRead(path.c_str(), &pixels, &w, &h, &channels, &options);
    Image image = Take(ok, pixels, w, h, channels, ok ? (size_t)MipChainPixels(w, h) * channels : 0);
    if (options)
        image.options = options;
    free(options);
    return image;
}

TEST(ImageMip, ChainSizes)
{
    const struct {
        int w, h;
        int64_t pixels;
    } cases[] = {{1, 1, 1}, {4, 1, 7}, {1, 4, 7}, {2, 2, 5}, {3, 3, 10}, {8, 2, 16 + 4 + 2 + 1}, {0, 5, 1}, {-3, 2, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(MipChainPixels(c.w, c.h), c.pixels) << c.w << "x" << c.h;
}

// One image within 4096 x 4096 pixels, of any shape; a caller's own side
// (a terrain's) widens the bound, never narrows it.
TEST(ImageSize, OneImageWithinItsBound)
{
    const struct {
        int64_t width, height, pixelsMax;
        bool valid;
    } cases[] = {
        {4096, 4096, ImagePixelsMax, true},
        {4097, 4096, ImagePixelsMax, false},
        {4097, 4097, ImagePixelsMax, false},
        {16384, 1024, ImagePixelsMax, true},
        {16384, 1025, ImagePixelsMax, false},
        {16385, 1, ImagePixelsMax, false},
        {0, 1, ImagePixelsMax, false},
        {8193, 8193, ImagePixelsMax, false},
        {8193, 8193, ImagePixelsMaxForSide(8193), true},
        {8193, 8194, ImagePixelsMaxForSide(8193), false},
        {4096, 4096, ImagePixelsMaxForSide(5), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageSizeValid(c.width, c.height, c.pixelsMax), c.valid) << c.width << "x" << c.height;
    EXPECT_GE(ImageFileBytesMax, ImagePixelsMax * 8);
}

TEST(ImageMip, TwoByTwoAlphaCases)
{
    const struct {
        uint8_t alpha[4];
        int flags;
        uint8_t red, alphaOut;
    } cases[] = {
        {{0, 0, 0, 0}, 0, 100, 0},            // plain mean of 40, 80, 120, 160
        {{255, 255, 255, 255}, 0, 100, 255},  // plain mean
        {{255, 0, 0, 0}, 0, 40, 63},          // the opaque pixel's colour
        {{255, 0, 0, 0}, MipKeepMaxAlpha, 40, 255},
        {{0, 0, 0, 51}, 0, 160, 12},
    };
    for (const auto& c : cases) {
        uint8_t pixels[5 * 4] = {};
        for (int i = 0; i < 4; i++) {
            pixels[i * 4] = (uint8_t)(40 * (i + 1));
            pixels[i * 4 + 3] = c.alpha[i];
        }
        MipReduce(pixels, 2, 2, 4, c.flags);
        EXPECT_EQ(pixels[16], c.red);
        EXPECT_EQ(pixels[19], c.alphaOut);
    }
    // One-row RGBA levels pair neighbours; other channel counts average plainly.
    uint8_t line[6 * 4] = {10, 0, 0, 255, 30, 0, 0, 0, 50, 0, 0, 100, 70, 0, 0, 100};
    MipReduceLine(line, 4, 0);
    EXPECT_EQ(line[16], 10);
    EXPECT_EQ(line[19], 127);
    EXPECT_EQ(line[20], 60);
    uint8_t grey[3 + 1] = {10, 20, 31};
    MipReduce(grey, 1, 3, 1, 0);
    EXPECT_EQ(grey[3], 15);
}

TEST(ImageMip, ChainOfAWideImage)
{
    // 4 x 1 RGB: levels 4 x 1, 2 x 1, 1 x 1.
    std::vector<uint8_t> chain(7 * 3, 0);
    const uint8_t base[12] = {0, 0, 0, 100, 100, 100, 200, 200, 200, 250, 250, 250};
    memcpy(chain.data(), base, 12);
    MipChainBuildRgb(chain.data(), 4, 1);
    EXPECT_EQ(chain[12], 50);
    EXPECT_EQ(chain[15], 225);
    EXPECT_EQ(chain[18], (50 + 225) / 2);
}

TEST(ImagePnm, HeadersWithCommentsAndMaxval)
{
    std::string p6 = "P6\n# made by hand\n2 # after the width\n#\n 1\n# maxval next\n15\n";
    p6 += std::string("\x0f\x00\x07\x01\x02\x03", 6);
    Image image = ReadRgbText(p6);
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 1);
    EXPECT_EQ(image.At(0, 0, 0), 255);  // 15 of 15
    EXPECT_EQ(image.At(0, 0, 2), 7 * 255 / 15);
    EXPECT_EQ(image.At(1, 0, 2), 3 * 17);

    Image same = ReadRgbText(std::string("P6 1 1 255\n") + std::string("\x01\xfe\x80", 3));
    ASSERT_TRUE(same.ok);
    EXPECT_EQ(same.chain, (std::vector<uint8_t>{1, 254, 128}));

    // Text samples take comments too; one that cannot be scanned stores
    // the low byte of -255 / maxval.
    Image text = ReadRgbText("P3 2 1 255\n# samples\n1 2 3\n#\n4 5 x");
    ASSERT_TRUE(text.ok);
    EXPECT_EQ(text.At(0, 0, 2), 3);
    EXPECT_EQ(text.At(1, 0, 1), 5);
    EXPECT_EQ(text.At(1, 0, 2), 255);
    // A byte no sample starts with stops every scan after it; a sign
    // alone is passed.
    Image stuck = ReadRgbText("P3 2 2 255\n1 x 3");
    ASSERT_TRUE(stuck.ok);
    EXPECT_EQ(std::vector<uint8_t>(stuck.chain.begin(), stuck.chain.begin() + 12),
              (std::vector<uint8_t>{1, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}));
    Image sign = ReadRgbText("P3 1 1 255 7 - 5");
    ASSERT_TRUE(sign.ok);
    EXPECT_EQ(sign.chain, (std::vector<uint8_t>{7, 255, 5}));
    Image text15 = ReadRgbText("P3 1 1 15 15 0 1");
    ASSERT_TRUE(text15.ok);
    EXPECT_EQ(text15.chain, (std::vector<uint8_t>{255, 0, 17}));

    // A 2 x 2 image gets its chain.
    Image chain = ReadRgbText("P3 2 2 255 0 0 0 40 40 40 80 80 80 120 120 120");
    ASSERT_TRUE(chain.ok);
    EXPECT_EQ(chain.chain.size(), 15u);
    EXPECT_EQ(chain.chain[12], 60);

    // Sixteen-bit binary samples, two bytes each, keep their high part.
    Image wide = ReadRgbText(std::string("P6 1 1 65535\n") + std::string("\xff\xff\x80\x00\x00\xff", 6));
    ASSERT_TRUE(wide.ok);
    EXPECT_EQ(wide.chain, (std::vector<uint8_t>{255, 127, 0}));
}

TEST(ImagePnm, PgmForms)
{
    Image binary = ReadPgmText(std::string("P5\n3 1\n255\n") + std::string("\x00\x7f\xff", 3));
    ASSERT_TRUE(binary.ok);
    EXPECT_EQ(binary.chain, (std::vector<uint8_t>{0, 127, 255}));
    Image text = ReadPgmText("P2\n# grey\n2 1 # size\n3\n3\n# a sample\n1");
    ASSERT_TRUE(text.ok);
    EXPECT_EQ(text.chain, (std::vector<uint8_t>{255, 85}));
}

// Text data that ends early reads on: every sample past the end is one
// that cannot be scanned, the low byte of -255 / maxval.
TEST(ImagePnm, TextSamplesPastTheEndReadAsUnscannable)
{
    const struct {
        std::string bytes;
        bool pgm;
        int width, height;
        std::vector<uint8_t> first;  // then `rest` to the end of the base level
        uint8_t rest;
    } cases[] = {
        {"P3\n2 2\n255\n1 2 3 4 5 6 7 8 9 10 11\n", false, 2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 255},
        {"P3 4 4 255\n", false, 4, 4, {}, 255},
        {"P3 2 1 255\n1 2 3\n# 4 5 6\n", false, 2, 1, {1, 2, 3}, 255},
        {"P3 1 1 15 15\n", false, 1, 1, {255}, (uint8_t)(-255 / 15)},
        {"P3 1024 1024 255\n", false, 1024, 1024, {}, 255},
        {"P2 4 4 255\n", true, 4, 4, {}, 255},
        {"P2 3 1 255 1 2 #", true, 3, 1, {1, 2}, 255},
        {"P2 1024 1024 255\n", true, 1024, 1024, {}, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        Image image = c.pgm ? ReadPgmText(c.bytes) : ReadRgbText(c.bytes);
        ASSERT_TRUE(image.ok);
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        std::vector<uint8_t> base = c.first;
        base.resize((size_t)c.width * c.height * (c.pgm ? 1 : 3), c.rest);
        EXPECT_TRUE(std::equal(base.begin(), base.end(), image.chain.begin()));
    }
}

// Bad headers and short data fail with their texts, never read on.
TEST(ImagePnm, BadFilesFailWithTheirTexts)
{
    const struct {
        std::string bytes;
        bool pgm;
        const char* error;
    } cases[] = {
        {"P6 -2 1 255\n", false, "Can't get PPM dimensions"},
        {"P6 0 1 255\n", false, "Can't get PPM dimensions"},
        {"P6 1 0 255\n", false, "Can't get PPM dimensions"},
        {"P6 2 2 0\n", false, "Can't get PPM dimensions"},  // maxval 0 would divide by zero
        {"P3 1 1 0 1 1 1", false, "Can't get PPM dimensions"},
        {"P6 16385 1 255\n", false, "Can't get PPM dimensions"},
        {"P6 16384 16384 255\n", false, "Can't get PPM dimensions"},  // 2^28 pixels
        {"P6 4097 4097 255\n", false, "Can't get PPM dimensions"},
        {"P3 4097 4097 255\n", false, "Can't get PPM dimensions"},
        {"P5 4097 4097 255\n", true, "Can't get PGM dimensions"},
        {"P2 4097 4097 255\n", true, "Can't get PGM dimensions"},
        // at the bound the size is taken, the data then found short
        {"P6 4096 4096 255\nabc", false, "Can't read PPM pixels: the file is too short"},
        {"P5 16384 1024 255\nabc", true, "Can't read PGM pixels: the file is too short"},
        {"P6 99999999999 1 255\n", false, "Can't get PPM dimensions"},
        {"P6 x 1 255\n", false, "Can't get PPM dimensions"},
        {"P6 4 4 255\nabc", false, "Can't read PPM pixels: the file is too short"},
        {"P6 2 1 65535\nabcdefghij", false, "Can't read PPM pixels: the file is too short"},
        {"P5 4 4 255\nabc", true, "Can't read PGM pixels: the file is too short"},
        {"P5 4 4 0\nabc", true, "Can't get PGM dimensions"},
        {"P7 1 1 255\n", true, "Can't parse PGM header"},
        {"P6 1 1 255\n", true, "Can't parse PGM header"},
    };
    for (const auto& c : cases) {
        ImageErrorText[0] = 0;
        Image image = c.pgm ? ReadPgmText(c.bytes) : ReadRgbText(c.bytes);
        EXPECT_FALSE(image.ok) << c.bytes;
        EXPECT_STREQ(ImageErrorText, c.error) << c.bytes;
    }
    EXPECT_FALSE(ReadRgbText("P7 1 1 255\n").ok);  // not an RGB magic
    EXPECT_FALSE(ReadRgbText("").ok);
    EXPECT_FALSE(ReadPgmText("").ok);
}

TEST(ImagePred, DecodesPredictions)
{
    // 2 x 2 grey-ish: values 10, 20 / 30, 45 in red; the lower right is
    // predicted as left + up - upleft = 40.
    std::string r6 = "R6\n# comment\n2\n2\n";
    r6 += std::string("\x0a\x00\x00" "\x0a\x00\x00" "\x14\x00\x00" "\x05\x00\x00", 12);
    Image image = ReadPred(r6, 3);
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(image.At(0, 0, 0), 10);
    EXPECT_EQ(image.At(1, 0, 0), 20);
    EXPECT_EQ(image.At(0, 1, 0), 30);
    EXPECT_EQ(image.At(1, 1, 0), 45);
    EXPECT_EQ(image.chain.size(), 15u);

    // The prediction is clamped: 200 + 200 - 0 predicts 255.
    std::string clamp = "R6 2 2 ";
    clamp += std::string("\x00\x00\x00" "\xc8\x00\x00" "\xc8\x00\x00" "\x00\x00\x00", 12);
    EXPECT_EQ(ReadPred(clamp, 3).At(1, 1, 0), 255);

    // All zero bytes decode to black; bytes past the end count as 255.
    Image zero = ReadPred("R6 3 2 " + std::string(18, '\0'), 3);
    ASSERT_TRUE(zero.ok);
    EXPECT_EQ(zero.chain, std::vector<uint8_t>(zero.chain.size(), 0));
    Image shortData = ReadPred("R6 1 1 " + std::string(1, '\x05'), 3);
    ASSERT_TRUE(shortData.ok);
    EXPECT_EQ(shortData.chain, (std::vector<uint8_t>{5, 255, 255}));
}

TEST(ImagePred, ChannelCountsAndBadHeaders)
{
    std::string r7 = "R7 2 1 ";
    r7 += std::string("\x10\x20\x30\x40" "\x01\x02\x03\x04", 8);
    Image rgba = ReadPred(r7, 4), rgb = ReadPred(r7, 3);
    ASSERT_TRUE(rgba.ok && rgb.ok);
    EXPECT_EQ(rgba.At(1, 0, 3), 0x44);
    for (int x = 0; x < 2; x++)
        for (int c = 0; c < 3; c++)
            EXPECT_EQ(rgb.At(x, 0, c), rgba.At(x, 0, c));
    Image r6 = ReadPred("R6 1 1 " + std::string("\x01\x02\x03", 3), 4);
    ASSERT_TRUE(r6.ok);
    EXPECT_EQ(r6.chain, (std::vector<uint8_t>{1, 2, 3, 255}));
    // A 14-byte header declaring 2^27 pixels, and one just past the bound.
    for (const char* bad : {"R6 x 1 ", "R6 0 1 ", "R6 1 -1 ", "R6 20000 1 ", "R8 1 1 ", "R6", "R7 16384 8192 ",
                            "R6 4097 4097 "})
        EXPECT_FALSE(ReadPred(bad, 3).ok) << bad;
}

TEST(ImagePng, GreyAndTransparentGrey)
{
    TempDir dir;
    PngPicture grey;
    grey.width = 2;
    grey.colourType = PNG_COLOR_TYPE_GRAY;
    grey.rows = {7, 200};
    ASSERT_TRUE(PngFixture(dir / "grey.png", grey));
    Image image = ReadPng(dir / "grey.png");
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(image.channels, 3);
    EXPECT_EQ(image.At(1, 0, 0), 200);
    EXPECT_EQ(image.At(1, 0, 2), 200);

    grey.trnsGrey = 7;
    ASSERT_TRUE(PngFixture(dir / "trns.png", grey));
    Image trns = ReadPng(dir / "trns.png");
    ASSERT_TRUE(trns.ok);
    EXPECT_EQ(trns.channels, 4);
    EXPECT_EQ(trns.At(0, 0, 3), 0);
    EXPECT_EQ(trns.At(1, 0, 3), 255);

    uint16_t* samples = nullptr;
    int w = 0, h = 0;
    ASSERT_TRUE(PngReadGray16((dir / "grey.png").c_str(), &samples, &w, &h));
    EXPECT_EQ(samples[0], 7 * 257);
    EXPECT_EQ(samples[1], 200 * 257);
    free(samples);
}

TEST(ImagePng, Gray16OfEveryKind)
{
    TempDir dir;
    PngPicture deep;
    deep.width = 2;
    deep.colourType = PNG_COLOR_TYPE_GRAY;
    deep.bitDepth = 16;
    deep.rows = {0x12, 0x34, 0xfe, 0xdc};
    ASSERT_TRUE(PngFixture(dir / "deep.png", deep));
    PngPicture palette;
    palette.width = 3;
    palette.colourType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{0, 0, 0}, {255, 255, 255}, {90, 90, 90}};
    palette.rows = {0, 1, 2};
    ASSERT_TRUE(PngFixture(dir / "palette.png", palette));
    PngPicture rgba;
    rgba.width = 1;
    rgba.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    rgba.rows = {80, 80, 80, 3};
    ASSERT_TRUE(PngFixture(dir / "rgba.png", rgba));
    const struct {
        const char* name;
        std::vector<uint16_t> expected;
    } cases[] = {
        {"deep.png", {0x1234, 0xfedc}},
        {"palette.png", {0, 65535, 90 * 257}},
        {"rgba.png", {80 * 257}},
    };
    for (const auto& c : cases) {
        uint16_t* samples = nullptr;
        int w = 0, h = 0;
        ASSERT_TRUE(PngReadGray16((dir / c.name).c_str(), &samples, &w, &h)) << c.name;
        EXPECT_EQ(std::vector<uint16_t>(samples, samples + w * h), c.expected) << c.name;
        free(samples);
    }
}

TEST(ImagePng, OptionsTextInFileOrder)
{
    TempDir dir;
    PngPicture picture;
    picture.rows = {1, 2, 3};
    picture.textBefore = {"[a]", "[b]"};
    picture.textAfter = {"[c]"};
    ASSERT_TRUE(PngFixture(dir / "t.png", picture));
    WriteWholeFile(dir / "t.png.info", "[compress]\n[d]");
    EXPECT_EQ(ReadPng(dir / "t.png").options, "[a][b][c][compress]\n[d]");
    // Without a companion the chunks alone; nothing at all gives "".
    picture.textBefore.clear();
    ASSERT_TRUE(PngFixture(dir / "u.png", picture));
    EXPECT_EQ(ReadPng(dir / "u.png").options, "[c]");
    picture.textAfter.clear();
    ASSERT_TRUE(PngFixture(dir / "v.png", picture));
    Image plain = ReadPng(dir / "v.png");
    EXPECT_TRUE(plain.ok);
    EXPECT_EQ(plain.options, "");
    // An ".info" beyond 64 KiB fails the read.
    WriteWholeFile(dir / "v.png.info", std::string(64 * 1024 + 1, ' '));
    EXPECT_FALSE(ReadPng(dir / "v.png").ok);
    WriteWholeFile(dir / "v.png.info", std::string(64 * 1024, ' '));
    EXPECT_TRUE(ReadPng(dir / "v.png").ok);
}

TEST(ImagePng, MaxAlphaOption)
{
    TempDir dir;
    PngPicture picture;
    picture.width = picture.height = 2;
    picture.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    picture.rows = {9, 9, 9, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    picture.textBefore = {"[mip_max_alpha]"};
    ASSERT_TRUE(PngFixture(dir / "m.png", picture));
    Image image = ReadPng(dir / "m.png");
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(image.chain[16 + 3], 255);
    EXPECT_EQ(image.chain[16], 9);
}

// 64 x 96 with its own levels: the base on top, level 1 below its left
// half, every later level below the previous at x = 32.
TEST(ImagePng, CustomMipLayout)
{
    TempDir dir;
    PngPicture picture;
    picture.width = 64;
    picture.height = 96;
    picture.colourType = PNG_COLOR_TYPE_GRAY;
    picture.rows.resize(64 * 96);
    for (int y = 0; y < 96; y++)
        for (int x = 0; x < 64; x++)
            picture.rows[(size_t)y * 64 + x] = (uint8_t)(y < 64 ? 1 : x < 32 ? 2 : 3 + (y - 64));
    picture.textAfter = {"[mip_custom]"};
    ASSERT_TRUE(PngFixture(dir / "c.png", picture));
    Image image = ReadPng(dir / "c.png");
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(image.width, 64);
    EXPECT_EQ(image.height, 64);
    ASSERT_EQ(image.chain.size(), (size_t)MipChainPixels(64, 64) * 3);
    EXPECT_EQ(image.chain[0], 1);
    EXPECT_EQ(image.chain[(64 * 64) * 3], 2);                      // level 1 at (0, 64)
    EXPECT_EQ(image.chain[(64 * 64 + 32 * 32) * 3], 3);            // level 2 at (32, 64)
    EXPECT_EQ(image.chain[(64 * 64 + 32 * 32 + 16 * 16) * 3], 19); // level 3 at (32, 80)

    ConsoleClear();
    picture.height = 100;
    picture.rows.assign(64 * 100, 5);
    ASSERT_TRUE(PngFixture(dir / "d.png", picture));
    Image bad = ReadPng(dir / "d.png");
    ASSERT_TRUE(bad.ok);
    EXPECT_EQ(bad.height, 100);
    EXPECT_EQ(bad.chain.back(), 5);  // the chain is built as for any image
    int last = (ConsoleRing.head + ConsoleRingLines - 1) % ConsoleRingLines;
    EXPECT_EQ(std::string(ConsoleRing.lines[last]), "Warning: Invalid height for custom MIP map in '" + (dir / "d.png") + "'");

    // A layout that does not fit its image (one pixel wide) is refused the same way.
    picture.width = 1;
    picture.height = 6;
    picture.rows.assign(6, 7);
    ASSERT_TRUE(PngFixture(dir / "e.png", picture));
    Image narrow = ReadPng(dir / "e.png");
    ASSERT_TRUE(narrow.ok);
    EXPECT_EQ(narrow.height, 6);
}

namespace {

// A square RGB picture of side pixels whose bytes follow i * step >> shift.
PngPicture RgbPattern(int side, unsigned step, int shift)
{
    PngPicture picture;
    picture.width = picture.height = side;
    picture.rows.resize((size_t)side * (size_t)side * 3);
    for (size_t i = 0; i < picture.rows.size(); i++)
        picture.rows[i] = (uint8_t)(i * step >> shift);
    return picture;
}

} // namespace

TEST(ImagePng, DamagedAndHostileFilesFail)
{
    TempDir dir;
    PngPicture picture = RgbPattern(64, 7919, 3);
    ASSERT_TRUE(PngFixture(dir / "good.png", picture));
    std::string good = ReadWholeFile(dir / "good.png");
    ASSERT_TRUE(ReadPng(dir / "good.png").ok);
    // Cut at every length up to the end: the read fails and nothing is read past the data.
    for (size_t length = 0; length < good.size(); length += length < 64 ? 1 : 97) {
        WriteWholeFile(dir / "cut.png", good.substr(0, length));
        EXPECT_FALSE(ReadPng(dir / "cut.png").ok) << length;
    }
    std::string flipped = good;
    flipped[good.size() / 2] ^= 0x55;
    WriteWholeFile(dir / "flip.png", flipped);
    EXPECT_FALSE(ReadPng(dir / "flip.png").ok);
    EXPECT_FALSE(ReadPng(dir / "missing.png").ok);
    WriteWholeFile(dir / "text.png", "P6 1 1 255\nabc");
    EXPECT_FALSE(ReadPng(dir / "text.png").ok);

    // Over the side limit: refused from the header.
    PngPicture wide;
    wide.width = 16385;
    wide.colourType = PNG_COLOR_TYPE_GRAY;
    wide.rows.resize(16385);
    ASSERT_TRUE(PngFixture(dir / "wide.png", wide));
    EXPECT_FALSE(ReadPng(dir / "wide.png").ok);
    uint16_t* samples = nullptr;
    int w, h;
    EXPECT_FALSE(PngReadGray16((dir / "wide.png").c_str(), &samples, &w, &h));
}

namespace {

// A gzip member of prefix and then zeros up to bytes in all, packed a
// block at a time: a few hundred KiB for a hundred MiB.
std::string GzipZeroPadded(const std::string& prefix, size_t bytes)
{
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY);
    std::string out;
    std::vector<char> zeros(1 << 20), block(1 << 16);
    auto pack = [&](const char* data, size_t size, int flush) {
        z.next_in = (Bytef*)data;
        z.avail_in = (uInt)size;
        do {
            z.next_out = (Bytef*)block.data();
            z.avail_out = (uInt)block.size();
            deflate(&z, flush);
            out.append(block.data(), block.size() - z.avail_out);
        } while (z.avail_out == 0);
    };
    pack(prefix.data(), prefix.size(), Z_NO_FLUSH);
    for (size_t left = bytes - prefix.size(); left > 0;) {
        size_t part = std::min(left, zeros.size());
        pack(zeros.data(), part, Z_NO_FLUSH);
        left -= part;
    }
    pack(nullptr, 0, Z_FINISH);
    deflateEnd(&z);
    return out;
}

} // namespace

// Every reader of PNG files refuses a picture past the pixel bound from
// its header, and a file past its byte bound (a small gzip member that
// unpacks past it, for the picture or its ".info") at the open with one
// line, while valid files beside them read.
TEST(ImagePng, PastTheBoundsRefusedBeforeDecoding)
{
    TempDir dir;
    ASSERT_TRUE(PngFixture(dir / "good.png", RgbPattern(8, 7919, 3)));
    const std::string good = ReadWholeFile(dir / "good.png");
    WriteWholeFile(dir / "packed.png.gz", GzipZeroPadded(good, good.size()));
    WriteWholeFile(dir / "overlong.png.gz", GzipZeroPadded(good, (size_t)ImageFileBytesMax + 1));
    WriteWholeFile(dir / "info.png", good);
    WriteWholeFile(dir / "info.png.info.gz", GzipZeroPadded("[compress]", (size_t)PngInfoFileBytesMax + 1));
    // 4097 x 4097 one-bit grey: a few KiB.
    PngPicture large;
    large.width = large.height = 4097;
    large.colourType = PNG_COLOR_TYPE_GRAY;
    large.bitDepth = 1;
    large.rows.assign((size_t)513 * 4097, 0x5a);
    ASSERT_TRUE(PngFixture(dir / "large.png", large));
    WriteWholeFile(dir / "header.r7", "R7 16384 8192 ");

    auto larger = [&](const char* name, int64_t bound) {
        return "'" + (dir / name) + "' is larger than " + std::to_string(bound) + " bytes";
    };
    // Of PngRead, PngReadGray16, PngReadSize, ImageReadRgba: which read the
    // file, and which say the line.
    const struct {
        const char* name;
        std::vector<int> reads, says;
        std::string line;
    } cases[] = {
        {"good.png", {1, 1, 1, 1}, {0, 0, 0, 0}, ""},
        {"packed.png", {1, 1, 1, 1}, {0, 0, 0, 0}, ""},
        {"large.png", {0, 0, 0, 0}, {0, 0, 0, 0}, ""},
        {"overlong.png", {0, 0, 0, 0}, {1, 1, 1, 1}, larger("overlong.png", ImageFileBytesMax)},
        {"info.png", {0, 1, 1, 0}, {1, 0, 0, 1}, larger("info.png.info", PngInfoFileBytesMax)},
        {"header.r7", {0, 0, 0, 0}, {0, 0, 0, 0}, ""},
    };
    for (const auto& c : cases) {
        const std::string path = dir / c.name;
        for (int reader = 0; reader < 4; reader++) {
            SCOPED_TRACE(std::string(c.name) + ", reader " + std::to_string(reader));
            ConsoleWatch console;
            uint8_t* pixels = nullptr;
            uint16_t* samples = nullptr;
            int w = 0, h = 0, channels = 0;
            int ok = reader == 0   ? PngRead(path.c_str(), &pixels, &w, &h, &channels, nullptr)
                     : reader == 1 ? PngReadGray16(path.c_str(), &samples, &w, &h)
                     : reader == 2 ? PngReadSize(path.c_str(), &w, &h)
                                   : ImageReadRgba(path.c_str(), &pixels, &w, &h);
            free(pixels);
            free(samples);
            EXPECT_EQ(ok, c.reads[reader]);
            EXPECT_EQ(console.Lines(), c.says[reader] ? std::vector<std::string>{c.line} : std::vector<std::string>{});
        }
    }
}

namespace {

// A chunk declaring its own length, or the given one.
std::string PngChunkBytes(const char* type, const std::string& data, int64_t declared = -1)
{
    if (declared < 0)
        declared = (int64_t)data.size();
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out += (char)((uint32_t)declared >> shift);
    std::string body = std::string(type, 4) + data;
    uLong crc = crc32(0, (const Bytef*)body.data(), (uInt)body.size());
    out += body;
    for (int shift = 24; shift >= 0; shift -= 8)
        out += (char)(crc >> shift);
    return out;
}

std::string BigEndian32(uint32_t value)
{
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out += (char)(value >> shift);
    return out;
}

std::string PngChunkRepeat(const std::string& chunk, int count)
{
    std::string all;
    all.reserve(chunk.size() * (size_t)count);
    for (int i = 0; i < count; i++)
        all += chunk;
    return all;
}

// tEXt chunks "[first]" .. "[first + count - 1]".
std::string PngTextChunks(int first, int count)
{
    std::string all;
    for (int i = first; i < first + count; i++)
        all += PngChunkBytes("tEXt", std::string("Comment", 8) + "[" + std::to_string(i) + "]");
    return all;
}

// A zTXt, or an iTXt with its compression flag, holding text.
std::string PngCompressedText(const char* type, const std::string& text)
{
    std::vector<Bytef> packed(compressBound((uLong)text.size()));
    uLongf packedSize = (uLongf)packed.size();
    compress2(packed.data(), &packedSize, (const Bytef*)text.data(), (uLong)text.size(), 9);
    // After the keyword: the method, or the flag, the method, an empty
    // language and an empty translated keyword.
    const bool zTxt = memcmp(type, "zTXt", 4) == 0;
    std::string head = std::string("Comment", 8) + (zTxt ? std::string(1, 0) : std::string("\1\0\0\0", 4));
    return PngChunkBytes(type, head + std::string((const char*)packed.data(), packedSize));
}

// The most the heap held above its level at the start, while recording.
struct HeapPeak {
    [[maybe_unused]] static inline size_t base;  // read only under the sanitizer
    static inline size_t peak;
    static inline bool recording;
    static void OnMalloc(const volatile void*, size_t)
    {
#if defined(__SANITIZE_ADDRESS__)
        if (recording)
            peak = std::max(peak, __sanitizer_get_current_allocated_bytes() - base);
#endif
    }
    static void OnFree(const volatile void*) {}
    HeapPeak()
    {
#if defined(__SANITIZE_ADDRESS__)
        static int installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
        (void)installed;
        base = __sanitizer_get_current_allocated_bytes();
#endif
        peak = 0;
        recording = true;
    }
    ~HeapPeak() { recording = false; }
};

} // namespace

// No chunk costs an allocation near a length the file does not hold: a
// critical chunk past the bound fails the read from its header, an
// ancillary one is read whole before libpng sees it, or passed over.
TEST(ImagePng, ChunkBoundsRefuseBeforeAllocating)
{
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the heap peak is read through the sanitizer's allocator";
#endif
    TempDir dir;
    PngPicture picture;
    picture.width = 16;
    picture.height = 16;
    picture.rows.resize(16 * 16 * 3, 0x40);
    ASSERT_TRUE(PngFixture(dir / "good.png", picture));
    std::string good = ReadWholeFile(dir / "good.png");
    const size_t afterHeader = 8 + 25;  // the signature and IHDR
    const std::string keyword("Comment", 8);  // with its terminator
    auto text = [&](size_t bytes) { return PngChunkBytes("tEXt", keyword + std::string(bytes - 8, 'x')); };
    const std::string hostileBody = keyword + std::string(1600, 'x');
    // What libpng unpacks of one compressed text: its bound less the keyword.
    const size_t nearlyOneMiB = PngChunkBytesMax - 1024;
    const std::string zTxtOfOneMiB = PngCompressedText("zTXt", std::string(nearlyOneMiB, 'z'));
    const std::string iTxtOfOneMiB = PngCompressedText("iTXt", std::string(nearlyOneMiB, 'i'));
    struct Case {
        const char* what;
        std::string chunks;  // inserted after IHDR
        bool loads;
        size_t heapMax = 0;  // else the bound below
    } cases[] = {
        {"text at the bound", text(PngChunkBytesMax), true},
        {"text one past", text(PngChunkBytesMax + 1), true},
        {"tEXt declaring 2^31-1", PngChunkBytes("tEXt", hostileBody, 0x7fffffff), false},
        {"zTXt declaring 2^31-1", PngChunkBytes("zTXt", hostileBody, 0x7fffffff), false},
        {"iCCP declaring 2^31-1", PngChunkBytes("iCCP", hostileBody, 0x7fffffff), false},
        {"unknown declaring 2^31-1", PngChunkBytes("abCd", hostileBody, 0x7fffffff), false},
        {"critical declaring 2^31-1", PngChunkBytes("ABCD", hostileBody, 0x7fffffff), false},
        {"critical over the bound", PngChunkBytes("ABCD", std::string(PngChunkBytesMax + 1, 'x')), false},
        {"tEXt declaring the bound", PngChunkBytes("tEXt", hostileBody, PngChunkBytesMax), false},
        {"tEXt declaring the text bound", PngChunkBytes("tEXt", hostileBody, PngTextChunkBytesMax), false},
        {"iTXt declaring the text bound", PngChunkBytes("iTXt", hostileBody, PngTextChunkBytesMax), false},
        {"eXIf declaring the bound", PngChunkBytes("eXIf", "MM" + hostileBody, PngChunkBytesMax), false},
        {"stored chunks at the count", PngTextChunks(0, PngStoredChunksMax), true},
        {"one stored chunk past", PngTextChunks(0, PngStoredChunksMax + 1), true},
        // floods cost what their bytes cost, not a copy or a record each
        {"100,000 private chunks", PngChunkRepeat(PngChunkBytes("prVt", ""), 100000), true},
        {"100,000 tEXt", PngTextChunks(0, 100000), true},
        // libpng's copy of the texts kept and the options text, not 40 of each
        {"40 zTXt of 1 MiB each", PngChunkRepeat(zTxtOfOneMiB, 40), true, 3 * (size_t)PngUnpackedTextBytesMax},
        {"40 compressed iTXt of 1 MiB each", PngChunkRepeat(iTxtOfOneMiB, 40), true, 3 * (size_t)PngUnpackedTextBytesMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteWholeFile(dir / "map.png", good.substr(0, afterHeader) + c.chunks + good.substr(afterHeader));
        Image image;
        size_t peak;
        {
            HeapPeak heap;
            image = ReadPng(dir / "map.png");
            peak = HeapPeak::peak;
        }
        EXPECT_EQ(image.ok, c.loads);
        // The picture, its chain and the text at the bound fit in a few MiB;
        // a refused file costs libpng's own records.
        EXPECT_LT(peak, c.heapMax ? c.heapMax : c.loads ? (size_t)8 << 20 : (size_t)256 << 10);
    }
    // The texts handed on are kept, the ones passed over are not.
    std::string kept;
    for (int i = 0; i < PngStoredChunksMax; i++)
        kept += "[" + std::to_string(i) + "]";
    WriteWholeFile(dir / "texts.png", good.substr(0, afterHeader) + PngTextChunks(0, PngStoredChunksMax + 1) +
                                          good.substr(afterHeader));
    EXPECT_TRUE(ReadPng(dir / "texts.png").options == kept);
    const std::string overTheBound = text(PngTextChunkBytesMax + 1);
    WriteWholeFile(dir / "long.png", good.substr(0, afterHeader) + PngTextChunks(0, 1) + overTheBound +
                                         PngTextChunks(1, 1) + good.substr(afterHeader));
    Image passedOver = ReadPng(dir / "long.png");
    EXPECT_TRUE(passedOver.ok);
    EXPECT_EQ(passedOver.options, "[0][1]");
    // Compressed texts that unpack to the total are kept; one byte more and
    // the last is passed over, and so is any compressed one after it, while
    // a plain text is still read.
    std::string unpacked, compressed;
    for (int i = 0; i < 8; i++) {
        const std::string big(nearlyOneMiB, (char)('a' + i));
        unpacked += big;
        compressed += PngCompressedText(i % 2 ? "iTXt" : "zTXt", big);
    }
    const std::string last(PngUnpackedTextBytesMax - unpacked.size(), 'y');
    WriteWholeFile(dir / "total.png", good.substr(0, afterHeader) + compressed + PngCompressedText("zTXt", last) +
                                          PngTextChunks(0, 1) + good.substr(afterHeader));
    Image atTheTotal = ReadPng(dir / "total.png");
    EXPECT_TRUE(atTheTotal.ok);
    EXPECT_TRUE(atTheTotal.options == unpacked + last + "[0]") << atTheTotal.options.size() << " bytes";
    WriteWholeFile(dir / "past.png", good.substr(0, afterHeader) + compressed + PngCompressedText("zTXt", last + "y") +
                                         PngTextChunks(0, 1) + PngCompressedText("zTXt", "[1]") +
                                         good.substr(afterHeader));
    Image pastTheTotal = ReadPng(dir / "past.png");
    EXPECT_TRUE(pastTheTotal.ok);
    EXPECT_TRUE(pastTheTotal.options == unpacked + "[0]") << pastTheTotal.options.size() << " bytes";
}

namespace {

[[noreturn]] void PlainPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PlainPngWarning(png_structp, png_const_charp) {}

// What libpng alone makes of a file under its default limits: 8-bit RGB,
// or RGBA when the file has alpha, and the text of its text chunks in
// file order.
struct PlainPng {
    bool ok = false;
    int channels = 0;
    std::vector<uint8_t> pixels;
    std::string texts;
};

PlainPng PlainPngRead(const std::string& path)
{
    PlainPng plain;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return plain;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PlainPngError, PlainPngWarning);
    png_infop info = png_create_info_struct(png);
    // Nothing set after here is read after a longjmp.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        fclose(file);
        return plain;
    }
    png_init_io(png, file);
    png_read_png(png, info, PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_STRIP_16 | PNG_TRANSFORM_GRAY_TO_RGB, nullptr);
    plain.ok = true;
    plain.channels = png_get_channels(png, info);
    png_bytepp rows = png_get_rows(png, info);
    size_t rowBytes = png_get_rowbytes(png, info);
    for (png_uint_32 y = 0; y < png_get_image_height(png, info); y++)
        plain.pixels.insert(plain.pixels.end(), rows[y], rows[y] + rowBytes);
    png_textp text = nullptr;
    int count = 0;
    png_get_text(png, info, &text, &count);
    for (int i = 0; i < count; i++)
        plain.texts += text[i].text;
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(file);
    return plain;
}

} // namespace

// Files that libpng reads under its own default limits: big and many
// ancillary chunks read as libpng alone reads them, the pixels as they are
// unless a chunk changes them, and the texts it keeps.
TEST(ImagePng, BigAndManyAncillaryChunksRead)
{
    TempDir dir;
    PngPicture picture;
    picture.width = picture.height = 16;
    picture.colourType = PNG_COLOR_TYPE_PALETTE;
    for (int i = 0; i < 256; i++) {
        picture.palette.push_back({(png_byte)i, (png_byte)(i * 7), (png_byte)(255 - i)});
        picture.rows.push_back((uint8_t)(i * 37 >> 2));
    }
    ASSERT_TRUE(PngFixture(dir / "plain.png", picture));
    std::string plain = ReadWholeFile(dir / "plain.png");
    PlainPng reference = PlainPngRead(dir / "plain.png");
    ASSERT_TRUE(reference.ok);
    // The signature, IHDR and PLTE, one IDAT, IEND.
    const size_t beforePixels = 8 + 25 + 12 + 3 * 256, beforeEnd = plain.size() - 12;
    ASSERT_EQ(plain.substr(beforePixels + 4, 4), "IDAT");
    ASSERT_EQ(beforePixels + 12 + png_get_uint_32((png_const_bytep)plain.data() + beforePixels), beforeEnd);
    const std::string pixelData = plain.substr(beforePixels + 8, beforeEnd - beforePixels - 12);

    // Twenty frames, the first of them the image itself.
    auto frameControl = [](uint32_t sequence) {
        return PngChunkBytes("fcTL", BigEndian32(sequence) + BigEndian32(16) + BigEndian32(16) + BigEndian32(0) +
                                         BigEndian32(0) + std::string("\0\1\0\12\0\0", 6));
    };
    std::string frames;
    for (uint32_t frame = 1; frame < 20; frame++)
        frames += frameControl(2 * frame - 1) + PngChunkBytes("fdAT", BigEndian32(2 * frame) + pixelData);
    const std::string xmp = "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                            "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">" +
                            std::string(3 << 19, ' ') + "</x:xmpmeta><?xpacket end=\"w\"?>";
    const std::string exif = "MM" + std::string("\0\x2a\0\0\0\x08", 6) + std::string((12 << 20) / 10, 0);
    std::string allTexts;
    for (int i = 0; i < 40; i++)
        allTexts += "[" + std::to_string(i) + "]";
    // Private chunks no reader knows, which libpng throws away uncounted.
    const std::string privates = PngChunkRepeat(PngChunkBytes("prVt", "x"), 1000);
    std::string alphas;
    for (int i = 0; i < 256; i++)
        alphas += (char)(i * 5);
    // Compressed texts on both sides that unpack to their total.
    std::string packedBefore, packedAfter, unpacked;
    for (int i = 0; i < 8; i++) {
        const std::string text(PngUnpackedTextBytesMax / 8 - 1024, (char)('a' + i));
        (i < 4 ? packedBefore : packedAfter) += PngCompressedText(i % 2 ? "iTXt" : "zTXt", text);
        unpacked += text;
    }
    struct Case {
        const char* what;
        std::string beforePixels, beforeEnd;
        std::string options;
        int channels;
    } cases[] = {
        {"2 MiB private chunk", PngChunkBytes("prVt", std::string(2 << 20, '\x5a')), "", "", 3},
        {"40 tEXt on both sides of the pixels", PngTextChunks(0, 20), PngTextChunks(20, 20), allTexts, 3},
        {"1.5 MiB XMP iTXt", PngChunkBytes("iTXt", std::string("XML:com.adobe.xmp\0\0\0\0\0", 22) + xmp), "", xmp, 3},
        {"1.2 MiB eXIf", PngChunkBytes("eXIf", exif), "", "", 3},
        {"20-frame animation", PngChunkBytes("acTL", BigEndian32(20) + BigEndian32(0)) + frameControl(0), frames, "", 3},
        {"1000 private chunks before a tRNS", privates + PngChunkBytes("tRNS", alphas), "", "", 4},
        {"1000 private chunks before a tEXt", privates + PngTextChunks(0, 1), "", "[0]", 3},
        {"1000 private chunks before a tEXt after the pixels", "", privates + PngTextChunks(0, 1), "[0]", 3},
        {"8 MiB of zTXt and compressed iTXt", packedBefore, packedAfter, unpacked, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteWholeFile(dir / "extra.png", plain.substr(0, beforePixels) + c.beforePixels +
                                              plain.substr(beforePixels, beforeEnd - beforePixels) + c.beforeEnd +
                                              plain.substr(beforeEnd));
        PlainPng libpng = PlainPngRead(dir / "extra.png");
        EXPECT_TRUE(libpng.ok);
        EXPECT_EQ(libpng.channels, c.channels);
        EXPECT_TRUE(libpng.texts == c.options) << libpng.texts.size() << " bytes of texts";
        if (c.channels == 3) {
            EXPECT_TRUE(libpng.pixels == reference.pixels);
        }
        Image image = ReadPng(dir / "extra.png");
        EXPECT_TRUE(image.ok);
        if (!image.ok)
            continue;
        EXPECT_EQ(image.width, 16);
        EXPECT_EQ(image.height, 16);
        EXPECT_EQ(image.channels, libpng.channels);
        if (image.channels == libpng.channels && image.chain.size() >= libpng.pixels.size()) {
            EXPECT_TRUE(std::equal(libpng.pixels.begin(), libpng.pixels.end(), image.chain.begin()));
        }
        EXPECT_TRUE(image.options == libpng.texts) << image.options.size() << " bytes of options";
    }
}

TEST(ImagePng, ReadRgbaOfEveryFormat)
{
    TempDir dir;
    PngPicture picture;
    picture.width = 2;
    picture.rows = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(PngFixture(dir / "rgb.png", picture));
    uint8_t* pixels = nullptr;
    int w = 0, h = 0;
    ASSERT_TRUE(ImageReadRgba((dir / "rgb.png").c_str(), &pixels, &w, &h));
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 12), (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255, 2, 3, 4, 255}));
    free(pixels);
    WriteWholeFile(dir / "pred", "R6 1 1 " + std::string("\x09\x08\x07", 3));
    ASSERT_TRUE(ImageReadRgba((dir / "pred").c_str(), &pixels, &w, &h));
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 4), (std::vector<uint8_t>{9, 8, 7, 255}));
    free(pixels);
    WriteWholeFile(dir / "ppm", "P6 1 1 255\nabc");
    EXPECT_FALSE(ImageReadRgba((dir / "ppm").c_str(), &pixels, &w, &h));
}

TEST(ImagePngWrite, RowOrderAndRoundTrip)
{
    TempDir dir;
    // First buffer row red, last blue: the file's top row is blue.
    std::vector<uint8_t> rgb = {255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255};
    ASSERT_TRUE(PngWriteRgb((dir / "shot.png").c_str(), rgb.data(), 2, 3));
    Image image = ReadPng(dir / "shot.png");
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(image.At(0, 0, 2), 255);
    EXPECT_EQ(image.At(1, 1, 1), 255);
    EXPECT_EQ(image.At(1, 2, 0), 255);

    std::vector<uint16_t> heights = {0, 1, 0x1234, 0xffff, 40000, 7};
    ASSERT_TRUE(PngWriteGray16((dir / "h.png").c_str(), heights.data(), 3, 2));
    uint16_t* samples = nullptr;
    int w = 0, h = 0;
    ASSERT_TRUE(PngReadGray16((dir / "h.png").c_str(), &samples, &w, &h));
    EXPECT_EQ(std::vector<uint16_t>(samples, samples + 6), heights);
    free(samples);
    // Stored big-endian as PNG wants: the first sample's bytes after the header chunks.
    EXPECT_FALSE(PngWriteRgb((dir / "zero.png").c_str(), rgb.data(), 0, 3));

    // The largest terrain's heights are past the bound of one image read
    // from outside, yet the editor saves them.
    constexpr int Side = 4097;
    std::vector<uint16_t> flat((size_t)Side * Side, 7);
    ASSERT_TRUE(PngWriteGray16((dir / "big.png").c_str(), flat.data(), Side, Side));
    ASSERT_TRUE(PngReadGray16((dir / "big.png").c_str(), &samples, &w, &h, ImagePixelsMaxForSide(Side)));
    EXPECT_EQ(w, Side);
    EXPECT_EQ(samples[(size_t)Side * Side - 1], 7);
    free(samples);
}

// A failed write keeps the old file whole: creation refused, and a write
// that runs out of room (the file size limit stands in for a full disk).
TEST(ImagePngWrite, FailureKeepsTheOldFile)
{
    TempDir dir;
    std::vector<uint8_t> small(3 * 4 * 4, 9);
    std::string target = dir / "keep.png";
    ASSERT_TRUE(PngWriteRgb(target.c_str(), small.data(), 4, 4));
    std::string before = ReadWholeFile(target);

    std::string folder = dir / "folder.png";
    std::filesystem::create_directory(folder);
    EXPECT_FALSE(PngWriteRgb(folder.c_str(), small.data(), 4, 4));
    EXPECT_TRUE(std::filesystem::is_directory(folder));

    std::vector<uint8_t> noise(3 * 512 * 512);
    std::mt19937 random(5);
    for (uint8_t& byte : noise)
        byte = (uint8_t)random();
    {
        FileSizeLimit full(4096);
        ASSERT_TRUE(full.set);
        EXPECT_FALSE(PngWriteRgb(target.c_str(), noise.data(), 512, 512));
    }
    EXPECT_EQ(ReadWholeFile(target), before);
    EXPECT_EQ(SaveLeftoversIn(dir.path), 0);
}

// Data names write into the per-user folder, creating its folders; names
// that would leave it are refused.
TEST(ImagePngWrite, DataNamesGoToTheUserFolder)
{
    TempDir home;
    TestSearchFolders folders(home.path.string(), getenv("ZQ_HOME"));
    std::vector<uint8_t> rgb(3 * 2 * 2, 200);
    ASSERT_TRUE(PngWriteRgb("@shots/screenshot000.png", rgb.data(), 2, 2));
    Image image = ReadPng(home / "Trelmo/shots/screenshot000.png");
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(image.At(1, 1, 2), 200);
    EXPECT_TRUE(ReadPng("@shots/screenshot000.png").ok);
    EXPECT_FALSE(PngWriteRgb("@../outside.png", rgb.data(), 2, 2));
    EXPECT_FALSE(std::filesystem::exists(home / "outside.png"));
}

} // namespace
