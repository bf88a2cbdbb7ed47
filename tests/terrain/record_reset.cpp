// Every test of this program works on the one static terrain record; after
// each it goes back to its start-up state, so the next test, in this
// process or in a shuffled order, finds it as a process of its own would.
#include "terrain/terrain.h"

#include <gtest/gtest.h>

namespace {

struct RecordReset : testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override { TerrainRecordReset(); }
};

const bool RecordResetAdded = (testing::UnitTest::GetInstance()->listeners().Append(new RecordReset), true);

} // namespace
