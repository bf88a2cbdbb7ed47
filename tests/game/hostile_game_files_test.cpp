// Seeded sweeps of mutations of the shipped demo's header and of the
// shipped engine model and sound table: each reads or is refused with a
// message; a crash or sanitizer report fails, a hang meets the timeout.
#include "tests/game/demo_fixture.h"
#include "tests/game/engine_sound_fixture.h"
#include "tests/support/hostile_bytes.h"

#include "common/data_file.h"
#include "game/race_lineup.h"
#include "game/sound_table.h"

#include <gtest/gtest.h>

#include <string>

TEST_F(DemoTest, MutationSweepOfTheShippedHeader)
{
    std::string shipped = ReadWholeFile(TRELMO_BINARY_DIR "/bin/demos/ravorireve.zqdemo");
    ASSERT_GT(shipped.size(), 4096u);
    // The header and the first frames.
    for (const std::string& bytes : HostileMutations(shipped.substr(0, 4096), 4620, 300)) {
        if (Play(bytes)) {
            EXPECT_TRUE(RaceLengthAcceptable(RaceLength.timeLimitTicks, RaceLength.extraLaps));
        }
        DemoPlaybackClose();
    }
}

TEST(HostileSoundFiles, MutationSweepOfTheShippedModelAndTable)
{
    EngineSoundFolders folders(true);
    struct Sweep {
        const char* shipped;  // read from the game's data
        const char* put;      // where the mutation goes
        unsigned seed;
    };
    const Sweep sweeps[] = {{"@default450f.braap", "default450f.braap", 4630},
                            {"@engine_four_stroke.table", "engine_four_stroke.table", 4631}};
    for (const Sweep& sweep : sweeps) {
        SCOPED_TRACE(sweep.shipped);
        std::string original;
        {
            DataFileHolder file(DataFileOpen(sweep.shipped, "rb"));
            ASSERT_TRUE(file);
            char block[4096];
            for (int got; (got = DataFileRead(file.get(), block, sizeof block)) > 0;)
                original.append(block, (size_t)got);
        }
        for (const std::string& bytes : HostileMutations(original, sweep.seed, 200)) {
            folders.Put(sweep.put, bytes);
            SoundTableListFree();
            auto sound = EngineSoundMake();
            EngineSoundLoadClass(sound.get(), "450f", nullptr);
            EngineSoundSynthesize(sound.get(), 6000, 10, 256);
        }
        std::filesystem::remove(folders.user / ("Trelmo/" + std::string(sweep.put)));
    }
    SoundTableListFree();
}
