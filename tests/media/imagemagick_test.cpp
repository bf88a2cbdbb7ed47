// Our readers against ImageMagick's own decode of files ImageMagick wrote:
// every PNG colour type and bit depth, interlaced, with transparency
// chunks, and PPM/PGM in their binary and text forms.
#include "media/image.h"

#include "common/data_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Succeeds only when the shell reports exit status 0, so a missing program and a failed conversion
// both come back as false. The appended redirect binds to the last command of the line, and its
// error text is dropped, so a failed assertion shows the command's source but not ImageMagick's
// message.
bool Shell(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()) == 0; }

bool HaveImageMagick() { return Shell("command -v convert >/dev/null && command -v identify >/dev/null"); }

// Gathers the command's standard output in pieces of up to 255 characters; fgets keeps the
// newlines, so joining the pieces restores the text. A pipe that can't be opened gives an empty
// string and the exit status is not looked at, so callers must judge by the text itself.
std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

enum class Reader { Png, Ppm, Pgm };
// Eight compares 8-bit samples directly. The other two ask ImageMagick for 16-bit samples and
// reduce them here: HighByte keeps the top byte, Scaled computes v * 255 / 65535 rounded down.
// They differ for 0x0100, where HighByte gives 1 and Scaled gives 0.
enum class Depth { Eight, HighByte, Scaled };  // how ImageMagick's decode maps to ours

struct Case {
    // Also the output file's name, and "trns" anywhere in it turns on the check for a tRNS chunk,
    // so renaming a case can change what is tested.
    const char* name;
    // Base name of a PNG written by MakeSources, without the extension.
    const char* source;
    // Must not be empty, since the test looks at its last character. A final word ending in a
    // colon is taken as an output format prefix.
    const char* options;
    const char* identify;  // colour type, bit depth and interlace as written
    Reader reader;
    Depth depth;
    int channels;          // what our reader should hand back
};

// 61 x 37 so that no row is a multiple of four bytes.
void MakeSources(const TempDir& dir)
{
    // The order matters: rgba.png is composed from rgb.png and mask.png, so both must exist first.
    std::string d = dir.path.string();
    ASSERT_TRUE(Shell("convert -size 61x37 gradient:'#123456-#fedcba' -depth 16 " + d + "/rgb.png"));
    // The gradient is made at 37x61 and turned to 61x37, so it runs across the image while the one
    // in rgb.png runs down it. Alpha and colour therefore vary independently in rgba.png, and a
    // mix-up between them shows.
    ASSERT_TRUE(Shell("convert -size 37x61 gradient:white-black -rotate 90 -depth 16 " + d + "/mask.png"));
    ASSERT_TRUE(Shell("convert " + d + "/rgb.png " + d + "/mask.png -alpha off -compose CopyOpacity -composite " + d +
                    "/rgba.png"));
    // The gradient ends in black, which gives "-transparent black" in the grey-trns case pixels to
    // match.
    ASSERT_TRUE(Shell("convert -size 61x37 gradient:white-black -depth 8 " + d + "/grey.png"));
}

