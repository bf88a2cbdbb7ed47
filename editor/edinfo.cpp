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

// The longest lines "%f" can make (a float of 39 digits and its sign).
constexpr int64_t FloatTextMax = 47;
constexpr int64_t GradientLineMax = 13 + 4 * (FloatTextMax + 1);
constexpr int64_t PointLineMax = 12 + 2 * (FloatTextMax + 1);

// 1 when the editor's gradients with so many more still save within bound.
int Within(int64_t bound, int64_t gradients, int64_t points)
{
    return EdinfoLongest(Editor.gradients.count + gradients, Editor.gradients.points + points) <= bound;
}

// The records return 0 when what they give would not save back within bound.
int GradientRecord(const char* p, int64_t bound, bool* accepting)
{
    float v[4];
    *accepting = false;
    if (!Numbers(p, v, 4))
        return 1;
    if (!Within(bound, 1, 0))
        return 0;
    // No room yet: a gradient costs about as much as its line.
    Gradient g{};
    g.start[0] = v[0], g.start[1] = v[1];
    g.end[0] = v[2], g.end[1] = v[3];
    GradientListAppend(g);
    *accepting = true;
    return 1;
}

int PointRecord(const char* p, int64_t bound)
{
    Gradient* g = GradientSelected();
    int type = 0;
    float v[2];
    if (!g || !Integer(p, &type) || !Numbers(p, v, 2))
        return 1;
    // Distances ascend strictly: the profile divides by their differences.
    if (g->count > 0 && !(v[0] > g->points[g->count - 1].distance))
        return 1;
    if (!Within(bound, 0, 1))
        return 0;
    GradientPointAppend(g, {v[0], v[1]}, type == 1 ? GradientCurve : GradientLine);
    Editor.gradients.points++;
    return 1;
}

void WriteRecords(DataFile* stream)
{
    for (int i = 0; i < Editor.gradients.count; ++i) {
        const Gradient& g = Editor.gradients.items[i];
        DataFilePrintf(stream, "add_gradient %f %f %f %f\n", (double)g.start[0], (double)g.start[1],
                       (double)g.end[0], (double)g.end[1]);
        for (int k = 0; k < g.count; ++k)
            DataFilePrintf(stream, "add_point %d %f %f\n", (int)g.types[k], (double)g.points[k].distance,
                           (double)g.points[k].height);
    }
}

} // namespace

void EdinfoRead(const char* dataName)
{
    DataFileHolder stream(TrackFileRead(dataName));
    if (!stream)
        return;
    const int64_t bound = TrackFileBytesMax("edinfo");
    char line[LineSize];
    // The points of a damaged gradient line belong to no gradient.
    bool accepting = false;
    while (DataFileGets(stream.get(), line, sizeof line)) {
        const char* p = SkipSpace(line);
        int kept = 1;
        if (const char* numbers = AfterKeyword(p, "add_gradient"))
            kept = GradientRecord(numbers, bound, &accepting);
        else if (const char* point = AfterKeyword(p, "add_point"); point && accepting)
            kept = PointRecord(point, bound);
        if (!kept) {
            ConsolePrintf("Warning: 'edinfo' holds more than its save could write back in %lld bytes; "
                          "the rest is not read",
                          (long long)bound);
            break;
        }
    }
    Editor.selectedPoint = -1;
}

int64_t EdinfoLongest(int64_t gradients, int64_t points)
{
    return gradients * GradientLineMax + points * PointLineMax;
}

int EdinfoRoomFor(int64_t gradients, int64_t points)
{
    int64_t wanted = EdinfoLongest(Editor.gradients.count + gradients, Editor.gradients.points + points);
    return !ObjectRefused(wanted, TrackFileBytesMax("edinfo"), "Too many gradient points!", " bytes of edinfo");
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
