// Gradients for tests: a profile written as (distance, height, type) rows.
#pragma once

#include "editor/editor.h"
#include "editor/gradient.h"

#include <initializer_list>
#include <vector>

struct ProfileRow {
    float d, h;
    int type;  // 0 Line, 1 Curve
};
constexpr int L = GradientLine, C = GradientCurve;

inline void GradientFill(Gradient* g, float sx, float sz, float ex, float ez, std::initializer_list<ProfileRow> rows)
{
    g->start[0] = sx, g->start[1] = sz, g->end[0] = ex, g->end[1] = ez;
    g->count = 0;
    for (const ProfileRow& r : rows)
        GradientPointAppend(g, {r.d, r.h}, (uint8_t)r.type);
}

// A new gradient in the open editor, selected; the editor's point count
// follows its rows.
inline Gradient* GradientNew(float sx, float sz, float ex, float ez, std::initializer_list<ProfileRow> rows)
{
    GradientAdd();
    Gradient* g = GradientSelected();
    int before = g->count;
    GradientFill(g, sx, sz, ex, ez, rows);
    Editor.gradients.points += g->count - before;
    return g;
}

inline std::vector<ProfileRow> Rows(const Gradient& g)
{
    std::vector<ProfileRow> rows;
    for (int i = 0; i < g.count; ++i)
        rows.push_back({g.points[i].distance, g.points[i].height, g.types[i]});
    return rows;
}

inline bool operator==(const ProfileRow& a, const ProfileRow& b) { return a.d == b.d && a.h == b.h && a.type == b.type; }
