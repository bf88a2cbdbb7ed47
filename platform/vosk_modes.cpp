// Display modes: the list the display offers, the desktop mode, and the
// rule that picks a fullscreen mode for a requested size.
#include "platform/vosk_window.h"
#include "platform/vosk_window_record.h"
#include "platform/vosk_base.h"

#include <SDL.h>
#include <cstdlib>

namespace {

// Builds an array of distinct width, height and depth triples, the desktop mode first, and picks
// from such an array the mode that covers a requested size with the least excess. VoskDisplayModes
// gathers what SDL reports for display 0, hands it to VoskDisplayModesMake and keeps the result
// here for later calls; a failed build leaves null, so the next call tries again. Readers find the
// end of an array by its all-zero entry.
VoskDisplayMode* VoskDisplayModeList;

int VoskDepthUsable(int depth) { return depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32; }

// The refresh rate takes no part, so 1920x1080x32 at 60 Hz and at 144 Hz count as one mode.
int VoskModeListed(const VoskDisplayMode* list, int count, const VoskModeInfo& mode)
{
    for (int i = 0; i < count; ++i) {
        if (list[i].width == mode.width && list[i].height == mode.height && list[i].depth == mode.depth)
            return 1;
    }
    return 0;
}

VoskModeInfo VoskModeFromSdl(const SDL_DisplayMode& mode)
{
    // SDL_BITSPERPIXEL counts significant bits, not storage, so an XRGB8888 desktop is listed with
    // depth 24.
    return VoskModeInfo{mode.w, mode.h, (int32_t)SDL_BITSPERPIXEL(mode.format), mode.refresh_rate};
}

int VoskVideoReady()
{
    // A failed start leaves this at 0, so the next caller tries again; after a success the start
    // is not repeated.
    static int ready = 0;
    if (!ready)
        ready = VoskVideoStart();
    return ready;
}

} // namespace

VoskDisplayMode* VoskDisplayModesMake(const VoskModeInfo& registry, const VoskModeInfo* found, int foundCount)
{
    if (foundCount < 0)
        foundCount = 0;
    // The two extra entries are for the registry mode and for the terminator, which is an entry
    // calloc zeroed and nothing overwrites.
    auto* list = (VoskDisplayMode*)calloc((size_t)foundCount + 2, sizeof(VoskDisplayMode));
    if (!list)
        return nullptr;
    int count = 0;
    if (VoskDepthUsable(registry.depth)) {
        VoskLog("Registry mode is %dx%dx%d@%dhz\n", registry.width, registry.height, registry.depth, registry.refresh);
        list[count++] = VoskDisplayMode{registry.width, registry.height, registry.depth};
    } else {
        VoskLog("Registry mode is %dx%dx%d@%dhz (ignored)\n", registry.width, registry.height, registry.depth,
                registry.refresh);
    }
    for (int i = 0; i < foundCount; ++i) {
        const VoskModeInfo& mode = found[i];
        if (!VoskDepthUsable(mode.depth)) {
            VoskLog("Found mode %dx%dx%d@%dhz (ignored)\n", mode.width, mode.height, mode.depth, mode.refresh);
        } else if (!VoskModeListed(list, count, mode)) {
            VoskLog("Found mode %dx%dx%d@%dhz\n", mode.width, mode.height, mode.depth, mode.refresh);
            list[count++] = VoskDisplayMode{mode.width, mode.height, mode.depth};
        }
    }
    return list;
}

const VoskDisplayMode* VoskDisplayModes()
{
    if (VoskDisplayModeList)
        return VoskDisplayModeList;
    // Stays zero when SDL can't tell the desktop mode; depth 0 is not usable, so the list then
    // simply lacks that entry.
    VoskModeInfo registry{};
    int n = 0;
    if (VoskVideoReady()) {
        SDL_DisplayMode desktop;
        if (SDL_GetDesktopDisplayMode(0, &desktop) == 0)
            registry = VoskModeFromSdl(desktop);
        n = SDL_GetNumDisplayModes(0);
    }
    if (n < 0)
        n = 0;
    // One spare entry keeps the request above zero, as calloc may return null for no entries and
    // that would pass for lack of memory.
    auto* found = (VoskModeInfo*)calloc((size_t)n + 1, sizeof(VoskModeInfo));
    if (!found)
        return nullptr;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0)
            break;
        found[count++] = VoskModeFromSdl(mode);
    }
    VoskDisplayModeList = VoskDisplayModesMake(registry, found, count);
    free(found);
    return VoskDisplayModeList;
}

int VoskDesktopSize(int* width, int* height)
{
    SDL_DisplayMode desktop;
    if (VoskVideoReady() && SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
        *width = desktop.w;
        *height = desktop.h;
        return 1;
    }
    *width = 640;
    *height = 480;
    return 0;
}

int VoskChooseMode(const VoskDisplayMode* modes, int width, int height, int* chosenWidth, int* chosenHeight)
{
    int found = 0;
    long long best = 0;
    // A null list ends the walk at once. For 800x600, 1024x768 has an excess of 224 + 168 = 392
    // and 1280x720 one of 480 + 120 = 600, so the first is chosen. On a tie the earlier entry
    // stays, and when nothing fits the outputs are left untouched.
    for (const VoskDisplayMode* mode = modes; mode && (mode->width || mode->height || mode->depth); ++mode) {
        if (mode->width < width || mode->height < height)
            continue;
        long long excess = (long long)(mode->width - width) + (mode->height - height);
        if (!found || excess < best) {
            found = 1;
            best = excess;
            *chosenWidth = mode->width;
            *chosenHeight = mode->height;
        }
    }
    return found;
}
