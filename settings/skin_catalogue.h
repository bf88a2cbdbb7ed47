// The skin catalogue: every PNG of the game data whose base name starts
// with a choice's prefix is an option of that graphics choice.
#pragma once

#include "settings/bike_names.h"

#include <vector>

// Entry i of names is option i of its choice, entry i of paths the image
// it stands for ("@" + the data name); entry 0 is "default" with no path.
struct SkinList {
    std::vector<const char*> paths;
    std::vector<const char*> names;
};

struct SkinCatalogueRecord {
    SkinList ridingGear, helmet, bikeGraphics, wheels;
    // Each bike's graphics as first listed since SkinCatalogueListAll: a
    // file naming the bike line after line lists the data names once.
    SkinList bikeGraphicsOf[BikeModelCount];
};
extern SkinCatalogueRecord SkinCatalogue;

// Rebuilds one list from the sorted data names: ".png" names whose base
// name begins with prefix, normal and specular maps left out.
void ListSkinVariants(std::vector<const char*>& paths, std::vector<const char*>& names, const char* prefix);

// The four lists in start-up's order, each choice taking its list.
void SkinCatalogueListAll();
// The bike graphics again for the current "Bike" option; "Bike Graphics"
// takes the list and goes back to "default".
void SkinCatalogueListBikeGraphics();
