/*
 * Checks the generated data from two sides: the files the build left behind, and the writers that
 * make such files. The first three tests run built programs as child processes and compare results
 * with the build's own output, so a finished build must exist before they start. The last two call
 * the archive writers in-process. One writes a small archive into a temporary search folder and
 * reads it back through ReadMember; the other expects the writers to end the process on bad input,
 * so it uses exit tests.
 */
#include "common/data_file.h"
#include "common/data_names.h"
#include "common/ripemd160.h"
#include "tests/e2e/program_run.h"
#include "tests/support/search_folders.h"
#include "tests/support/temp_dir.h"
#include "tools/archive_writer.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

ByteVector Bytes(const std::string& text) { return ByteVector(text.begin(), text.end()); }

std::string Text(const ByteVector& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Returns a marker for a member that does not open, so a missing member cannot pass for an empty
// one.
std::string ReadMember(const std::string& name)
{
    DataFileHolder stream(DataFileOpen(name.c_str(), "rb"));
    if (!stream)
        return "<none>";
    std::string out;
    int byte;
    // The byte stays an int until the sign test: zero bytes are data and only a negative value
    // ends the loop.
    while ((byte = DataFileGetc(stream.get())) >= 0)
        out += (char)byte;
    return out;
}

} // namespace

// The build ran the generator once already: one more run, byte for byte
// the same, shows the output does not vary between runs, nor between this
// build and the optimised one, whose generator makes it in seconds where
// this build's takes a minute.
TEST(Generator, ASecondRunWritesTheArchiveTheBuildMade)
{
    ASSERT_TRUE(std::filesystem::exists(OptimisedProgram("trelmo_datagen")))
        << "no optimised build in " TRELMO_OPTIMISED_DIR " (scripts/build game)";
    TempDir dir;
    ProgramResult run = RunProgram(OptimisedProgram("trelmo_datagen"), {dir / "again.qrb"}, {}, 120);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string again = ReadWholeFile(dir / "again.qrb");
    // Without this, two unreadable or empty files could compare equal below.
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again, ReadWholeFile(BuiltProgram("zzzz.qrb")));
    EXPECT_FALSE(std::filesystem::exists(dir / "again.qrb.tmp"));
}

// The desktop icon likewise, a 256 x 256 PNG apart from the archive.
TEST(Generator, TheIconIsTheSameOnEveryRun)
{
    TempDir dir;
    ProgramResult run = RunProgram(OptimisedProgram("trelmo_icon"), {dir / "icon.png"}, {}, 120);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string icon = ReadWholeFile(dir / "icon.png");
    EXPECT_EQ(icon, ReadWholeFile(std::string(TRELMO_BINARY_DIR) + "/generated/trelmo.png"));
    // 24 bytes cover the 8-byte signature, the first chunk's 4-byte length and 4-byte type, then
    // width and height at offset 16.
    ASSERT_GE(icon.size(), 24u);
    EXPECT_EQ(icon.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // The explicit length keeps the zero bytes; each big-endian 0 0 1 0 is 256.
    EXPECT_EQ(icon.substr(16, 8), std::string("\0\0\1\0\0\0\1\0", 8)) << "256 x 256";
}

TEST(Generator, DigestHeaderNamesTheFirstMibOfTheArchive)
{
    std::string archive = ReadWholeFile(BuiltProgram("zzzz.qrb"));
    Ripemd160Context context;
    Ripemd160Init(&context);
    Ripemd160Update(&context, archive.data(), archive.size() < (1u << 20) ? archive.size() : (1u << 20));
    Ripemd160Final(&context);
    // 20 digest bytes make 40 hex digits, plus the terminator.
    char hex[41];
    DigestToHex(context.digest, hex);
    std::string header = ReadWholeFile(std::string(TRELMO_BINARY_DIR) + "/generated/data_identity.h");
    EXPECT_NE(header.find(std::string("TrelmoDataIdentity[] = \"") + hex + "\""), std::string::npos) << header;

    // A missing archive fails the tool and leaves no header.
    TempDir dir;
    ProgramResult run = RunProgram(BuiltProgram("trelmo_data_digest"), {dir / "none.qrb", dir / "out.h"}, {});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.h"));
}

// What the writers make, the game's readers read.
TEST(Generator, ArchiveAndGzipWritersRoundTripThroughDataFile)
{
    std::string big(200000, 0);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = (char)(i * 7 % 251);
    DataArchive archive;
    ArchiveAddText(archive, "empty.txt", "");
    ArchiveAddText(archive, "tracks/flat/desc", "Flat\n");
    ArchiveAddGzip(archive, "pictures/big.bin.gz", Bytes(big));
    ArchiveAddText(archive, "last.txt", "last");
    // A member is its size, a space, its name and a newline, then its bytes. The empty one takes
    // 12 characters, so the 13th is already the next size, 5 for "Flat\n".
    EXPECT_EQ(Text(ArchiveBytes(archive)).substr(0, 13), "0 empty.txt\n5");

    TempDir user, home;
    TestSearchFolders folders(user.path.string(), home.path.c_str());
    ASSERT_TRUE(ArchiveWriteFile(archive, (home / "zzzz.qrb").c_str()));
    EXPECT_EQ(ReadMember("@empty.txt"), "");
    EXPECT_EQ(ReadMember("@tracks/flat/desc"), "Flat\n");
    // Added with .gz, read without it: the reader finds the compressed member and unpacks it.
    EXPECT_EQ(ReadMember("@pictures/big.bin"), big);
    EXPECT_EQ(ReadMember("@last.txt"), "last");

    // The gzip member carries no name and no time, so it never varies.
    ByteVector gz = GzipCompress(Bytes("same"));
    // Byte 3 of a gzip header holds the flags, with the name flag among them; bytes 4 to 7 hold
    // the time.
    EXPECT_EQ(gz[3], 0);
    EXPECT_EQ(gz[4] | gz[5] | gz[6] | gz[7], 0);
    EXPECT_EQ(GzipCompress(Bytes("same")), gz);
}

TEST(Generator, BadMembersFailTheGenerator)
{
    DataArchive archive;
    ArchiveAddText(archive, "a.txt", "a");
    ArchiveAddText(archive, "dir/b.txt", "b");
    // Names clash regardless of case and of repeated slashes. Each exit test runs in a child
    // process, so the archive here keeps just its two members.
    for (const char* same : {"a.txt", "A.TXT", "dir//b.txt", "Dir///B.txt"})
        EXPECT_EXIT(ArchiveAddText(archive, same, "again"), testing::ExitedWithCode(1), "added twice") << same;
    EXPECT_EXIT(ArchiveAddText(archive, "../a.txt", ""), testing::ExitedWithCode(1), "bad member name");
    EXPECT_EXIT(ArchiveAddText(archive, "line\nbreak", ""), testing::ExitedWithCode(1), "bad member name");
    EXPECT_EXIT(ArchiveAddGzip(archive, "plain.txt", Bytes("x")), testing::ExitedWithCode(1), "must end in .gz");
}
