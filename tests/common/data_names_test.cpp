/*
 * Checks how data names turn into files: which folders are searched, how archive directories are
 * parsed into the index, which of several matching entries a lookup takes, and how the game
 * archive is recognised. A typical test puts files into the temporary folders, then reads a name
 * with "@" in front, or asks the index itself. The index is built on the first such use, so files
 * have to be in place before it, and a test that changes the folders or the environment later
 * calls DataNamesReset first. Lookups are also compared with a plain walk over the index, which
 * serves as the reference for order, case and ".gz" handling.
 */
#include "common/data_file.h"
#include "common/data_names.h"
#include "common/ripemd160.h"
#include "platform/vosk_base.h"
#include "tests/common/data_fixture.h"
#include "tests/support/platform_state.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Copies the null-terminated list into strings, so that tests compare names by value and in the
// order listed. The loop relies on the list itself not being null, even when it has no names.
std::vector<std::string> NameList()
{
    std::vector<std::string> names;
    for (const char* const* name = DataNameList(); *name; ++name)
        names.push_back(*name);
    return names;
}

// Matches by strcmp, so unlike DataIndexFind it respects case and does not try ".gz". Returns the
// first such entry, or null.
const DataIndexEntry* Entry(const char* name)
{
    for (int i = 0; i < DataIndexCount(); ++i)
        if (strcmp(DataIndexAt(i)->name, name) == 0)
            return DataIndexAt(i);
    return nullptr;
}

// The lookup as a walk over the index in its (source, name) order.
const DataIndexEntry* WalkFind(const char* name, int* gzip)
{
    // An entry matches under its own name or with ".gz" after it, and whichever comes first in the
    // index wins. Asked for "solo" (4 bytes), the entry "solo.GZ" (7 bytes) matches by the second
    // test and sets gzip to 1. Without a match gzip is left as it was.
    size_t length = strlen(name);
    for (int i = 0; i < DataIndexCount(); ++i) {
        const DataIndexEntry* entry = DataIndexAt(i);
        size_t entryLength = strlen(entry->name);
        if (entryLength == length && strncasecmp(entry->name, name, length) == 0) {
            *gzip = 0;
            return entry;
        }
        // The length test comes first, so that entry->name + length points at exactly three
        // remaining bytes.
        if (entryLength == length + 3 && strncasecmp(entry->name, name, length) == 0 &&
            strncasecmp(entry->name + length, ".gz", 3) == 0) {
            *gzip = 1;
            return entry;
        }
    }
    return nullptr;
}

// Each entry's name asked for as it is, in other cases, with ".gz" added
// and taken off: the index must answer as the walk does.
void ExpectEveryNameFoundAsTheWalkFinds()
{
    int count = DataIndexCount();
    // An empty index would pass the loop below without checking anything. A failure here leaves
    // just this helper, not the test that called it.
    ASSERT_GT(count, 0);
    for (int i = 0; i < count; ++i) {
        std::string name = DataIndexAt(i)->name;
        std::string upper = name, lower = name;
        // The cast keeps bytes above 127 from reaching toupper as negative values, for which its
        // behaviour is undefined.
        for (char& c : upper)
            c = (char)toupper((unsigned char)c);
        for (char& c : lower)
            c = (char)tolower((unsigned char)c);
        // The name without its first byte is mostly a near miss, where both lookups should agree
        // on null. substr(1) needs a name of at least one byte, as it throws on an empty one.
        std::vector<std::string> asked = {name, upper, lower, name + ".gz", upper + ".GZ", name.substr(1)};
        // The last three bytes go whatever they are: "solo.GZ" becomes "solo", which should be
        // found as gzip, while "font.png" becomes "font.", another near miss.
        if (name.size() >= 3)
            asked.push_back(name.substr(0, name.size() - 3));
        for (const std::string& ask : asked) {
            int gzip = -1, walkGzip = -1;
            const DataIndexEntry* found = DataIndexFind(ask.c_str(), &gzip);
            // Compares the entry pointers, not the names, so that of two members with the same
            // name the lookup has to give the very one the walk meets first.
            EXPECT_EQ(found, WalkFind(ask.c_str(), &walkGzip)) << ask;
            // On a miss the walk leaves its flag at -1, so the flags are compared just for names
            // that were found.
            if (found) {
                EXPECT_EQ(gzip, walkGzip) << ask;
            }
        }
    }
}

} // namespace

