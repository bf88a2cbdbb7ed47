// The track's "edinfo" file: its gradients as "add_gradient" and
// "add_point" lines.
#include "editor/gradient.h"

#include "editor/editor.h"
#include "editor/object_pick.h"

#include "common/console.h"
#include "common/data_file.h"
#include "terrain/terrain_values.h"
#include "terrain/track_file_bounds.h"
#include "track/track_files.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int LineSize = 1000;

const char* SkipSpace(const char* p)
{
    while (*p && std::isspace((unsigned char)*p))
        p++;
    return p;
}

// The text after keyword and the white space behind it, or null when the
// line does not begin with the keyword followed by white space or its end.
const char* AfterKeyword(const char* line, std::string_view keyword)
{
    std::string_view text(line);
    if (text.substr(0, keyword.size()) != keyword)
        return nullptr;
    const char* rest = line + keyword.size();
    if (*rest && !std::isspace((unsigned char)*rest))
        return nullptr;
    return SkipSpace(rest);
}

// count finite numbers into out; 0 when fewer could be read or one is not
// finite (a damaged line is dropped whole).
int Numbers(const char*& p, float* out, int count)
{
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        out[i] = std::strtof(p, &end);
        if (end == p || !std::isfinite(out[i]))
            return 0;
        p = end;
    }
    return 1;
}

int Integer(const char*& p, int* out)
{
    char* end = nullptr;
    long value = std::strtol(p, &end, 10);
    if (end == p)
        return 0;
    p = end;
    *out = value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : (int)value;
    return 1;
}

void GradientRecord(const char* p, bool* accepting)
{
    float v[4];
    *accepting = false;
    if (!Numbers(p, v, 4))
        return;
    GradientAdd();
    Gradient* g = GradientSelected();
    // Room only for the points the file gives: a gradient costs about as
    // much as its line.
    GradientFree(g);
    g->start[0] = v[0], g->start[1] = v[1];
    g->end[0] = v[2], g->end[1] = v[3];
    *accepting = true;
}

void PointRecord(const char* p)
{
    Gradient* g = GradientSelected();
    int type = 0;
    float v[2];
    if (!g || !Integer(p, &type) || !Numbers(p, v, 2))
        return;
    // Distances ascend strictly: the profile divides by their differences.
    if (g->count > 0 && !(v[0] > g->points[g->count - 1].distance))
        return;
    GradientPointAppend(g, {v[0], v[1]}, type == 1 ? GradientCurve : GradientLine);
}

// The records as the save writes them, each line handed to put.
template <typename Put> void EachRecord(Put put)
{
    for (int i = 0; i < Editor.gradients.count; ++i) {
        const Gradient& g = Editor.gradients.items[i];
        put("add_gradient %f %f %f %f\n", (double)g.start[0], (double)g.start[1], (double)g.end[0],
            (double)g.end[1]);
        for (int k = 0; k < g.count; ++k)
            put("add_point %d %f %f\n", (int)g.types[k], (double)g.points[k].distance, (double)g.points[k].height);
    }
}

void WriteRecords(DataFile* stream)
{
    EachRecord([stream](const char* format, auto... values) { DataFilePrintf(stream, format, values...); });
}

// The longest lines "%f" can make (a float of 39 digits and its sign).
constexpr int64_t FloatTextMax = 47;
constexpr int64_t GradientLineMax = 13 + 4 * (FloatTextMax + 1);
constexpr int64_t PointLineMax = 12 + 2 * (FloatTextMax + 1);

} // namespace

void EdinfoRead(const char* dataName)
{
    DataFileHolder stream(TrackFileRead(dataName));
    if (!stream)
        return;
    char line[LineSize];
    // The points of a damaged gradient line belong to no gradient.
    bool accepting = false;
    while (DataFileGets(stream.get(), line, sizeof line)) {
        const char* p = SkipSpace(line);
        if (const char* numbers = AfterKeyword(p, "add_gradient"))
            GradientRecord(numbers, &accepting);
        else if (const char* point = AfterKeyword(p, "add_point"); point && accepting)
            PointRecord(point);
    }
    Editor.selectedPoint = -1;
}

int64_t EdinfoBytes()
{
    int64_t bytes = 0;
    EachRecord([&bytes](const char* format, auto... values) {
        bytes += snprintf(nullptr, 0, format, values...);
    });
    return bytes;
}

int EdinfoRoomFor(int64_t gradients, int64_t points)
{
    int64_t bound = TrackFileBytesMax("edinfo");
    int64_t more = gradients * GradientLineMax + points * PointLineMax;
    int64_t held = Editor.gradients.count * GradientLineMax;
    for (int i = 0; i < Editor.gradients.count; ++i)
        held += Editor.gradients.items[i].count * PointLineMax;
    // Only near the bound are the lines really measured.
    if (held + more <= bound)
        return 1;
    return !ObjectRefused(EdinfoBytes() + more, bound, "Too many gradient points!", " bytes of edinfo");
}

int EdinfoWriteFolder(const char* folder) { return TrackFileWrite(folder, "edinfo", WriteRecords); }

int EdinfoWrite()
{
    if (!TrackName.folder) {
        ConsolePrintf("Can't open 'edinfo'\n");
        return 0;
    }
    return EdinfoWriteFolder((std::string("@") + TrackName.folder).c_str());
}
