// Search folders for tests that read the build's generated data: a fresh
// per-user folder first, then the build's own program folder.
#pragma once

#include "tests/support/search_folders.h"
#include "tests/support/temp_dir.h"

struct GeneratedData {
    TempDir user;
    TestSearchFolders folders{user.path.string(), TRELMO_BINARY_DIR "/bin"};
};