TEST(DataFolders, PerUserFolderThenZqHome)
{
    DataFolders folders;
    ASSERT_EQ(DataFolderCount(), 2);
    EXPECT_EQ(std::string(DataFolder(0)), folders.UserFolder());
    EXPECT_EQ(std::string(DataFolder(1)), folders.home.path.string() + "/");
    // An index at the count or below zero gives null instead of reading out of range.
    EXPECT_EQ(DataFolder(2), nullptr);
    EXPECT_EQ(DataFolder(-1), nullptr);
}

TEST(DataFolders, ZqHomeWithBackslashesEndsInOneSlash)
{
    DataFolders folders;
    setenv("ZQ_HOME", "\\srv\\games\\zq\\", 1);
    DataNamesReset();
    EXPECT_STREQ(DataFolder(1), "/srv/games/zq/");
}

TEST(DataFolders, EmptyZqHomeNamesNoFolderAndHidesTheProgramFolder)
{
    DataFolders folders;
    // Set but empty differs from unset: the empty value leaves just the per-user folder, while the
    // unset variable brings in the program's own bin/ folder as folder 1.
    setenv("ZQ_HOME", "", 1);
    DataNamesReset();
    EXPECT_EQ(DataFolderCount(), 1);
    unsetenv("ZQ_HOME");
    DataNamesReset();
    ASSERT_EQ(DataFolderCount(), 2);
    std::string program = DataFolder(1);
    EXPECT_EQ(program, std::string(TRELMO_BINARY_DIR) + "/bin/");
}

TEST(DataFolders, WithoutXdgDataHomeTheHomeFolderIsUsed)
{
    DataFolders folders;
    unsetenv("XDG_DATA_HOME");
    // HOME stands in for XDG_DATA_HOME with .local/share/ put between it and Trelmo/. With both
    // unset there is no per-user folder, and ZQ_HOME moves up to be folder 0.
    setenv("HOME", folders.user.path.c_str(), 1);
    DataNamesReset();
    EXPECT_EQ(std::string(DataFolder(0)), folders.user.path.string() + "/.local/share/Trelmo/");
    unsetenv("HOME");
    DataNamesReset();
    EXPECT_EQ(DataFolderCount(), 1);  // only ZQ_HOME is left
}

