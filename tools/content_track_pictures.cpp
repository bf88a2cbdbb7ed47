// The billboards' pictures: a banner, a tree and the flaggers, the people
// at the track's side: the starter's five poses, the lap-board holder's
// four boards and a marshal at rest and waving the yellow flag. Clear
// around the figure, so only the figure shows.
#include "tools/content.h"
#include "common/unit_math.h"
#include "tools/content_images.h"
#include "tools/image_writers.h"
#include "tools/raster.h"

#include <cmath>
#include <string>

namespace {

constexpr int FigureWidth = 64, FigureHeight = 128;
constexpr RasterColour Clear = {0, 0, 0, 0};
constexpr RasterColour Skin = {0.85f, 0.66f, 0.5f, 1};
constexpr RasterColour Trousers = {0.15f, 0.17f, 0.25f, 1};
constexpr RasterColour Yellow = {0.98f, 0.85f, 0.1f, 1};
constexpr RasterColour White = {0.97f, 0.97f, 0.95f, 1};
constexpr RasterColour Black = {0.05f, 0.05f, 0.05f, 1};

ByteVector Png(const RasterImage& image)
{
    return ImageWriterPng(RasterBytes(image, 4).data(), image.width, image.height, 4);
}

RasterPoint Toward(RasterPoint from, float length, float degrees)
{
    float a = degrees * Pi / 180;  // 0 up, clockwise
    return {from.x + length * sinf(a), from.y - length * cosf(a)};
}

// A person in a coloured shirt facing the viewer; arm angles in degrees
// clockwise from up (180 hangs down). Returns the two hands.
std::array<RasterPoint, 2> Figure(RasterImage& image, RasterColour shirt, float leftArm, float rightArm)
{
    RasterStroke(image, {{{28, 80}, {26, 124}}, {{36, 80}, {38, 124}}}, 7, Trousers);
    RasterRoundedRect(image, 21, 38, 43, 84, 5, shirt);
    RasterDisc(image, 32, 27, 9, Skin);
    RasterDisc(image, 32, 21, 8, {0.3f, 0.2f, 0.12f, 1});
    RasterPoint shoulderL = {23, 44}, shoulderR = {41, 44};
    RasterPoint handL = Toward(shoulderL, 26, -leftArm), handR = Toward(shoulderR, 26, rightArm);
    RasterStroke(image, {{shoulderL, handL}, {shoulderR, handR}}, 5, shirt);
    RasterDisc(image, handL.x, handL.y, 3, Skin);
    RasterDisc(image, handR.x, handR.y, 3, Skin);
    return {handL, handR};
}

// A flag on a stick from the hand, blowing to the right.
void Flag(RasterImage& image, RasterPoint hand, RasterColour colour, bool chequered = false)
{
    RasterPoint top = {hand.x, hand.y - 22};
    RasterStroke(image, {{{hand.x, hand.y + 2}, top}}, 2, {0.4f, 0.3f, 0.2f, 1});
    float x0 = top.x, y0 = top.y;
    RasterFill(image, (int)x0, (int)y0, (int)x0 + 20, (int)y0 + 14, colour, [&](float x, float y) {
        return x >= x0 && x < x0 + 20 && y >= y0 && y < y0 + 14 &&
               (!chequered || ((int)((x - x0) / 5) + (int)((y - y0) / 5)) % 2 == 0);
    });
}

// A board held up in both hands, with text or a flag on it.
void Board(RasterImage& image, const std::string& text)
{
    RasterRoundedRect(image, 10, 4, 54, 34, 2, White);
    RasterRoundedRect(image, 12, 6, 52, 32, 1, {0.1f, 0.1f, 0.12f, 1});
    float scale = text.size() > 2 ? 2.0f : 2.5f, width = (float)text.size() * 6 * scale;
    RasterText(image, text.c_str(), 32 - width / 2 + scale, 10, scale, Yellow);
}

RasterImage Blank() { return RasterMake(FigureWidth, FigureHeight, Clear); }

RasterImage StarterPose(int pose)
{
    constexpr RasterColour shirt = {0.8f, 0.1f, 0.1f, 1};
    RasterImage image = Blank();
    switch (pose) {
    case 0:  // walking out
        Figure(image, shirt, 165, 195);
        break;
    case 1:  // "30" seconds
        Figure(image, shirt, 20, 20);
        Board(image, "30");
        break;
    case 2:  // board turned sideways: the gate drops any moment
        Figure(image, shirt, 10, 10);
        RasterRoundedRect(image, 29, 2, 35, 36, 1, White);
        break;
    case 3:  // walking off to the side
        Figure(image, shirt, 180, 180);
        break;
    default:  // waiting at the side with the green flag
        Flag(image, Figure(image, shirt, 180, 15)[1], {0.1f, 0.7f, 0.2f, 1});
        break;
    }
    return image;
}

// Waiting, the half-way board, the last lap's white flag and the
// chequered flag.
RasterImage LapBoard(int board)
{
    constexpr RasterColour shirt = {0.1f, 0.3f, 0.8f, 1};
    RasterImage image = Blank();
    if (board == 0) {
        RasterPoint hand = Figure(image, shirt, 180, 180)[1];
        RasterRoundedRect(image, hand.x - 2, hand.y - 4, hand.x + 4, hand.y + 26, 1, White);
        return image;
    }
    if (board == 1) {
        Figure(image, shirt, 20, 20);
        Board(image, "1/2");
        return image;
    }
    Flag(image, Figure(image, shirt, 180, 20)[1], board == 2 ? White : Black, board == 3);
    return image;
}

RasterImage Marshal(bool alert)
{
    constexpr RasterColour vest = {1.0f, 0.45f, 0.05f, 1};
    RasterImage image = Blank();
    if (alert) {
        Flag(image, Figure(image, vest, 180, 10)[1], Yellow);
    } else {
        RasterPoint hand = Figure(image, vest, 180, 175)[1];
        RasterStroke(image, {{hand, {hand.x + 1, hand.y + 16}}}, 4, Yellow);  // the flag rolled up
    }
    return image;
}

// A banner between two posts.
RasterImage Banner()
{
    RasterImage image = RasterMake(256, 64, Clear);
    RasterStroke(image, {{{6, 4}, {6, 63}}, {{250, 4}, {250, 63}}}, 5, {0.45f, 0.45f, 0.48f, 1});
    RasterRoundedRect(image, 8, 6, 248, 44, 2, White);
    RasterRoundedRect(image, 12, 10, 244, 40, 2, {0.85f, 0.12f, 0.1f, 1});
    RasterText(image, "TRELMO", 56, 14, 4, White);
    return image;
}

// A fir: layers of branches narrowing upwards on a short trunk.
RasterImage Tree()
{
    RasterImage image = RasterMake(128, 256, Clear);
    RasterStroke(image, {{{64, 200}, {64, 255}}}, 10, {0.35f, 0.22f, 0.12f, 1});
    for (float layer = 0; layer < 5; ++layer) {
        float bottom = 215 - layer * 38.0f, half = 58 - layer * 10.0f, top = bottom - 70;
        RasterColour green = {0.1f + 0.03f * layer, 0.32f + 0.04f * layer, 0.12f, 1};
        RasterFill(image, (int)(64 - half), (int)top, (int)(64 + half) + 1, (int)bottom + 1, green,
                   [=](float x, float y) { return y <= bottom && fabsf(x - 64) <= half * (y - top) / (bottom - top); });
    }
    return image;
}

} // namespace

void ContentTrackPictures(DataArchive& archive)
{
    ArchiveAdd(archive, "banner.png", Png(Banner()));
    ArchiveAdd(archive, "tree.png", Png(Tree()));
    for (int pose = 0; pose < 5; ++pose)
        ArchiveAdd(archive, "starter" + std::to_string(pose + 1) + ".png", Png(StarterPose(pose)));
    for (int board = 0; board < 4; ++board)
        ArchiveAdd(archive, "lapboard" + std::to_string(board + 1) + ".png", Png(LapBoard(board)));
    ArchiveAdd(archive, "marshal_idle.png", Png(Marshal(false)));
    ArchiveAdd(archive, "marshal_alert.png", Png(Marshal(true)));
}
