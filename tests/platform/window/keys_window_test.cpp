// Keys typed into the window through the X server: their codes, names and
// the characters they make.
#include "tests/platform/window/window_test.h"

#include <string>

namespace {

VoskWindow* OpenGame() { return VoskGlOpen("Trelmo", 320, 240, 16, 0, 16, 0, 0); }

std::vector<SeenEvent> KeyPresses(const std::vector<SeenEvent>& events)
{
    std::vector<SeenEvent> presses;
    for (const SeenEvent& event : events)
        if (event.pressed && event.code >= VoskCodeKeyBase && event.code < VoskCodeKeyBase + 512)
            presses.push_back(event);
    return presses;
}

// Every letter and digit key reads back as the name of the key typed, and
// that name looks up the same code.
TEST(VoskKeysTyped, EveryLetterAndDigitIsNamedAsTyped)
{
    SKIP_WITHOUT_DISPLAY();
    VoskWindow* window = OpenGame();
    ASSERT_NE(window, nullptr);
    DrainEvents(window);
    std::string keys, typed;
    for (char c = 'a'; c <= 'z'; ++c)
        keys += std::string(" ") + c, typed += (char)(c - 'a' + 'A');
    for (char c = '0'; c <= '9'; ++c)
        keys += std::string(" ") + c, typed += c;
    ASSERT_EQ(RunXdotool(window, "key --delay 5 --window WINDOW" + keys), 0);

    // Each key gives a press, its character and a release.
    auto presses = KeyPresses(TakeEvents(window, typed.size() * 3));
    ASSERT_EQ(presses.size(), typed.size());
    for (size_t i = 0; i < typed.size(); ++i) {
        std::string name(1, typed[i]);
        EXPECT_STREQ(VoskKeyName(window, presses[i].code), name.c_str()) << "typed " << name;
        VoskInputCode code = 0;
        EXPECT_TRUE(VoskKeyLookup(window, &code, name.c_str()));
        EXPECT_EQ(code, presses[i].code) << "typed " << name;
    }
    VoskGlClose(window);
}

// The control characters that text input does not carry come from their keys.
TEST(VoskKeysTyped, ControlKeysTypeTheirCharacters)
{
    SKIP_WITHOUT_DISPLAY();
    VoskWindow* window = OpenGame();
    ASSERT_NE(window, nullptr);
    DrainEvents(window);
    const struct {
        const char* key;
        VoskInputCode code;
        VoskInputCode character;
    } cases[] = {
        {"Return", 0x101C, 13},
        {"Escape", 0x1001, 27},
        {"Delete", 0x1153, 127},
        {"KP_Enter", 0x111C, 13},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(RunXdotool(window, std::string("key --window WINDOW ") + c.key), 0);
        auto seen = TakeEvents(window, 3);
        ASSERT_EQ(seen.size(), 3u) << c.key;
        EXPECT_EQ(seen[0].code, c.code) << c.key;
        EXPECT_TRUE(seen[0].pressed) << c.key;
        EXPECT_EQ(seen[1].code, c.character) << c.key;
        EXPECT_EQ(seen[1].microseconds, seen[0].microseconds) << c.key;
        EXPECT_EQ(seen[2].code, c.code) << c.key;
        EXPECT_FALSE(seen[2].pressed) << c.key;
    }
    VoskGlClose(window);
}

} // namespace
