// The HUD images the race overlay draws and the title picture:
// "@tach.png" (the rev counter's dial), "@shifter.png" (the gear digits),
// "@pitboard.png" (the position box) and "@title.ppm".
#include "tools/content_images.h"

#include "common/unit_math.h"
#include "tools/image_writers.h"
#include "tools/stroke_digits.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Paints 256 x 256 pictures in memory and stores them in the archive as finished image files,
// together with a 64 x 64 flag animation. Each painter starts from a blank canvas and draws back
// to front, so the order of its raster calls decides what covers what; the canvas is then turned
// into bytes and encoded. On the dial, the ticks, labels and red band all take their angles from
// DialAngle, which keeps them in step with one another. The painters share no state, and only the
// two Content functions touch the archive.
constexpr int HudSize = 256;

// The needle turns 270 degrees clockwise from -135 at 0 rpm to +135 at
// 16000 rpm; 0 points up.
float DialAngle(float rpm) { return 360 * (rpm * 4.6875e-5f - 0.375f); }

// Angles grow clockwise from straight up. Image rows grow downwards, hence the minus before the
// cosine: 0 degrees gives (cx, cy - radius) and 90 degrees gives (cx + radius, cy).
RasterPoint DialPoint(float cx, float cy, float radius, float degrees)
{
    float a = degrees * Pi / 180;
    return {cx + radius * std::sin(a), cy - radius * std::cos(a)};
}

// digits may hold only '0' to '9', because each character less '0' is passed on as the digit to
// draw.
void DigitsCentred(RasterImage& image, const std::string& digits, float cx, float cy, float height, float stroke,
                   RasterColour colour)
{
    // One advance is a digit's width plus a gap of 1.2 strokes. The gap after the last digit is
    // taken off again before halving, so "16" is centred as two digits and one gap.
    float advance = height * StrokeDigitAspect + stroke * 1.2f;
    float x = cx - (advance * (float)digits.size() - stroke * 1.2f) / 2;
    for (char d : digits) {
        RasterStroke(image, StrokeDigit(d - '0', x, cy - height / 2, height), stroke, colour);
        x += advance;
    }
}

// The dial fills the square; its radius 1 is half the side. The centre third
// stays plain for the gear digit drawn over it.
ByteVector TachImage()
{
    const float c = HudSize / 2.0f, R = HudSize / 2.0f - 2;
    RasterImage image = RasterMake(HudSize, HudSize, {0, 0, 0, 0});
    RasterDisc(image, c, c, R, {0.85f, 0.85f, 0.88f, 1});
    // Leaves the outer 4.5 percent of the light disc showing as a rim, about 5.7 pixels wide at R
    // = 126.
    RasterDisc(image, c, c, R * 0.955f, {0.08f, 0.08f, 0.10f, 0.82f});
    // 13000 rpm lies at 84.4 degrees and 16000 at 135, so the band fills the last 50.6 degrees of
    // the scale. It is drawn before the ticks so that they stay visible on it.
    RasterArcBand(image, c, c, R * 0.74f, R * 0.93f, DialAngle(13000), DialAngle(16000), {0.85f, 0.1f, 0.08f, 0.9f});
    for (int rpm = 0; rpm <= 16000; rpm += 500) {
        bool major = rpm % 1000 == 0;
        // Whole thousands get a long, thick tick and the 500s between them a short, thin one. Both
        // end at 0.92 R, just inside the red band's outer edge.
        float inner = major ? R * 0.76f : R * 0.85f;
        RasterStroke(image, {{DialPoint(c, c, inner, DialAngle((float)rpm)), DialPoint(c, c, R * 0.92f, DialAngle((float)rpm))}},
                     major ? R * 0.028f : R * 0.016f, {1, 1, 1, 1});
    }
    for (int thousands = 0; thousands <= 16; thousands += 2) {
        RasterPoint p = DialPoint(c, c, R * 0.6f, DialAngle((float)thousands * 1000.0f));
        DigitsCentred(image, std::to_string(thousands), p.x, p.y, R * 0.13f, R * 0.025f, {1, 1, 1, 1});
    }
    RasterArcBand(image, c, c, R * 0.36f, R * 0.385f, -180, 180, {1, 1, 1, 0.35f});
    // Both texts sit in the quarter below the centre that the scale leaves free. Their x offsets
    // are fixed for these strings, so another text or scale needs new ones.
    RasterText(image, "RPM", c - 17, c + R * 0.52f, 2, {0.8f, 0.8f, 0.8f, 1});
    RasterText(image, "x1000", c - 29, c + R * 0.52f + 18, 2, {0.8f, 0.8f, 0.8f, 1});
    std::vector<uint8_t> bytes = RasterBytes(image, 4);
    return ImageWriterPng(bytes.data(), HudSize, HudSize, 4, {"Trelmo rev counter"});
}

