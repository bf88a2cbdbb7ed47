// Drawing the billboards and roost particles back to front: radix sorted
// by depth and drawn in texture groups.
#include "track/billboard_draw.h"

#include "track/scene_settings.h"
#include "track/track_load.h"
#include "track/track_objects.h"

#include "media/gl_caps.h"
#include "media/scene_values.h"

#include <algorithm>
#include <cmath>

namespace {

// The list needs count + 1 entries (its -1 ends it), the scratch count.
int32_t* SideArray(int count)
{
    const int32_t zero = 0;
    // With 3 billboards, entries 0 to 3 are the list with its end mark and 4 to 6 the scratch.
    int wanted = 2 * count + 1;
    while (BillboardSides.count < wanted) {
        int before = BillboardSides.count;
        DynArrayAppend(&BillboardSides, &zero);
        // An append that adds nothing means no memory; without this test the loop would not end.
        if (BillboardSides.count == before)
            return nullptr;
    }
    return (int32_t*)BillboardSides.data;
}

// size is the height in feet and size2 the width as a fraction of it.
float Width(const Billboard* b) { return b->size * b->size2; }

// The ends of a billboard's base relative to the eye, in (x, z).
void BaseEnds(const Billboard* b, const float eye[3], const float right[3], float p1[2], float p2[2])
{
    float half = Width(b) * 0.5f;
    p1[0] = b->x - right[0] * half - eye[0];
    p1[1] = b->z - right[2] * half - eye[2];
    p2[0] = b->x + right[0] * half - eye[0];
    p2[1] = b->z + right[2] * half - eye[2];
}

// b may pass c when their horizontal extents do not overlap seen from the eye.
int Passes(const Billboard* b, const Billboard* c, const float eye[3], const float right[3])
{
    float p1[2], p2[2], q1[2], q2[2];
    BaseEnds(b, eye, right, p1, p2);
    BaseEnds(c, eye, right, q1, q2);
    // Each cross product compares two edges as directions from the eye: the first holds when c
    // ends left of where b starts, the second when b ends left of where c starts. Looking along -z
    // at 10 ft, b from x -1 to 1 and c from 2 to 4 give -50 and 10, so b passes. Edges that just
    // meet count as clear.
    return q2[0] * p1[1] - q2[1] * p1[0] >= 0 || p2[0] * q1[1] - p2[1] * q1[0] >= 0;
}

}  // namespace

int32_t BillboardSortKey(const float p[3], const float eye[3], const float backward[3], float width)
{
    // Backward points away from the view, so things ahead get negative distances and the farthest
    // gets the smallest key: 10 ft ahead gives 16777216 - 10240 = 16766976.
    double along = (double)(p[0] - eye[0]) * backward[0] + (double)(p[1] - eye[1]) * backward[1] +
                   (double)(p[2] - eye[2]) * backward[2] + width;
    double key = std::floor(along * 1024.0 + BillboardEyeKey);
    // Staying within 0 and the largest int32_t keeps the sign bit clear, so sorting the bytes as
    // unsigned gives the right order.
    return (int32_t)std::clamp(key, 0.0, 2147483647.0);
}

void BillboardsRadixSort(int32_t* list, int32_t* scratch, int count)
{
    int32_t* from = list;
    int32_t* to = scratch;
    // Four passes swap the two arrays an even number of times, which is why the result ends up in
    // list.
    for (int shift = 0; shift < 32; shift += 8) {
        int counts[257] = {};
        // Counting one slot higher makes counts[v], once summed, the first place for byte v: bytes
        // 2, 0, 2 give value 2 the start 1.
        for (int i = 0; i < count; ++i)
            counts[(((uint32_t)BillboardAt(from[i])->drawKey >> shift) & 255) + 1]++;
        for (int i = 1; i < 257; ++i)
            counts[i] += counts[i - 1];
        // Walking forwards keeps equal bytes in their earlier order, and the later passes depend
        // on that.
        for (int i = 0; i < count; ++i)
            to[counts[((uint32_t)BillboardAt(from[i])->drawKey >> shift) & 255]++] = from[i];
        std::swap(from, to);
    }
}

