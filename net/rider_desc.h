// The rider description: the text that tells every client which bike,
// textures, number and name a rider uses,
// "model|gear|graphics|wheels|helmet\nnumber\nname" with no final line feed.
#pragma once

#include <cstddef>

// The seven texts; a null texture is the default skin (an empty field).
struct RiderDescTexts {
    const char* model;
    const char* ridingGear;
    const char* bikeGraphics;
    const char* wheels;
    const char* helmet;
    const char* number;
    const char* name;
};

// The full form when it fits in room with its terminator, else the short
// form "model\nnumber\nname", itself cut to room. Never writes past room.
void RiderDescCompose(char* dst, size_t room, const RiderDescTexts& texts);
// The local rider's description from the Bike Setup settings and the skin
// catalogue.
void RiderDescBuild(char* dst, size_t room);

// Stores a received description in the slot's entry of the connection,
// taking text apart in place. Fields the text lacks keep their values; a
// texture that is not a plain data name becomes the default skin.
void RiderDescParse(int slot, char* text);
