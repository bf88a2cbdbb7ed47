// trelmo_demogen ARCHIVE DEMO [SECONDS]: the demo the game ships,
// "ravorireve" raced for 60 s (or SECONDS) by a scripted rider and three
// robots with the game's own race code and recorder, without a window, from
// the data beside ARCHIVE. The per-user folder is a temporary one, so no
// player's files are touched.
#include "bike/bike.h"
#include "bike/physics_threads.h"
#include "bike/physics_world.h"
#include "game/demo_script.h"
#include "game/track_list.h"
#include "track/race_values.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int DemoRobots = 3;
constexpr int DemoSeconds = 60;
constexpr int DemoSecondsMax = 3600;

int Fail(const char* why)
{
    fprintf(stderr, "trelmo_demogen: %s\n", why);
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        fprintf(stderr, "usage: trelmo_demogen ARCHIVE DEMO [SECONDS]\n");
        return 2;
    }
    int seconds = DemoSeconds;
    if (argc == 4) {
        char* end = nullptr;
        long asked = strtol(argv[3], &end, 10);
        if (end == argv[3] || *end || asked < 1 || asked > DemoSecondsMax)
            return Fail("SECONDS is a whole number from 1 to 3600");
        seconds = (int)asked;
    }
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "trelmo-demogen-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return Fail("no temporary folder");
    fs::path user = pattern;
    setenv("XDG_DATA_HOME", user.c_str(), 1);
    setenv("ZQ_HOME", fs::absolute(argv[1]).parent_path().c_str(), 1);
    unsetenv("VOSK_LOGFILE");

    int recorded = 0;
    if (TrackListBuild() > 0) {
        TrackChoiceFill();
        TrackChoiceSelect("ravorireve");
        PhysicsLibraryInit();
        PhysicsWorld = dWorldCreate();
        dWorldSetGravity(PhysicsWorld, 0, -PhysicsGravity, 0);
        PhysicsThreadsStart(PhysicsWorld, PhysicsThreadCount());
        ContactGroup = dJointGroupCreate(0);
        recorded = DemoScriptRace(DemoRobots, seconds * TicksPerSecond);
        PhysicsThreadsStop();
    }
    std::error_code error;
    if (recorded) {
        fs::create_directories(fs::path(argv[2]).parent_path(), error);
        fs::copy_file(user / "Trelmo/demos/default.zqdemo", argv[2], fs::copy_options::overwrite_existing, error);
    }
    fs::remove_all(user, error);
    if (!recorded)
        return Fail("the race did not record");
    return error ? Fail("cannot write the demo") : 0;
}