TEST(DataNameIsSafe, RefusesNamesThatLeaveTheirFolder)
{
    // What counts is a whole path segment equal to "..": "..x/y" and "x../y" pass, and "a//..//b"
    // is refused although empty segments surround it. An empty name, a leading slash and a
    // backslash anywhere are refused too.
    struct Case {
        const char* name;
        int safe;
    } cases[] = {
        {"font.png", 1},     {"tracks/a/desc", 1}, {"a//b", 1},        {"..x/y", 1},    {"x../y", 1},
        {"", 0},             {"../x", 0},          {"a/../../x", 0},   {"a/..", 0},     {"/etc/passwd", 0},
        {"a\\b", 0},         {"..\\x", 0},         {"a//..//b", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataNameIsSafe(c.name), c.safe) << c.name;
}

TEST(DataIndex, TwentyOneByteDirectoryGivesOffsetsAfterIt)
{
    DataFolders folders;
    // The lines take 8, 11 and 2 bytes, so the data begins at 21 and the second member at 21 + 5 =
    // 26. Bytes after the last member do no harm, and the double slash in a member name is stored
    // as a single one.
    std::string directory = "5 a.txt\n3 b//c.txt\n-\n";
    ASSERT_EQ(directory.size(), 21u);
    folders.Put(1, "pack.qrb", directory + "hello" + "xyz" + "trailing");

    const DataIndexEntry* a = Entry("a.txt");
    const DataIndexEntry* c = Entry("b/c.txt");
    ASSERT_TRUE(a && c);
    EXPECT_EQ(a->offset, 21);
    EXPECT_EQ(a->size, 5);
    EXPECT_EQ(c->offset, 26);
    EXPECT_EQ(c->size, 3);
    EXPECT_EQ(a->source, 2);  // after the two search folders
    EXPECT_EQ(ReadData("@a.txt"), "hello");
    EXPECT_EQ(ReadData("@b/c.txt"), "xyz");
    EXPECT_EQ(NameList(), (std::vector<std::string>{"a.txt", "b/c.txt", "pack.qrb"}));
}

// Each of these spoils the whole directory: no member is added, and the
// archive stays listed as an ordinary loose file.
TEST(DataIndex, BadDirectoriesAddNothing)
{
    // Long enough to make a directory line that is refused for its length alone.
    const std::string longName(1100, 'n');
    // With a.txt in front, the loop's DataArchiveMemberMax lines make one member more than the
    // limit.
    std::string tooManyMembers = "5 a.txt\n";
    for (int i = 0; i < DataArchiveMemberMax; ++i)
        tooManyMembers += "0 x\n";
    // Most cases start with a valid a.txt, so a parser that added members as it went would be
    // caught by the name list. In the overflow case each size fits a signed 64-bit number but the
    // sum, 18000000000000000000, does not. In the 2 GiB case 5 + 2147483647 passes 2147483648. The
    // NUL case gives its length, 15, because the string would otherwise end at the NUL.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"no minus line", "5 a.txt\n3 b//c.txt\nhelloxyz"},
        {"directory cut in a line", "5 a.txt\n3 b"},
        {"negative size", "5 a.txt\n-3 b.txt\n-\nhelloxyz"},
        {"huge size", "5 a.txt\n99999999999999999999 b.txt\n-\nhello"},
        {"past 2 GiB", "5 a.txt\n2147483647 b.txt\n-\nhello"},
        {"sizes whose sum overflows", "9000000000000000000 a.txt\n9000000000000000000 b.txt\n-\nhello"},
        {"past the end of the file", "5 a.txt\n30 b.txt\n-\nhelloxyz"},
        {"line too long", "5 a.txt\n3 " + longName + "\n-\nhelloxyz"},
        {"size without a name", "5 a.txt\n3\n-\nhelloxyz"},
        {"size and separator only", "5 a.txt\n3 \n-\nhelloxyz"},
        {"no digits", "5 a.txt\nabc\n-\nhello"},
        {"minus line with more", "5 a.txt\n- \nhello"},
        {"NUL in the directory", std::string("5 a.t\0t\n-\nhello", 15)},
        {"empty file", ""},
        {"more members than an archive may list", tooManyMembers + "-\nhello"},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, so that no index or archive is carried over from the one
        // before.
        DataFolders folders;
        folders.Put(1, "pack.qrb", c.bytes);
        EXPECT_EQ(NameList(), std::vector<std::string>{"pack.qrb"}) << c.what;
        EXPECT_EQ(ReadData("@a.txt"), "<none>") << c.what;
    }
}

// One member more is refused with a line in the log.
TEST(DataIndex, ArchiveOfAsManyMembersAsMayBeListedIsRead)
{
    DataFolders folders;
    std::string directory = "5 a.txt\n";
    // Starts at 1 because a.txt is already the first member, which brings the total to exactly
    // DataArchiveMemberMax.
    for (int i = 1; i < DataArchiveMemberMax; ++i)
        directory += "0 x\n";
    folders.Put(1, "pack.qrb", directory + "-\nhello");
    EXPECT_EQ(ReadData("@a.txt"), "hello");
    // Members that share a name are each kept as an entry; the one extra entry is pack.qrb itself,
    // listed as a loose file.
    EXPECT_EQ(DataIndexCount(), DataArchiveMemberMax + 1);

    // The log lies beside Trelmo/, not in it, so it is outside the search folders and does not
    // become an index entry.
    std::string log = folders.user / "log.txt";
    LogStartsOver over;
    VoskLog(("VOSK_LOGFILE=" + log).c_str(), 0);
    DataNamesReset();
    folders.Put(1, "pack.qrb", directory + "0 y\n-\nhello");
    // This read builds the index anew and so writes the refusal; the log can be checked only after
    // it.
    EXPECT_EQ(ReadData("@a.txt"), "<none>");
    EXPECT_NE(ReadWholeFile(log).find("pack.qrb' lists more than " + std::to_string(DataArchiveMemberMax) +
                                      " members: none are read\n"),
              std::string::npos);
}

