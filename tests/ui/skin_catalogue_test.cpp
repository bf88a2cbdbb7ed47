/*
 * Checks how the option lists for skins and display modes are built and which values the graphics
 * presets write. The list builders put their results into the global SettingsStore, with the
 * matching paths and sizes in SkinCatalogue and VideoModes at the same index. The tests that fill
 * the store first take a StoreSnapshot, whose destructor puts the old settings back.
 */
#include "platform/vosk_window.h"
#include "settings/settings_store.h"
#include "settings/skin_catalogue.h"
#include "tests/common/data_fixture.h"
#include "tests/support/search_folders.h"
#include "tests/ui/settings_fixture.h"
#include "ui/video_modes.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(SkinCatalogue, PrefixedPicturesAreOptionsWhateverTheirFolder)
{
    StoreSnapshot kept;
    DataFolders folders;
    const char* files[] = {
        "rider_body-red.png",
        "gear/rider_body-blue.png",
        "gear/deep/rider_body-green.png",
        "rider_body-red_norm.png",    // a skin's normal map
        "rider_body-red_spec.png",    // and its specular map
        "rider_body-grey.ppm",        // not a PNG
        "old_rider_body-x.png",       // the prefix not at the base name's start
        "rider_body-/inner.png",      // a folder named like a skin
        "rider_head-red.png",
        "wheels-gold.png",
    };
    // The files hold just "p", so the listing has to go by their names.
    for (const char* file : files)
        folders.Put(1, file, "p");
    std::vector<const char*> paths, names;
    // The option's name is what stands between the prefix and ".png"; the default comes first and
    // has a null path.
    ListSkinVariants(paths, names, "rider_body-");
    std::vector<std::string> got;
    for (size_t i = 0; i < names.size(); ++i)
        got.push_back(std::string(names[i]) + "=" + (paths[i] ? paths[i] : "null"));
    // Sorted data-name order: the folders' names come before the base names.
    EXPECT_EQ(got, (std::vector<std::string>{"default=null", "green=@gear/deep/rider_body-green.png",
                                             "blue=@gear/rider_body-blue.png", "red=@rider_body-red.png"}));

    SkinCatalogueListAll();
    const BikeSetupRecords& setup = SettingsStore.setup;
    EXPECT_EQ(setup.riderTexture.count, 4);
    // The store points straight at the catalogue's names instead of holding a copy, so those must
    // stay in place while the choice is shown.
    EXPECT_EQ(setup.riderTexture.options, SkinCatalogue.ridingGear.names.data());
    EXPECT_EQ(setup.headTexture.count, 2);
    // No file above starts with a bike's prefix, which leaves the default.
    EXPECT_EQ(setup.bikeTexture.count, 1);
    EXPECT_STREQ(setup.wheelTexture.options[1], "gold");
}

TEST(SkinCatalogue, EveryBikeHasItsSkinPrefix)
{
    // Indexed by model, and models may share a prefix, as 11, 15 and 19 do with "crf250-". A model
    // added without a line here leaves a null, which fails against a real prefix.
    const char* expected[BikeModelCount] = {
        "450sxf-", "crf450-", "kx450f-", "rmz450-", "yz450f-", "350sxf-", "250sx-",  "cr250-",  "kx250-",
        "rm250-",  "yz250-",  "crf250-", "kx250f-", "rmz250-", "yz250f-", "crf250-", "kx250f-", "rmz250-",
        "yz250f-", "crf250-", "kx250f-", "rmz250-", "yz250f-", "yz250f_se-", "125sx-", "cr125-", "kx125-",
        "rm125-",  "yz125-",  "cr125-",  "kx125-",  "rm125-",  "yz125-",
    };
    for (int i = 0; i < BikeModelCount; ++i)
        EXPECT_STREQ(BikeSkinPrefix(i), expected[i]) << BikeModelOptions[i];
    EXPECT_EQ(BikeSkinPrefix(-1), nullptr);
    EXPECT_EQ(BikeSkinPrefix(BikeModelCount), nullptr);
    EXPECT_STREQ(MenuChoiceText(&SettingsStore.setup.bike), "450sxf(2011)");
    // A name without a year gets one; a name that has it stays as it is.
    EXPECT_STREQ(BikeLegacyName("yz250f"), "yz250f(2008)");
    EXPECT_STREQ(BikeLegacyName("yz250f(2009)"), "yz250f(2009)");
}

