// The settings store as a test finds it, kept so that each case of a table
// starts from it again and put back when the test ends; and a per-user
// folder of its own with a log, the store put back with it.
#pragma once

#include "settings/settings_store.h"
#include "tests/common/data_fixture.h"
#include "tests/support/platform_state.h"

#include <cstdlib>
#include <string>

struct StoreSnapshot {
    SettingsStoreRecord store = SettingsStore;
    std::string server = SettingsStore.serverName.buffer;
    std::string name = SettingsStore.setup.name.buffer;
    std::string number = SettingsStore.setup.number.buffer;
    void Restore() const
    {
        SettingsStore = store;
        MenuTextFieldSetString(&SettingsStore.serverName, server.c_str());
        MenuTextFieldSetString(&SettingsStore.setup.name, name.c_str());
        MenuTextFieldSetString(&SettingsStore.setup.number, number.c_str());
    }
    StoreSnapshot() = default;
    ~StoreSnapshot() { Restore(); }
    StoreSnapshot(const StoreSnapshot&) = delete;
    StoreSnapshot& operator=(const StoreSnapshot&) = delete;
};

struct SettingsFolders : DataFolders {
    StoreSnapshot store;
    TempDir logs;
    std::string log = logs / "log.txt";
    TestLog logging{log};
    SettingsFolders() { std::filesystem::create_directories(UserFolder()); }
    std::string ConfigPath() const { return UserFolder() + "config"; }
};
