// The rider description text: built from the local rider's choices, and
// parsed into a remote rider's record.
#include "net/rider_desc.h"

#include "bike/net_connection.h"
#include "common/strings.h"
#include "media/texture.h"
#include "settings/settings_store.h"
#include "settings/skin_catalogue.h"

#include <cstdio>
#include <cstring>

namespace {

// Turns the local rider's settings into one description text, and takes such a text apart into a
// slot's record. RiderDescBuild gathers the texts from the settings and skin lists and hands them
// to RiderDescCompose, which picks the full or short form by length. RiderDescParse goes the other
// way, cutting the caller's text in place and storing the pieces in the connection.
const char* Text(const char* text) { return text ? text : ""; }

// Entry 0 and an index outside the list have no path.
const char* SkinPath(const SkinList& list, const MenuChoice& choice)
{
    if (choice.index <= 0 || (size_t)choice.index >= list.paths.size())
        return nullptr;
    return list.paths[(size_t)choice.index];
}

// Textures from a server reach texture loading and the sound search: only
// plain data names are kept.
const char* TextureField(const char* piece)
{
    if (!*piece || !TextureNameIsAcceptable(piece))
        return nullptr;
    return InternString(piece);
}

} // namespace

void RiderDescCompose(char* dst, size_t room, const RiderDescTexts& t)
{
    if (room == 0)
        return;
    const char* texts[] = {t.model, t.ridingGear, t.bikeGraphics, t.wheels, t.helmet, t.number, t.name};
    // The separators of the full form: four bars and two line feeds. Seven empty texts sum to 6
    // and need a room of 7, since the strict test below leaves a byte for the terminator.
    size_t sum = 6;
    for (const char* text : texts)
        sum += strlen(Text(text));
    if (sum < room)
        snprintf(dst, room, "%s|%s|%s|%s|%s\n%s\n%s", Text(t.model), Text(t.ridingGear), Text(t.bikeGraphics),
                 Text(t.wheels), Text(t.helmet), Text(t.number), Text(t.name));
    else
        snprintf(dst, room, "%s\n%s\n%s", Text(t.model), Text(t.number), Text(t.name));
}

void RiderDescBuild(char* dst, size_t room)
{
    const BikeSetupRecords& s = SettingsStore.setup;
    RiderDescCompose(dst, room,
                     {MenuChoiceText(&s.bike), SkinPath(SkinCatalogue.ridingGear, s.riderTexture),
                      SkinPath(SkinCatalogue.bikeGraphics, s.bikeTexture), SkinPath(SkinCatalogue.wheels, s.wheelTexture),
                      SkinPath(SkinCatalogue.helmet, s.headTexture), s.number.buffer, s.name.buffer});
}

void RiderDescParse(int slot, char* text)
{
    if (slot < 0 || slot >= RaceSlotCount)
        return;
    NetRiderDescription& rider = NetConnection.riders[slot];

    // Line feeds are cut before bars, so the bar search below ends with the first line and a '|'
    // in the number or name is left alone.
    char* number = strchr(text, '\n');
    if (number) {
        *number++ = 0;
        char* name = strchr(number, '\n');
        if (name) {
            *name++ = 0;
            if (char* end = strchr(name, '\n'))
                *end = 0;
            rider.name = InternString(name);
        }
        size_t n = strnlen(number, sizeof rider.number - 1);
        memcpy(rider.number, number, n);
        rider.number[n] = 0;
    }

    const char** textures[] = {&rider.ridingGear, &rider.bikeGraphics, &rider.wheels, &rider.helmet};
    char* piece = text;
    char* bar = strchr(piece, '|');
    if (bar)
        *bar = 0;
    rider.model = InternString(piece);
    // With acceptable names, "m|g||w" sets the gear, nulls the graphics through the empty piece,
    // sets the wheels and stops with the helmet unchanged.
    for (const char** field : textures) {
        if (!bar)
            break;
        piece = bar + 1;
        bar = strchr(piece, '|');
        if (bar)
            *bar = 0;
        *field = TextureField(piece);
    }
}