TEST(VideoModes, OnlyTheDesktopDepthIsOffered)
{
    StoreSnapshot kept;
    // The zero entry ends the list. 800x600 comes at both depths and is offered once, while
    // 640x480 has just 16 bits and drops out.
    const VoskDisplayMode modes[] = {
        {1920, 1080, 32}, {1280, 1024, 32}, {800, 600, 16}, {640, 480, 16}, {800, 600, 32}, {0, 0, 0}};
    VideoModeListFrom(modes);
    const MenuChoice& choice = SettingsStore.videoMode;
    std::vector<std::string> options(choice.options, choice.options + choice.count);
    EXPECT_EQ(options, (std::vector<std::string>{"Default Fullscreen", "Windowed", "1920x1080", "1280x1024",
                                                 "800x600"}));
    // Sizes run parallel to the options: two fixed ones, then the three modes.
    ASSERT_EQ(VideoModes.sizes.size(), 5u);
    EXPECT_EQ(VideoModes.sizes[0].width, 0);
    EXPECT_EQ(VideoModes.sizes[4].width, 800);
    EXPECT_EQ(VideoModes.sizes[4].height, 600);

    const VoskDisplayMode none[] = {{0, 0, 0}};
    // A list that ends at once and a null list both leave the two fixed options. The cast gives
    // both entries one type, which the braces need.
    for (const VoskDisplayMode* list : {none, (const VoskDisplayMode*)nullptr}) {
        VideoModeListFrom(list);
        EXPECT_EQ(SettingsStore.videoMode.count, 2);
        EXPECT_STREQ(SettingsStore.videoMode.options[1], "Windowed");
    }
}

TEST(GraphicsPresets, AColumnSetsTheTwelveSettings)
{
    StoreSnapshot kept;
    const SettingsStoreRecord& c = SettingsStore;
    GraphicsPresetApply(PresetHighFps);
    EXPECT_EQ(c.groundDetail.value, 50);
    EXPECT_EQ(c.roostDensity.value, 0);
    EXPECT_EQ(c.renderTexture.index, 2);
    EXPECT_EQ(c.lensFlare.index, 0);
    GraphicsPresetApply(PresetCompatibility);
    // Five sliders and seven choices make up the twelve settings.
    std::vector<double> sliders = {c.groundDetail.value, c.groundTextureDetail.value, c.modelDetail.value,
                                   c.modelTextureDetail.value, c.roostDensity.value};
    std::vector<int> choices = {c.groundTextureDim.index, c.groundMipmaps.index, c.textureCompress.index,
                                c.renderTexture.index,    c.useShader.index,     c.lensFlare.index,
                                c.reflections.index};
    EXPECT_EQ(sliders, (std::vector<double>{70, 9, 50, 9, 1000}));
    EXPECT_EQ(choices, (std::vector<int>{1, 1, 0, 0, 1, 1, 1}));
}

TEST(SkinCatalogue, TheGeneratedDataHasSkinsForEveryChoice)
{
    StoreSnapshot kept;
    TempDir user;
    TestSearchFolders folders(user.path.string(), TRELMO_BINARY_DIR "/bin");
    auto options = [](const MenuChoice& choice) {
        return std::vector<std::string>(choice.options, choice.options + choice.count);
    };
    BikeSetupRecords& setup = SettingsStore.setup;
    SkinCatalogueListAll();
    const std::vector<std::string> three = {"default", "alt1", "alt2", "alt3"}, two = {"default", "alt1", "alt2"};
    EXPECT_EQ(options(setup.riderTexture), three);  // the normal map beside alt1 is none
    EXPECT_EQ(options(setup.headTexture), three);
    EXPECT_EQ(options(setup.wheelTexture), two);
    EXPECT_STREQ(SkinCatalogue.wheels.paths[2], "@wheels-alt2.png");
    for (int i = 0; i < BikeModelCount; ++i) {
        // The graphics on offer depend on the chosen bike, so the list is built again after the
        // index changes; for "450sxf-" path 1 is "@450sxf-alt1.png".
        setup.bike.index = i;
        SkinCatalogueListBikeGraphics();
        EXPECT_EQ(options(setup.bikeTexture), two) << BikeModelOptions[i];
        EXPECT_EQ(std::string(SkinCatalogue.bikeGraphics.paths[1]), std::string("@") + BikeSkinPrefix(i) + "alt1.png");
    }
}
