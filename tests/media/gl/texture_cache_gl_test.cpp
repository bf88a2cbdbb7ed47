// The texture cache with a GL context: one texture a file whatever its
// spelling, failed files asked for again, and the image budget.
#include "tests/media/gl/gl_fixture.h"

#include "common/console.h"
#include "common/load_budget.h"
#include "media/image.h"
#include "media/texture.h"
#include "media/cache_index.h"
#include "tests/common/data_fixture.h"
#include "tests/media/texture_cache_fixture.h"
#include "tests/support/console_watch.h"

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST(TextureCacheGl, SpellingsOfOneFileShareOneTexture)
{
    OPEN_GL_OR_SKIP(gl);
    DataFolders folders;
    folders.Put(0, "pics/one.png", ValidPng(4, 4));
    folders.Put(0, "flag.seq", "ANIM1 1 1 8 1\n0\nR7 2 2\n" + std::string(16, '\0'));
    TextureTable.generation = 1;
    const int64_t before = LoadBudgetUsed(LoadBudgetImageBytes, LoadOwnerStartup);
    TextureTable.byteCounter = 0;
    TextureId one = TextureLoad("@pics/one.png");
    ASSERT_NE(one, 0u);
    for (const std::string& spelling : {std::string("@./pics/one.png"), std::string("!@pics//one.png"),
                                        std::string("@./PICS/One.PNG"), folders.UserFolder() + "pics/one.png"})
        EXPECT_EQ(TextureLoad(spelling.c_str()), one) << spelling;
    TextureId flag = TextureLoad("@flag.seq");
    ASSERT_NE(flag, 0u);
    EXPECT_EQ(TextureLoad("@././flag.seq"), flag);
    EXPECT_EQ(TextureName(one), std::string("@pics/one.png"));
    // Read once each: one texture's bytes, and the animation's texture
    // with its one frame.
    const int64_t bytes = TextureChainBytes(4, 4, 3) + TextureChainBytes(2, 2, 4);
    EXPECT_EQ(LoadBudgetUsed(LoadBudgetImageBytes, LoadOwnerStartup) - before, bytes + TextureChainBytes(2, 2, 4));
    EXPECT_EQ(TextureTable.byteCounter, bytes + TextureChainBytes(2, 2, 4));
}

GLint WrapOf(TextureId texture)
{
    GLint wrap = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    return wrap;
}

// The wrap a name asks of its file is part of the entry: spellings of one
// file that differ in a wrap flag each get their own texture, made as that
// name asks, and spellings that ask the same share one.
TEST(TextureCacheGl, SpellingsAskingAnotherWrapGetTheirOwn)
{
    OPEN_GL_OR_SKIP(gl);
    DataFolders folders;
    const std::string path = folders.Put(0, "pics/sign.png", ValidPng(4, 4));
    std::filesystem::create_symlink(path, folders.UserFolder() + "pics/sign-repeat.png");
    TextureTable.generation = 1;
    TextureId clamped = TextureLoad("@pics/sign.png");
    TextureId repeated = TextureLoad("@pics/sign-repeat.png");
    ASSERT_NE(clamped, 0u);
    ASSERT_NE(repeated, 0u);
    EXPECT_NE(repeated, clamped);
    EXPECT_NE(WrapOf(clamped), GL_REPEAT);
    EXPECT_EQ(WrapOf(repeated), GL_REPEAT);
    EXPECT_EQ(TextureLoad("@./pics/sign-repeat.png"), repeated);
    EXPECT_EQ(TextureLoad("@pics//sign.png"), clamped);
}

TEST(TextureCacheGl, FailedTextureAskedForTwice)
{
    OPEN_GL_OR_SKIP(gl);
    TempDir dir;
    std::vector<DamagedFile> files = DamagedImages();
    files.push_back({"bad.seq", "ANIM1 1 1 5 0\n0\nJPG 1 1\n   ", "ANIM1 1 1 5 0\n0\nR7 1 1\n" + std::string(4, '\0'),
                     {"Error reading .seq frame 0"}});
    TextureTable.generation = 1;
    for (const DamagedFile& file : files)
        DamagedThenMended(dir / file.name, file, [](const std::string& name) { return TextureLoad(name.c_str()) != 0; });
}

