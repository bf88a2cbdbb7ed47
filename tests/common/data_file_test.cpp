/*
 * Runs data file streams against real files in temporary folders: gzip decoding, archive members,
 * line and byte reads, writing, backups and renames. Names that start with "@" are looked up in
 * the per-user folder (0), the game's folder (1) and archives, while other names are plain paths.
 * The gzip samples come from the system's gzip program, so the decoder is checked against an
 * encoder that is not its own, and damaged or unusual members are cut and spliced from those
 * samples. Streams are held by DataFileHolder, and the tests that read a written file back first
 * let the holder's block end, which closes the stream.
 */
#include "common/data_file.h"
#include "common/data_names.h"
#include "tests/common/data_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <unistd.h>

namespace {

// Compressible bytes of the given length: words from a small table.
std::string SampleText(size_t length, unsigned seed = 7)
{
    // The last entry has bytes that are not text. Among them 0xff matters most, since a reader
    // that returned it as a signed char would give the -1 that stands for the end of the data.
    static const char* words[] = {"berm ", "whoop ", "holeshot ", "roost\n", "tabletop ", "rut ", "\x01\xff\x80 "};
    std::mt19937 random(seed);
    std::string text;
    while (text.size() < length)
        text += words[random() % 7];
    text.resize(length);
    return text;
}

// The system's own gzip, with -n (no name, no time) or -N (both stored).
std::string SystemGzip(const std::string& bytes, const char* option)
{
    TempDir dir;
    std::string in = dir / "sample.txt";
    WriteWholeFile(in, bytes);
    std::string command = std::string("gzip ") + option + " -c '" + in + "' > '" + in + ".gz'";
    // An empty result means that the command failed; a real gzip member is never empty, even for
    // empty input.
    if (system(command.c_str()) != 0)
        return {};
    return ReadWholeFile(in + ".gz");
}

// A gzip member with its header rebuilt: the given flags and fields
// spliced in front of the deflate data of a plain member.
std::string SplicedGzip(const std::string& plain, unsigned char flags, const std::string& fields)
{
    // A gzip header has 10 fixed bytes with the flags in byte 3. The plain member must come from
    // "-n": with a stored name, byte 10 would begin that name and not the deflate data.
    std::string header = plain.substr(0, 10);
    header[3] = (char)flags;
    return header + fields + plain.substr(10);
}

// Stops at the first negative result, so the returned text is shorter than count when the data
// ends early.
std::string ReadByGetc(DataFile* stream, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i) {
        int byte = DataFileGetc(stream);
        if (byte < 0)
            break;
        out += (char)byte;
    }
    return out;
}

} // namespace

TEST(DataFileGzip, SystemGzipMembersReadBackIdentically)
{
    DataFolders folders;
    std::string text = SampleText(300000);
    std::string withoutName = SystemGzip(text, "-n");
    std::string withName = SystemGzip(text, "-N");
    ASSERT_FALSE(withoutName.empty());
    ASSERT_EQ(withName[3] & 8, 8);  // FNAME set
    folders.Put(1, "plain/sample.bin.gz", withoutName);
    // The second member shows that the one after a compressed member is still found at its right
    // place.
    folders.Put(1, "named.qrb", ArchiveOf({{"named/sample.bin.gz", withName}, {"after.txt", "after"}}));

    // Only the ".gz" exists in folder 1: the name reads decoded...
    EXPECT_EQ(ReadData("@plain/sample.bin"), text);
    // ...while the ".gz" file by its own path reads raw.
    EXPECT_EQ(ReadData(folders.home / "plain/sample.bin.gz"), withoutName);
    // A path without ".gz" finds the compressed file too.
    EXPECT_EQ(ReadData(folders.home / "plain/sample.bin"), text);
    EXPECT_EQ(ReadData("@named/sample.bin"), text);
    EXPECT_EQ(ReadData("@after.txt"), "after");

    // Odd read sizes cross the decoder's buffers at every offset.
    DataFileHolder stream(DataFileOpen("@named/sample.bin", "rb"));
    ASSERT_TRUE(stream);
    EXPECT_EQ(ReadRest(stream.get(), 997), text);
    // The position counts decoded bytes, not the compressed ones taken from the file.
    EXPECT_EQ(DataFileTell(stream.get()), (int)text.size());
    EXPECT_EQ(DataFileGetc(stream.get()), -1);
}