TEST(DataIndex, MembersThatWouldLeaveTheFolderAreSkippedAlone)
{
    DataFolders folders;
    // Skipped members still take up their bytes: the three refused ones cover "112233", so ok.txt
    // has to be read from 6 bytes into the data to give "ok!".
    folders.Put(1, "pack.qrb", "2 ../x\n2 /abs\n2 a\\b\n3 ok.txt\n-\n112233ok!");
    EXPECT_EQ(NameList(), (std::vector<std::string>{"ok.txt", "pack.qrb"}));
    EXPECT_EQ(ReadData("@ok.txt"), "ok!");
    EXPECT_EQ(ReadData("@../x"), "<none>");
}

TEST(DataIndex, LookupIgnoresCaseAndFindsGzipMembers)
{
    DataFolders folders;
    folders.Put(0, "Tracks/Mixed.TXT", "loose");
    // The gzip text of "member" made with the system's gzip -n.
    const unsigned char gz[] = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3, 0xcb, 0x4d, 0xcd, 0x4d,
                                0x4a, 0x2d, 2, 0, 0x78, 0xfa, 0xe4, 0x70, 6, 0, 0, 0};
    folders.Put(1, "data.qrb", ArchiveOf({{"Deep/Packed.bin.GZ", std::string((const char*)gz, sizeof gz)}}));
    EXPECT_EQ(ReadData("@tracks/mixed.txt"), "loose");
    EXPECT_EQ(ReadData("@deep/packed.bin"), "member");
    // The plain name finds the ".GZ" member and unpacks it while reading. An exact ".gz" name
    // matches without the gzip flag, so the 26 packed bytes come back unchanged.
    DataFileHolder stream(DataFileOpen("@deep/packed.bin", "rb"));
    ASSERT_TRUE(stream);
    EXPECT_TRUE(DataFileIsGzip(stream.get()));
    // Asking for the ".gz" name itself gives the raw member.
    EXPECT_EQ(ReadData("@deep/packed.bin.gz").size(), sizeof gz);
}

TEST(DataIndex, OtherArchivesOverrideZzzzAndLooseFilesOverrideBoth)
{
    DataFolders folders;
    // Both archives hold font.png, and zzzz.qrb gives way to the other. A name that several
    // sources hold appears once in the name list.
    folders.Put(1, "zzzz.qrb", ArchiveOf({{"font.png", "from zzzz"}, {"only.txt", "zzzz only"}}));
    folders.Put(1, "mods/extra.qrb", ArchiveOf({{"font.png", "from extra"}}));
    EXPECT_EQ(ReadData("@font.png"), "from extra");
    EXPECT_EQ(ReadData("@only.txt"), "zzzz only");
    EXPECT_EQ(NameList(), (std::vector<std::string>{"font.png", "mods/extra.qrb", "only.txt", "zzzz.qrb"}));

    // The reset drops the index built by the reads above; without it the new loose file would not
    // be in the index when font.png is looked up.
    DataNamesReset();
    folders.Put(1, "font.png", "loose in folder 1");
    EXPECT_EQ(ReadData("@font.png"), "loose in folder 1");
    DataNamesReset();
    folders.Put(0, "font.png", "loose in folder 0");
    EXPECT_EQ(ReadData("@font.png"), "loose in folder 0");
}

