// The "tileinfo" keyword file and the older "texturelist": both fill the
// terrain's per-tile tables.
#include "terrain/ground_tiles.h"
#include "terrain/tile_tables.h"

#include "common/console.h"
#include "common/data_file.h"
#include "common/value_range.h"
#include "media/name_rule.h"
#include "media/texture.h"
#include "terrain/terrain.h"
#include "terrain/terrain_ranges.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr int TileLineBytes = 1024;

// One roost key: its prefix and the field it sets.
enum class RoostField { Texture, Splash, Float, Colour, Fade };
// kind decides which of the last two members counts: value names the member to set for Float, and
// channel is the index into colour or fade. RoostWord reads only the one that fits.
struct RoostKey {
    const char* prefix;  // with its "="
    RoostField kind;
    float RoostType::*value;  // Float
    int channel;              // Colour and Fade
};
// No prefix begins another, since each has its "=" at the end, so at most one entry matches a word
// and the order of the table doesn't matter.
constexpr RoostKey RoostKeys[] = {
    {"texture=", RoostField::Texture, nullptr, 0},
    {"splash=", RoostField::Splash, nullptr, 0},
    {"count=", RoostField::Float, &RoostType::count, 0},
    {"dig=", RoostField::Float, &RoostType::dig, 0},
    {"slip_threshold=", RoostField::Float, &RoostType::slipThreshold, 0},
    {"slow_angle=", RoostField::Float, &RoostType::slowAngle, 0},
    {"fast_angle=", RoostField::Float, &RoostType::fastAngle, 0},
    {"slow_speed=", RoostField::Float, &RoostType::slowSpeed, 0},
    {"fast_speed=", RoostField::Float, &RoostType::fastSpeed, 0},
    {"size=", RoostField::Float, &RoostType::size, 0},
    {"grow=", RoostField::Float, &RoostType::grow, 0},
    {"drag=", RoostField::Float, &RoostType::drag, 0},
    {"vscale=", RoostField::Float, &RoostType::vscale, 0},
    {"randomize=", RoostField::Float, &RoostType::randomize, 0},
    {"r=", RoostField::Colour, nullptr, 0},
    {"g=", RoostField::Colour, nullptr, 1},
    {"b=", RoostField::Colour, nullptr, 2},
    {"a=", RoostField::Colour, nullptr, 3},
    {"fade_r=", RoostField::Fade, nullptr, 0},
    {"fade_g=", RoostField::Fade, nullptr, 1},
    {"fade_b=", RoostField::Fade, nullptr, 2},
    {"fade_a=", RoostField::Fade, nullptr, 3},
};

// The position of a keyword is the index of its value in GroundTile::erosion, and so must agree
// with ErosionDefaults.
constexpr const char* ErosionKeywords[TerrainErosionValues] = {
    "erode_depth",  "erode_lower",     "erode_upper",     "erode_displacement",
    "erode_radius", "erode_max_slope", "erode_off_speed", "erode_on_speed",
};

// Low bits of a number truncated toward zero; values no integer holds
// give 0.
long long TruncatedBits(double v)
{
    double t = std::trunc(v);
    // Converting a double beyond the range of long long is undefined, so such values are stopped
    // here; NaN fails the comparison and gives 0 too.
    if (!(t > -9.0e18 && t < 9.0e18))
        return 0;
    return (long long)t;
}

// Applies one "key=value" word to the record. The prefix is compared at the start of the word
// only, and a word that fits no key leaves the record as it was, with a warning.
void RoostWord(RoostType* roost, const std::string& word)
{
    for (const RoostKey& key : RoostKeys) {
        size_t length = strlen(key.prefix);
        if (word.compare(0, length, key.prefix) != 0)
            continue;
        const char* rest = word.c_str() + length;
        if (key.kind == RoostField::Texture) {
            // A name that may not be loaded leaves the texture the record already had.
            if (MediaNameLoadable(rest))
                roost->texture = TextureLoad(rest);
            return;
        }
        char* end = nullptr;
        // Reads as much as forms a number and ignores what follows: "count=12x" counts as 12.
        double number = strtod(rest, &end);
        // Tested before the check for a missing number, so "splash=" alone reads as 0 and leaves
        // the type without a warning. Any other number turns the type 1 set by DraftParameter into
        // 2.
        if (key.kind == RoostField::Splash) {
            if (number != 0)
                roost->type = 2;
            return;
        }
        if (end == rest) {
            number = 0;
            // The key without its "=".
            ConsolePrintf("tileinfo warning: bad %.*s\n", (int)length - 1, key.prefix);
        }
        // Floats are checked against a range and refused outside it, whereas colours and fades
        // keep their low byte: "r=300" stores 44, "r=-1" stores 255, and "fade_r=256" stores 2
        // after the division by 128.
        if (key.kind == RoostField::Float) {
            // The count can't be negative; the other floats may be, down to the same limit as
            // above zero.
            float high = key.value == &RoostType::count ? TileRoostCountMax : TileRoostValueLimit;
            float low = key.value == &RoostType::count ? 0.0f : -TileRoostValueLimit;
            if (!ValueWithin((float)number, low, high)) {
                ConsolePrintf("tileinfo warning: %.*s out of range\n", (int)length - 1, key.prefix);
                return;
            }
            roost->*key.value = (float)number;
        }
        else if (key.kind == RoostField::Colour)
            roost->colour[key.channel] = (unsigned char)(TruncatedBits(number) & 0xFF);
        else
            roost->fade[key.channel] = (signed char)(unsigned char)(TruncatedBits(number * (1.0 / 128)) & 0xFF);
        return;
    }
    ConsolePrintf("tileinfo warning: unknown roost parameter '%.40s'\n", word.c_str());
}

