/*
 * Checks the image writers against the game's own readers, then the generated pictures against
 * what the game expects of them. The writer tests put small images of seeded noise or gradients
 * into a temporary folder, read them back and compare the pixels exactly. The content tests build
 * the images in memory, and GeneratedImagesDecode also compares them with the built archive
 * through "@" names, so that test needs a finished build. The font and plate tests load the global
 * fonts from freshly written PNG files before measuring text or painting with them. The HUD test
 * samples pixels where the game's layout puts digits and text.
 */
#include "common/data_file.h"
#include "media/font.h"
#include "media/image.h"
#include "media/texture.h"
#include "tests/support/temp_dir.h"
#include "tools/content_images.h"
#include "tools/image_writers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

// Declared outside the unnamed namespace on purpose: inside it, this would name a different
// function, local to this file, and the link would fail.
void ContentImages(DataArchive& archive);

namespace {

// The fixed seed gives the same bytes on every run, so a failure can be repeated; each byte is the
// low eight bits of one generator value.
std::vector<uint8_t> Noise(size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes)
        b = (uint8_t)random();
    return bytes;
}

void Write(const std::string& path, const ByteVector& bytes) { WriteWholeFile(path, std::string(bytes.begin(), bytes.end())); }

struct Decoded {
    std::vector<uint8_t> base;
    int width = 0, height = 0, channels = 0;
    std::string options;
};

// Copies the pixels and options into the result and frees the reader's buffers, so callers own
// nothing raw. A failed read is reported with EXPECT, since ASSERT cannot be used in a function
// that returns a value; the caller then gets an empty image with zero channels.
Decoded ReadPng(const std::string& path)
{
    Decoded d;
    uint8_t* pixels = nullptr;
    char* options = nullptr;
    EXPECT_TRUE(PngRead(path.c_str(), &pixels, &d.width, &d.height, &d.channels, &options)) << path;
    if (!pixels)
        return d;
    d.base.assign(pixels, pixels + (size_t)d.width * d.height * d.channels);
    d.options = options;
    free(pixels);
    free(options);
    return d;
}

TEST(ImageWriters, PngAndPpmReadBackExactly)
{
    TempDir dir;
    for (int channels : {3, 4}) {
        std::vector<uint8_t> pixels = Noise(17 * 9 * channels, channels);
        Write(dir / "n.png", ImageWriterPng(pixels.data(), 17, 9, channels, {"[a]", "[mip_max_alpha]"}, {"[z]"}));
        Write(dir / "n.png.info", ImageWriterInfo({"[compress]"}));
        Decoded d = ReadPng(dir / "n.png");
        EXPECT_EQ(d.channels, channels);
        EXPECT_EQ(d.width, 17);
        EXPECT_EQ(d.base, pixels);
        // Options come out in a fixed order: the writer's first list, its second list, then those
        // of the .info file beside the PNG, closed by one newline.
        EXPECT_EQ(d.options, "[a][mip_max_alpha][z][compress]\n");
    }
    std::vector<uint8_t> rgb = Noise(5 * 3 * 3, 9);
    Write(dir / "n.ppm", ImageWriterPpm(rgb.data(), 5, 3));
    DataFileHolder file(DataFileOpen((dir / "n.ppm").c_str(), "rb"));
    uint8_t* pixels;
    int w, h;
    ASSERT_TRUE(ImageReadRgb(file.get(), &pixels, &w, &h));
    // The reader allocates the pixels and the caller frees them. The expected size, 5 x 3 x 3 = 45
    // bytes, comes from the input, not from w and h.
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + rgb.size()), rgb);
    free(pixels);
}

