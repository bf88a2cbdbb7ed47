// The skin catalogue built from the game data's PNG names.
#include "settings/skin_catalogue.h"

#include "common/data_names.h"
#include "common/strings.h"
#include "settings/settings_store.h"

#include <cstring>
#include <string>
#include <string_view>

// Fills the option lists of the four graphics choices in SettingsStore.setup by scanning the data
// names for each choice's prefix. A choice only borrows the pointer and count of its list's names,
// so it has to take the list again after each rebuild, which may move the vector's storage. A
// change of bike relists the bike graphics alone, from a per-bike copy where one has been made.
SkinCatalogueRecord SkinCatalogue;

namespace {

void ChoiceTakes(MenuChoice* choice, const SkinList& list)
{
    choice->options = list.names.data();
    choice->count = (int)list.names.size();
}

void ListInto(MenuChoice* choice, SkinList& list, const char* prefix)
{
    ListSkinVariants(list.paths, list.names, prefix);
    ChoiceTakes(choice, list);
}

} // namespace

void ListSkinVariants(std::vector<const char*>& paths, std::vector<const char*>& names, const char* prefix)
{
    paths.clear();
    names.clear();
    // Pushed before the scan, so a choice has one option even when no name matches, and both
    // vectors stay in step.
    paths.push_back(nullptr);
    names.push_back("default");
    std::string_view start(prefix ? prefix : "");
    for (const char* const* entry = DataNameList(); *entry; ++entry) {
        std::string_view name(*entry);
        if (!name.ends_with(".png") || name.ends_with("_norm.png") || name.ends_with("_spec.png"))
            continue;
        size_t slash = name.rfind('/');
        std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
        if (!base.starts_with(start) || base.size() < start.size() + 4)
            continue;
        std::string path = "@" + std::string(name);
        // With prefix "rider_body-" (11 characters), "rider_body-red.png" has 18, so 18 - 11 - 4 =
        // 3 characters remain: "red".
        std::string shown(base.substr(start.size(), base.size() - start.size() - 4));
        paths.push_back(InternString(path.c_str()));
        names.push_back(InternString(shown.c_str()));
    }
}

void SkinCatalogueListAll()
{
    // Emptied so that the next bike change scans the data names again.
    for (SkinList& list : SkinCatalogue.bikeGraphicsOf)
        list = {};
    BikeSetupRecords& setup = SettingsStore.setup;
    ListInto(&setup.riderTexture, SkinCatalogue.ridingGear, "rider_body-");
    ListInto(&setup.headTexture, SkinCatalogue.helmet, "rider_head-");
    ListInto(&setup.bikeTexture, SkinCatalogue.bikeGraphics, BikeSkinPrefix(setup.bike.index));
    ListInto(&setup.wheelTexture, SkinCatalogue.wheels, "wheels-");
}

void SkinCatalogueListBikeGraphics()
{
    BikeSetupRecords& setup = SettingsStore.setup;
    int bike = setup.bike.index;
    if (bike >= 0 && bike < BikeModelCount) {
        SkinList& listed = SkinCatalogue.bikeGraphicsOf[bike];
        // A made list holds "default" at least.
        if (listed.paths.empty())
            ListSkinVariants(listed.paths, listed.names, BikeSkinPrefix(bike));
        // Copied, because the choice points into bikeGraphics while the per-bike list stays for
        // later.
        SkinCatalogue.bikeGraphics = listed;
        ChoiceTakes(&setup.bikeTexture, SkinCatalogue.bikeGraphics);
    } else {
        ListInto(&setup.bikeTexture, SkinCatalogue.bikeGraphics, BikeSkinPrefix(bike));
    }
    // The old index counted in the previous bike's list.
    setup.bikeTexture.index = 0;
}
