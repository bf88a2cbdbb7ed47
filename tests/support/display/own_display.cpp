// A test program linked with this runs each test on an X server of its
// own, so that such tests can run side by side: the keys, the pointer and
// the screen shots of one reach only its own windows, and no other test's
// window covers them. The server is started before the first test and
// told to pick a free display; DISPLAY then names it for the test and
// everything the test starts (the game, xdotool, import).
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A deadline for the server's start, not a pace.
constexpr int ServerStartSeconds = 300;

int MillisecondsUntil(std::chrono::steady_clock::time_point end)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    return left.count() > 0 ? (int)left.count() : 0;
}

class OwnDisplay : public testing::Environment {
public:
    void SetUp() override
    {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        server = fork();
        ASSERT_GE(server, 0);
        if (server == 0) {
            // A test that dies takes its server with it.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(ends[0]);
            if (freopen("/dev/null", "w", stderr) == nullptr || freopen("/dev/null", "w", stdout) == nullptr)
                _exit(127);
            std::string fd = std::to_string(ends[1]);
            // -noreset: else the server resets each time its last client
            // leaves, and the game connecting in that moment finds none.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                   "-noreset", (char*)nullptr);
            _exit(127);
        }
        close(ends[1]);
        // The server writes its display number once it listens: on a machine
        // whose every core is busy that can take a while.
        std::string number;
        pollfd wait = {ends[0], POLLIN, 0};
        char text[16];
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(ServerStartSeconds);
        while (poll(&wait, 1, MillisecondsUntil(end)) > 0) {
            ssize_t got = read(ends[0], text, sizeof text);
            if (got <= 0)
                break;
            number.append(text, (size_t)got);
            if (number.find('\n') != std::string::npos)
                break;
        }
        close(ends[0]);
        while (!number.empty() && (number.back() == '\n' || number.back() == '\r'))
            number.pop_back();
        ASSERT_FALSE(number.empty()) << "Xvfb did not say its display within " << ServerStartSeconds
                                     << " s (is it installed?)";
        setenv("DISPLAY", (":" + number).c_str(), 1);
        unsetenv("XAUTHORITY");
    }
    void TearDown() override
    {
        if (server <= 0)
            return;
        kill(server, SIGTERM);
        while (waitpid(server, nullptr, 0) < 0 && errno == EINTR) {
        }
        server = -1;
    }

private:
    pid_t server = -1;
};

testing::Environment* const OwnDisplayEnvironment = testing::AddGlobalTestEnvironment(new OwnDisplay);

} // namespace