TEST(ImageWriters, PredictiveImagesReadBackExactly)
{
    TempDir dir;
    for (int channels : {3, 4}) {
        // Noise exercises the clamped predictions; a gradient the plain ones.
        for (int kind = 0; kind < 2; kind++) {
            std::vector<uint8_t> image = Noise(13 * 7 * channels, 20 + channels);
            // Dividing by the channel count gives the pixel index, so a pixel's channels are
            // equal. The value rises by 19 a column and 3 a row, at most 12 * 19 + 6 * 3 = 246, so
            // it never wraps in a byte.
            if (kind)
                for (size_t i = 0; i < image.size(); i++)
                    image[i] = (uint8_t)(i / channels % 13 * 19 + i / channels / 13 * 3);
            Write(dir / "p", ImageWriterPredictive(image.data(), 13, 7, channels));
            DataFileHolder file(DataFileOpen((dir / "p").c_str(), "rb"));
            char magic[16];
            // The magic word must be consumed first: PredImageRead takes it as an argument and
            // carries on from the stream position after it. The width of 15 leaves room for the
            // terminator.
            ASSERT_EQ(DataFileScanf(file.get(), "%15s", magic), 1);
            EXPECT_STREQ(magic, channels == 4 ? "R7" : "R6");
            uint8_t* pixels;
            int w, h;
            ASSERT_TRUE(PredImageRead(magic, file.get(), &pixels, &w, &h, channels));
            EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + image.size()), image);
            free(pixels);
        }
    }
}

TEST(ImageWriters, AnimationReadsBack)
{
    TempDir dir;
    std::vector<uint8_t> png = Noise(4 * 2 * 4, 3);
    Write(dir / "f.png", ImageWriterPng(png.data(), 4, 2, 4));
    // Two frames carry their pixels inline; the third has only the name of a PNG, so both ways of
    // storing a frame are read back.
    std::vector<SeqFrame> frames(3);
    for (int i = 0; i < 2; i++) {
        frames[i].rgba = Noise(4 * 2 * 4, 40 + i);
        frames[i].width = 4;
        frames[i].height = 2;
    }
    frames[2].pngName = dir / "f.png";
    // The steps are indices into the frames, so four steps can play three frames, out of order and
    // with frame 1 twice. The last two arguments come back as the frame duration and the loop
    // flag.
    Write(dir / "a.seq", ImageWriterSeq(frames, {2, 0, 1, 1}, 16, 1));
    DataFileHolder file(DataFileOpen((dir / "a.seq").c_str(), "rb"));
    char token[16];
    ASSERT_EQ(DataFileScanf(file.get(), "%15s", token), 1);
    EXPECT_STREQ(token, "ANIM1");
    AnimatedTexture* animation = AnimationRead(file.get(), (dir / "a.seq").c_str());
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->stepCount, 4);
    EXPECT_EQ(animation->frameCount, 3);
    EXPECT_EQ(animation->frameDuration, 16);
    EXPECT_EQ(animation->loop, 1);
    EXPECT_EQ(std::vector<int>(animation->steps, animation->steps + 4), (std::vector<int>{2, 0, 1, 1}));
    for (int i = 0; i < 3; i++) {
        // Frame 2 has no pixels of its own in the input, so it is compared with the noise written
        // to the PNG.
        const std::vector<uint8_t>& expected = i < 2 ? frames[i].rgba : png;
        EXPECT_EQ(std::vector<uint8_t>(animation->frames[i].pixels, animation->frames[i].pixels + expected.size()), expected);
    }
    AnimationFree(animation);
}

// What the game reads at start-up, from the archive the build made: the
// generated members decode, at the sizes the texture manager wants.
TEST(ImageContent, GeneratedImagesDecode)
{
    DataArchive archive;
    ContentImages(archive);
    TempDir dir;
    const struct {
        const char* name;
        int width, height, channels;
    } images[] = {
        {"font.png", 256, 256, 4},     {"numbers.png", 512, 128, 4}, {"numbers-condensed.png", 512, 128, 4},
        {"tach.png", 256, 256, 4},     {"shifter.png", 256, 256, 4}, {"pitboard.png", 256, 256, 4},
    };
    for (const auto& image : images) {
        const ArchiveMember* member = nullptr;
        // The pointer into the member list stays valid because nothing is added to the archive
        // after this.
        for (const ArchiveMember& m : archive.members)
            if (m.name == image.name)
                member = &m;
        ASSERT_NE(member, nullptr) << image.name;
        // The built archive holds the same bytes under the data name.
        std::string path = dir / "member.png";
        Write(path, member->bytes);
        // The same decoder reads both copies, so a difference in the pixels means the built
        // archive is out of step with the current generator code.
        Decoded fromFile = ReadPng(path), fromData = ReadPng(std::string("@") + image.name);
        EXPECT_EQ(fromFile.width, image.width) << image.name;
        EXPECT_EQ(fromFile.height, image.height) << image.name;
        EXPECT_EQ(fromFile.channels, image.channels) << image.name;
        EXPECT_EQ(fromFile.base, fromData.base) << image.name;
    }
    EXPECT_EQ(ReadPng("@shifter.png").options, "[mip_max_alpha]\n");
    DataFileHolder title(DataFileOpen("@title.ppm", "rb"));
    ASSERT_TRUE(title);
    uint8_t* pixels;
    int w, h;
    ASSERT_TRUE(ImageReadRgb(title.get(), &pixels, &w, &h));
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 256);
    free(pixels);
    DataFileHolder flag(DataFileOpen("@flaggers/yellow-flag.seq", "rb"));
    char token[16];
    // As with the predictive images, the leading word is read off before the animation reader
    // takes over.
    ASSERT_EQ(DataFileScanf(flag.get(), "%15s", token), 1);
    AnimatedTexture* animation = AnimationRead(flag.get(), "@flaggers/yellow-flag.seq");
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->frameCount, 4);
    EXPECT_EQ(animation->frames[0].width, 64);
    AnimationFree(animation);
}