int32_t* BillboardsSortedList(const float eye[3], const float backward[3], int* count)
{
    *count = 0;
    int32_t* sides = SideArray(Billboards.count);
    if (!sides)
        return nullptr;
    int32_t* list = sides;
    int32_t* scratch = sides + Billboards.count + 1;
    for (int i = 0; i < Billboards.count; ++i) {
        Billboard* b = BillboardAt(i);
        if (!b->texture || !b->tint[3])
            continue;
        const float p[3] = {b->x, b->y, b->z};
        // The added width brings a particle nearer in the order and drops it close to the eye: 0.5
        // ft wide and 0.4 ft ahead, its key lies past the eye's.
        b->drawKey = BillboardSortKey(p, eye, backward, i < RoostBillboardCount ? Width(b) : 0.0f);
        if (b->drawKey < BillboardEyeKey)
            list[(*count)++] = i;
    }
    BillboardsRadixSort(list, scratch, *count);
    list[*count] = -1;
    return list;
}

void BillboardsGroupByTexture(int32_t* list, int count, int lookahead, const float eye[3], const float right[3])
{
    if (lookahead <= 1)
        return;
    for (int i = 0; i + 1 < count; ++i) {
        unsigned texture = BillboardAt(list[i])->texture;
        int found = -1;
        // Looks for the nearest match alone; if that one is blocked, entry i is left as it is.
        for (int j = 1; j < lookahead && i + j < count; ++j)
            if (BillboardAt(list[i + j])->texture == texture) {
                found = i + j;
                break;
            }
        // Covers both no match (-1) and a match already next to i.
        if (found <= i + 1)
            continue;
        const Billboard* b = BillboardAt(list[found]);
        int free = 1;
        // Moving b forward means drawing it before all those in between, so each of them must be
        // clear of it.
        for (int k = i + 1; k < found && free; ++k)
            free = Passes(b, BillboardAt(list[k]), eye, right);
        if (!free)
            continue;
        int32_t moved = list[found];
        // The ones passed over shift back one place and keep their order. A B C A becomes A A B C,
        // and the next round goes on from the moved one, so longer runs can form.
        for (int k = found; k > i + 1; --k)
            list[k] = list[k - 1];
        list[i + 1] = moved;
    }
}

void BillboardsDraw(const float eye[3], const float rotation[9])
{
    const float backward[3] = {rotation[2], rotation[5], rotation[8]};
    RenderStats.billboardsDrawn = 0;
    // A vertical axis would make length 0 in the division below.
    if (Billboards.count == 0 || (backward[0] == 0 && backward[2] == 0))
        return;
    int count = 0;
    int32_t* list = BillboardsSortedList(eye, backward, &count);
    if (!list)
        return;
    float length = std::sqrt(backward[2] * backward[2] + backward[0] * backward[0]);
    // The horizontal perpendicular of backward: (0, 0, 1) gives (1, 0, 0). Its zero y keeps the
    // quads upright when the camera pitches.
    const float right[3] = {backward[2] / length, 0, -backward[0] / length};
    BillboardsGroupByTexture(list, count, BillboardOptimizeLookahead, eye, right);

    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Without depth writes a quad's transparent parts can't hide what is drawn after it; the order
    // comes from the sort instead.
    glDepthMask(GL_FALSE);
    unsigned bound = 0;
    int open = 0;
    for (int i = 0; i < count; ++i) {
        const Billboard* b = BillboardAt(list[i]);
        // A texture can't be bound between glBegin and glEnd, so each change closes the batch.
        // This is what the grouping saves.
        if (b->texture != bound || !open) {
            if (open)
                glEnd();
            if (b->texture != bound) {
                glBindTexture(GL_TEXTURE_2D, b->texture);
                bound = b->texture;
                RenderStats.textureChanges++;
            }
            glBegin(GL_QUADS);
            open = 1;
        }
        glColor4ubv(b->tint);
        // w is half the width, while h is the full height, since b->y is the base and not the
        // middle.
        float w = Width(b) * 0.5f, h = b->size;
        float rx = right[0] * w, rz = right[2] * w;
        glTexCoord2f(0, 1);
        glVertex3f(b->x - rx, b->y, b->z - rz);
        glTexCoord2f(1, 1);
        glVertex3f(b->x + rx, b->y, b->z + rz);
        glTexCoord2f(1, 0);
        glVertex3f(b->x + rx, b->y + h, b->z + rz);
        glTexCoord2f(0, 0);
        glVertex3f(b->x - rx, b->y + h, b->z - rz);
    }
    if (open)
        glEnd();
    RenderStats.billboardsDrawn = count;
    // Puts back depth writes and culling; blending and texturing stay on.
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}
