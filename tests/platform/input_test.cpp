/*
 * Checks the path from raw input to events: key names turn into codes and back, scancodes into key
 * numbers and UTF-8 into characters, then the event ring, device list and display mode choice are
 * tried at their limits. Codes share one number space: a keyboard key is 0x1000 plus its number,
 * mouse buttons start at 0x2000, and a device button is the device's id plus its index. The device
 * tests use a bare VoskWindow and fakes whose callbacks count calls. The alias functions take no
 * window, so what one test registers is not tied to that test's window.
 */
#include "platform/vosk_input.h"
#include "platform/vosk_window.h"
#include "platform/vosk_window_record.h"

#include <SDL_scancode.h>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// A row with found 0 carries a filler code that is not compared.
struct LookupCase {
    const char* name;
    int found;
    VoskInputCode code;
};

TEST(VoskKeys, LookupTable)
{
    // A hex name gives the key number directly: 0x2a becomes 0x1000 + 0x2a = 0x102A. Numbers stop
    // at 0x1ff, so 0x200 is refused. Case is ignored and one underscore stands for one space, but
    // two spaces do not match one.
    const LookupCase cases[] = {
        {"mouse_left", 1, 0x2000},   {"Mouse Left", 1, 0x2000}, {"Close", 1, 0xDEAD},
        {"0x2a", 1, 0x102A},         {"0x1ff", 1, 0x11FF},      {"0x200", 0, 0},
        {"Space", 1, 0x1039},        {" ", 1, 0x1039},          {"keypad enter", 1, 0x111C},
        {"Keypad_Enter", 1, 0x111C}, {"F10", 1, 0x1044},        {"left ctrl", 1, 0x101D},
        {"Left  Ctrl", 0, 0},        {"Pause", 1, 0x1045},      {"Num Lock", 1, 0x1145},
        {"\\", 1, 0x102B},           {"esc", 1, 0x1001},        {"Nothing", 0, 0},
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        VoskInputCode code = 0;
        EXPECT_EQ(VoskKeyboardLookup(&code, c.name), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(code, c.code) << c.name;
        }
    }
}

// Reduces a comparison result to -1, 0 or 1, because the tests rely only on its sign; -7 gives 0 -
// 1 = -1.
int Sign(int value) { return (value > 0) - (value < 0); }

TEST(VoskKeys, LooseCompare)
{
    // Underscore, space, tab and newline compare equal, and letters compare without case: by raw
    // character values "a" would sort after "B". With a doubled space, the second space meets 'c'
    // and sorts below it.
    const struct {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"mouse_left", "Mouse Left", 0}, {"Left_Ctrl", "left ctrl", 0}, {"left\tctrl", "Left Ctrl", 0},
        {"Left  Ctrl", "left ctrl", -1}, {"Left", "Left Ctrl", -1},     {"a", "B", -1},
        {"B", "a", 1},                   {"", "", 0},                   {"x_", "X\n", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Sign(VoskNameCompare(c.a, c.b)), c.sign) << c.a << " / " << c.b;
}

TEST(VoskKeys, NamesAndRoundTrip)
{
    EXPECT_STREQ(VoskKeyName(nullptr, 0x1039), "Space");
    // A key without a built-in name falls back to its number in hex, 0x11FF - 0x1000 = 0x1ff, in
    // the form the lookup accepts.
    EXPECT_STREQ(VoskKeyName(nullptr, 0x11FF), "0x1ff");
    EXPECT_STREQ(VoskKeyName(nullptr, 0x1038), "0x38"); // Alt has no built-in name
    EXPECT_STREQ(VoskKeyName(nullptr, 0x2001), "Mouse Middle");
    EXPECT_STREQ(VoskKeyName(nullptr, 0xDEAD), "Close");
    // Codes below 0x1000 and from 0x1200 up are outside the keyboard range, and with a null window
    // there is no device to name them.
    EXPECT_EQ(VoskKeyName(nullptr, 'a'), nullptr);
    EXPECT_EQ(VoskKeyName(nullptr, 0x1200), nullptr);
    EXPECT_EQ(VoskKeyName(nullptr, 0x1001), VoskKeyName(nullptr, 0x1001)); // interned

    // Every key's name reads back to the same key, so bindings survive.
    for (VoskInputCode code = 0x1000; code < 0x1200; ++code) {
        // Reset for each key, so a failed lookup cannot pass on the previous key's code.
        VoskInputCode back = 0;
        const char* name = VoskKeyName(nullptr, code);
        ASSERT_NE(name, nullptr);
        EXPECT_TRUE(VoskKeyboardLookup(&back, name)) << name;
        EXPECT_EQ(back, code) << name;
    }
}

