// Writing the mesh builder's models as "KW" model text.
#include "tools/kw_writer.h"

#include "tools/archive_writer.h"

#include <cstdio>

namespace {

// Six significant digits keep a tenth of a thousandth of a foot.
void KwAppend(std::string& out, const char* format, double value)
{
    // Ample for "%.6g", whose longest results, such as -1.23457e-308, have 13 characters.
    char text[64];
    snprintf(text, sizeof text, format, value);
    out += text;
}

void KwNumber(std::string& out, float value)
{
    // "-0" reads back fine but makes equal meshes differ in their bytes.
    KwAppend(out, "%.6g", value == 0 ? 0.0 : (double)value);
}

} // namespace

std::string KwModelText(const MeshModel& model)
{
    // The weights of a vertex have room for MeshBoneMax bones, and the loop over v.w below relies
    // on this limit.
    if (model.bones < 0 || model.bones > MeshBoneMax)
        GeneratorFail("model with %d bones", model.bones);
    if (model.parts.empty())
        GeneratorFail("model without parts");
    // Zero bones selects the rigid form, which has no skeleton line.
    std::string out = model.bones > 0 ? "KW2\n" + std::to_string(model.bones) + " " + model.skeleton + "\n" : "KW1\n";
    for (const MeshPart& part : model.parts) {
        if (part.vertices.empty() || part.triangles.empty())
            GeneratorFail("empty model part");
        const float header[5] = {part.shininess, part.alpha, part.r, part.g, part.b};
        for (float value : header) {
            KwNumber(out, value);
            out += ' ';
        }
        // The counts precede the data, vertices first, then triangles.
        out += std::to_string(part.vertices.size()) + " " + std::to_string(part.triangles.size()) + "\n";
        for (const MeshVertex& v : part.vertices) {
            // The builder's t grows downward from the top of the picture while the file's grows
            // upward, so 0.25 is written as 0.75.
            const float numbers[8] = {v.p.x, v.p.y, v.p.z, v.n.x, v.n.y, v.n.z, v.u, 1.0f - v.t};
            for (int i = 0; i < 8; ++i) {
                if (i)
                    out += ' ';
                KwNumber(out, numbers[i]);
            }
            // Skinned models carry their weights on the vertex's own line; for rigid ones the loop
            // adds nothing.
            for (int b = 0; b < model.bones; ++b) {
                out += ' ';
                KwNumber(out, v.w[b]);
            }
            out += '\n';
        }
        for (const auto& t : part.triangles) {
            // Indices count from 0 within their own part, so each part is checked against its own
            // vertices.
            for (int i : t)
                if (i < 0 || i >= (int)part.vertices.size())
                    GeneratorFail("triangle index %d past %zu vertices", i, part.vertices.size());
            out += std::to_string(t[0]) + " " + std::to_string(t[1]) + " " + std::to_string(t[2]) + "\n";
        }
    }
    return out;
}
