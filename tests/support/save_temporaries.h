// The temporaries and journals of saves left in a folder: none should
// outlive the save that wrote them.
#pragma once

#include "common/data_save.h"

#include <filesystem>
#include <string>

inline int SaveLeftoversIn(const std::string& folder)
{
    int count = 0, pid = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        count += DataSaveTemporaryName(name.c_str(), &pid) || DataSaveJournalName(name.c_str(), &pid);
    }
    return count;
}