TEST(VoskKeys, ScancodesMapToDistinctSetOneCodes)
{
    // These are bare key numbers, without the 0x1000 base. Bit 0x100 separates keys that share a
    // low byte: Pause is 0x045 and Num Lock 0x145.
    EXPECT_EQ(VoskScancodeKey(SDL_SCANCODE_A), 0x01E);
    EXPECT_EQ(VoskScancodeKey(SDL_SCANCODE_KP_ENTER), 0x11C);
    EXPECT_EQ(VoskScancodeKey(SDL_SCANCODE_RCTRL), 0x11D);
    EXPECT_EQ(VoskScancodeKey(SDL_SCANCODE_PAUSE), 0x045);
    EXPECT_EQ(VoskScancodeKey(SDL_SCANCODE_NUMLOCKCLEAR), 0x145);
    EXPECT_EQ(VoskScancodeKey(SDL_SCANCODE_LALT), 0x038);
    EXPECT_EQ(VoskScancodeKey(SDL_SCANCODE_F10), 0x044);
    EXPECT_EQ(VoskScancodeKey(SDL_SCANCODE_UNKNOWN), -1);
    std::set<int> seen;
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        int key = VoskScancodeKey(scancode);
        // Unmapped scancodes share a negative result, so they must be skipped before the check for
        // repeats.
        if (key < 0)
            continue;
        // A number below 512 keeps 0x1000 + key under 0x1200, the end of the keyboard range.
        EXPECT_LT(key, 512);
        EXPECT_TRUE(seen.insert(key).second) << "scancode " << scancode << " repeats key " << key;
    }
}

TEST(VoskTextInput, Utf8DecodedToCharacterCodes)
{
    // The bytes c3 a9 decode to 3 * 64 + 41 = 233, while c4 80 gives 256 and is dropped. Some
    // literals are split in two because a hex escape would take the following 'a' or 'b' as
    // another digit.
    const struct {
        const char* what;
        std::string text;
        std::vector<uint32_t> codes;
    } cases[] = {
        {"plain", "ab", {'a', 'b'}},
        {"two bytes", "\xc3\xa9", {233}},
        {"highest code", "\xc3\xbf", {255}},
        {"above 255 dropped", "x\xc4\x80y\xe2\x82\xacz\xf0\x9f\x98\x80", {'x', 'y', 'z'}},
        {"controls and delete dropped", "\x1f\x7f ", {' '}},
        {"lone continuation skipped", "\x80" "a", {'a'}},
        {"cut sequence skipped", "\xc3" "a", {'a'}},
        {"bad lead byte skipped", "\xf8\xa9" "b", {'b'}},
        {"sequence cut by the end", "a\xe2\x82", {'a'}},
    };
    for (const auto& c : cases) {
        uint32_t out[32];
        // The return value is the number of codes written, so comparing just that range checks
        // both count and order.
        int count = VoskTextCharacters(c.text.c_str(), (int)c.text.size(), out, 32);
        EXPECT_EQ(std::vector<uint32_t>(out, out + count), c.codes) << c.what;
    }
    // The event's buffer need not hold a terminator, and out is never overrun.
    uint32_t two[2];
    EXPECT_EQ(VoskTextCharacters("abc", 3, two, 2), 2);
    // The length says 1 although the second byte is there in memory; the sequence must count as
    // cut off.
    EXPECT_EQ(VoskTextCharacters("\xc3\xa9", 1, two, 2), 0);
}

TEST(VoskEventRing, FullRingKeepsTheFirstPresses)
{
    VoskEventRing ring{};
    // One press more than the ring holds; the last, code 0x1100, is the one dropped.
    for (int i = 0; i < 257; ++i)
        VoskEventPush(&ring, 0x1000 + (VoskInputCode)i, 1, 1, i);
    EXPECT_EQ(ring.count, 256u);
    VoskInputCode code;
    int pressed, s, us;
    for (int i = 0; i < 256; ++i) {
        ASSERT_TRUE(VoskEventPop(&ring, &code, &pressed, &s, &us));
        EXPECT_EQ(code, 0x1000 + (VoskInputCode)i);
        EXPECT_EQ(us, i);
    }
    EXPECT_FALSE(VoskEventPop(&ring, &code, &pressed, &s, &us));
}