// A 3 x 3 grid of cells: cell (g mod 3, g div 3) shows gear g + 1, for the
// gears 0 (first) to 8.
ByteVector ShifterImage()
{
    RasterImage image = RasterMake(HudSize, HudSize, {0, 0, 0, 0});
    const float cell = HudSize / 3.0f, height = cell * 0.66f;
    for (int gear = 0; gear < 9; gear++) {
        // Gear 4, for example, falls in column 1, row 1, which centres its digit 5 on (128, 128).
        // StrokeDigit takes the top left corner, so half the digit's size comes off next.
        float cx = ((float)(gear % 3) + 0.5f) * (float)cell, cy = ((float)(gear / 3) + 0.5f) * (float)cell;
        float x = cx - height * StrokeDigitAspect / 2, y = cy - height / 2;
        std::vector<RasterPolyline> lines = StrokeDigit(gear + 1, x, y, height);
        // The same lines are drawn twice, wide and dark and then narrower in yellow, which leaves
        // a dark outline round the digit.
        RasterStroke(image, lines, height * 0.24f, {0, 0, 0, 0.85f});
        RasterStroke(image, lines, height * 0.13f, {1, 0.82f, 0.2f, 1});
    }
    std::vector<uint8_t> bytes = RasterBytes(image, 4);
    return ImageWriterPng(bytes.data(), HudSize, HudSize, 4);
}

// The board fills the image rows 0.1875 to 0.875 that the overlay shows;
// its text (black) starts at x = 0.371, right of a chequered strip.
ByteVector PitboardImage()
{
    RasterImage image = RasterMake(HudSize, HudSize, {0, 0, 0, 0});
    const float top = HudSize * 0.1875f, bottom = HudSize * 0.875f;
    RasterRoundedRect(image, 2, top, HudSize - 2, bottom, 10, {0.12f, 0.12f, 0.14f, 0.95f});
    RasterRoundedRect(image, 6, top + 4, HudSize - 6, bottom - 4, 7, {0.97f, 0.95f, 0.86f, 0.94f});
    // Five squares span 12 to 87.04, about 15 pixels each, so the strip ends 8 pixels short of the
    // text at 0.371 * 256 = 95.
    const float strip0 = 12, strip1 = HudSize * 0.34f, square = (strip1 - strip0) / 5;
    // Only whole rows are drawn: 176 - 20 = 156 pixels of room at 15.008 a row gives 10.
    for (int row = 0; (float)(row + 1) * square <= bottom - top - 20; row++)
        for (int column = 0; column < 5; column++)
            if ((row + column) % 2 == 0) {
                float x0 = strip0 + (float)column * square, y0 = top + 10 + (float)row * square;
                // The integer box is widened to contain the square and the test trims it to the
                // exact edges. The test is half-open, so touching squares do not claim the same
                // point.
                RasterFill(image, (int)x0, (int)y0, (int)(x0 + square) + 1, (int)(y0 + square) + 1, {0.1f, 0.1f, 0.1f, 1},
                           [&](float x, float y) { return x >= x0 && x < x0 + square && y >= y0 && y < y0 + square; });
            }
    std::vector<uint8_t> bytes = RasterBytes(image, 4);
    return ImageWriterPng(bytes.data(), HudSize, HudSize, 4, {"Trelmo position board"});
}

} // namespace

