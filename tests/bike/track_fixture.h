// The generated track "ravorireve" loaded as the game loads it, over a
// contact test's world, and freed again.
#pragma once

#include "tests/bike/contact_fixture.h"
#include "track/track_load.h"

#include "common/data_names.h"
#include "terrain/terrain_values.h"

#include <cstdlib>
#include <cstring>

struct RavorireveTest : ContactTest {
    void SetUp() override
    {
        ContactTest::SetUp();
        DataNamesReset();
        TrackName.folder = strdup("ravorireve");
        ASSERT_EQ(TrackLoad(), 1);
    }
    void TearDown() override
    {
        TrackFree();
        free(TrackName.folder);
        free(TrackName.display);
        TrackName = {};
        ContactTest::TearDown();
    }
};
