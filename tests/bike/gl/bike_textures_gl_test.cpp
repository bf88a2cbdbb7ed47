// Bikes assembled with a GL context: the textures in use after the
// fallbacks, the number plate's colours and digits read back from the GL,
// and the normal and specular maps found by texture name.
#include "bike/bike_setup.h"
#include "media/font.h"
#include "media/model.h"
#include "media/texture.h"
#include "tests/bike/bike_fixture.h"
#include "tests/media/gl/gl_fixture.h"
#include "tools/image_writers.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct BikeGl : PhysicsTest {
    // A grey picture in the per-user folder, as a data name: a PPM, or a
    // PNG with an options text.
    std::string UserTexture(const char* file, std::vector<std::string> options = {})
    {
        std::filesystem::create_directories(user.path / "Trelmo");
        std::vector<uint8_t> pixels(16 * 16 * 3, 128);
        ByteVector bytes = strstr(file, ".ppm") ? ImageWriterPpm(pixels.data(), 16, 16)
                                                : ImageWriterPng(pixels.data(), 16, 16, 3, options);
        WriteWholeFile(user / (std::string("Trelmo/") + file), std::string(bytes.begin(), bytes.end()));
        return std::string("@") + file;
    }
};

struct Rgb {
    uint8_t r, g, b;
};

// The plate reads back as the number painted in those colours, and the
// painting put down ink in the digits' colour.
void ExpectPlate(const Bike* bike, const char* text, Rgb background, Rgb digits)
{
    ASSERT_NE(bike->numberPlateTexture, 0u);
    std::vector<uint8_t> plate = GlTextureBytes(bike->numberPlateTexture, 0);
    ASSERT_EQ(plate.size(), 128u * 128 * 4);
    const uint8_t bg[3] = {background.r, background.g, background.b}, fg[3] = {digits.r, digits.g, digits.b};
    uint8_t* expected = NumberPlatePixels(text, 128, 128, bg, fg);
    EXPECT_EQ(memcmp(plate.data(), expected, plate.size()), 0) << text;
    free(expected);
    int inked = 0, paper = 0;
    for (size_t k = 0; k < plate.size(); k += 4) {
        inked += plate[k + 3] == 255 && plate[k] == fg[0] && plate[k + 1] == fg[1] && plate[k + 2] == fg[2];
        paper += plate[k] == bg[0] && plate[k + 1] == bg[1] && plate[k + 2] == bg[2];
    }
    EXPECT_GT(inked, 500) << text;
    EXPECT_GT(paper, 5000) << text;
}

TEST_F(BikeGl, DefaultsEverywhereAndAWhitePlate)
{
    OPEN_GL_OR_SKIP(gl);
    FontsLoad();
    BikeHolder bike = BikeMake("kx250f(2009)", "42");
    EXPECT_STREQ(BikeGraphicsTextureName(bike.get()), "@kx250f.png");
    EXPECT_STREQ(BikeWheelsTextureName(bike.get()), "@wheels.png");
    EXPECT_STREQ(BikeGearTextureName(bike.get()), "@rider_body.png");
    EXPECT_STREQ(BikeHelmetTextureName(bike.get()), "@rider_head.png");
    EXPECT_STREQ(TextureName(bike->bikeNormalMap), "@kx250f_norm.png");
    EXPECT_STREQ(TextureName(bike->bikeSpecularMap), "@kx250f_spec.png");
    EXPECT_EQ(bike->wheelsNormalMap, 0u);
    EXPECT_EQ(bike->helmetSpecularMap, 0u);
    ExpectPlate(bike.get(), "42", {255, 255, 255}, {0, 0, 0});

    // A long number keeps its first seven characters, on the plate too.
    BikeHolder longNumber = BikeMake("kx250f(2009)", "1234567890");
    ExpectPlate(longNumber.get(), "1234567", {255, 255, 255}, {0, 0, 0});
}

TEST_F(BikeGl, TheTexturesPlateColoursPaintThePlate)
{
    OPEN_GL_OR_SKIP(gl);
    FontsLoad();
    BikeHolder bike = BikeMake("yz250f_se(2006)", "3");
    EXPECT_STREQ(BikeGraphicsTextureName(bike.get()), "@yz250f_se.png");
    // 0.08, 0.22, 0.72 of 255, rounded.
    ExpectPlate(bike.get(), "3", {20, 56, 184}, {255, 255, 255});
}

// A key with two numbers leaves its colour alone; the other key still
// counts, and values are kept within 0..1.
TEST_F(BikeGl, APlateKeyWithTwoNumbersKeepsItsColour)
{
    OPEN_GL_OR_SKIP(gl);
    FontsLoad();
    std::string texture = UserTexture("kx250f-two.png", {"[numberbackground:0.5,0.5][numberforeground:2,0,-1]"});
    BikeHolder bike(BikeCreate("kx250f(2009)", 0, "8", nullptr, nullptr, texture.c_str(), nullptr));
    EXPECT_STREQ(BikeGraphicsTextureName(bike.get()), texture.c_str());
    ExpectPlate(bike.get(), "8", {255, 255, 255}, {255, 0, 0});
}

// One dash is no variant: plain models, and the maps are looked for by
// the texture's own name before the model's.
TEST_F(BikeGl, OneDashTexturesSeekTheirOwnMapsFirst)
{
    OPEN_GL_OR_SKIP(gl);
    std::string texture = UserTexture("kx250f-blue.png");
    std::string normal = UserTexture("kx250f-blue_norm.ppm");
    BikeHolder bike(BikeCreate("kx250f(2009)", 0, "8", nullptr, nullptr, texture.c_str(), nullptr));
    EXPECT_STREQ(BikeGraphicsTextureName(bike.get()), "@kx250f-blue.png");
    EXPECT_EQ(bike->frameModel, ModelLoad("@kx250f_frame.kw"));
    EXPECT_STREQ(TextureName(bike->bikeNormalMap), "@kx250f-blue_norm.ppm");
    EXPECT_STREQ(TextureName(bike->bikeSpecularMap), "@kx250f_spec.png");

    // Given a wheels texture that does not exist, the group falls back.
    BikeHolder wheels(BikeCreate("kx250f(2009)", 0, "8", nullptr, nullptr, nullptr, "@wheels-gold-x.png"));
    EXPECT_STREQ(BikeWheelsTextureName(wheels.get()), "@wheels.png");
}

} // namespace