bool RoostSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\b'; }

// Words split at separators; a double quote starts a section, copied
// without its quotes, that runs to the next one.
void RoostWords(RoostType* roost, std::string_view argument)
{
    size_t i = 0;
    while (i < argument.size()) {
        while (i < argument.size() && RoostSeparator(argument[i]))
            i++;
        if (i >= argument.size())
            return;
        std::string word;
        bool quoted = false;
        // Inside quotes a separator is part of the word, so texture="my roost.png" size=2 makes
        // two words, the first with its space kept. A quote left open runs to the end of the
        // argument.
        for (; i < argument.size() && (quoted || !RoostSeparator(argument[i])); i++) {
            if (argument[i] == '"')
                quoted = !quoted;
            else
                word += argument[i];
        }
        RoostWord(roost, word);
    }
}

// The tile being described and the values given for it so far.
struct TileDraft {
    // The three counts are also the next free slots of their arrays. As they start at 0, the first
    // point given in the file overwrites the default one instead of joining it.
    GroundTile tile;
    int frictionGiven;
    int rollGiven;
    int roostGiven;
    std::string name;
};

// Runs before the first tile and again after each stored one, so no setting carries over from one
// tile to the next.
void DraftReset(TileDraft& draft)
{
    GroundTileDefaults(&draft.tile);
    draft.frictionGiven = 0;
    draft.rollGiven = 0;
    draft.roostGiven = 0;
    draft.name.clear();
}

// Clears the earlier picture first, so a name that can't be loaded leaves the tile with none. The
// name is kept even then, because the family codes are made from names alone. With method 1 the
// tile gets the pixels themselves, otherwise a texture.
void DraftTexture(Terrain* terrain, TileDraft& draft, const char* name)
{
    draft.name = name;
    draft.tile.texture = 0;
    draft.tile.image = nullptr;
    draft.tile.imageWidth = draft.tile.imageHeight = 0;
    if (!MediaNameLoadable(name))
        return;
    if (terrain->method == 1) {
        uint8_t* pixels = nullptr;
        int width = 0, height = 0;
        if (ImageLoad(name, &pixels, &width, &height)) {
            draft.tile.image = pixels;
            draft.tile.imageWidth = width;
            draft.tile.imageHeight = height;
        }
    } else {
        draft.tile.texture = TextureLoad(name);
    }
}

// The given points only, ascending by speed, by pairwise exchange.
template <typename Point> void SortBySpeed(Point* points, int count)
{
    // The count matters: the unused points have speed 0, and sorting them too would bring them to
    // the front, where they end the list at once.
    for (int i = 0; i + 1 < count; i++)
        for (int j = i + 1; j < count; j++)
            if (points[i].speed > points[j].speed) {
                Point swap = points[i];
                points[i] = points[j];
                points[j] = swap;
            }
}

