// Screenshot numbers over per-user folders of earlier screenshots, the
// picture written top row first, a taken name passed over rather than
// replaced; and the audio capture's block per tick.
#include "game/audio_capture.h"
#include "game/screenshot.h"

#include "common/data_file.h"
#include "common/data_names.h"
#include "media/image.h"
#include "platform/vosk_audio.h"
#include "tests/support/search_folders.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

// Gives each test empty user and home folders, with the data search pointed at them, and helpers
// to write, read and list files where screenshots go.
struct ScreenshotFolder : ::testing::Test {
    TempDir user, home;
    // Optional because it needs the temporary paths first; TearDown ends it while those folders
    // still exist.
    std::optional<TestSearchFolders> search;
    std::filesystem::path folder;
    void SetUp() override
    {
        search.emplace(user.path.string(), home.path.c_str());
        // Asked for only once the search folders are in place, since they settle where it lies.
        folder = std::filesystem::path(DataFolder(0));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { search.reset(); }
    void Put(const std::string& name, const std::string& text = "old")
    {
        // The unnamed stream closes at the end of the statement, so the text is on disk when Put
        // returns.
        std::ofstream(folder / name) << text;
    }
    std::string Read(const std::string& name)
    {
        std::ifstream in(folder / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> Files()
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // Directory order is unspecified; sorting lets the tests compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(ScreenshotFolder, NumbersFollowTheHighestFound)
{
    struct Case {
        std::vector<const char*> names;
        int next;
    } cases[] = {
        {{}, 1},
        {{"screenshot005.png", "screenshot012.png"}, 13},
        {{"screenshot007.png"}, 8},
        {{"screenshot007.ppm", "screenshot3.png"}, 8},
        {{"screenshot99999999999.png", "screenshot004.png"}, 5},  // too big for an int: passed over
        {{"screenshot4294967297.png"}, 1},                        // would wrap round to 1
        {{"screenshot-1.png", "screenshot.png", "screenshotx9.png", "shot012.png"}, 1},
        {{"screenshot2147483646.png"}, 2147483647},
    };
    for (const Case& c : cases) {
        std::vector<const char*> names = c.names;
        // The list ends at a null, so each row's names are copied and closed with one; the row
        // without names passes the null alone.
        names.push_back(nullptr);
        EXPECT_EQ(ScreenshotNumberAfter(names.data()), c.next) << (c.names.empty() ? "none" : c.names[0]);
    }
    // Read from the folders' index as the first screenshot does.
    Put("screenshot005.png");
    Put("screenshot012.png");
    // Drops the name index, so the next DataNameList takes in the two files just written.
    DataNamesReset();
    EXPECT_EQ(ScreenshotNumberAfter(DataNameList()), 13);
}

TEST_F(ScreenshotFolder, SavedTopRowFirstOnToTheNextNumbers)
{
    // Two columns, two rows, bottom row first as GL reads them.
    const uint8_t rgb[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    int number = 13;
    // Returns the number used and moves the caller's on to the next: 13, then 14, leaving 15.
    EXPECT_EQ(ScreenshotSave(&number, rgb, 2, 2), 13);
    EXPECT_EQ(ScreenshotSave(&number, rgb, 2, 2), 14);
    EXPECT_EQ(number, 15);
    EXPECT_EQ(Files(), (std::vector<std::string>{"screenshot013.png", "screenshot014.png"}));
    uint8_t* pixels = nullptr;
    int width = 0, height = 0, channels = 0;
    ASSERT_EQ(PngRead((folder / "screenshot013.png").c_str(), &pixels, &width, &height, &channels, nullptr), 1);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 2);
    // The byte positions below hold only for three bytes a pixel.
    ASSERT_EQ(channels, 3);
    // Bytes 6 to 11 of the input are the upper row, so the file starts with 70. Byte 9 is the
    // second pixel of the lower row, input byte 3, which is 40.
    EXPECT_EQ(pixels[0], 70) << "the top row first";
    EXPECT_EQ(pixels[9], 40);
    free(pixels);
}

// Numbers 6 and 7 are taken, so the picture goes to 8 and the next number is 9.
TEST_F(ScreenshotFolder, ATakenNameIsPassedOverNotReplaced)
{
    Put("screenshot006.png", "mine");
    Put("screenshot007.png", "mine too");
    const uint8_t rgb[3] = {1, 2, 3};
    int number = 6;
    EXPECT_EQ(ScreenshotSave(&number, rgb, 1, 1), 8);
    EXPECT_EQ(number, 9);
    EXPECT_EQ(Read("screenshot006.png"), "mine");
    EXPECT_EQ(Read("screenshot007.png"), "mine too");
    EXPECT_EQ(Files(), (std::vector<std::string>{"screenshot006.png", "screenshot007.png", "screenshot008.png"}))
        << "no scratch file left behind";

    // A failed write uses the number up and writes nothing.
    EXPECT_EQ(ScreenshotSave(&number, rgb, 0, 0), 0);
    EXPECT_EQ(number, 10);
    // Still the three files from before the failed write.
    EXPECT_EQ(Files().size(), 3u);
}

TEST(AudioCapture, EachBlockAppendsOneTicksSound)
{
    TempDir folder;
    std::string path = (folder.path / "capture.raw").string();
    VoskAudio* audio = VoskAudioOpenReadback(nullptr, AudioCaptureRate, AudioCaptureBlockFrames);
    ASSERT_NE(audio, nullptr);
    std::vector<uint8_t> tone(4096);
    // A square wave of 64 samples, half above and half below the silent level 0x80.
    for (size_t i = 0; i < tone.size(); i++)
        tone[i] = (uint8_t)(i % 64 < 32 ? 0xc0 : 0x40);
    VoskSound* sound = VoskSoundCreate(audio, (int)tone.size(), tone.data(), 22050);
    ASSERT_NE(sound, nullptr);
    // Looped, so the tone cannot run out during the capture.
    VoskSoundSetLoop(sound, 1);
    VoskSoundSetVolume(sound, 32767);
    VoskSoundPlay(sound);

    DataFile* file = DataFileOpen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    for (int tick = 0; tick < 5; tick++)
        AudioCaptureBlock(audio, file);
    AudioCaptureBlock(audio, nullptr);  // no file: mixed all the same
    // Closed before its size is taken, so that buffered bytes are counted.
    DataFileClose(file);
    VoskSoundFree(sound);
    VoskAudioClose(audio);

    // Five blocks of 1380 bytes; the sixth call had no file and adds nothing.
    EXPECT_EQ(std::filesystem::file_size(path), 5u * 1380);
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    int loud = 0;
    for (char b : bytes)
        loud += (uint8_t)b != 0x80;
    EXPECT_GT(loud, 1000) << "the tone, not silence";
    // Without the read-back driver there is nothing to mix.
    AudioCaptureBlock(nullptr, nullptr);
}

} // namespace
