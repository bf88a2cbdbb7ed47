// Screenshot numbering, and the write that never replaces a file: the
// picture goes to a scratch name first, then is renamed onto the first free
// number with a rename that refuses an existing target.
#include "game/screenshot.h"

#include "common/console.h"
#include "common/data_file.h"
#include "common/data_names.h"
#include "media/image.h"

#include <GL/gl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// A request flag and a running number carry a screenshot from key press to file. ScreenshotFrame
// clears the flag, takes its first number from the existing data names, reads the pixels and
// passes them to ScreenshotSave. The number moves on whether or not a file results, short of the
// int limit.
int ScreenshotNext;

namespace {

constexpr char Prefix[] = "screenshot";
constexpr int TriesMax = 1000;  // free numbers looked for past a taken one
int Requested;

// Stays at INT_MAX instead of overflowing, so there the same number comes back.
int After(int number) { return number < INT_MAX ? number + 1 : number; }

std::string UserPath(const char* name)
{
    const char* folder = DataFolder(0);
    return folder ? std::string(folder) + name : std::string();
}

std::string NameOf(int number)
{
    char name[32];
    snprintf(name, sizeof name, "screenshot%03d.png", number);
    return name;
}

bool Taken(const std::string& path)
{
    // lstat does not follow links, so a dangling symlink also counts as taken.
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

} // namespace

int ScreenshotNumberAfter(const char* const* names)
{
    const size_t prefix = sizeof Prefix - 1;
    int highest = 0;
    for (; names && *names; ++names) {
        const char* name = *names;
        if (strncmp(name, Prefix, prefix) != 0)
            continue;
        const char* digit = name + prefix;
        long long value = 0;
        bool fits = *digit >= '0' && *digit <= '9';
        for (; fits && *digit >= '0' && *digit <= '9'; ++digit) {
            value = value * 10 + (*digit - '0');
            // Checked after each digit, so value is at most INT_MAX before the next multiplication
            // and cannot overflow, however long the run of digits.
            fits = value <= INT_MAX;
        }
        if (fits && value > highest)
            highest = (int)value;
    }
    return After(highest);
}

int ScreenshotSave(int* number, const uint8_t* rgb, int width, int height)
{
    int n = *number;
    std::string target = UserPath(NameOf(n).c_str());
    for (int tries = 0; tries < TriesMax && Taken(target); ++tries) {
        n = After(n);
        target = UserPath(NameOf(n).c_str());
    }
    *number = After(n);
    // The process id keeps two running copies from writing the same scratch file.
    char scratchName[48];
    snprintf(scratchName, sizeof scratchName, ".screenshot-%d.part", (int)getpid());
    std::string scratch = UserPath(scratchName);
    if (scratch.empty() || Taken(target))
        return 0;
    DataMakeFolders(scratch.c_str());
    if (!PngWriteRgb(scratch.c_str(), rgb, width, height))
        return 0;
    // Another program may take the name between the look and the rename.
    for (int tries = 0; tries < TriesMax; ++tries) {
        if (DataFileRename(scratch.c_str(), target.c_str()))
            return n;
        // A rename that failed with the target still absent has another cause, so a new number
        // would not help. If 12 was just taken, n becomes 13 and *number 14.
        if (!Taken(target))
            break;
        n = *number;
        *number = After(n);
        target = UserPath(NameOf(n).c_str());
    }
    unlink(scratch.c_str());
    return 0;
}

void Screenshot() { Requested = 1; }

void ScreenshotFrame(int width, int height)
{
    if (!Requested)
        return;
    // Cleared before the steps that can fail, so a failed shot is not tried again next frame.
    Requested = 0;
    if (ScreenshotNext < 1)
        ScreenshotNext = ScreenshotNumberAfter(DataNameList());
    if (width <= 0 || height <= 0) {
        ScreenshotNext = After(ScreenshotNext);
        return;
    }
    uint8_t* rgb = (uint8_t*)malloc((size_t)width * (size_t)height * 3);
    if (!rgb) {
        ScreenshotNext = After(ScreenshotNext);
        return;
    }
    // The default alignment of 4 pads rows: 5 pixels are 15 bytes but would take 16, overrunning
    // the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    int saved = ScreenshotSave(&ScreenshotNext, rgb, width, height);
    free(rgb);
    if (saved)
        ConsolePrintf("Saved \"screenshot%03d.png\"", saved);
}
