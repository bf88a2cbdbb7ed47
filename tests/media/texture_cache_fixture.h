// Small files and a nearly full image budget for the texture cache tests.
#pragma once

#include "common/load_budget.h"
#include "media/texture.h"
#include "media/image.h"
#include "tests/media/png_fixture.h"
#include "tests/support/gzip_padded.h"
#include "tests/support/hostile_bytes.h"
#include "tests/support/process_state.h"
#include "tests/support/console_watch.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <zlib.h>

// A P6 image of w x h grey pixels.
inline std::string Ppm(int w, int h)
{
    return "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n" + std::string((size_t)w * h * 3, '\x40');
}

inline std::string ValidPng(int w, int h)
{
    TempDir dir;
    PngPicture picture;
    picture.width = w;
    picture.height = h;
    picture.rows.assign((size_t)w * h * 3, 90);
    PngFixture(dir / "p.png", picture);
    return ReadWholeFile(dir / "p.png");
}

// The same bytes with one changed inside the pixel data, so its checksum
// fails and libpng stops.
inline std::string DamagedPng(std::string png)
{
    size_t data = png.find("IDAT");
    png[data + 6] = (char)(png[data + 6] ^ 0x55);
    return png;
}

// A PNG's signature and header alone, declaring w x h RGBA.
inline std::string PngHeaderOnly(int w, int h)
{
    std::string header = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (int value : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8)
            header += (char)(value >> shift);
    header += std::string("\x08\x06\0\0\0", 5);
    const uLong crc = crc32(0, (const Bytef*)header.data() + 12, 17);
    for (int shift = 24; shift >= 0; shift -= 8)
        header += (char)(crc >> shift);
    return header;
}

inline void FileTimeSet(const std::string& path, long seconds)
{
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Leaves room bytes of the image budget free while it lives.
struct BudgetRoom {
    int64_t taken;
    explicit BudgetRoom(int64_t room)
    {
        taken = LoadBudgetBound(LoadBudgetImageBytes, LoadOwnerStartup) - LoadBudgetUsed(LoadBudgetImageBytes, LoadOwnerStartup) - room;
        LoadBudgetCharge(LoadBudgetImageBytes, LoadOwnerStartup, taken, "test", 0);
    }
    ~BudgetRoom() { LoadBudgetRelease(LoadBudgetImageBytes, LoadOwnerStartup, taken); }
};

// The texture and image caches empty while it lives and after, as in a
// process of its own: what earlier tests loaded holds no budget, and a
// test's purge gives back only its own.
using CachesEmptied = ResetAround<TexturesReset>;

inline std::string BudgetLine(const std::string& name, LoadBudgetOwner owner = LoadOwnerStartup)
{
    return "'" + name + "' would take the " + LoadBudgetOwnerNames[owner] + " image budget past " +
           std::to_string(LoadBudgetBound(LoadBudgetImageBytes, owner)) + " bytes; not loaded";
}

// A file that does not read and a valid one of the same size.
struct DamagedFile {
    const char* name;
    std::string damaged, mended;
    std::vector<std::string> said;  // by each failed read; "{}" stands for the name asked for
    const char* stored = "";        // what the file's name on disk adds to it
};

// A gzip member of white space past the image file bound: refused with one
// line, not scanned to its end. Mended, the same bytes on disk hold a PPM
// member and are padded behind it.
inline DamagedFile DamagedSpaces()
{
    std::string spaces = GzipPadded("", ImageFileBytesMax + 1);
    std::string ppm = GzipBytes("P6 1 1 255\n\x7f\x7f\x7f");
    ppm.resize(spaces.size(), '\0');
    return {"spaces.ppm", spaces, ppm, {"'{}' is larger than " + std::to_string(ImageFileBytesMax) + " bytes"}, ".gz"};
}

inline std::vector<DamagedFile> DamagedImages()
{
    return {
        {"bad.ppm", "P6 x 1 255\n\x7f\x7f\x7f", "P6 1 1 255\n\x7f\x7f\x7f", {}},
        {"bad.png", DamagedPng(ValidPng(2, 2)), ValidPng(2, 2), {}},
        DamagedSpaces(),
    };
}

// Asked for twice, a damaged file fails each time with what its read said;
// made valid with its size and time kept it still does, so it was not read
// again; with a new time it is read again and loads. load answers whether
// it loaded.
template <typename Load> void DamagedThenMended(const std::string& name, const DamagedFile& file, Load load)
{
    ASSERT_EQ(file.damaged.size(), file.mended.size()) << file.name;
    const std::string stored = name + file.stored;
    std::vector<std::string> said = file.said;
    for (std::string& line : said)
        if (size_t at = line.find("{}"); at != std::string::npos)
            line.replace(at, 2, name);
    WriteWholeFile(stored, file.damaged);
    FileTimeSet(stored, 1000);
    for (int ask = 0; ask < 3; ask++) {
        if (ask == 2) {
            WriteWholeFile(stored, file.mended);
            FileTimeSet(stored, 1000);
        }
        ConsoleWatch watch;
        EXPECT_FALSE(load(name)) << file.name << " ask " << ask;
        EXPECT_EQ(watch.Lines(), said) << file.name << " ask " << ask;
    }
    FileTimeSet(stored, 2000);
    ConsoleWatch watch;
    EXPECT_TRUE(load(name)) << file.name;
    EXPECT_EQ(watch.Lines(), std::vector<std::string>{}) << file.name;
}