TEST(ImageContent, FontCellsFromTheMarkers)
{
    TempDir dir;
    std::vector<uint8_t> font = FontImagePixels();
    Write(dir / "font.png", ImageWriterPng(font.data(), FontImageSize, FontImageSize, 4));
    // The 94 printable characters from '!' (33) to '~' (126), plus a terminator. The space is left
    // out, as it has no ink to mark a cell.
    char characters[95];
    for (int c = 33; c <= 126; c++)
        characters[c - 33] = (char)c;
    characters[94] = 0;
    FontLoad(&MainFont, (dir / "font.png").c_str(), characters);
    ASSERT_NE(MainFont.pixels, nullptr);
    for (int c = 33; c <= 126; c++) {
        EXPECT_GT(MainFont.rect[c][2], MainFont.rect[c][0]) << (char)c;
        // The rectangles are fractions of the texture: left, top, right, bottom. A height of 32
        // pixels in 256 is 0.125.
        EXPECT_FLOAT_EQ(MainFont.rect[c][3] - MainFont.rect[c][1], 32.0f / 256) << (char)c;
        EXPECT_GE(MainFont.advance[c], 7.0f / 32) << (char)c;
    }
    // The space is not among the loaded characters, so its advance is borrowed from the hyphen.
    EXPECT_FLOAT_EQ(MainFont.advance[(unsigned char)' '], MainFont.advance[(unsigned char)'-']);
    EXPECT_FLOAT_EQ(MainFont.advance[(unsigned char)'W'], 19.0f / 32);
    EXPECT_FLOAT_EQ(MainFont.advance[(unsigned char)'i'], 7.0f / 32);
    EXPECT_FLOAT_EQ(MainFont.advance[0x80], 2.0f / 3);
    // No marker is left: the top rows are clear where there is no ink.
    EXPECT_EQ(MainFont.pixels[3], 0);
    // A tab moves to a stop eight hyphen widths from the start rather than adding to the text
    // before it, so the width of "Hi" drops out and only the last H is added.
    EXPECT_FLOAT_EQ(TextWidth("Hi\tH"), 8 * MainFont.advance[(unsigned char)'-'] + MainFont.advance[(unsigned char)'H']);
}

