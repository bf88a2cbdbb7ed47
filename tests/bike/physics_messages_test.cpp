// The library's messages while a step may run on workers: held, then
// logged on the main thread in an order that does not depend on which
// worker raised which.
#include "bike/bike.h"
#include "tests/support/platform_state.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

TEST(PhysicsMessages, HeldDuringTheStepThenLoggedSorted)
{
    TempDir folder;
    std::string log = folder / "log.txt";
    TestLog logging(log);
    PhysicsLibraryInit();
    dMessage(9, "before the step");
    PhysicsMessagesHold();
    std::vector<std::thread> workers;
    for (const char* text : {"island c", "island a", "island b"})
        workers.emplace_back([text] { dMessage(4, "%s", text); });
    for (std::thread& worker : workers)
        worker.join();
    dMessage(2, "on the main thread");
    std::string during = ReadWholeFile(log);
    EXPECT_NE(during.find("ODE message 9: before the step\n"), std::string::npos);
    EXPECT_EQ(during.find("island"), std::string::npos);
    EXPECT_EQ(during.find("main thread"), std::string::npos);

    PhysicsMessagesRelease();
    std::string after = ReadWholeFile(log).substr(during.size());
    size_t at[4];
    const char* order[4] = {"ODE message 2: on the main thread\n", "ODE message 4: island a\n",
                            "ODE message 4: island b\n", "ODE message 4: island c\n"};
    for (int i = 0; i < 4; i++) {
        at[i] = after.find(order[i]);
        ASSERT_NE(at[i], std::string::npos) << order[i];
        if (i > 0) {
            EXPECT_LT(at[i - 1], at[i]);
        }
    }
    // Released, a message is logged at once again.
    dMessage(5, "after the step");
    EXPECT_NE(ReadWholeFile(log).find("ODE message 5: after the step\n"), std::string::npos);
    dCloseODE();
}
