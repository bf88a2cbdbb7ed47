// The generated engine models and sound tables, as the game reads them.
#include "tests/game/engine_sound_fixture.h"

#include "common/load_budget.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

TEST(EngineSoundData, EveryClassDefaultAndTheModelsOwnFileLoadAndSound)
{
    EngineSoundFolders folders(true);
    const int64_t before = LoadBudgetUsed(LoadBudgetSoundSamples, LoadOwnerStartup);
    struct Case {
        const char* bikeClass;
        const char* graphics;
        const char* table;
        float minimumRpm;
    } cases[] = {
        {"50", "@yz50.png", "@engine_two_stroke.table", 1800},
        {"125", "@kx125-green.png", "@engine_two_stroke.table", 1600},
        {"250", "@cr250.png", "@engine_two_stroke.table", 1400},
        {"250f", "@yz250f_se.png", "@engine_four_stroke.table", 1500},
        {"450f", "@kx450f.png", "@engine_four_stroke.table", 1200},
        // Found by its name before the class default.
        {"450f", "@crf450-red-2.png", "@engine_four_stroke.table", 1300},
    };
    int head = ConsoleRing.head;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.graphics);
        auto sound = EngineSoundMake();
        EngineSoundLoadClass(sound.get(), c.bikeClass, c.graphics);
        EXPECT_STREQ(sound->model.table->name, c.table);
        EXPECT_EQ(sound->model.minimumRpm, c.minimumRpm);
        EXPECT_LT(sound->model.lowTorque, sound->model.highTorque);
        // Rising through the table's rows at part and full load: heard,
        // and the pipe's echoes die away instead of saturating.
        float loudest = 0;
        for (int b = 0; b < 30; ++b) {
            EngineSoundSynthesize(sound.get(), 500.0f * (float)b, (float)(b % 3) * 10, 8820);
            for (float s : sound->ring)
                loudest = std::max(loudest, std::fabs(s));
        }
        EXPECT_GT(loudest, 0.2f);
        EXPECT_LT(loudest, 1.5f);
    }
    EXPECT_EQ(ConsoleLinesSince(&head), std::vector<std::string>{});
    int tables = 0;
    for (const SoundTable* table = SoundTableList; table; table = table->next)
        ++tables;
    EXPECT_EQ(tables, 2);
    // Every table of the game's own: its peak, as the budget's row has it,
    // far within the bound, which holds two sample files at their own
    // bound beside it.
    const LoadBudgetRow& row = LoadBudgetRows[LoadBudgetSoundSamples];
    EXPECT_EQ(LoadBudgetUsed(LoadBudgetSoundSamples, LoadOwnerStartup) - before, row.gameOwn[LoadOwnerRiders]);
    EXPECT_GE(row.bound[LoadOwnerRiders], 2 * (int64_t)SampleFileMaxSamples * (int64_t)sizeof(float) + row.gameOwn[LoadOwnerRiders]);
}
