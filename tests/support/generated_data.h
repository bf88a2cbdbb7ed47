// Search folders for tests that read the build's generated data: a fresh
// per-user folder first, then the build's own program folder.
#pragma once

#include "common/data_names.h"
#include "tests/support/temp_dir.h"

#include <cstdlib>

struct GeneratedData {
    TempDir user;
    GeneratedData()
    {
        setenv("XDG_DATA_HOME", user.path.c_str(), 1);
        setenv("ZQ_HOME", TRELMO_BINARY_DIR "/bin", 1);
        DataNamesReset();
    }
};
