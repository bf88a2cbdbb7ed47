// The CPU image cache and the animation frame files without a window: one
// entry a file whatever its spelling, failed files by identity, and the
// image budget.
#include "common/console.h"
#include "common/data_file.h"
#include "common/load_budget.h"
#include "media/image.h"
#include "media/texture.h"
#include "media/cache_index.h"
#include "tests/common/data_fixture.h"
#include "tests/media/texture_cache_fixture.h"
#include "tests/support/console_watch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

uint8_t* ImageOf(const std::string& name)
{
    uint8_t* pixels = nullptr;
    int w = 0, h = 0;
    return ImageLoad(name.c_str(), &pixels, &w, &h) ? pixels : nullptr;
}

// Whether the cache still holds the image of that name. A freed image is
// asked after by name: its pixels' block may already hold the next one's.
bool ImageHeld(const std::string& name)
{
    for (int i = 0; ImageTable.created && i < ImageTable.images.count; i++)
        if ((*(ImageEntry**)DynArrayAt(&ImageTable.images, i))->name == name)
            return true;
    return false;
}

TEST(ImageCache, SpellingsOfOneFileShareOneEntry)
{
    DataFolders folders;
    folders.Put(0, "pics/one.ppm", Ppm(2, 2));
    folders.Put(0, "pics/two.ppm", Ppm(2, 2));
    folders.Put(1, "a.qrb", ArchiveOf({{"m/x.ppm", Ppm(4, 4)}, {"m/y.ppm", Ppm(4, 4)}}));
    TextureTable.generation = 1;
    const int64_t before = LoadBudgetUsed(LoadBudgetImageBytes, LoadOwnerStartup);
    uint8_t* one = ImageOf("@pics/one.ppm");
    ASSERT_NE(one, nullptr);
    for (const std::string& spelling : {std::string("@./pics/one.ppm"), std::string("@pics//one.ppm"),
                                        std::string("@././pics/./one.ppm"), std::string("@./PICS/One.PPM"),
                                        folders.UserFolder() + "pics/one.ppm"})
        EXPECT_EQ(ImageOf(spelling), one) << spelling;
    EXPECT_EQ(ImageName(one), std::string("@pics/one.ppm"));
    // Another case of a name asked for before warns, as it always did.
    ConsoleWatch watch;
    EXPECT_EQ(ImageOf("@Pics/One.ppm"), one);
    EXPECT_EQ(watch.Lines(), std::vector<std::string>{"Warning: case mismatch on '@Pics/One.ppm'"});

    uint8_t* x = ImageOf("@m/x.ppm");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(ImageOf("@M/X.PPM"), x);
    EXPECT_NE(ImageOf("@m/y.ppm"), x);  // one archive, two members
    EXPECT_NE(ImageOf("@pics/two.ppm"), one);
    // Read once each: the files' chains charged once.
    EXPECT_EQ(LoadBudgetUsed(LoadBudgetImageBytes, LoadOwnerStartup) - before,
              2 * TextureChainBytes(2, 2, 4) + 2 * TextureChainBytes(4, 4, 4));
}

TEST(ImageCache, FailedFileReadAgainOnlyWhenChanged)
{
    TempDir dir;
    TextureTable.generation = 1;
    for (const DamagedFile& file : DamagedImages())
        DamagedThenMended(dir / file.name, file, [](const std::string& name) { return ImageOf(name) != nullptr; });
}

