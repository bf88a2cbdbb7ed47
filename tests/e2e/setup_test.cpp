// Setting the game up as a new player does: scripts/run on a machine with
// nothing installed (Debian's package tools stood in for by scripts that
// write down what they are asked), and the game installed under a prefix
// started from its bin folder.
#include "tests/e2e/program_run.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const TestTools[] = {"googletest", "libgtest-dev", "libgmock-dev", "libbenchmark-dev", "libssl-dev",
                                 "xvfb",       "xauth",        "xdotool",      "imagemagick",      "strace",
                                 "povray"};

// dpkg-query, apt-get, sudo and cmake on the PATH ahead of the real ones:
// every call is written to the log; apt-get's install fails as on a
// machine without the network, and cmake fails, so nothing is built.
struct PackageTools {
    TempDir dir;
    std::string log = dir / "calls";
    explicit PackageTools(bool installed)
    {
        Tool("dpkg-query", installed ? "printf 'install ok installed'" : "exit 1");
        Tool("apt-get", "echo \"apt-get $*\" >>'" + log + "'\n[ \"$1\" != install ] || exit 100");
        Tool("sudo", "exec \"$@\"");
        Tool("cmake", "echo \"cmake $*\" >>'" + log + "'\nexit 3");
    }
    void Tool(const std::string& name, const std::string& body)
    {
        WriteWholeFile(dir / name, "#!/bin/sh\n" + body + "\n");
        fs::permissions(dir / name, fs::perms::owner_all);
    }
    ProgramResult Run(const std::string& script, const std::vector<std::string>& arguments = {}) const
    {
        std::vector<std::string> words = {std::string(TRELMO_SOURCE_DIR) + "/scripts/" + script};
        words.insert(words.end(), arguments.begin(), arguments.end());
        return RunProgram("/bin/bash", words, {{"PATH", dir.path.string() + ":" + getenv("PATH")}});
    }
    std::string Calls() const { return ReadWholeFile(log); }
    // The packages of the install request, in order.
    std::vector<std::string> Asked() const
    {
        std::string calls = Calls(), request = "apt-get install -y -q --no-install-recommends ";
        size_t at = calls.find(request);
        if (at == std::string::npos)
            return {};
        std::istringstream words(calls.substr(at + request.size(), calls.find('\n', at) - at - request.size()));
        std::vector<std::string> packages;
        for (std::string word; words >> word;)
            packages.push_back(word);
        return packages;
    }
};

bool Holds(const std::vector<std::string>& list, const std::string& name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

} // namespace

TEST(Setup, RunAsksDebianOnlyForTheGamesPackages)
{
    PackageTools bare(false);
    ProgramResult run = bare.Run("run", {"--track", "ravorireve"});
    EXPECT_NE(run.exitCode, 0) << "the failed install ends the run";
    EXPECT_EQ(bare.Calls().find("cmake -S"), std::string::npos) << bare.Calls();
    std::vector<std::string> game = bare.Asked();
    for (const char* needed : {"build-essential", "cmake", "libode-dev", "libpng-dev", "libsdl2-dev", "libgl-dev"})
        EXPECT_TRUE(Holds(game, needed)) << needed << " in " << bare.Calls();
    for (const char* tool : TestTools)
        EXPECT_FALSE(Holds(game, tool)) << tool << " in " << bare.Calls();

    // The test command's list is the game's and the tools.
    PackageTools forTests(false);
    forTests.Run("install-deps", {"test"});
    std::vector<std::string> test = forTests.Asked();
    ASSERT_GE(test.size(), game.size()) << forTests.Calls();
    EXPECT_TRUE(std::equal(game.begin(), game.end(), test.begin())) << forTests.Calls();
    for (const char* tool : TestTools)
        EXPECT_TRUE(Holds(test, tool)) << tool << " in " << forTests.Calls();

    EXPECT_EQ(bare.Run("install-deps").exitCode, 2) << "a list must be named";
}

TEST(Setup, NothingMissingAsksForNothing)
{
    PackageTools installed(true);
    ProgramResult run = installed.Run("run");
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(installed.Calls().find("apt-get"), std::string::npos) << installed.Calls();
    // On to the game build: the optimised one, with no benchmarks asked for.
    EXPECT_NE(installed.Calls().find("cmake -S . -B build "), std::string::npos) << installed.Calls();
    EXPECT_EQ(installed.Calls().find("TRELMO_BENCH"), std::string::npos) << installed.Calls();
    EXPECT_EQ(installed.Run("install-deps", {"test"}).exitCode, 0);
    EXPECT_EQ(installed.Calls().find("apt-get"), std::string::npos) << installed.Calls();
}

// Installed under a prefix, the game started from P/bin finds its data in
// its program folder and writes nothing under the prefix; the desktop
// entry and the icon are in their places.
TEST(Setup, TheInstalledGameFindsItsData)
{
    TempDir prefix, data;
    ProgramResult install =
        RunProgram("/bin/sh", {"-c", std::string("cmake --install '") + TRELMO_BINARY_DIR + "' --prefix '" +
                                         prefix.path.string() + "' >/dev/null"},
                   {});
    ASSERT_EQ(install.exitCode, 0) << install.err;
    EXPECT_TRUE(fs::is_symlink(prefix / "bin/trelmo"));
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/applications/trelmo.desktop"));
    std::string icon = ReadWholeFile(prefix / "share/icons/hicolor/256x256/apps/trelmo.png");
    EXPECT_EQ(icon.substr(0, 8), "\x89PNG\r\n\x1a\n");
    std::string desktop = ReadWholeFile(prefix / "share/applications/trelmo.desktop");
    for (const char* line : {"Exec=trelmo\n", "Icon=trelmo\n", "Type=Application\n"})
        EXPECT_NE(desktop.find(line), std::string::npos) << line << " in " << desktop;

    std::string installedFiles;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(prefix.path))
        installedFiles += entry.path().string() + "\n";
    std::string log = data / "Trelmo/lastlog.txt";
    ProgramResult run =
        RunGameToClose(prefix / "bin/trelmo", {"--nosound"}, WithWindow({{"XDG_DATA_HOME", data.path.string()}}), log);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(ReadWholeFile(log).find("GL_EXTENSIONS: "), std::string::npos);
    std::string afterFiles;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(prefix.path))
        afterFiles += entry.path().string() + "\n";
    EXPECT_EQ(afterFiles, installedFiles);
}