TEST(VoskEventRing, FullRingStillTakesReleasesAndCloseRequests)
{
    VoskEventRing ring{};
    // Fills the ring with a close request, a release and then 254 presses, codes 0x1102 to 0x11FF.
    VoskEventPush(&ring, VoskCodeClose, 1, 0, 0);
    VoskEventPush(&ring, 0x1010, 0, 0, 1); // an old release stays too
    for (int i = 2; i < 256; ++i)
        VoskEventPush(&ring, 0x1100 + (VoskInputCode)i, 1, 0, i);
    ASSERT_EQ(ring.count, 256u);
    // With the ring full, this release displaces the oldest press, 0x1102, and the close request
    // after it displaces 0x1103.
    VoskEventPush(&ring, 0x1011, 0, 9, 0);
    VoskEventPush(&ring, VoskCodeClose, 1, 9, 1);
    VoskEventPush(&ring, 0x1012, 1, 9, 2); // a press still has no room
    ASSERT_EQ(ring.count, 256u);

    VoskInputCode code;
    int pressed;
    // Making room must not disturb the order of what remains: the two oldest entries are not
    // presses, so they still come out first.
    ASSERT_TRUE(VoskEventPopUntimed(&ring, &code, &pressed));
    EXPECT_EQ(code, VoskCodeClose);
    ASSERT_TRUE(VoskEventPopUntimed(&ring, &code, &pressed));
    EXPECT_EQ(code, 0x1010u);
    EXPECT_FALSE(pressed);
    // The two oldest presses made room.
    ASSERT_TRUE(VoskEventPopUntimed(&ring, &code, &pressed));
    EXPECT_EQ(code, 0x1104u);
    VoskInputCode last[3] = {};
    // Drains down to the two newest entries. Had the late press 0x1012 been queued, it would be
    // the last one here and shift both checks.
    while (ring.count > 2)
        VoskEventPopUntimed(&ring, &code, &pressed);
    VoskEventPopUntimed(&ring, &last[0], &pressed);
    EXPECT_EQ(last[0], 0x1011u);
    EXPECT_FALSE(pressed);
    VoskEventPopUntimed(&ring, &last[1], &pressed);
    EXPECT_EQ(last[1], VoskCodeClose);

    // A ring of nothing but releases has nothing to give up.
    VoskEventRing releases{};
    for (int i = 0; i < 256; ++i)
        VoskEventPush(&releases, 0x1000, 0, 0, i);
    VoskEventPush(&releases, VoskCodeClose, 1, 0, 0);
    EXPECT_EQ(releases.count, 256u);
}

TEST(VoskEventRing, DeadlineAtTheMicrosecond)
{
    VoskEventRing ring{};
    VoskEventPush(&ring, 0x1039, 1, 10, 500);
    VoskEventPush(&ring, 0x1039, 0, 11, 0);
    VoskInputCode code;
    int pressed;
    // The event is stamped 10 s 500 us, so a deadline one microsecond earlier must leave it
    // queued.
    EXPECT_FALSE(VoskEventPopBefore(&ring, &code, &pressed, 10, 499));
    // Seconds are compared before microseconds; otherwise 999999 would count as later than 500.
    EXPECT_FALSE(VoskEventPopBefore(&ring, &code, &pressed, 9, 999999));
    EXPECT_EQ(ring.count, 2u);
    // The deadline is inclusive: an event stamped exactly at it is returned.
    ASSERT_TRUE(VoskEventPopBefore(&ring, &code, &pressed, 10, 500));
    EXPECT_EQ(code, 0x1039u);
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(VoskEventPopBefore(&ring, &code, &pressed, 10, 999999));
    ASSERT_TRUE(VoskEventPopBefore(&ring, &code, &pressed, 11, 0));
    EXPECT_FALSE(pressed);
}

// A device that counts what is asked of it.
struct FakeDevice {
    // Must stay the first member, since Fake() casts a pointer to it back to the whole FakeDevice.
    VoskInputDevice device{};
    int opens = 0, closes = 0, polls = 0, destroyed = 0;
};

FakeDevice* Fake(VoskInputDevice* device) { return (FakeDevice*)device; }

// Fills in the fake and links it into the window. The id is worked out before linking and depends
// on the devices already there, so the order of AddFake calls matters. The destroy callback only
// counts, because the fakes live on the test's stack.
void AddFake(VoskWindow* window, FakeDevice* fake, const char* name, int keys, int axes)
{
    fake->device.name = name;
    fake->device.id = VoskDeviceId(window, name);
    fake->device.keyCount = keys;
    fake->device.axisCount = axes;
    fake->device.enableKeys = [](VoskInputDevice*) { return 1; };
    fake->device.openAxesOp = [](VoskInputDevice* d) { return ++Fake(d)->opens, 1; };
    fake->device.closeAxesOp = [](VoskInputDevice* d) { ++Fake(d)->closes; };
    // Scaling by 100 makes the reading show which axis was asked for.
    fake->device.readAxis = [](VoskInputDevice*, int index) { return (int32_t)(index * 100); };
    fake->device.poll = [](VoskInputDevice* d) { ++Fake(d)->polls; };
    fake->device.destroy = [](VoskInputDevice* d) { ++Fake(d)->destroyed; };
    VoskDeviceAdd(window, &fake->device);
}