// The cache weighs a file by its header as the readers scan it.
TEST(ImageCache, HeaderSizeAsTheReadersScanIt)
{
    TempDir dir;
    const struct {
        std::string bytes;
        int valid, width, height;
    } cases[] = {
        {"P6\n# made by hand\n 300 # wide\n200\n255\n", 1, 300, 200},
        {"R7 4096 4096\n", 1, 4096, 4096},
        {"R6 4097 4096\n", 0, 0, 0},  // past the image bound
        {"P3 0 5 255\n", 0, 0, 0},
        {"P5 2 2 255\n", 0, 0, 0},  // grey: no cache reads it
    };
    for (const auto& c : cases) {
        WriteWholeFile(dir / "h", c.bytes);
        DataFileHolder file(DataFileOpen((dir / "h").c_str(), "rb"));
        char magic[16];
        ASSERT_EQ(DataFileScanf(file.get(), "%15s", magic), 1);
        int width = 0, height = 0;
        EXPECT_EQ(ImageHeaderSize(magic, file.get(), &width, &height), c.valid) << c.bytes;
        if (c.valid) {
            EXPECT_EQ(width, c.width) << c.bytes;
            EXPECT_EQ(height, c.height) << c.bytes;
        }
    }
}

// Past the budget a file is refused with the budget's line (from its
// header, before decoding) while a smaller one beside it still loads; it
// is not remembered as failed, so with room again it loads.
TEST(ImageCache, FilesPastTheBudgetRefusedWithTheLine)
{
    CachesEmptied emptied;  // nothing of earlier tests for a full budget to free
    TempDir dir;
    WriteWholeFile(dir / "small.ppm", Ppm(2, 2));
    WriteWholeFile(dir / "large.ppm", Ppm(64, 64));
    WriteWholeFile(dir / "large.png", ValidPng(64, 64));
    WriteWholeFile(dir / "huge.png", PngHeaderOnly(4096, 4096));
    WriteWholeFile(dir / "huge.r7", "R7\n4096 4096\n");
    TextureTable.generation = 1;
    const struct {
        const char* name;
        bool loads;
    } cases[] = {{"large.ppm", false}, {"large.png", false}, {"huge.png", false}, {"huge.r7", false}, {"small.ppm", true}};
    {
        BudgetRoom room(TextureChainBytes(16, 16, 4));
        for (const auto& c : cases) {
            ConsoleWatch watch;
            EXPECT_EQ(ImageOf(dir / c.name) != nullptr, c.loads) << c.name;
            std::vector<std::string> said;
            if (!c.loads)
                said.push_back(BudgetLine(dir / c.name));
            EXPECT_EQ(watch.Lines(), said) << c.name;
        }
    }
    EXPECT_NE(ImageOf(dir / "large.ppm"), nullptr);
    EXPECT_NE(ImageOf(dir / "large.png"), nullptr);
}

// What a load's images hold goes back to the budget when the next load's
// purge frees them; the start-up set's stays.
TEST(ImageCache, BudgetGivenBackByThePurge)
{
    TempDir dir;
    WriteWholeFile(dir / "startup.ppm", Ppm(8, 8));
    WriteWholeFile(dir / "track.ppm", Ppm(16, 16));
    WriteWholeFile(dir / "kept.ppm", Ppm(4, 4));
    WriteWholeFile(dir / "anim.seq", "ANIM1 2 2 8 1\n0 1\nPNG " + dir / "frame.png" + "\nPNG " + dir / "frame.png\n");
    WriteWholeFile(dir / "frame.png", ValidPng(8, 8));
    CachesEmptied emptied;
    TextureTable.generation = 0;
    const int64_t empty = LoadBudgetUsed(LoadBudgetImageBytes, LoadOwnerStartup);
    ASSERT_NE(ImageOf(dir / "startup.ppm"), nullptr);
    const int64_t startup = LoadBudgetUsed(LoadBudgetImageBytes, LoadOwnerStartup);
    EXPECT_EQ(startup - empty, TextureChainBytes(8, 8, 4));
    TextureTable.generation = 1;
    TextureTable.byteCounter = 0;
    ASSERT_NE(ImageOf(dir / "track.ppm"), nullptr);
    ASSERT_NE(ImageOf(dir / "kept.ppm"), nullptr);
    EXPECT_EQ(TextureTable.byteCounter, TextureChainBytes(16, 16, 4) + TextureChainBytes(4, 4, 4));

    TextureTable.generation = 2;
    TextureTable.byteCounter = 0;
    ASSERT_NE(ImageOf(dir / "kept.ppm"), nullptr);
    EXPECT_EQ(TextureTable.byteCounter, TextureChainBytes(4, 4, 4));  // asked again, counted again
    TexturesPurge();
    EXPECT_EQ(LoadBudgetUsed(LoadBudgetImageBytes, LoadOwnerStartup) - startup, TextureChainBytes(4, 4, 4));
    TextureTable.generation = 3;
    TexturesPurge();
    EXPECT_EQ(LoadBudgetUsed(LoadBudgetImageBytes, LoadOwnerStartup), startup);
    EXPECT_NE(ImageName(ImageOf(dir / "startup.ppm")), nullptr);
}