// Past the budget a texture is refused with the budget's line (from
// its header, before decoding) while a small one beside it still loads;
// with room again the refused ones load, as they were not remembered.
TEST(TextureCacheGl, TexturesPastTheBudgetRefusedWithTheLine)
{
    OPEN_GL_OR_SKIP(gl);
    TempDir dir;
    WriteWholeFile(dir / "large.png", ValidPng(64, 64));
    WriteWholeFile(dir / "large.ppm", Ppm(64, 64));
    WriteWholeFile(dir / "huge.png", PngHeaderOnly(4096, 4096));
    WriteWholeFile(dir / "huge.r7", "R7\n4096 4096\n");
    WriteWholeFile(dir / "frame.png", ValidPng(64, 64));
    WriteWholeFile(dir / "anim.seq", "ANIM1 1 1 8 1\n0\nPNG " + dir / "frame.png\n");
    WriteWholeFile(dir / "small.png", ValidPng(4, 4));
    TextureTable.generation = 1;
    const struct {
        const char* name;
        const char* named;  // by the line
        bool loads;
    } cases[] = {
        {"large.png", "large.png", false},
        {"large.ppm", "large.ppm", false},
        {"huge.png", "huge.png", false},
        {"huge.r7", "huge.r7", false},
        {"anim.seq", "frame.png", false},
        {"small.png", "", true},
    };
    {
        BudgetRoom room(TextureChainBytes(16, 16, 4));
        for (const auto& c : cases) {
            ConsoleWatch watch;
            EXPECT_EQ(TextureLoad((dir / c.name).c_str()) != 0, c.loads) << c.name;
            std::vector<std::string> said;
            if (!c.loads)
                said.push_back(BudgetLine(dir / c.named));
            EXPECT_EQ(watch.Lines(), said) << c.name;
        }
    }
    for (const char* name : {"large.png", "large.ppm", "anim.seq"})
        EXPECT_NE(TextureLoad((dir / name).c_str()), 0u) << name;
}

// What a load's textures and animations hold goes back to the budget with
// the next load's purge; the counter is 64-bit.
TEST(TextureCacheGl, BudgetGivenBackByThePurge)
{
    OPEN_GL_OR_SKIP(gl);
    TempDir dir;
    WriteWholeFile(dir / "a.png", ValidPng(16, 16));
    WriteWholeFile(dir / "b.ppm", Ppm(8, 8));
    WriteWholeFile(dir / "frame.png", ValidPng(8, 8));
    WriteWholeFile(dir / "c.seq", "ANIM1 2 2 8 1\n0 1\nPNG " + dir / "frame.png\nPNG " + dir / "frame.png\n");
    WriteWholeFile(dir / "d.seq", "ANIM1 1 1 8 1\n0\nR7 8 8\n" + std::string(256, '\0'));
    CachesEmptied emptied;
    TextureTable.generation = 1;
    const int64_t before = LoadBudgetUsed(LoadBudgetImageBytes, LoadOwnerStartup);
    TextureTable.byteCounter = INT_MAX;
    for (const char* name : {"a.png", "b.ppm", "c.seq", "d.seq"})
        ASSERT_NE(TextureLoad((dir / name).c_str()), 0u) << name;
    // Each texture, the one frame file of c.seq and the inline frame of d.seq.
    const int64_t held = TextureChainBytes(16, 16, 3) + TextureChainBytes(8, 8, 3) + 2 * TextureChainBytes(8, 8, 3) +
                         2 * TextureChainBytes(8, 8, 4);
    EXPECT_EQ(LoadBudgetUsed(LoadBudgetImageBytes, LoadOwnerStartup) - before, held);
    EXPECT_EQ(TextureTable.byteCounter - INT_MAX, held);
    TextureTable.generation = 2;
    TexturesPurge();
    EXPECT_EQ(LoadBudgetUsed(LoadBudgetImageBytes, LoadOwnerStartup), before);
}

} // namespace