// Applies one line of "tileinfo" to the draft. A line that is refused prints a warning and changes
// nothing, so the default or the earlier value stands and reading goes on.
void DraftParameter(Terrain* terrain, TileDraft& draft, const std::string& keyword, const std::string& argument)
{
    GroundTile& tile = draft.tile;
    if (keyword == "texture") {
        DraftTexture(terrain, draft, argument.c_str());
    } else if (keyword == "friction") {
        float value, speed;
        // The limits are tested on the number as written, and only then is it raised: a negative
        // friction within the limits is stored as 0, and a low speed becomes TileSpeedMin. A speed
        // of 0 is the mark that ends the list.
        if (draft.frictionGiven >= TerrainFrictionPoints)
            ConsolePrint("tileinfo warning: too many friction points\n");
        else if (sscanf(argument.c_str(), "%f %f", &value, &speed) < 2)
            ConsolePrint("tileinfo warning: bad friction parameters\n");
        else if (!ValueWithin(value, -TileFrictionMax, TileFrictionMax) || !ValueWithin(speed, -TileSpeedMax, TileSpeedMax))
            ConsolePrint("tileinfo warning: friction out of range\n");
        else
            tile.friction[draft.frictionGiven++] = {value > 0 ? value : 0, speed > TileSpeedMin ? speed : TileSpeedMin};
    } else if (keyword == "roll_resist") {
        float first, second, speed;
        // Goes through the same steps as friction, with one value for no depth and one for full
        // depth.
        if (draft.rollGiven >= TerrainRollResistPoints)
            ConsolePrint("tileinfo warning: too many roll_resist points\n");
        else if (sscanf(argument.c_str(), "%f %f %f", &first, &second, &speed) < 3)
            ConsolePrint("tileinfo warning: bad roll_resist parameters\n");
        else if (!ValueWithin(first, -TileRollResistMax, TileRollResistMax) ||
                 !ValueWithin(second, -TileRollResistMax, TileRollResistMax) ||
                 !ValueWithin(speed, -TileSpeedMax, TileSpeedMax))
            ConsolePrint("tileinfo warning: roll_resist out of range\n");
        else
            tile.rollResist[draft.rollGiven++] = {first > 0 ? first : 0, second > 0 ? second : 0,
                                                  speed > TileSpeedMin ? speed : TileSpeedMin};
    } else if (keyword == "roost") {
        if (draft.roostGiven >= TerrainRoostTypes) {
            ConsolePrint("tileinfo warning: too many roost types\n");
        } else {
            // The slot still holds the default record, so its texture is passed on rather than
            // loaded again. Type 1 sets a record given in the file apart from the unused ones,
            // which stay at type 0.
            RoostType* roost = &tile.roost[draft.roostGiven++];
            *roost = RoostTypeDefaults(roost->texture);
            roost->type = 1;
            RoostWords(roost, argument);
        }
    } else {
        for (int k = 0; k < TerrainErosionValues; k++) {
            if (keyword != ErosionKeywords[k])
                continue;
            float value;
            // The radius skips the range check below and is only compared with its upper limit,
            // which NaN would pass; hence the test for it here.
            if (sscanf(argument.c_str(), "%f", &value) < 1 ||
                (k == (int)TerrainErosion::Radius && std::isnan(value))) {
                ConsolePrintf("tileinfo warning: bad %s\n", ErosionKeywords[k]);
                return;
            }
            // A radius beyond its limit is limited instead, below.
            if (k != (int)TerrainErosion::Radius && !ValueWithin(value, -TileErosionLimit, TileErosionLimit)) {
                ConsolePrintf("tileinfo warning: %s out of range\n", ErosionKeywords[k]);
                return;
            }
            if (k == (int)TerrainErosion::Radius && value > TileErodeRadiusMax) {
                ConsolePrintf("tileinfo warning: erode_radius limited to %g\n", (double)TileErodeRadiusMax);
                value = TileErodeRadiusMax;
            }
            // A keyword given twice for a tile keeps the later value.
            tile.erosion[k] = value;
            return;
        }
        ConsolePrintf("tileinfo warning: Unknown identifier '%.950s'\n", keyword.c_str());
    }
}

// Narrower than RoostSeparator: form feed and backspace do not count as space here.
bool LineSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The names kept for the family codes, freed when the codes are made.
struct FamilyNames {
    // Names are gathered until the whole file is read, because a transition tile may come before
    // the base tiles it names.
    std::string names[TerrainTileMax];
    void Set(int tile, std::string_view textureName)
    {
        // The leading "@" is dropped so that "@grass.png" and "grass.png" count as the same name.
        if (!textureName.empty() && textureName[0] == '@')
            textureName.remove_prefix(1);
        size_t slash = textureName.rfind('/');
        names[tile] = std::string(slash == std::string_view::npos ? textureName : textureName.substr(slash));
    }
    void Codes(Terrain* terrain, int count)
    {
        // Points into names, which must not change until the lookups are done.
        const char* list[TerrainTileMax];
        for (int t = 0; t < count; t++)
            list[t] = names[t].c_str();
        for (int t = 0; t < count; t++) {
            // A tile without a family becomes its own base in both places, with a mask of 0: tile
            // 3 gets 0x30300. The code for an unknown second base is stored as it is.
            int code = TileFamilyLookup(list[t], list, count);
            terrain->tileFamilyCodes[t] = code == TileFamilyNone ? (t << 16) | (t << 8) : code;
        }
    }
};

