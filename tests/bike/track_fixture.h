// The generated track "ravorireve" loaded as the game loads it, over a
// contact test's world, and freed again.
#pragma once

#include "tests/bike/contact_fixture.h"
#include "track/track_load.h"

#include "bike/roost.h"
#include "common/data_names.h"
#include "terrain/terrain_values.h"

#include <cstdlib>
#include <cstring>

// The generated track loaded as race start loads it, and freed again.
inline int RavorireveLoad()
{
    DataNamesReset();
    TrackName.folder = strdup("ravorireve");
    if (!TrackLoad())
        return 0;
    RoostPoolTakeBillboards(TrackRoostFirstBillboard);
    return 1;
}

inline void RavorireveFree()
{
    TrackFree();
    free(TrackName.folder);
    free(TrackName.display);
    TrackName = {};
}

struct RavorireveTest : ContactTest {
    void SetUp() override
    {
        ContactTest::SetUp();
        ASSERT_EQ(RavorireveLoad(), 1);
    }
    void TearDown() override
    {
        RavorireveFree();
        ContactTest::TearDown();
    }
};