TEST(VoskDevices, IdsFromNameHashSkipTakenOnes)
{
    auto window = std::make_unique<VoskWindow>();
    FakeDevice abcd, cbad, pad;
    AddFake(window.get(), &pad, "Pad", 12, 2);
    // 'P' + 'd' is 0x50 + 0x64 = 0xB4 and 'a' is 0x61, giving 0x61B4 in the upper half. The lower
    // half stays free for button numbers.
    EXPECT_EQ(pad.device.id, 0x61B40000u); // even bytes 'P' + 'd', odd byte 'a'
    AddFake(window.get(), &abcd, "abcd", 1, 0);
    AddFake(window.get(), &cbad, "cbad", 1, 0);
    // 'a' + 'c' is 0xC4; 'b' + 'd' is 0xC6, which appears as 0x46 with its top bit cleared. "cbad"
    // has the same sums, so it collides and moves on by 0x10000.
    EXPECT_EQ(abcd.device.id, 0x46C40000u);
    EXPECT_EQ(cbad.device.id, abcd.device.id + 0x10000);
    // Bytes above 127 count as negative; the id is never 0.
    EXPECT_NE(VoskDeviceId(window.get(), "\xff\x01"), 0u);
    EXPECT_EQ(VoskDeviceId(window.get(), ""), 0x10000u);
}

TEST(VoskDevices, ButtonCodesAxesAndAliases)
{
    auto window = std::make_unique<VoskWindow>();
    FakeDevice pad;
    AddFake(window.get(), &pad, "Pad", 12, 2);
    VoskInputCode a = 0, b = 0, none = 0;
    EXPECT_TRUE(VoskKeyLookup(window.get(), &a, "Pad.key[3]"));
    EXPECT_TRUE(VoskKeyLookup(window.get(), &b, "Pad button 3"));
    EXPECT_EQ(a, pad.device.id + 3);
    EXPECT_EQ(b, a);
    // Looking up a button also enables the device's keys, through its enableKeys callback.
    EXPECT_TRUE(pad.device.keysEnabled);
    // Twelve buttons are numbered 0 to 11. 256 is tried as well because it would become 0 if cut
    // to one byte.
    EXPECT_FALSE(VoskKeyLookup(window.get(), &none, "Pad.key[12]"));
    EXPECT_FALSE(VoskKeyLookup(window.get(), &none, "Pad.key[256]"));
    EXPECT_FALSE(VoskKeyLookup(window.get(), &none, "Pad.key[-1]"));
    EXPECT_FALSE(VoskKeyLookup(window.get(), &none, "Pud.key[1]"));
    // Both spellings read the same button, but the name given back uses the "button" form.
    EXPECT_STREQ(VoskKeyName(window.get(), a), "Pad button 3");

    VoskPollDevices(window->devices);
    EXPECT_EQ(pad.polls, 1);

    VoskAxisHandle* x = VoskAxisOpen(window.get(), "Pad.axis[1]");
    VoskAxisHandle* y = VoskAxisOpen(window.get(), "Pad axis 0");
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(VoskAxisOpen(window.get(), "Pad.axis[2]"), nullptr);
    EXPECT_EQ(VoskAxisOpen(window.get(), "Pad.axis[-1]"), nullptr);
    // Only the first handle calls openAxesOp; the second just raises openAxes to 2. The refused
    // opens change neither count.
    EXPECT_EQ(pad.opens, 1);
    EXPECT_EQ(pad.device.openAxes, 2);
    EXPECT_EQ(VoskAxisRead(x), 100);
    VoskAxisClose(x);
    // The device's axes are closed with the last handle, not the first.
    EXPECT_EQ(pad.closes, 0);
    VoskAxisClose(y);
    EXPECT_EQ(pad.closes, 1);
    EXPECT_EQ(pad.device.openAxes, 0);

    // One step of aliases only; a second alias for a name is refused.
    EXPECT_TRUE(VoskAlias("fire", "Pad.key[2]"));
    EXPECT_TRUE(VoskAlias("a", "b"));
    EXPECT_TRUE(VoskAlias("b", "c"));
    EXPECT_FALSE(VoskAlias("a", "d"));
    // Resolving stops at "b" although "b" is itself an alias for "c", and the refused second alias
    // left the first in place.
    EXPECT_STREQ(VoskAliasResolve("a"), "b");
    EXPECT_STREQ(VoskAliasResolve("x"), "x");
    EXPECT_TRUE(VoskKeyLookup(window.get(), &a, "fire"));
    EXPECT_EQ(a, pad.device.id + 2);

    VoskAxisHandle* open = VoskAxisOpen(window.get(), "Pad.axis[0]");
    ASSERT_NE(open, nullptr);
    free(open); // the window closes the device's axes itself
    // One axis still counts as open, so this call must run closeAxesOp, taking closes from 1 to 2,
    // besides destroying the device.
    VoskCloseDevices(window.get());
    EXPECT_EQ(pad.destroyed, 1);
    EXPECT_EQ(pad.closes, 2);
    EXPECT_EQ(window->devices, nullptr);
}