TEST(DataFileGzip, BlockReadEqualsSingleBytes)
{
    DataFolders folders;
    std::string text = SampleText(9000);
    folders.Put(1, "a.bin.gz", SystemGzip(text, "-n"));
    // Two streams on one file keep separate positions, so the block read and the single bytes both
    // start at 0.
    DataFileHolder blocks(DataFileOpen("@a.bin", "rb"));
    DataFileHolder bytes(DataFileOpen("@a.bin", "rb"));
    ASSERT_TRUE(blocks && bytes);
    std::string block(4000, '\0');
    ASSERT_EQ(DataFileRead(blocks.get(), block.data(), 4000), 4000);
    EXPECT_EQ(block, ReadByGetc(bytes.get(), 4000));
    EXPECT_EQ(block, text.substr(0, 4000));
    EXPECT_EQ(DataFileSeek(blocks.get(), 0), 0);  // no seeking in gzip
}

TEST(DataFileGzip, HeaderFieldsAreSteppedOverAndBadHeadersRefused)
{
    std::string text = SampleText(5000);
    std::string plain = SystemGzip(text, "-n");
    ASSERT_EQ(plain[3], 0);
    // Optional fields follow the fixed header in the order extra, name, comment, header checksum.
    // In the case with all fields, a length of 1 with "X" takes 3 bytes, "n" and "c" take 2 each
    // with their terminators, and the checksum takes 2, which makes 9. The lengths are passed
    // explicitly because the fields contain zero bytes. The checksum bytes are made up, so the
    // cases that open also show that this checksum is stepped over and not verified.
    struct Case {
        const char* what;
        std::string member;
        bool opens;
    } cases[] = {
        {"FEXTRA", SplicedGzip(plain, 4, std::string("\x05\x00" "ABCDE", 7)), true},
        {"FNAME and FCOMMENT", SplicedGzip(plain, 8 | 16, std::string("name.txt\0a comment\0", 19)), true},
        {"FHCRC", SplicedGzip(plain, 2, "\x12\x34"), true},
        {"all fields and FTEXT", SplicedGzip(plain, 1 | 2 | 4 | 8 | 16, std::string("\x01\x00X" "n\0c\0\x56\x78", 9)), true},
        {"reserved bit 5", SplicedGzip(plain, 0x20, ""), false},
        {"reserved bit 6", SplicedGzip(plain, 0x40, ""), false},
        {"reserved bit 7", SplicedGzip(plain, 0x80, ""), false},
        {"method 9", plain.substr(0, 2) + "\x09" + plain.substr(3), false},
        {"bad magic", "\x1f\x8c" + plain.substr(2), false},
        {"FEXTRA longer than the member", SplicedGzip(plain, 4, "\xff\x7f").substr(0, 40), false},
        {"FHCRC cut off", SplicedGzip(plain, 2, "").substr(0, 11), false},
        {"three bytes", plain.substr(0, 3), false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        DataFolders folders;
        folders.Put(1, "m.qrb", ArchiveOf({{"x.gz", c.member}}));
        std::string read = ReadData("@x");
        // A bad header makes the open itself fail, so nothing is read at all. Damage behind the
        // header is found only while reading, as the next test shows.
        EXPECT_EQ(read, c.opens ? text : "<none>") << c.what;
    }
}

// A member cut short or damaged ends the data; reading never spins.
TEST(DataFileGzip, TruncatedOrCorruptMembersEndTheData)
{
    // If a read never returned, the alarm would end the whole process after 60 seconds. It is
    // cancelled at the end so that it cannot strike a later test.
    alarm(60);
    std::string text = SampleText(200000, 11);
    std::string plain = SystemGzip(text, "-n");
    // A cut at 10 leaves only the header. The last 8 bytes are the trailer, so a cut at size - 8
    // still has all the deflate data, while size - 9 loses its last byte.
    size_t cuts[] = {10, 11, 12, 100, plain.size() / 2, plain.size() - 9, plain.size() - 8, plain.size() - 1};
    for (size_t cut : cuts) {
        DataFolders folders;
        // As an archive member whose size is cut, and as a loose file.
        folders.Put(1, "m.qrb", ArchiveOf({{"cut.gz", plain.substr(0, cut)}, {"next", "next member"}}));
        folders.Put(1, "loose.gz", plain.substr(0, cut));
        for (const char* name : {"@cut", "@loose"}) {
            DataFileHolder stream(DataFileOpen(name, "rb"));
            ASSERT_TRUE(stream) << cut;
            std::string read = ReadRest(stream.get(), 3000);
            // How much is decoded before the cut is left open, but whatever comes out must be the
            // true beginning of the text.
            EXPECT_EQ(read, text.substr(0, read.size())) << cut;
            if (cut >= plain.size() - 8) {
                EXPECT_EQ(read.size(), text.size()) << cut;  // the trailer is never needed
            }
            EXPECT_EQ(DataFileGetc(stream.get()), -1);
            EXPECT_EQ(DataFileRead(stream.get(), &read[0], 1), 0);
        }
    }
    std::string corrupt = plain;
    // The damage starts well behind the header, so the file still opens, and the XOR with a
    // nonzero value changes each of the 200 bytes.
    for (size_t i = 200; i < 400; ++i)
        corrupt[i] = (char)(corrupt[i] ^ 0x5a);
    DataFolders folders;
    folders.Put(1, "bad.gz", corrupt);
    DataFileHolder stream(DataFileOpen("@bad", "rb"));
    ASSERT_TRUE(stream);
    std::string read = ReadRest(stream.get());
    EXPECT_LT(read.size(), text.size());
    EXPECT_EQ(DataFileGetc(stream.get()), -1);
    alarm(0);
}

TEST(DataFile, ArchiveMemberEndsAtItsSize)
{
    DataFolders folders;
    folders.Put(1, "m.qrb", ArchiveOf({{"ten.bin", "0123456789"}, {"more", "more bytes follow"}}));
    DataFileHolder stream(DataFileOpen("@ten.bin", "rb"));
    ASSERT_TRUE(stream);
    char buffer[64];
    // The buffer has room for 64 bytes and another member follows in the archive, but the read
    // stops after this member's 10.
    EXPECT_EQ(DataFileRead(stream.get(), buffer, sizeof buffer), 10);
    EXPECT_EQ(DataFileGetc(stream.get()), -1);
    EXPECT_EQ(DataFilePeekc(stream.get()), -1);
    EXPECT_EQ(DataFileGets(stream.get(), buffer, sizeof buffer), nullptr);

    // Seeking stays inside the member.
    EXPECT_EQ(DataFileSeek(stream.get(), 9), 1);
    // Reading to the end is not final: a seek back makes bytes available again.
    EXPECT_EQ(DataFileGetc(stream.get()), '9');
    EXPECT_EQ(DataFileSeek(stream.get(), 10), 0);
    EXPECT_EQ(DataFileSeek(stream.get(), -1), 0);
    // Byte 9 was read last, so the position is 10, and the two refused seeks have not moved it.
    EXPECT_EQ(DataFileTell(stream.get()), 10);
    EXPECT_EQ(DataFileSeek(stream.get(), 3), 1);
    EXPECT_EQ(DataFilePeekc(stream.get()), '3');
    EXPECT_EQ(DataFileSeek(stream.get(), 5), 1);  // drops the pushed-back byte
    EXPECT_EQ(DataFileGetc(stream.get()), '5');
}

TEST(DataFile, PushBackPeekGetsAndRead)
{
    TempDir dir;
    WriteWholeFile(dir / "lines.txt", "abcdefghijklmnopqrst\nsecond\nlast");
    DataFileHolder stream(DataFileOpen((dir / "lines.txt").c_str(), "r"));
    ASSERT_TRUE(stream);
    DataFile* f = stream.get();

    EXPECT_EQ(DataFilePeekc(f), 'a');
    EXPECT_EQ(DataFilePeekc(f), 'a');
    EXPECT_EQ(DataFileGetc(f), 'a');
    // The peeked byte counts once, when it is taken, so two peeks and one read give position 1.
    EXPECT_EQ(DataFileTell(f), 1);

    // A zero-length read leaves the pushed-back byte where it is.
    EXPECT_EQ(DataFilePeekc(f), 'b');
    char buffer[16] = "untouched";
    EXPECT_EQ(DataFileRead(f, buffer, 0), 0);
    EXPECT_STREQ(buffer, "untouched");
    // The block starts with the pushed-back "b" and goes on with "c" from the file; skipping the
    // pushed-back byte would give "cd".
    EXPECT_EQ(DataFileRead(f, buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "bc");

    // A size of 10 leaves room for nine characters and the terminator. The line is split there,
    // and the next call carries on with "m".
    EXPECT_EQ(DataFileGets(f, buffer, 10), buffer);
    EXPECT_STREQ(buffer, "defghijkl");
    EXPECT_EQ(DataFileGets(f, buffer, 16), buffer);
    EXPECT_STREQ(buffer, "mnopqrst\n");
    // With room for the terminator alone the call succeeds with an empty text and takes nothing,
    // as the next call still gets the whole second line.
    EXPECT_EQ(DataFileGets(f, buffer, 1), buffer);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(DataFileGets(f, buffer, 16), buffer);
    EXPECT_STREQ(buffer, "second\n");
    EXPECT_EQ(DataFileGets(f, buffer, 16), buffer);
    EXPECT_STREQ(buffer, "last");
    strcpy(buffer, "kept");
    // At the end of the data the result is null and the buffer keeps what it held.
    EXPECT_EQ(DataFileGets(f, buffer, 16), nullptr);
    EXPECT_STREQ(buffer, "kept");
}

TEST(DataFile, WritesGoToTheUserFolderAndCreateFolders)
{
    DataFolders folders;
    folders.Put(1, "setups/a.txt", "from the game data");
    {
        DataFileHolder out(DataFileOpen("@setups/deep/er/a.txt", "w"));
        ASSERT_TRUE(out);
        EXPECT_EQ(DataFilePrintf(out.get(), "%d %s\n", 42, "laps"), 8);
        EXPECT_EQ(DataFilePutc(out.get(), 'x'), 1);
        EXPECT_GE(DataFilePuts(out.get(), "yz"), 0);
        EXPECT_EQ(DataFileWrite(out.get(), "!!", 2), 2);
        EXPECT_EQ(DataFileFlush(out.get()), 0);
        // A stream open for writing refuses reads.
        EXPECT_EQ(DataFileGetc(out.get()), -1);
    }
    EXPECT_EQ(ReadWholeFile(folders.UserFolder() + "setups/deep/er/a.txt"), "42 laps\nxyz!!");
    {
        // The name exists so far only in the game's folder. Opening it for writing makes a
        // per-user file, which later reads find first, and leaves the game's file as it was.
        DataFileHolder over(DataFileOpen("@setups/a.txt", "wb"));
        ASSERT_TRUE(over);
        DataFilePuts(over.get(), "mine");
    }
    EXPECT_EQ(ReadData("@setups/a.txt"), "mine");
    EXPECT_EQ(ReadWholeFile(folders.home / "setups/a.txt"), "from the game data");

    // A plain path writes where it says, folders included.
    TempDir dir;
    DataFileHolder plain(DataFileOpen((dir / "x/y/z.txt").c_str(), "wb"));
    ASSERT_TRUE(plain);
    // The folders are there as soon as the open returns, before anything is written.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "x/y"));
    // A reading stream refuses writes.
    DataFileHolder reading(DataFileOpen("@setups/a.txt", "rb"));
    ASSERT_TRUE(reading);
    EXPECT_EQ(DataFilePutc(reading.get(), 'q'), 0);
}

TEST(DataFile, BackupModeKeepsNumberedCopies)
{
    TempDir dir;
    std::string path = dir / "results.txt";
    // The first open finds nothing to keep. The second keeps "first" as number 1 and the third
    // keeps "second" as number 2, so a higher number is a newer copy and three writes leave two
    // copies.
    for (const char* text : {"first", "second", "third"}) {
        DataFileHolder out(DataFileOpen(path.c_str(), "~w"));
        ASSERT_TRUE(out);
        DataFilePuts(out.get(), text);
    }
    EXPECT_EQ(ReadWholeFile(path), "third");
    EXPECT_EQ(ReadWholeFile(path + ".~1~"), "first");
    EXPECT_EQ(ReadWholeFile(path + ".~2~"), "second");
    EXPECT_FALSE(std::filesystem::exists(path + ".~3~"));
    // A path too long for a backup name fails in this mode only.
    std::string deep = dir / std::string(1001 - dir.path.string().size() - 1, 'd');
    // The folder's path, one slash and the run of "d" add up to 1001 characters, whatever the
    // length of the temporary folder's name.
    ASSERT_EQ(deep.size(), 1001u);
    EXPECT_EQ(DataFileOpen(deep.c_str(), "~w"), nullptr);
}

TEST(DataFile, RenameNeverReplacesAnExistingFile)
{
    DataFolders folders;
    folders.Put(0, "demos/recording.tmp", "new demo");
    folders.Put(0, "demos/kept.zqdemo", "old demo");
    EXPECT_EQ(DataFileRename("@demos/recording.tmp", "@demos/kept.zqdemo"), 0);
    EXPECT_EQ(ReadWholeFile(folders.UserFolder() + "demos/kept.zqdemo"), "old demo");
    // This relies on the refused rename above having left the source in place.
    EXPECT_EQ(DataFileRename("@demos/recording.tmp", "@demos/fresh.zqdemo"), 1);
    EXPECT_EQ(ReadWholeFile(folders.UserFolder() + "demos/fresh.zqdemo"), "new demo");
    EXPECT_FALSE(std::filesystem::exists(folders.UserFolder() + "demos/recording.tmp"));
    // Renames act in the per-user folder only.
    folders.Put(1, "game.txt", "data");
    // The source can be read under this name, but it lies in the game's folder, so the rename
    // fails and the file stays where it is.
    EXPECT_EQ(DataFileRename("@game.txt", "@moved.txt"), 0);
    EXPECT_TRUE(std::filesystem::exists(folders.home / "game.txt"));
}
