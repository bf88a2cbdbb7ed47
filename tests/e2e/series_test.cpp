#include "tests/e2e/program_run.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <string>

// Start-up reads the generated points series; with --debug the log names
// it and its events. Without a display start-up ends at the window.
TEST(Series, DebugLogNamesTheGeneratedSeries)
{
    TempDir data;
    ProgramResult run = RunProgram(BuiltProgram("trelmo"), {"--debug"},
                                   {{"XDG_DATA_HOME", data.path.string()}, {"DISPLAY", ""}});
    EXPECT_EQ(run.exitCode, 1);
    std::string log = ReadWholeFile(data / "Trelmo/lastlog.txt");
    size_t series = log.find("] series trelmo_cup.series (Trelmo Cup)\n");
    ASSERT_NE(series, std::string::npos) << log;
    size_t heat = log.find("]   event ravorireve (Ravorireve Heat)\n", series);
    size_t final = log.find("]   event ravorireve (Ravorireve Final)\n", heat);
    EXPECT_NE(heat, std::string::npos) << log;
    EXPECT_NE(final, std::string::npos) << log;
    EXPECT_NE(log.find("]   event ravorireve (Ravorireve Sprint)\n", final), std::string::npos) << log;
}
