// The search folders a test reads its data from: XDG_DATA_HOME and ZQ_HOME
// while it lives, the folders and the index built afresh from them; after
// it, from what the variables were before.
#pragma once

#include "common/data_names.h"
#include "tests/support/process_state.h"

#include <string>

struct TestSearchFolders {
    ScopedEnv user;
    ScopedEnv home;
    // ZQ_HOME null: none, so the program folder is searched.
    TestSearchFolders(const std::string& xdgDataHome, const char* zqHome)
        : user("XDG_DATA_HOME", xdgDataHome.c_str()), home("ZQ_HOME", zqHome)
    {
        DataNamesReset();
    }
    ~TestSearchFolders() { DataNamesReset(); }
};
