// What a test that needs a display does without one: on a developer's
// machine it skips; the suite's own run (scripts/test, which starts Xvfb)
// sets TRELMO_DISPLAY_REQUIRED=1, and there a display that did not open is
// a failure, so a broken Xvfb cannot pass quietly.
#pragma once

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

inline bool DisplayRequired()
{
    const char* value = getenv("TRELMO_DISPLAY_REQUIRED");
    return value && *value && strcmp(value, "0") != 0;
}

// Used as "return DisplayMissing(why);" from a test body or SetUp.
inline void DisplayMissing(const char* why)
{
    if (DisplayRequired())
        FAIL() << why << ", and TRELMO_DISPLAY_REQUIRED is set";
    GTEST_SKIP() << why;
}
