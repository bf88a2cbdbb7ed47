// The scene-description export of the loaded track.
#include "editor/pov_export.h"

#include "common/data_file.h"
#include "media/model.h"
#include "media/model_draw.h"
#include "terrain/terrain.h"
#include "terrain/terrain_values.h"
#include "track/track_objects.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Writes the loaded track as a POV-Ray scene, track.pov in the track's folder. PovExport creates
// the file, writes model declarations, statues, billboards and the ground in that order, and
// commits it. The declarations have to come ahead of the statues because the scene language knows
// a name only after its #declare. Declarations and uses both spell a model's name through
// PovIdentifier, so they agree.
int IsDigit(char c) { return c >= '0' && c <= '9'; }
int IsLetterOrDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The file name a texture was loaded by: without the full-resolution '!'.
const char* TextureFileName(const char* name)
{
    return name && name[0] == '!' ? name + 1 : name;
}

// Texture names come from track files and are quoted into another
// program's language: only names that cannot end the quotes are written.
int Quotable(const char* name)
{
    // The cast matters where char is signed: bytes from 128 up would otherwise be negative and be
    // refused as control characters.
    for (const char* p = name; *p; ++p)
        if (*p == '"' || *p == '\\' || (unsigned char)*p < 32 || *p == 127)
            return 0;
    return 1;
}

const char* ImageKind(const char* name)
{
    size_t n = strlen(name);
    return n > 4 && strcmp(name + n - 4, ".ppm") == 0 ? "ppm" : "png";
}

void ModelDeclarations(DataFile* file)
{
    // Flags statues whose model name an earlier statue has already written, so a name is declared
    // once, at its first statue.
    std::vector<char> declared((size_t)Statues.count, 0);
    for (int i = 0; i < Statues.count; ++i) {
        const Statue* s = StatueAt(i);
        if (declared[(size_t)i] || !s->model)
            continue;
        const char* name = ModelName(s->model);
        for (int j = i + 1; j < Statues.count; ++j) {
            const Statue* later = StatueAt(j);
            if (later->model && strcmp(ModelName(later->model), name) == 0)
                declared[(size_t)j] = 1;
        }
        DataFilePuts(file, "#declare ");
        PovIdentifier(file, name);
        DataFilePuts(file, " = ");
        ModelPovWrite(s->model, file);
    }
}

void StatueObjects(DataFile* file)
{
    DataFilePuts(file, "#declare statues = union {\n");
    for (int i = 0; i < Statues.count; ++i) {
        const Statue* s = StatueAt(i);
        if (!s->model)
            continue;
        DataFilePuts(file, "\tobject {\n\t\t");
        PovIdentifier(file, ModelName(s->model));
        DataFilePuts(file, "\n");
        const char* texture = TextureFileName(s->textureName);
        // An absent or unquotable texture costs the statue its texture line but not its place in
        // the union.
        if (texture && Quotable(texture))
            DataFilePrintf(file, "\t\ttexture { uv_mapping pigment { image_map { %s \"%s\"} } scale <1,-1,1> }\n",
                           ImageKind(texture), texture[0] == '@' ? texture + 1 : texture);
        const float* f = s->frame;
        // Writes the 3x3 frame transposed, with a zero translation row. The translate follows it,
        // so the statue is turned about its own origin and then moved.
        DataFilePrintf(file, "\t\tmatrix <%f,%f,%f,%f,%f,%f,%f,%f,%f,0,0,0>\n", f[0], f[3], f[6], f[1], f[4], f[7],
                       f[2], f[5], f[8]);
        DataFilePrintf(file, "\t\ttranslate <%f,%f,%f>\n", s->x, s->y, s->z);
        DataFilePuts(file, "\t}\n");
    }
    DataFilePuts(file, "}\n");
}

void BillboardObjects(DataFile* file)
{
    DataFilePuts(file, "#declare billboards = union {\n");
    for (int i = 0; i < Billboards.count; ++i) {
        const Billboard* b = BillboardAt(i);
        const char* texture = TextureFileName(b->textureName);
        if (!texture)
            continue;
        DataFilePuts(file, "object {\n\t");
        // Quotable is not needed here, since the identifier is reduced to letters, digits and
        // underscores.
        PovIdentifier(file, texture);
        DataFilePrintf(file, "()\n\ttranslate <%f,%f,%f>\n", b->x, b->y, b->z);
        DataFilePuts(file, "}\n");
    }
    DataFilePuts(file, "}\n");
}

void Ground(DataFile* file)
{
    const Terrain* t = ActiveTerrain;
    DataFilePuts(file, "#declare ground = ");
    DataFilePuts(file, "height_field {\n\tpng \"terrain.png\"\n");
    // Mirrors the unit-sized field in z as 1 - z, so 0.25 becomes 0.75. This has to precede the
    // scale to the extent, because the shift of 1 fits the unit size.
    DataFilePuts(file, "\tscale <1, 1, -1>\n\ttranslate <0, 0, 1>\n");
    DataFilePrintf(file, "\tscale <%f,%f,%f>\n", t->extent, t->maxHeight - t->minHeight, t->extent);
    DataFilePrintf(file, "\ttranslate <0,%f,0>\n}\n", t->minHeight);
}

} // namespace

std::string PovIdentifierText(std::string_view name)
{
    if (!name.empty() && name[0] == '@')
        name.remove_prefix(1);
    size_t slash = name.rfind('/');
    // The slash stays in the part and becomes an underscore below: "@models/tree.x" gives "_tree",
    // while "2x.png" gets its underscore from the digit test and gives "_2x". The dot is looked
    // for in this part, so dots in folder names cut nothing.
    std::string_view part = slash == std::string_view::npos ? name : name.substr(slash);
    size_t dot = part.rfind('.');
    if (dot != std::string_view::npos)
        part = part.substr(0, dot);
    std::string out;
    if (!part.empty() && IsDigit(part[0]))
        out += '_';
    for (char c : part)
        out += IsLetterOrDigit(c) ? c : '_';
    return out;
}

void PovIdentifier(DataFile* file, const char* name)
{
    for (char c : PovIdentifierText(name))
        DataFilePutc(file, (unsigned char)c);
}

int PovExport()
{
    if (!TrackName.folder)
        return 0;
    std::string path = std::string("@") + TrackName.folder + "/track.pov";
    DataFile* file = DataFileCreateReplacing(path.c_str());
    if (!file)
        return 0;
    // Without statues the name "statues" is not declared at all, while "billboards" is declared
    // even for an empty list.
    if (Statues.count > 0) {
        ModelDeclarations(file);
        StatueObjects(file);
    }
    BillboardObjects(file);
    Ground(file);
    return DataFileCommit(file);
}
