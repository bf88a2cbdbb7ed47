// The window tests all run in one process, in any order: each starts from
// the default options and no window, and the whole run writes one log, in
// which a test finds the lines its own windows wrote after whatever ran
// before it.
#include "tests/platform/window/window_test.h"
#include "platform/vosk_window_record.h"
#include "tests/support/temp_dir.h"

namespace {

TempDir* LogFolder;

class OneLog : public testing::Environment {
public:
    // Before anything logs: the first line sets the log up.
    void SetUp() override
    {
        LogFolder = new TempDir;
        setenv("VOSK_LOGFILE", (*LogFolder / "log.txt").c_str(), 1);
    }
    void TearDown() override
    {
        VoskLogClose();
        delete LogFolder;
        LogFolder = nullptr;
    }
};

class EachTestFresh : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override { UseOptions("[messagebox:no]"); }
    // A test stopped by a failed assertion may leave its window open; the
    // next test's close requests would go to it.
    void OnTestEnd(const testing::TestInfo&) override
    {
        while (VoskWindow* window = VoskWindowFirst())
            VoskGlClose(window);
    }
};

testing::Environment* const OneLogEnvironment = testing::AddGlobalTestEnvironment(new OneLog);
const bool EachTestFreshListening = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new EachTestFresh);
    return true;
}();

} // namespace

std::string WindowTestsLog() { return *LogFolder / "log.txt"; }