RasterImage TitlePicture()
{
    RasterImage image = RasterMake(HudSize, HudSize, {0, 0, 0, 1});
    for (int y = 0; y < HudSize; y++)
        for (int x = 0; x < HudSize; x++) {
            float t = (float)y / (float)HudSize;
            RasterAt(image, x, y) = {0.18f + 0.75f * t, 0.28f + 0.45f * t, 0.55f + 0.1f * t, 1};
        }
    RasterDisc(image, 196, 150, 26, {1, 0.86f, 0.55f, 1});
    // y grows downwards, so the test fills everything below the ridge. The sine weights add up to
    // 1, which keeps the ridge within amplitude of base: rows 154 to 182 for the first range.
    auto hills = [&](float base, float amplitude, float frequency, float phase, RasterColour colour) {
        RasterFill(image, 0, 0, HudSize, HudSize, colour, [=](float x, float y) {
            return y > base - amplitude * (0.6f * std::sin(x * frequency + phase) + 0.4f * std::sin(x * frequency * 2.3f + 1.7f * phase));
        });
    };
    // The hills come after the sun so that they cover its lower edge, and the farther range comes
    // before the nearer one.
    hills(168, 14, 0.03f, 0.5f, {0.32f, 0.36f, 0.30f, 1});
    hills(190, 10, 0.045f, 2.0f, {0.42f, 0.30f, 0.18f, 1});
    // The jump's face and the landing, brown dirt.
    RasterFill(image, 0, 150, HudSize, HudSize, {0.55f, 0.38f, 0.22f, 1}, [](float x, float y) {
        // The face climbs 0.55 a pixel from x = 40 and is 27.5 high at x = 90, where the other
        // branch starts at the same 27.5; change one and the other must follow, or a step appears.
        // The far side is back at row 214 by about x = 110. The peak, row 186.5, has to stay below
        // the fill's top row, 150.
        float ground = 214 - (x < 90 ? std::max(0.0f, (x - 40) * 0.55f) : std::max(0.0f, 27.5f - (x - 90) * 1.4f));
        return y > ground;
    });
    // The rider and bike as one dark silhouette: two wheels, frame, rider.
    RasterColour dark = {0.08f, 0.07f, 0.08f, 1};
    // The wheel centres (118, 150) and (150, 140) are also the end points of the frame's strokes,
    // so moving a wheel means editing those too.
    RasterArcBand(image, 118, 150, 7, 11, -180, 180, dark);
    RasterArcBand(image, 150, 140, 7, 11, -180, 180, dark);
    RasterStroke(image, {{{118, 150}, {131, 139}, {150, 140}}, {{131, 139}, {145, 133}, {150, 140}}, {{145, 133}, {151, 126}}},
                 4, dark);
    RasterStroke(image, {{{133, 136}, {136, 124}, {146, 122}}, {{136, 124}, {141, 131}}}, 5, dark);
    RasterDisc(image, 137, 118, 5, {0.8f, 0.12f, 0.1f, 1});
    // A translucent black copy, 3 pixels right and down, goes first as the shadow of the
    // lettering.
    RasterText(image, "TRELMO", 25, 30, 6, {0, 0, 0, 0.45f});
    RasterText(image, "TRELMO", 22, 27, 6, {1, 0.95f, 0.85f, 1});
    return image;
}

void ContentHudImages(DataArchive& archive)
{
    ArchiveAdd(archive, "tach.png", TachImage());
    ArchiveAdd(archive, "shifter.png", ShifterImage());
    // Thin digits keep their weight when the overlay draws them small.
    ArchiveAdd(archive, "shifter.png.info", ImageWriterInfo({"[mip_max_alpha]"}));
    ArchiveAdd(archive, "pitboard.png", PitboardImage());
    RasterImage title = TitlePicture();
    // Three bytes a pixel, without alpha, because PPM holds only red, green and blue.
    std::vector<uint8_t> bytes = RasterBytes(title, 3);
    ArchiveAdd(archive, "title.ppm", ImageWriterPpm(bytes.data(), title.width, title.height));
}

void ContentAnimations(DataArchive& archive)
{
    // A marshal's yellow flag on its pole, waving in four frames.
    const int size = 64;
    std::vector<SeqFrame> frames;
    for (int frame = 0; frame < 4; frame++) {
        RasterImage image = RasterMake(size, size, {1, 1, 1, 0});
        RasterStroke(image, {{{14, 8}, {14, 62}}}, 3, {0.35f, 0.25f, 0.15f, 1});
        // A quarter turn per frame: a fifth frame would have the phase of the first, so the loop
        // closes without a jump.
        float phase = (float)frame * Pi / 2;
        RasterFill(image, 15, 4, size, 44, {1, 0.85f, 0.1f, 1}, [=](float x, float y) {
            float along = (x - 15) / 44;
            if (along < 0 || along > 1)
                return false;
            // The swing grows with the distance from the pole, from 0 at x = 15 to at most 4
            // pixels at x = 59, so the cloth stays attached. The flag therefore keeps between rows
            // 4 and 38, inside the filled box.
            float wave = 4 * along * std::sin(along * 5 + phase);
            return y > 8 + wave && y < 34 + wave - along * 2;
        });
        SeqFrame seq;
        seq.rgba = RasterBytes(image, 4);
        seq.width = seq.height = size;
        frames.push_back(seq);
    }
    ArchiveAdd(archive, "flaggers/yellow-flag.seq", ImageWriterSeq(frames, {0, 1, 2, 3}, 8, 1));
}