// A full budget first frees what an older load held and this one has not
// asked for, so a track after one that filled it still loads.
TEST(ImageCache, AFullBudgetFreesWhatOlderLoadsHeld)
{
    TempDir dir;
    WriteWholeFile(dir / "old.ppm", Ppm(32, 32));
    WriteWholeFile(dir / "new.ppm", Ppm(32, 32));
    CachesEmptied emptied;
    TextureTable.generation = 1;
    ASSERT_NE(ImageOf(dir / "old.ppm"), nullptr);
    ASSERT_TRUE(ImageHeld(dir / "old.ppm"));
    TextureTable.generation = 2;
    BudgetRoom room(TextureChainBytes(32, 32, 4) / 2);
    ConsoleWatch watch;
    EXPECT_NE(ImageOf(dir / "new.ppm"), nullptr);
    EXPECT_EQ(watch.Lines(), std::vector<std::string>{});
    EXPECT_FALSE(ImageHeld(dir / "old.ppm"));
}

// Each owner has its own image budget: one whose files filled it refuses
// its next player's file, a per-user file over a shipped name included,
// while every other owner's file and the game's own files still load.
TEST(ImageCache, EachOwnerItsOwnBudgetAndTheGamesOwnAlwaysAdmitted)
{
    DataFolders folders;
    CachesEmptied emptied;
    TextureTable.generation = 1;
    const LoadBudgetOwner owners[] = {LoadOwnerStartup, LoadOwnerTrack, LoadOwnerRiders};
    for (LoadBudgetOwner full : owners) {
        const std::string tag = std::to_string(full);
        SCOPED_TRACE("owner " + tag);
        folders.Put(1, "shipped" + tag + ".ppm", Ppm(8, 8));
        folders.Put(1, "both" + tag + ".ppm", Ppm(8, 8));
        folders.Put(0, "both" + tag + ".ppm", Ppm(8, 8));
        folders.Put(0, "mine" + tag + ".ppm", Ppm(8, 8));
        for (LoadBudgetOwner other : owners)
            folders.Put(0, "other" + tag + std::to_string(other) + ".ppm", Ppm(8, 8));
        const int64_t taken = LoadBudgetBound(LoadBudgetImageBytes, full) - LoadBudgetUsed(LoadBudgetImageBytes, full);
        ASSERT_TRUE(LoadBudgetCharge(LoadBudgetImageBytes, full, taken, "filler", 0));
        {
            LoadBudgetOwnerScope scope(full);
            for (const char* refused : {"@mine", "@both"}) {
                const std::string name = refused + tag + ".ppm";
                ConsoleWatch console;
                EXPECT_EQ(ImageOf(name), nullptr) << name;
                EXPECT_EQ(console.Lines(), std::vector<std::string>{BudgetLine(name, full)});
            }
            EXPECT_NE(ImageOf("@shipped" + tag + ".ppm"), nullptr);
        }
        for (LoadBudgetOwner other : owners) {
            LoadBudgetOwnerScope scope(other);
            if (other != full) {
                EXPECT_NE(ImageOf("@other" + tag + std::to_string(other) + ".ppm"), nullptr) << other;
            }
        }
        LoadBudgetRelease(LoadBudgetImageBytes, full, taken);
    }
    // Freed, each charge goes back to the owner that holds it.
    TextureTable.generation = 2;
    TexturesPurge();
    for (LoadBudgetOwner owner : owners)
        EXPECT_EQ(LoadBudgetUsed(LoadBudgetImageBytes, owner), 0) << owner;
}

