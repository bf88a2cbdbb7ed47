// The robot personalities looked up by name.
#include "robots/auto_pilot_personality.h"
#include "tests/bike/bike_fixture.h"

#include "platform/vosk_base.h"
#include "tests/support/platform_state.h"

#include <string>

namespace {

// A name that matches no entry, whether unknown or differing only in case, gives personality 1 and
// a log line. "Selbo" therefore ends at 1 while "selbo" gives 3.
TEST(AutoPilotPersonality, PersonalitiesAreFoundByExactName)
{
    TempDir folder;
    std::string log = folder / "log.txt";
    TestLog logging(log);
    struct Case {
        const char* name;
        int index;
    };
    const Case cases[] = {{"velmo", 2}, {"tester", 4}, {"empty", 1}, {"Selbo", 1}, {"selbo", 3}};
    for (const Case& c : cases) {
        // A fresh record for each name, so an index set by the case before cannot pass for this
        // one's result.
        auto bike = BikeRecordMake();
        AutoPilotSetPersonality(bike.get(), c.name);
        EXPECT_EQ(bike->personality, c.index) << c.name;
    }
    // The log is closed before it is read back, so its text is complete.
    VoskLogClose();
    std::string text = ReadWholeFile(log);
    EXPECT_NE(text.find("auto pilot personality 'empty' not found\n"), std::string::npos) << text;
    EXPECT_NE(text.find("auto pilot personality 'Selbo' not found\n"), std::string::npos) << text;
    // A name that is found must leave no message.
    EXPECT_EQ(text.find("'velmo'"), std::string::npos) << text;
    EXPECT_EQ(AutoPilotPersonality[3].reactionMax, 0.1f);
}

} // namespace
