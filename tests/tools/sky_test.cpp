// The generated sky box faces and reflection map, read from the build's
// archive: the sun sits where the default lighting puts it, on the face
// the scene's box shows in that direction, and in the angular map.
#include "common/data_file.h"
#include "media/image.h"
#include "media/model_draw.h"
#include "tests/support/search_folders.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

struct Face {
    const char* name;
    float c1[3], c2[3], c4[3];  // texture (0,0), (0,1) and (1,0) corners of the box
};
// The box of the race scene: north, east, south, west, up.
const Face Faces[] = {
    {"@sky-n.ppm", {-1, 1, -1}, {-1, -1, -1}, {1, 1, -1}}, {"@sky-e.ppm", {1, 1, -1}, {1, -1, -1}, {1, 1, 1}},
    {"@sky-s.ppm", {1, 1, 1}, {1, -1, 1}, {-1, 1, 1}},     {"@sky-w.ppm", {-1, 1, 1}, {-1, -1, 1}, {-1, 1, -1}},
    {"@sky-u.ppm", {-1, 1, 1}, {-1, 1, -1}, {1, 1, 1}},
};

struct Image {
    uint8_t* pixels = nullptr;
    int width = 0, height = 0;
    ~Image() { free(pixels); }
    int Brightness(int x, int y) const
    {
        const uint8_t* p = pixels + 3 * ((size_t)y * width + x);
        return p[0] + p[1] + p[2];
    }
    const uint8_t* At(int x, int y) const { return pixels + 3 * ((size_t)y * width + x); }
};

bool ReadImage(const char* name, Image& image)
{
    DataFileHolder file(DataFileOpen(name, "rb"));
    return file && ImageReadRgb(file.get(), &image.pixels, &image.width, &image.height);
}

struct Data {
    TempDir user;
    TestSearchFolders folders{user.path.string(), TRELMO_BINARY_DIR "/bin"};
};

// The direction of texel (x, y) of a face: coordinates 1/128 .. 127/128 span it.
void FaceDirection(const Face& face, const Image& image, int x, int y, float d[3])
{
    float s = (((float)x + 0.5f) / (float)image.width - 1.0f / 128) * 64 / 63;
    float t = (((float)y + 0.5f) / (float)image.height - 1.0f / 128) * 64 / 63;
    float length = 0;
    for (int i = 0; i < 3; ++i) {
        d[i] = face.c1[i] + s * (face.c4[i] - face.c1[i]) + t * (face.c2[i] - face.c1[i]);
        length += d[i] * d[i];
    }
    for (int i = 0; i < 3; ++i)
        d[i] /= sqrtf(length);
}

// The middle of the brightest texels of all five faces is the sun's direction.
TEST(Sky, SunWhereTheDefaultLightingPutsIt)
{
    Data data;
    Image images[5];
    int brightest = 0;
    for (int f = 0; f < 5; ++f) {
        ASSERT_TRUE(ReadImage(Faces[f].name, images[f])) << Faces[f].name;
        for (int y = 0; y < images[f].height; ++y)
            for (int x = 0; x < images[f].width; ++x)
                brightest = std::max(brightest, images[f].Brightness(x, y));
    }
    float sum[3] = {0, 0, 0};
    for (int f = 0; f < 5; ++f)
        for (int y = 0; y < images[f].height; ++y)
            for (int x = 0; x < images[f].width; ++x) {
                if (images[f].Brightness(x, y) < brightest)
                    continue;
                float d[3];
                FaceDirection(Faces[f], images[f], x, y, d);
                for (int i = 0; i < 3; ++i)
                    sum[i] += d[i];
            }
    float length = sqrtf(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
    const float sun = 0.57735026f;
    float cosine = (sum[0] + sum[1] + sum[2]) * sun / length;
    EXPECT_GT(cosine, cosf(0.5f * 3.14159265f / 180));
}

TEST(Sky, AngularMapCentreUpRimDown)
{
    Data data;
    Image env, up, north;
    ASSERT_TRUE(ReadImage("@sky-env.ppm", env));
    ASSERT_TRUE(ReadImage("@sky-u.ppm", up));
    ASSERT_TRUE(ReadImage("@sky-n.ppm", north));
    ASSERT_EQ(env.width, env.height);
    // Straight up looks the same in the map's centre and the up face's.
    const uint8_t* centre = env.At(env.width / 2, env.height / 2);
    const uint8_t* zenith = up.At(up.width / 2, up.height / 2);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(centre[c], zenith[c], 12);
    EXPECT_GT(centre[2], centre[0]) << "the zenith is blue";
    // Near the rim the map looks down at the land, like the faces' lower half.
    const uint8_t* rim = env.At(env.width / 2, 1);
    const uint8_t* below = north.At(north.width / 2, north.height - 2);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(rim[c], below[c], 30);
    // The sun shows in the map where the reflection mapping looks for it:
    // the middle of its brightest texels.
    const float sun[3] = {1, 1, 1};
    float u, v;
    ModelAngularMap(sun, &u, &v);
    int brightest = 0;
    for (int y = 0; y < env.height; ++y)
        for (int x = 0; x < env.width; ++x)
            brightest = std::max(brightest, env.Brightness(x, y));
    double mx = 0, my = 0;
    int count = 0;
    for (int y = 0; y < env.height; ++y)
        for (int x = 0; x < env.width; ++x)
            if (env.Brightness(x, y) == brightest)
                mx += x + 0.5, my += y + 0.5, ++count;
    EXPECT_NEAR(mx / (float)count, u * (float)env.width, 1.0);
    EXPECT_NEAR(my / (float)count, v * (float)env.height, 1.0);
}

} // namespace