// Grey PNGs expect 3 channels, or 4 with transparency, because PngRead is expected to expand them
// to RGB; only the PGM reader hands back a single channel. The 16-bit PNG rows use HighByte and
// the 16-bit PPM row uses Scaled, matching how each reader narrows its samples.
const Case Cases[] = {
    {"palette", "rgb", "-colors 200 -define png:color-type=3 -define png:bit-depth=8", "3 8 0", Reader::Png, Depth::Eight, 3},
    {"palette-trns", "rgba", "-channel A -threshold 50% +channel -colors 64 -define png:color-type=3 -define png:bit-depth=8 PNG8:",
     "3 8 0", Reader::Png, Depth::Eight, 4},
    {"grey1", "rgb", "-colorspace gray -define png:color-type=0 -define png:bit-depth=1", "0 1 0", Reader::Png, Depth::Eight, 3},
    {"grey2", "rgb", "-colorspace gray -define png:color-type=0 -define png:bit-depth=2", "0 2 0", Reader::Png, Depth::Eight, 3},
    {"grey4", "rgb", "-colorspace gray -define png:color-type=0 -define png:bit-depth=4", "0 4 0", Reader::Png, Depth::Eight, 3},
    {"grey8", "rgb", "-colorspace gray -define png:color-type=0 -define png:bit-depth=8", "0 8 0", Reader::Png, Depth::Eight, 3},
    {"grey16", "rgb", "-colorspace gray -define png:color-type=0 -define png:bit-depth=16", "0 16 0", Reader::Png, Depth::HighByte, 3},
    {"grey-trns", "grey", "-transparent black -define png:color-type=0 -define png:bit-depth=8", "0 8 0", Reader::Png, Depth::Eight, 4},
    {"grey-alpha8", "rgba", "-colorspace gray -define png:color-type=4 -define png:bit-depth=8", "4 8 0", Reader::Png, Depth::Eight, 4},
    {"grey-alpha16", "rgba", "-colorspace gray -define png:color-type=4 -define png:bit-depth=16", "4 16 0", Reader::Png, Depth::HighByte, 4},
    {"rgb8", "rgb", "-define png:color-type=2 -define png:bit-depth=8", "2 8 0", Reader::Png, Depth::Eight, 3},
    {"rgb16", "rgb", "-define png:color-type=2 -define png:bit-depth=16", "2 16 0", Reader::Png, Depth::HighByte, 3},
    {"rgba8", "rgba", "-define png:color-type=6 -define png:bit-depth=8", "6 8 0", Reader::Png, Depth::Eight, 4},
    {"rgba16", "rgba", "-define png:color-type=6 -define png:bit-depth=16", "6 16 0", Reader::Png, Depth::HighByte, 4},
    {"rgba8-interlaced", "rgba", "-interlace PNG -define png:color-type=6 -define png:bit-depth=8", "6 8 1", Reader::Png, Depth::Eight, 4},
    {"grey4-interlaced", "rgb", "-interlace PNG -colorspace gray -define png:color-type=0 -define png:bit-depth=4", "0 4 1",
     Reader::Png, Depth::Eight, 3},
    {"p6", "rgb", "-depth 8 ppm:", "", Reader::Ppm, Depth::Eight, 3},
    {"p6-maxval15", "rgb", "-depth 4 ppm:", "", Reader::Ppm, Depth::Eight, 3},
    {"p6-16", "rgb", "-depth 16 ppm:", "", Reader::Ppm, Depth::Scaled, 3},
    {"p3", "rgb", "-depth 8 -compress none ppm:", "", Reader::Ppm, Depth::Eight, 3},
    {"p5", "rgb", "-colorspace gray -depth 8 pgm:", "", Reader::Pgm, Depth::Eight, 1},
    {"p2", "rgb", "-colorspace gray -depth 8 -compress none pgm:", "", Reader::Pgm, Depth::Eight, 1},
};

struct Read {
    std::vector<uint8_t> base;
    int width = 0, height = 0, channels = 0;
};

// PngRead takes a path and reports the channel count itself. The PPM and PGM readers take an open
// file and report only the size, so their fixed counts of 3 and 1 are filled in here. When a read
// fails, base stays empty.
Read ReadOurs(const std::string& path, Reader reader)
{
    Read r;
    uint8_t* pixels = nullptr;
    int ok = 0;
    if (reader == Reader::Png) {
        ok = PngRead(path.c_str(), &pixels, &r.width, &r.height, &r.channels, nullptr);
    } else {
        DataFileHolder file(DataFileOpen(path.c_str(), "rb"));
        if (reader == Reader::Ppm) {
            ok = ImageReadRgb(file.get(), &pixels, &r.width, &r.height);
            r.channels = 3;
        } else {
            ok = PgmRead(file.get(), &pixels, &r.width, &r.height);
            r.channels = 1;
        }
    }
    if (ok) {
        // The samples are tightly packed, with no padding between rows. After the copy the
        // reader's buffer is freed, so the caller owns nothing but the vector.
        r.base.assign(pixels, pixels + (size_t)r.width * r.height * r.channels);
        free(pixels);
    }
    return r;
}