// The bytes of the plate as bike assembly paints it, before the colours.
TEST(ImageContent, NumberPlatesFromTheGeneratedDigits)
{
    TempDir dir;
    for (int condensed : {0, 1}) {
        std::vector<uint8_t> digits = NumberFontPixels(condensed);
        std::string name = dir / (condensed ? "c.png" : "n.png");
        Write(name, ImageWriterPng(digits.data(), NumberFontWidth, NumberFontHeight, 4));
        // Loads into the global fonts, which the plates below are painted with; both must be in
        // place before the first plate.
        FontLoad(condensed ? &CondensedNumberFont : &NumberFont, name.c_str(), "0123456789");
    }
    ASSERT_NE(NumberFont.pixels, nullptr);
    ASSERT_NE(CondensedNumberFont.pixels, nullptr);
    const struct {
        const char* text;
        // The widest the inked digits may be, in pixels of the 128-pixel plate.
        int maxWidth;
    } cases[] = {{"8", 40}, {"80", 80}, {"808", 120}, {"8080", 120}, {"88888", 128}};
    for (const auto& c : cases) {
        const uint8_t white[3] = {255, 255, 255}, black[3] = {0, 0, 0};
        uint8_t* plate = NumberPlatePixels(c.text, 128, 128, white, black);
        // The box starts inside out, so the first inked pixel sets all four sides.
        int left = 128, right = -1, top = 128, bottom = -1;
        for (int y = 0; y < 128; y++)
            for (int x = 0; x < 128; x++) {
                const uint8_t* p = plate + ((size_t)y * 128 + x) * 4;
                if (p[3] > 128) {
                    EXPECT_LT(p[0], 128) << c.text;  // digits take the foreground colour
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
            }
        EXPECT_LE(right - left + 1, c.maxWidth) << c.text;
        // Compares the left margin with the right one: ink from 44 to 83 leaves 44 pixels on both
        // sides. The slack of 4 allows for rounding and uneven digit shapes.
        EXPECT_NEAR(left, 127 - right, 4) << c.text;
        EXPECT_NEAR(top, 127 - bottom, 4) << c.text;
        // Also catches a plate with no ink: the untouched box gives -1 - 128 = -129 here, though
        // it would pass the width and margin checks above.
        EXPECT_GT(bottom - top, 60) << c.text;
        free(plate);
    }
}

// The HUD's layouts: the gear digit of gear g sits in cell (g mod 3, g div 3);
// the dial's centre third is clear for it; the board's text area is light.
TEST(ImageContent, HudLayouts)
{
    DataArchive archive;
    ContentHudImages(archive);
    TempDir dir;
    // Writes the named member to the temporary folder and decodes it. If no member matches, no
    // file is written and ReadPng reports the failure.
    auto decode = [&](const char* name) {
        for (const ArchiveMember& m : archive.members)
            if (m.name == name)
                Write(dir / name, m.bytes);
        return ReadPng(dir / name);
    };
    Decoded shifter = decode("shifter.png");
    for (int gear = 0; gear < 9; gear++) {
        // The cell's top left corner in a 3 x 3 grid on 256 pixels: gear 5 is column 2, row 1, so
        // x0 = 512 / 3 = 170 and y0 = 256 / 3 = 85.
        int x0 = gear % 3 * 256 / 3, y0 = gear / 3 * 256 / 3, ink = 0, outside = 0;
        for (int y = 0; y < 256; y++)
            for (int x = 0; x < 256; x++) {
                // The cell is about 85 pixels wide; the digit must stay within offsets 4 to 80.
                // Bright pixels in the border left over count as outside, since they could bleed
                // into a neighbouring cell when the texture is filtered.
                bool inCell = x >= x0 + 4 && x < x0 + 81 && y >= y0 + 4 && y < y0 + 81;
                bool bright = shifter.base[((size_t)y * 256 + x) * 4 + 3] > 200 && shifter.base[((size_t)y * 256 + x) * 4] > 200;
                ink += inCell && bright;
                outside += !inCell && bright && x >= x0 && x < x0 + 85 && y >= y0 && y < y0 + 85;
            }
        EXPECT_GT(ink, 200) << gear;
        EXPECT_EQ(outside, 0) << gear;
    }
    Decoded tach = decode("tach.png");
    for (int y = 128 - 40; y < 128 + 40; y++)
        for (int x = 128 - 40; x < 128 + 40; x++) {
            // Skips the corners of the 80-pixel square, leaving a disc of radius 40: (88, 88)
            // gives 3200, over 1600.
            if ((x - 128) * (x - 128) + (y - 128) * (y - 128) > 40 * 40)
                continue;
            const uint8_t* p = &tach.base[((size_t)y * 256 + x) * 4];
            // ASSERT rather than EXPECT, so a wrong dial stops at its first bad pixel instead of
            // reporting thousands.
            ASSERT_LT(p[0], 64) << x << "," << y;
            ASSERT_GT(p[3], 150) << x << "," << y;
        }
    EXPECT_EQ(tach.base[3], 0);  // outside the dial
    Decoded board = decode("pitboard.png");
    // The fractions cut down to rows 56 to 214 and, below, columns 94 to 245.
    for (int y = (int)(256 * 0.22); y < (int)(256 * 0.84); y++)
        for (int x = (int)(256 * 0.371); x < 246; x++) {
            const uint8_t* p = &board.base[((size_t)y * 256 + x) * 4];
            ASSERT_GT(p[0], 200) << x << "," << y;
            ASSERT_GT(p[3], 200) << x << "," << y;
        }
}

} // namespace