AnimatedTexture* AnimationOf(const std::string& path, int* refused = nullptr)
{
    DataFileHolder file(DataFileOpen(path.c_str(), "rb"));
    char token[16];
    EXPECT_EQ(DataFileScanf(file.get(), "%15s", token), 1);
    return AnimationRead(file.get(), path.c_str(), refused);
}

// Frames naming one PNG, in any spelling and any animation, share its
// pixels, read and charged once, given back with the last of them.
TEST(AnimationFrames, OneFileReadOnceForEveryFrame)
{
    CachesEmptied emptied;  // nothing of earlier tests for a full budget to free
    DataFolders folders;
    folders.Put(0, "flag.png", ValidPng(8, 8));
    const std::string a = folders.Put(0, "a.seq", "ANIM1 2 2 8 1\n0 1\nPNG @flag.png\nPNG @./flag.png\n");
    const std::string b = folders.Put(0, "b.seq", "ANIM1 1 1 8 1\n0\nPNG @FLAG.png\n");
    const int64_t before = LoadBudgetUsed(LoadBudgetImageBytes, LoadOwnerStartup);
    AnimatedTexture* first = AnimationOf(a);
    AnimatedTexture* second = AnimationOf(b);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->frames[0].pixels, first->frames[1].pixels);
    EXPECT_EQ(second->frames[0].pixels, first->frames[0].pixels);
    EXPECT_EQ(LoadBudgetUsed(LoadBudgetImageBytes, LoadOwnerStartup) - before, TextureChainBytes(8, 8, 3));
    AnimationFree(first);
    EXPECT_EQ(second->frames[0].pixels[0], 90);
    AnimationFree(second);
    EXPECT_EQ(LoadBudgetUsed(LoadBudgetImageBytes, LoadOwnerStartup), before);
}

// A frame past the budget stops the animation with the budget's line, as a
// refusal that says nothing against the file; an inline frame likewise.
TEST(AnimationFrames, FramesPastTheBudgetRefused)
{
    CachesEmptied emptied;  // nothing of earlier tests for a full budget to free
    TempDir dir;
    WriteWholeFile(dir / "big.png", ValidPng(64, 64));
    // The largest frame an animation holds.
    WriteWholeFile(dir / "huge.png", PngHeaderOnly(4096, 2048));
    const std::string inlineFrame = "R7 64 64\n" + std::string(64 * 64 * 4, '\0');
    const struct {
        std::string seq, named;
    } cases[] = {
        {"ANIM1 1 1 8 1\n0\nPNG " + dir / "big.png\n", dir / "big.png"},
        {"ANIM1 1 1 8 1\n0\nPNG " + dir / "huge.png\n", dir / "huge.png"},
        {"ANIM1 1 1 8 1\n0\n" + inlineFrame, dir / "inline.seq"},
    };
    const int64_t before = LoadBudgetUsed(LoadBudgetImageBytes, LoadOwnerStartup);
    for (const auto& c : cases) {
        WriteWholeFile(dir / "inline.seq", c.seq);
        BudgetRoom room(TextureChainBytes(16, 16, 4));
        ConsoleWatch watch;
        int refused = 0;
        EXPECT_EQ(AnimationOf(dir / "inline.seq", &refused), nullptr) << c.named;
        EXPECT_EQ(refused, 1) << c.named;
        EXPECT_EQ(watch.Lines(), std::vector<std::string>{BudgetLine(c.named)});
    }
    EXPECT_EQ(LoadBudgetUsed(LoadBudgetImageBytes, LoadOwnerStartup), before);
}

} // namespace