// Names in several sources, in other cases and with ".gz": the first entry
// in (source, name) order wins, and within one source strcmp order may put
// a ".gz" name before the plain one.
TEST(DataIndex, LookupTakesTheFirstEntryInSourceThenNameOrder)
{
    // The sources are numbered in search order: 0 and 1 are the folders, 2 is aaaa.qrb, 3 is
    // mods/b.qrb and 4 is zzzz.qrb.
    DataFolders folders;
    folders.Put(0, "Maps/Road.txt", "u");
    folders.Put(1, "maps/road.txt.gz", "h");
    folders.Put(1, "solo.GZ", "h");
    folders.Put(1, "aaaa.qrb",
                ArchiveOf({{"maps/ROAD.txt", "a"}, {"Pack/Shared.bin", "a"}, {"pack/shared.bin.gz", "a"},
                           {"only/a.txt", "a"}, {"only/a.TXT.gz", "a"}, {"Twice.txt", "1"}, {"Twice.txt", "22"},
                           {"twice.txt", "333"}}));
    folders.Put(1, "mods/b.qrb", ArchiveOf({{"pack/SHARED.BIN", "b"}, {"b/only.txt", "b"}, {"X.gz.gz", "b"}}));
    folders.Put(1, "zzzz.qrb", ArchiveOf({{"pack/shared.bin", "z"}, {"deep/file.dat.gz", "z"}, {"Deep/File.dat", "z"},
                                          {"b/ONLY.TXT.gz", "z"}, {"x.gz", "z"}}));
    // "only/a.txt" gives the gzip member because 'T' sorts before 't', which puts "only/a.TXT.gz"
    // ahead of the plain name in source 2. "x.gz" gives "X.gz.gz" from source 3, although source 4
    // has the exact name: an earlier source beats a closer match. "pack//shared.bin" finds
    // nothing, as the lookup does not collapse slashes in the name asked for.
    struct Case {
        const char* asked;
        const char* name;  // null: none
        int source;
        int gzip;
    } cases[] = {
        {"maps/road.txt", "Maps/Road.txt", 0, 0},
        {"MAPS/ROAD.TXT.GZ", "maps/road.txt.gz", 1, 0},
        {"solo", "solo.GZ", 1, 1},
        {"pack/shared.bin", "Pack/Shared.bin", 2, 0},
        {"pack/shared.bin.gz", "pack/shared.bin.gz", 2, 0},
        {"only/a.txt", "only/a.TXT.gz", 2, 1},
        {"twice.txt", "Twice.txt", 2, 0},
        {"b/only.txt", "b/only.txt", 3, 0},
        {"x.gz", "X.gz.gz", 3, 1},
        {"x", "x.gz", 4, 1},
        {"deep/file.dat", "Deep/File.dat", 4, 0},
        {"DEEP/FILE.DAT.gz", "deep/file.dat.gz", 4, 0},
        {"pack//shared.bin", nullptr, 0, 0},
        {"maps/road.tx", nullptr, 0, 0},
        {"maps/road.txt.g", nullptr, 0, 0},
        {"", nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        int gzip = -1;
        const DataIndexEntry* entry = DataIndexFind(c.asked, &gzip);
        if (!c.name) {
            EXPECT_EQ(entry, nullptr) << c.asked;
            continue;
        }
        ASSERT_NE(entry, nullptr) << c.asked;
        EXPECT_STREQ(entry->name, c.name) << c.asked;
        EXPECT_EQ(entry->source, c.source) << c.asked;
        EXPECT_EQ(gzip, c.gzip) << c.asked;
    }
    // The table compares names and sources, which cannot tell the two "Twice.txt" members apart;
    // the walk compares the entries themselves.
    ExpectEveryNameFoundAsTheWalkFinds();
}

TEST(DataIndex, EveryNameOfTheGameArchiveIsFoundAsTheWalkFindsIt)
{
    DataFolders folders;
    // A link is enough, since the index follows links to regular files. The built archive has to
    // be in the bin folder, or the link dangles and the count below fails.
    std::filesystem::create_symlink(std::string(TRELMO_BINARY_DIR) + "/bin/zzzz.qrb", folders.home / "zzzz.qrb");
    folders.Put(0, "Font.png", "loose");
    ASSERT_GT(DataIndexCount(), 800);
    ExpectEveryNameFoundAsTheWalkFinds();
}

TEST(DataIndex, FileWrittenAfterTheFirstOpenIsFoundButNotListed)
{
    DataFolders folders;
    folders.Put(0, "config", "x");
    // Builds the index, so the file written next comes too late to be in it and is found by
    // searching the folders instead.
    EXPECT_EQ(NameList(), std::vector<std::string>{"config"});
    {
        // The inner block closes the stream, so that the text is on disk before it is read back.
        // Neither folder has a demos folder yet; opening for writing makes it.
        DataFileHolder demo(DataFileOpen("@demos/new.zqdemo", "wb"));
        ASSERT_TRUE(demo);
        DataFilePuts(demo.get(), "demo");
    }
    EXPECT_EQ(ReadData("@demos/new.zqdemo"), "demo");
    EXPECT_EQ(NameList(), std::vector<std::string>{"config"});
}

TEST(DataIndex, NameListIsEmptyNotNullWithoutFolders)
{
    DataFolders folders;
    // With both variables unset and ZQ_HOME empty no search folder is left. The list is then just
    // its closing null, so loops like the one in NameList still work, and there is nowhere to
    // write.
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    setenv("ZQ_HOME", "", 1);
    DataNamesReset();
    ASSERT_NE(DataNameList(), nullptr);
    EXPECT_EQ(DataNameList()[0], nullptr);
    EXPECT_EQ(DataFileOpen("@anything", "wb"), nullptr);
}

TEST(DataIndex, OnlyRegularFilesAreIndexedOrOpened)
{
    DataFolders folders;
    folders.Put(1, "real/file.txt", "real");
    std::string home = folders.home / "";
    // Opening a pipe normally waits for the other end, so a lookup that opened one, by name or as
    // an archive, would hang the test rather than fail it.
    ASSERT_EQ(mkfifo((home + "pipe").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((home + "pipe.qrb").c_str(), 0600), 0);
    // Links are treated by what they lead to: alias.txt reaches a regular file and is listed,
    // linked is a folder and is not walked, and dangling reaches nothing.
    ASSERT_EQ(symlink((home + "real").c_str(), (home + "linked").c_str()), 0);
    ASSERT_EQ(symlink((home + "real/file.txt").c_str(), (home + "alias.txt").c_str()), 0);
    ASSERT_EQ(symlink((home + "missing").c_str(), (home + "dangling").c_str()), 0);
    mkdir((home + "folder.qrb").c_str(), 0700);

    EXPECT_EQ(NameList(), (std::vector<std::string>{"alias.txt", "real/file.txt"}));
    // None of these may block or read a folder.
    EXPECT_EQ(ReadData("@pipe"), "<none>");
    EXPECT_EQ(ReadData("@real"), "<none>");
    EXPECT_EQ(ReadData("@folder.qrb"), "<none>");
    // Nothing has been put into folder 0 in this test, so the folder has to be made before the
    // pipe can be placed there.
    std::filesystem::create_directories(folders.UserFolder());
    ASSERT_EQ(mkfifo((folders.UserFolder() + "pipe").c_str(), 0600), 0);
    EXPECT_EQ(DataFileOpen("@pipe", "wb"), nullptr);
    EXPECT_EQ(ReadData("@alias.txt"), "real");
    EXPECT_EQ(ReadData("@linked/file.txt"), "real");  // folder search follows, the index does not
}

TEST(DataIndex, UnsafeDataNamesAreRefused)
{
    DataFolders folders;
    folders.Put(1, "secret.txt", "secret");
    folders.Put(0, "inner/x.txt", "x");
    // The last two look harmless but are refused as well: a backslash is not taken as a separator
    // even though inner/x.txt exists, and "@" alone leaves an empty name.
    for (const char* name : {"@../secret.txt", "@inner/../../secret.txt", "@/etc/hostname", "@inner\\x.txt", "@"})
        EXPECT_EQ(DataFileOpen(name, "rb"), nullptr) << name;
    EXPECT_EQ(DataFileOpen("@../escaped.txt", "wb"), nullptr);
    // user/ is the parent of folder 0, which is where "../escaped.txt" would have landed.
    EXPECT_FALSE(std::filesystem::exists(folders.user / "escaped.txt"));
    // A refused rename returns 0 and leaves the source file where it was.
    EXPECT_EQ(DataFileRename("@inner/x.txt", "@../moved.txt"), 0);
    EXPECT_TRUE(std::filesystem::exists(folders.UserFolder() + "inner/x.txt"));
}

namespace {

// Hashes at most the first DataIdentityBytes bytes, the part of the archive that FindGameData
// compares, and gives the digest as hex text.
std::string DigestOf(const std::string& bytes)
{
    Ripemd160Context context;
    Ripemd160Init(&context);
    size_t length = bytes.size() < (size_t)DataIdentityBytes ? bytes.size() : (size_t)DataIdentityBytes;
    Ripemd160Update(&context, bytes.data(), length);
    Ripemd160Final(&context);
    // 20 digest bytes make 40 hex digits, plus the closing NUL.
    char hex[41];
    DigestToHex(context.digest, hex);
    return hex;
}

// The game's data identity while it lives; the test's digest text goes
// with the test.
struct IdentityDigest {
    // Taken when the object is made, so it has to be declared before the test assigns
    // DataIdentityDigest.
    const char* old = DataIdentityDigest;
    ~IdentityDigest() { DataIdentityDigest = old; }
};

} // namespace

TEST(FindGameData, MatchesTheFirstMibAndPointsTheLogAtTheUserFolder)
{
    LogStartsOver over;
    DataFolders folders;
    IdentityDigest identity;
    // The member alone is 5000 bytes longer than the hashed part, so the archive's last byte is
    // sure to lie outside the digest.
    std::string archive = ArchiveOf({{"big.bin", std::string(DataIdentityBytes + 5000, 'q')}});
    folders.Put(1, "zzzz.qrb", archive);
    std::string digest = DigestOf(archive);
    DataIdentityDigest = digest.c_str();
    EXPECT_EQ(FindGameData(), 1);
    VoskLog("after the request\n");
    std::string log = ReadWholeFile(folders.UserFolder() + "lastlog.txt");
    // The opening line has to be the first message in the log: its text starts two characters
    // after the first ']', which ends the prefix.
    EXPECT_EQ(log.find("Logfile \"" + folders.UserFolder() + "lastlog.txt\" opened\n"), log.find(']') + 2);
    EXPECT_NE(log.find("VOSK 0.31\n"), std::string::npos);
    EXPECT_NE(log.find("after the request\n"), std::string::npos);

    // Changing a byte past the first MiB keeps the identity.
    archive.back() = 'r';
    folders.Put(1, "zzzz.qrb", archive);
    EXPECT_EQ(FindGameData(), 1);
    // The digest is compared again on each call, so a new text takes effect without a reset. A
    // null digest matches no archive.
    std::string wrong = DigestOf("other");
    DataIdentityDigest = wrong.c_str();
    EXPECT_EQ(FindGameData(), 0);
    DataIdentityDigest = nullptr;
    EXPECT_EQ(FindGameData(), 0);
}

TEST(FindGameData, NoArchiveOrAFolderInItsPlaceIsNotFound)
{
    DataFolders folders;
    IdentityDigest identity;
    // The digest of zero bytes is chosen on purpose: code that treated a missing or unreadable
    // archive as empty data would report a match here.
    std::string digest = DigestOf("");
    DataIdentityDigest = digest.c_str();
    EXPECT_EQ(FindGameData(), 0);
    // The per-user folder exists after the call even though no archive was found and the test put
    // nothing there.
    EXPECT_TRUE(std::filesystem::is_directory(folders.UserFolder()));
    mkdir((folders.home / "zzzz.qrb").c_str(), 0700);
    EXPECT_EQ(FindGameData(), 0);
    // An empty archive in the per-user folder matches the digest of nothing.
    folders.Put(0, "zzzz.qrb", "");
    // The folder named zzzz.qrb in folder 1 does not get in the way of the regular file in folder
    // 0.
    EXPECT_EQ(FindGameData(), 1);
}

TEST(OpenUserFolder, CreatesTheFolderAndHandsItToXdgOpen)
{
    DataFolders folders;
    TempDir bin;
    std::string marker = bin / "opened";
    WriteWholeFile(bin / "xdg-open", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + marker + ".tmp'\nmv '" + marker +
                                         ".tmp' '" + marker + "'\n");
    chmod((bin / "xdg-open").c_str(), 0700);
    std::string path = getenv("PATH") ? getenv("PATH") : "";
    {
        ScopedEnv search("PATH", (bin.path.string() + ":" + path).c_str());
        OpenUserFolder();
        // The command may still be running when OpenUserFolder returns, so this waits for the
        // marker, up to 500 times 10 ms, or about 5 seconds.
        for (int i = 0; i < 500 && !std::filesystem::exists(marker); ++i)
            usleep(10000);
    }
    EXPECT_TRUE(std::filesystem::is_directory(folders.UserFolder()));
    std::string folder = folders.UserFolder();
    // The folder is handed over without its trailing slash, and as a single argument, hence the
    // "1|".
    folder.pop_back();
    EXPECT_EQ(ReadWholeFile(marker), "1|" + folder);
}