// The loop both files share: lines without their leading white space
// (blank lines skipped) go to line, which returns 1 when the draft is a
// finished tile; tile 0 keeps the defaults even when no tile is added.
template <typename Line> void TileLinesRead(Terrain* terrain, DataFile* file, Line line)
{
    TileDraft draft;
    DraftReset(draft);
    // Stored before any line is read; the first finished tile also goes to index 0 and replaces
    // it.
    GroundTileStore(terrain, 0, draft.tile);
    FamilyNames families;
    int count = 0;
    char buffer[TileLineBytes];
    // The count is tested first, so once the table is full no further line is read.
    while (count < TerrainTileMax && DataFileGets(file, buffer, sizeof buffer)) {
        std::string_view text(buffer);
        size_t start = 0;
        while (start < text.size() && LineSpace(text[start]))
            start++;
        // A 0 from line means the draft is still being filled, so it is kept for the next line.
        if (start == text.size() || !line(text.substr(start), draft))
            continue;
        GroundTileStore(terrain, count, draft.tile);
        families.Set(count, draft.name);
        count++;
        DraftReset(draft);
    }
    // Settings that follow the last finished tile are still in the draft and are dropped with it.
    terrain->tileCount = count;
    families.Codes(terrain, count);
}

} // namespace

// Settings come first and "addtile" closes the tile they describe, so a line only changes the
// draft until that keyword makes the callback return true.
int TileinfoRead(Terrain* terrain, DataFile* file)
{
    TileLinesRead(terrain, file, [&](std::string_view text, TileDraft& draft) {
        size_t end = 0;
        while (end < text.size() && !LineSpace(text[end]))
            end++;
        std::string keyword(text.substr(0, end));
        while (end < text.size() && (text[end] == ' ' || text[end] == '\t'))
            end++;
        // The argument is the rest of the line, inner and trailing spaces included, so a texture's
        // name may contain spaces.
        size_t argumentEnd = text.find_first_of("\r\n", end);
        std::string argument(text.substr(end, argumentEnd == std::string_view::npos ? argumentEnd : argumentEnd - end));
        if (keyword != "addtile") {
            DraftParameter(terrain, draft, keyword, argument);
            return false;
        }
        // Points may stand in any order in the file, so they are sorted once the tile is complete
        // and its counts are final.
        SortBySpeed(draft.tile.friction, draft.frictionGiven);
        SortBySpeed(draft.tile.rollResist, draft.rollGiven);
        return true;
    });
    return 1;
}

// Here each line that isn't blank is a whole tile, so the callback always returns true and every
// draft starts from the defaults.
int TexturelistRead(Terrain* terrain, DataFile* file)
{
    TileLinesRead(terrain, file, [&](std::string_view view, TileDraft& draft) {
        std::string line(view);
        const char* text = line.c_str();
        float friction = 1, first = 5, second = 15;
        int consumed = 0;
        const char* name = text;
        // %n stores how far the scan got and isn't counted in the result, so three numbers give 3.
        // For "0.8 5 15 grass.png" consumed is 9, where the name begins.
        if (sscanf(text, "%f %f %f %n", &friction, &first, &second, &consumed) >= 3 && consumed > 0) {
            name = text + consumed;
        } else {
            // A partial match may already have written some of these: "3 4 sand.png" sets the
            // first two before it fails. They go back to the defaults, and the whole line is the
            // name.
            friction = 1;
            first = 5;
            second = 15;
        }
        std::string tileName(name);
        // The newline goes first because in a "\r\n" ending it hides the carriage return from
        // back().
        if (!tileName.empty() && tileName.back() == '\n')
            tileName.pop_back();
        if (!tileName.empty() && tileName.back() == '\r')
            tileName.pop_back();
        DraftTexture(terrain, draft, ("@" + tileName).c_str());
        // The family name is the picture's name as the line gives it.
        draft.name = tileName;
        // Every point gets the line's friction, but only the first has a speed other than 0, so
        // the list holds one point.
        for (int k = 0; k < TerrainFrictionPoints; k++)
            draft.tile.friction[k] = {friction, k == 0 ? 1.0f : 0.0f};
        for (int k = 0; k < TerrainRollResistPoints; k++)
            draft.tile.rollResist[k] = {first, second, k == 0 ? 1.0f : 0.0f};
        // The same as a bare "roost" line in "tileinfo": the first record is type 1 with the
        // default values, and the rest stay at type 0.
        draft.tile.roost[0].type = 1;
        return true;
    });
    return 1;
}
