// The settings store as a test finds it, kept so that each case of a table
// starts from it again; and a per-user folder of its own with a log.
#pragma once

#include "settings/settings_store.h"
#include "tests/common/data_fixture.h"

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
};

struct SettingsFolders : DataFolders {
    TempDir logs;
    std::string log = logs / "log.txt";
    SettingsFolders()
    {
        setenv("VOSK_LOGFILE", log.c_str(), 1);
        std::filesystem::create_directories(UserFolder());
    }
    std::string ConfigPath() const { return UserFolder() + "config"; }
};
