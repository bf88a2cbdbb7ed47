/*
 * Feeds hand-made settings and names to the code that derives render tunings, the demo list and
 * the track choice, then compares the results with worked values. Tunings are returned to the
 * caller, while the demo list and the track choice land in the globals DemoList and SettingsStore,
 * which outlive a test. Tests that write to SettingsStore therefore take a scoped holder of the
 * old state before the first change.
 */
#include "game/demo_list.h"
#include "game/render_tunings.h"
#include "game/track_list.h"
#include "settings/settings_store.h"
#include "tests/support/process_state.h"
#include "tests/support/track_list_lent.h"
#include "tests/ui/settings_fixture.h"
#include "ui/video_modes.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(RenderTunings, DerivedFromTheGraphicsSettings)
{
    StoreSnapshot kept;
    struct Case {
        double modelDetail, groundDetail;
        float terrainDetail, lodScale, lodBias;
    };
    // The lodScale values fit ((100 - modelDetail) / 50) cubed: 20 gives 1.6, and 1.6 cubed is
    // 4.096. terrainDetail is 0.125 divided by groundDetail, so 100 gives 0.00125.
    const Case cases[] = {
        {50, 70, 0.125f / 70, 1.0f, 0.0f},  // the Compatibility column
        {0, 70, 0.125f / 70, 8.0f, 50.0f},  // s = 2, cubed
        {100, 70, 0.125f / 70, 0.0f, 0.0f},
        {20, 100, 0.00125f, 4.096f, 25.0f},
        // 0 would be an infinite threshold: read as 1.
        {50, 0, 0.125f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modelDetail);
        // Reapplied for each row so that nothing set for the previous row carries over into the
        // fixed values checked below.
        GraphicsPresetApply(PresetCompatibility);
        SettingsStore.modelDetail.value = c.modelDetail;
        SettingsStore.groundDetail.value = c.groundDetail;
        RenderTunings t = RenderTuningsDerive(SettingsStore);
        EXPECT_FLOAT_EQ(t.terrainDetail, c.terrainDetail);
        EXPECT_TRUE(std::isfinite(t.terrainDetail));
        EXPECT_FLOAT_EQ(t.modelLodScale, c.lodScale);
        EXPECT_FLOAT_EQ(t.modelLodBias, c.lodBias);
        // The rest of the Compatibility column.
        EXPECT_EQ(t.groundTextureDetail, 1);
        EXPECT_EQ(t.groundTextureSize, 64);
        EXPECT_EQ(t.modelTextureDetail, 1);
        EXPECT_EQ(t.textureCompression, 0);
        EXPECT_EQ(t.roostFrequency, 1000);
        EXPECT_EQ(t.translucency, 1);
    }
    EXPECT_NEAR(0.125f / 70, 0.00178571f, 1e-8);
}

TEST(RenderTunings, LevelsClampAndTheResolutionShifts)
{
    StoreSnapshot kept;
    GraphicsPresetApply(PresetCompatibility);
    SettingsStore.groundTextureDetail.value = 0;  // 10 levels dropped at most
    SettingsStore.modelTextureDetail.value = 10;
    SettingsStore.groundTextureDim.index = 5;
    // The fraction is dropped, not rounded: 999.9 must give 999.
    SettingsStore.roostDensity.value = 999.9;
    SettingsStore.reflections.index = 0;
    RenderTunings t = RenderTuningsDerive(SettingsStore);
    EXPECT_EQ(t.groundTextureDetail, 10);
    EXPECT_EQ(t.modelTextureDetail, 0);
    // 1024 is 32 shifted left by the index 5.
    EXPECT_EQ(t.groundTextureSize, 1024);
    EXPECT_EQ(t.roostFrequency, 999);
    EXPECT_EQ(t.translucency, 0);
}

TEST(DemoList, NamesUnderDemosEndingInTheExtension)
{
    // The near misses are an extension one letter short and a folder that merely ends in "demos".
    // The null pointer ends the array, as no length is passed.
    const char* names[] = {"demos/a/b.zqdemo", "demos/run.old.zqdemo", "demos/x.zqdem", "mydemos/x.zqdemo",
                           "demos/plain.zqdemo", "track/terrain.hf", nullptr};
    ASSERT_EQ(DemoListBuildFrom(names), 3);
    std::vector<std::string> shown;
    for (int i = 0; i < DemoList.count; ++i)
        shown.push_back(std::string(DemoList.names[i]) + "=" + DemoList.displays[i]);
    // Found order is kept, subfolders are left out of the display name, and only the last
    // extension goes, so "run.old" keeps its dot.
    EXPECT_EQ(shown, (std::vector<std::string>{"demos/a/b.zqdemo=b", "demos/run.old.zqdemo=run.old",
                                              "demos/plain.zqdemo=plain"}));
    EXPECT_STREQ(DemoList.rows[2].label, "plain");
    // The row after the last demo has no label.
    EXPECT_EQ(DemoList.rows[3].label, nullptr);
    EXPECT_EQ(DemoList.rows[3].rect.x0, -1);
}

TEST(DemoList, TwentyOneDemosFillTheTwentyRows)
{
    std::vector<std::string> owned;
    for (int i = 0; i < 21; ++i)
        owned.push_back("demos/d" + std::to_string(100 + i) + ".zqdemo");
    // Pointers are taken only once owned is full, because growing it could move the strings and
    // leave earlier pointers dangling.
    std::vector<const char*> names;
    for (const std::string& name : owned)
        names.push_back(name.c_str());
    names.push_back(nullptr);
    ASSERT_EQ(DemoListBuildFrom(names.data()), 21);
    EXPECT_EQ(DemoList.page, 0);
    for (int row = 0; row < DemoRowCount; ++row)
        EXPECT_EQ(std::string(DemoList.rows[row].label), "d" + std::to_string(100 + row));
    // The twenty-first demo has a display name though the first page has no row for it.
    EXPECT_STREQ(DemoList.displays[20], "d120");

    const char* none[] = {nullptr};
    EXPECT_EQ(DemoListBuildFrom(none), 0);
    // A rebuild with no demos must also clear the row labels of the build before.
    EXPECT_EQ(DemoList.rows[0].label, nullptr);
}

TEST(TrackChoice, TheConfiguredFolderIsChosenByPosition)
{
    char a[] = "alpha", b[] = "alpha2", c[] = "beta";
    char nameA[] = "Same Name", nameB[] = "Same Name", nameC[] = "Beta";
    char* folders[] = {a, b, c};
    char* names[] = {nameA, nameB, nameC};
    ScopedValue choice(SettingsStore.trackChoice);  // it will point at this test's names
    // The list has to be in place before TrackChoiceFill, which takes its options from it.
    TrackListLent list(folders, names, 3);
    TrackChoiceFill();
    EXPECT_EQ(SettingsStore.trackChoice.count, 3);
    EXPECT_STREQ(SettingsStore.trackChoice.options[2], "Beta");

    SettingsStore.trackChoice.index = 2;
    // "alpha" is a prefix of this folder and both show "Same Name", so only a comparison of whole
    // folder names gives 1.
    TrackChoiceSelect("alpha2");
    EXPECT_EQ(SettingsStore.trackChoice.index, 1);
    // Unknown or differently cased folders leave the choice as it was.
    TrackChoiceSelect("Alpha");
    TrackChoiceSelect("gamma");
    EXPECT_EQ(SettingsStore.trackChoice.index, 1);
}
