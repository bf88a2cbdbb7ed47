// Statues: creating and seating them, their normal and specular maps, and
// the "statues" file.
#include "track/track_objects.h"
#include "track/track_files.h"

#include "common/console.h"
#include "common/data_file.h"
#include "common/strings.h"
#include "media/gl_caps.h"
#include "media/model.h"
#include "media/shapes.h"
#include "media/texture.h"
#include "terrain/terrain.h"
#include "terrain/track_file_bounds.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

// Turns the track's statue records into entries of Statues and writes them back. StatuesRead
// parses a record and passes it to StatueCreate, which loads the model, textures and shape, seats
// the statue on the terrain and appends it, so the terrain has to be loaded first.
// FirstTrackStatue splits the list: entries before it, such as the starting gates, come from
// elsewhere and are not written to the "statues" file.
DynArray Statues;
int FirstTrackStatue;

namespace {

// base (text up to its last stop, or all of it) + kind + each ending.
unsigned int MapTry(const char* text, char stop, const char* kind, const char* const (&endings)[3])
{
    // The cut is at the last stop: "hay.png" with '.', "_norm" and ".seq" gives "hay_norm.seq".
    // The first name that loads wins, so the order of endings is the order of preference.
    const char* cut = strrchr(text, stop);
    std::string base(text, cut ? (size_t)(cut - text) : strlen(text));
    for (const char* ending : endings)
        if (unsigned int texture = TextureLoad((base + kind + ending).c_str()))
            return texture;
    return 0;
}

// A map of the statue's texture ("hay.png" -> "hay_norm.seq", .png, .ppm;
// "x-repeat.png" -> "x_norm-repeat.seq" ...), else one named after the model.
unsigned int StatueMapFind(const char* textureName, const char* modelName, const char* kind)
{
    static const char* const repeats[3] = {"-repeat.png", "-repeat.ppm", "-repeat.seq"};
    static const char* const repeatEndings[3] = {"-repeat.seq", "-repeat.png", "-repeat.ppm"};
    static const char* const endings[3] = {".seq", ".png", ".ppm"};
    int repeating = 0;
    for (const char* r : repeats)
        repeating |= EndsWith(textureName, r);
    // A repeating texture is cut at its last '-', so the kind lands before "-repeat":
    // "x-repeat.png" gives "x" + "_norm" + "-repeat.seq".
    unsigned int map = repeating ? MapTry(textureName, '-', kind, repeatEndings) : MapTry(textureName, '.', kind, endings);
    if (!map && strchr(modelName, '.'))
        map = MapTry(modelName, '.', kind, endings);
    return map;
}

// The farthest any vertex of any level of each model lies from its origin,
// walked once a model while the track's lists live: a file naming a large
// model often, or several in turn, costs no walk a statue.
std::unordered_map<const ModelPart*, float> ModelReaches;

// The key is the model's address, so an entry is good only while that model lives; a new model at
// a reused address would get the old reach.
float ModelReach(const ModelPart* model)
{
    auto found = ModelReaches.find(model);
    if (found != ModelReaches.end())
        return found->second;
    float reach2 = 0;
    for (const ModelPart* level = model; level; level = level->nextLod)
        for (const ModelPart* part = level; part; part = part->next)
            for (int v = 0; v < part->vertexCount; ++v) {
                const float* p = part->positions + 3 * v;
                // Squares are compared and one root is taken at the end, instead of a root for
                // each vertex.
                reach2 = std::max(reach2, p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            }
    return ModelReaches[model] = std::sqrt(reach2);
}

const char* Interned(const char* name) { return name ? InternString(name) : nullptr; }

void StatuesWriteRecords(DataFile* stream)
{
    // The fields go out in the order StatuesRead scans them. heightOffset is written, not y, so a
    // load seats the statue afresh on the terrain.
    for (int i = FirstTrackStatue; i < Statues.count; ++i) {
        const Statue* s = StatueAt(i);
        DataFilePrintf(stream, "[%f %f %f] %f %s %s %s\n", s->x, s->heightOffset, s->z, s->heading,
                       TrackNameWritten(s->modelName), TrackNameWritten(s->textureName),
                       TrackNameWritten(s->shapeName));
    }
}

} // namespace

int StatueCreate(float x, float heightOffset, float z, float heading, const char* modelName,
                 const char* textureName, const char* shapeName)
{
    Statue s{};
    s.x = x, s.z = z, s.heightOffset = heightOffset, s.heading = heading;
    s.modelName = Interned(modelName);
    s.textureName = Interned(textureName);
    s.shapeName = Interned(shapeName);
    // From StatueFaceViewerHeading up, the heading is an exponent and gives the turning distance
    // as a power of two; one more doubles it. 0 marks a statue that does not turn.
    s.faceViewer = heading >= StatueFaceViewerHeading ? exp2f(heading) : 0;
    if (TrackNameLoadable(modelName))
        s.model = ModelLoad(modelName);
    // Without a model no texture or map is loaded, which also means StatueMapFind is never given a
    // null name.
    if (s.model && TrackNameLoadable(textureName)) {
        s.texture = TextureLoad(textureName);
        // Shader drawing takes the maps from further texture units only.
        if (!(GlCaps.fragmentShader && GlCaps.textureUnits <= 1))
            s.normalMap = StatueMapFind(textureName, modelName, "_norm");
        // The specular map needs one texture unit more: with fragment shaders and two units, the
        // normal map is looked for and this one is not.
        if (!(GlCaps.fragmentShader && GlCaps.textureUnits <= 2))
            s.specularMap = StatueMapFind(textureName, modelName, "_spec");
    }
    if (TrackNameLoadable(shapeName)) {
        // The shape does not depend on the model, and a missing one only warns: the statue is
        // still made.
        s.shape = ShapeSharedCreate(shapeName);
        if (!s.shape)
            ConsolePrintf("Warning: missing shape file %.900s", shapeName);
    }
    // Seating fills in y and the frame, so it comes before the statue goes into the list.
    StatueSeat(&s);
    return StatueAppend(&s);
}

int StatueAppend(const Statue* statue)
{
    // The radius is worked out here on a copy, so whatever radius the caller's statue carries is
    // ignored.
    Statue s = *statue;
    s.radius = s.model ? ModelReach(s.model) : 0;
    return TrackListAppend(&Statues, sizeof(Statue), &s);
}

// The models may be freed once the lists are: their reaches go with them.
void StatueReachesForget() { ModelReaches.clear(); }

void StatueFree(Statue* statue)
{
    // Clearing the pointer makes a second call harmless. The model and textures are left alone.
    free(statue->shape);
    statue->shape = nullptr;
}

void StatueSeat(Statue* statue)
{
    // Needs x, z, heightOffset and heading set; call it again when one of them or the ground
    // changes.
    statue->y = (float)TerrainHeightAt(ActiveTerrain, statue->x, statue->z) + statue->heightOffset;
    TerrainAlignedFrame(statue->frame, statue->x, statue->z, statue->heading);
}

unsigned int TextureVariantLoad(const char* name, const char* suffix, const char* replacement)
{
    char* variant = name ? NameSwapSuffix(name, suffix, replacement) : nullptr;
    if (!variant)
        return 0;
    unsigned int texture = TextureLoad(variant);
    free(variant);
    return texture;
}

void StatuesRead(const char* path)
{
    DataFileHolder file(TrackFileRead(path));
    if (!file)
        return;
    int made = 0;
    for (int record = 1;; record++) {
        float x, heightOffset, z, heading;
        char model[1024], texture[1024], shape[1024];
        // The widths leave room for the end zero in the 1024-byte buffers, and the closing blank
        // takes the white space before the next record.
        int got = DataFileScanf(file.get(), "[ %f %f %f ] %f %1023s %1023s %1023s ", &x, &heightOffset, &z,
                                &heading, model, texture, shape);
        // The end of the file comes this way too; TrackRecordsEnd tells it from a bad record.
        if (got != 7) {
            TrackRecordsEnd(file.get(), got, "statues");
            return;
        }
        const float fields[4] = {x, heightOffset, z, heading};
        // A skipped record does not count towards the limit, but record still advances, so
        // warnings give its place in the file.
        if (!TrackRecordWithin(fields, 4, "'statues' record", record))
            continue;
        // Exactly StatueFileMax statues are made; the warning needs one more record that parses
        // and is in range.
        if (made++ == StatueFileMax) {
            ConsolePrintf("Warning: more than %d statues in 'statues', the rest is not read", StatueFileMax);
            return;
        }
        StatueCreate(x, heightOffset, z, heading, TrackNameRead(model), TrackNameRead(texture),
                     TrackNameRead(shape));
    }
}

int StatuesWriteFolder(const char* folder) { return TrackFileWrite(folder, "statues", StatuesWriteRecords); }
