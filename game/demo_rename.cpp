// The namedemo command: the name the demo being recorded is moved to when
// it closes.
#include "game/demo_rename.h"

#include "common/console.h"
#include "common/data_file.h"
#include "common/data_names.h"
#include "game/demo.h"
#include "game/race_state.h"

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view DemoExtension = ".zqdemo";

} // namespace

int DemoRename(const char* arguments)
{
    if (!DemoState.recording || TimeTrial.active) {
        ConsolePrint("Not currently recording a demo");
        return 0;
    }
    while (isspace((unsigned char)*arguments))
        ++arguments;
    size_t n = 0;
    while (arguments[n] && !isspace((unsigned char)arguments[n]))
        ++n;
    if (n + 8 > (size_t)DemoLineBytes) {
        ConsolePrint("Name too long");
        return 0;
    }
    std::string name(arguments, n);
    if (!name.ends_with(DemoExtension))
        name += DemoExtension;
    // The recorder renames onto "@demos/" + name when it closes: a name the
    // data layer refuses would fail there, unseen.
    std::string whole = std::string(DemoDirectory + 1) + name;
    if (!DataNameIsSafe(name.c_str()) || !DataNameIsSafe(whole.c_str())) {
        ConsolePrint("Bad demo name");
        return 0;
    }
    memcpy(DemoState.pendingName, name.c_str(), name.size() + 1);
    ConsolePrint("Demo name updated");
    return 1;
}

void DemoPendingNameApply()
{
    if (!DemoState.pendingName[0])
        return;
    std::string target = std::string(DemoDirectory) + DemoState.pendingName;
    DataFileRename(DemoDefaultName, target.c_str());
    DemoState.pendingName[0] = 0;
}