TEST(VoskDevices, GettersPollBoundDevicesOnlyWhenNothingIsQueued)
{
    auto window = std::make_unique<VoskWindow>();
    FakeDevice bound, unbound;
    AddFake(window.get(), &bound, "Bound", 4, 0);
    AddFake(window.get(), &unbound, "Unbound", 4, 0);
    // Marks the device as bound directly, without going through a key lookup.
    bound.device.keysEnabled = 1;
    VoskPushEventLocked(window.get(), 0x1039, 1, 10, 500);
    VoskInputCode code;
    int pressed;
    // The queued event is not due by this deadline, so the getter polls once, looks again and
    // still finds nothing.
    EXPECT_FALSE(VoskGetEventBefore(window.get(), &code, &pressed, 10, 499));
    EXPECT_EQ(bound.polls, 1);
    // The event is due at once, so the poll count must stay at 1.
    EXPECT_TRUE(VoskGetEventBefore(window.get(), &code, &pressed, 10, 500));
    EXPECT_EQ(bound.polls, 1);
    EXPECT_FALSE(VoskGetEvent(window.get(), &code, &pressed));
    EXPECT_EQ(bound.polls, 2);
    EXPECT_EQ(unbound.polls, 0);
}

TEST(VoskDisplayModes, ChoiceAndList)
{
    const VoskDisplayMode modes[] = {{640, 480, 32}, {800, 600, 32}, {1024, 768, 32}, {}};
    int w = 0, h = 0;
    // 640x480 is too small, and of the two modes that fit, 800x600 exceeds the request by less
    // than 1024x768.
    EXPECT_TRUE(VoskChooseMode(modes, 700, 500, &w, &h));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_FALSE(VoskChooseMode(modes, 2000, 2000, &w, &h));
    EXPECT_TRUE(VoskChooseMode(modes, 640, 480, &w, &h));
    EXPECT_EQ(w, 640);

    // Equal excess: the earlier mode wins.
    const VoskDisplayMode tie[] = {{900, 600, 32}, {800, 700, 32}, {}};
    EXPECT_TRUE(VoskChooseMode(tie, 800, 600, &w, &h));
    // The first mode is 100 too wide, the second 100 too high.
    EXPECT_EQ(w, 900);
    EXPECT_EQ(h, 600);

    const VoskModeInfo registry{1024, 768, 24, 60};
    // Row one repeats the registry mode, the two 800x600 rows at depth 24 differ only in their
    // last field and yield one entry, and the depth 4 row is dropped. Depth 16 makes a separate
    // entry of a size already listed.
    const VoskModeInfo found[] = {{1024, 768, 24, 60}, {800, 600, 24, 75}, {800, 600, 24, 60},
                                  {640, 480, 4, 60},   {640, 480, 16, 60}, {800, 600, 16, 60}};
    VoskDisplayMode* list = VoskDisplayModesMake(registry, found, 6);
    ASSERT_NE(list, nullptr);
    const VoskDisplayMode expected[] = {{1024, 768, 24}, {800, 600, 24}, {640, 480, 16}, {800, 600, 16}, {}};
    // The fifth entry compared is the all-zero one that ends the list.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list[i].width, expected[i].width) << i;
        EXPECT_EQ(list[i].height, expected[i].height) << i;
        EXPECT_EQ(list[i].depth, expected[i].depth) << i;
    }
    free(list);

    // A registry mode of an unusable depth is left out.
    VoskDisplayMode* odd = VoskDisplayModesMake(VoskModeInfo{1024, 768, 4, 60}, found, 1);
    // Only the first found row was passed, so the list holds that mode and its end marker.
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd[0].depth, 24);
    EXPECT_EQ(odd[1].width, 0);
    free(odd);
}

} // namespace
