// The README's Controls and Command line tables against the code's own
// tables: every run option and every default binding is there, and the
// command line table names no option the game does not have.
#include "game/run_options.h"
#include "settings/settings_store.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The table rows of a "## " section.
std::vector<std::string> SectionRows(const std::string& readme, const std::string& title)
{
    // The newlines on both sides make this match a whole heading line, so a deeper "### " heading
    // or a longer title is not taken.
    size_t at = readme.find("\n## " + title + "\n");
    EXPECT_NE(at, std::string::npos) << title;
    // EXPECT_NE lets the test run on, and substr would throw for npos.
    if (at == std::string::npos)
        return {};
    // Starting at + 1 steps past this section's own heading; the last section runs to the end of
    // the text.
    size_t end = readme.find("\n## ", at + 1);
    std::istringstream lines(readme.substr(at, end == std::string::npos ? std::string::npos : end - at));
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("| ", 0) == 0)
            rows.push_back(line);
    return rows;
}

std::string Readme() { return ReadWholeFile(std::string(TRELMO_SOURCE_DIR) + "/README.md"); }

TEST(ReadmeTables, CommandLineTableHoldsEveryRunOptionAndNoOther)
{
    std::vector<std::string> rows = SectionRows(Readme(), "Command line");
    std::set<std::string> named;
    // Captures the name alone: `--name value` in backticks gives --name.
    std::regex option("`(--[a-z-]+)[ `]");
    for (const std::string& row : rows) {
        // Searching from 2 skips the row's opening bar, leaving the first cell, so options
        // mentioned in later cells do not count.
        std::string first = row.substr(0, row.find(" | ", 2));
        for (std::sregex_iterator it(first.begin(), first.end(), option), end; it != end; ++it)
            named.insert((*it)[1]);
    }
    std::set<std::string> table;
    for (int i = 0; i < RunOptionCount(); ++i)
        table.insert(RunOptionName(i));
    // Equal sets catch a missing row as well as a surplus one; repeated names collapse.
    EXPECT_EQ(named, table);
}

TEST(ReadmeTables, ControlsTableHoldsEveryDefaultBinding)
{
    std::vector<std::string> rows = SectionRows(Readme(), "Controls");
    ASSERT_FALSE(rows.empty());
    for (int i = 0; i < KeyBindingCount; ++i) {
        const KeyBinding& binding = SettingsStore.bindings[i];
        // Stops before a null name is joined into a string below.
        ASSERT_NE(binding.keyName, nullptr) << binding.label;
        bool found = false;
        for (const std::string& row : rows) {
            std::string control = row.substr(0, row.find(" | ", 2));
            // The label may be part of the first cell, but the key must fill its backticks,
            // anywhere in the row.
            found = found || (control.find(binding.label) != std::string::npos &&
                              row.find(std::string("`") + binding.keyName + "`") != std::string::npos);
        }
        EXPECT_TRUE(found) << binding.label << " on " << binding.keyName;
    }
}

} // namespace