TEST(ImageMagick, OurReadersGiveItsDecode)
{
    if (!HaveImageMagick())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    TempDir dir;
    MakeSources(dir);
    std::string d = dir.path.string();
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        std::string options = c.options;
        // An output format prefix ("PNG8:", "ppm:") goes right before the file name.
        std::string prefix;
        // Despite its name, this is where the last word starts, or 0 if there is only one word.
        // For "-depth 8 ppm:" it is 9, which splits the text into "-depth 8 " and "ppm:".
        size_t colon = options.rfind(' ') == std::string::npos ? 0 : options.rfind(' ') + 1;
        if (options.back() == ':') {
            prefix = options.substr(colon);
            options = options.substr(0, colon);
        }
        std::string file = d + "/" + c.name;
        ASSERT_TRUE(Shell("convert " + d + "/" + c.source + ".png " + options + " " + prefix + file));
        // Checks that convert really wrote the requested variant, since otherwise a case could
        // pass on a different format. PPM and PGM rows leave the string empty and skip this.
        if (*c.identify) {
            std::string written = Output("identify -format '%[png:IHDR.color-type-orig] %[png:IHDR.bit-depth-orig] "
                                         "%[png:IHDR.interlace_method]' " + file);
            // Searching backwards from position 0 can only match at the start, so this is a prefix
            // test. The added space makes the last number match whole, and empty output fails.
            EXPECT_EQ(written.rfind(std::string(c.identify) + " ", 0), 0u) << written;
        }
        if (std::string(c.name).find("trns") != std::string::npos) {
            EXPECT_NE(ReadWholeFile(file).find("tRNS"), std::string::npos);
        }

        bool wide = c.depth != Depth::Eight;
        // Raw RGBA has four samples per pixel whatever the source held, so one loop serves every
        // case. MSB order puts the high byte first, as the 16-bit assembly below expects.
        ASSERT_TRUE(Shell("convert " + file + " -depth " + (wide ? "16" : "8") + " -endian MSB rgba:" + file + ".rgba"));
        std::string theirs = ReadWholeFile(file + ".rgba");
        Read ours = ReadOurs(file, c.reader);
        ASSERT_EQ(ours.width, 61);
        ASSERT_EQ(ours.height, 37);
        ASSERT_EQ(ours.channels, c.channels);
        // The loop indexes this data unchecked, so the size must be exact: 61 * 37 * 4 is 9028
        // bytes, or 18056 when wide.
        ASSERT_EQ(theirs.size(), (size_t)61 * 37 * 4 * (wide ? 2 : 1));
        int mismatches = 0;
        for (int i = 0; i < 61 * 37; i++) {
            for (int ch = 0; ch < 4; ch++) {
                int sample = ch * (wide ? 2 : 1);
                // When wide, a pixel takes 8 bytes: channel 2 of pixel 1 has its high byte at 8 +
                // 4 = 12 and its low byte at 13.
                unsigned v = (unsigned char)theirs[(size_t)i * 4 * (wide ? 2 : 1) + sample];
                if (wide) {
                    unsigned v16 = v << 8 | (unsigned char)theirs[(size_t)i * 8 + sample + 1];
                    v = c.depth == Depth::HighByte ? v16 >> 8 : v16 * 255 / 65535;
                }
                int expected = ch == 3 && c.channels < 4 ? 255 : (int)v;
                // A single grey value is compared with red, green and blue in turn. Alpha that our
                // reader doesn't supply counts as 255 on both sides, so it cannot cause a
                // mismatch.
                int got = c.channels == 1 ? (ch < 3 ? ours.base[i] : 255)
                                          : ch < c.channels ? ours.base[(size_t)i * c.channels + ch] : 255;
                mismatches += got != expected;
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

} // namespace
