// The console commands of the camera, the demo name, the engine's pipe,
// the render statistics and the start of a file transfer, offline.
#include "app/chat_command.h"
#include "bike/bike.h"
#include "bike/net_connection.h"
#include "common/data_file.h"
#include "game/camera.h"
#include "game/demo.h"
#include "game/demo_rename.h"
#include "game/engine_sound.h"
#include "game/hud.h"
#include "game/race_state.h"
#include "game/run_options.h"
#include "net/net_client.h"
#include "net/send_file.h"
#include "settings/settings_store.h"
#include "tests/support/generated_data.h"
#include "tests/support/gzip_padded.h"
#include "tests/ui/console_printed.h"
#include "tests/ui/settings_fixture.h"
#include "track/race_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Puts a bike into slot 2 and makes that the viewed slot, since /pipe and /camangle answer 0
// without a bike there. The commands work on globals, so TearDown has to undo what a test leaves
// in them.
struct Commands : ::testing::Test {
    GeneratedData data;
    StoreSnapshot kept;  // the settings the commands change
    // Built from data, so it has to be declared after it: members are initialised in the order of
    // declaration.
    std::string user = data.user / "Trelmo/";
    Bike bike{};
    void SetUp() override
    {
        ConsoleClear();
        std::filesystem::create_directories(user + "outgoing");
        ViewedSlot = 2;
        RaceSlots[2] = {&bike, SlotLocal};
        CameraKeyframesCreate();
    }
    void TearDown() override
    {
        // The slot points at the fixture's own bike and would dangle once the fixture is gone.
        RaceSlots[2] = {};
        CameraKeyframesFree();
        NetFileTransferEnd();
        // Still open when a test ends before DemoRecordClose, for example at a failed ASSERT. It
        // is closed before DemoState is cleared, as that drops the pointer.
        if (DemoState.recording)
            DataFileClose(DemoState.recording);
        DemoState = {};
        TimeTrial = {};
    }
    // The line's result and what it printed.
    std::pair<int, std::string> Run(const std::string& line)
    {
        // Marks the place in the console before the command runs, so older output is left out.
        // Several printed lines come back joined by '|'.
        int head = ConsoleRing.head;
        int result = ChatCommand(line.c_str());
        return {result, PrintedSince(head)};
    }
    // Adds a key through the command itself, taking the tick from the race clock and the place
    // from the free camera. The x value serves as a label that tells keys of the same tick apart.
    // The clock stays at this tick afterwards.
    void KeyAt(int32_t tick, float x)
    {
        RaceClock.tick = tick;
        FreeCamera.position[0] = x;
        ASSERT_EQ(Run("/addkey"), std::make_pair(1, std::string("Keyframe added")));
    }
    std::vector<int32_t> Ticks() const
    {
        std::vector<int32_t> ticks;
        // The list's data is untyped; count gives the number of CameraKeyframe records in it.
        for (int i = 0; i < CameraKeyframes.count; ++i)
            ticks.push_back(((const CameraKeyframe*)CameraKeyframes.data)[i].tick);
        return ticks;
    }
};

// An empty printed text means the command was silent. Result and text are separate: many refusals
// print a message and still return 1, while "/sendfilex" returns 0 and prints nothing.
struct LineCase {
    const char* line;
    int result;
    const char* printed;
};

} // namespace

TEST_F(Commands, NameDemoSetsThePendingNameOnlyWhileRecording)
{
    const LineCase offline = {"/namedemo race1", 1, "Not currently recording a demo"};
    EXPECT_EQ(Run(offline.line), std::make_pair(offline.result, std::string(offline.printed)));
    EXPECT_STREQ(DemoState.pendingName, "");

    // Opened by hand, so that a recording is in progress without a race. The "@demos/" path leads
    // to the demos folder under user.
    DemoState.recording = DataFileOpen("@demos/default.zqdemo", "wb");
    ASSERT_NE(DemoState.recording, nullptr);
    // During a time trial the rename is refused even though a recording is open.
    TimeTrial.active = 1;
    EXPECT_EQ(DemoRename("race1"), 0);
    TimeTrial.active = 0;

    // ".zqdemo" adds 7 characters: 1016 makes 1023, which with the closing zero fills 1024 bytes,
    // and 1017 is one too many.
    std::string longest(1016, 'a'), tooLong(1017, 'a');
    // The arguments are what follows the command word. Leading spaces are skipped and the first
    // word counts. The ending is added unless it is there in lower case, so "race4.ZQDEMO" gets a
    // second one. A refused name leaves the pending one as it was, which is why the last rows
    // repeat the longest name.
    struct NameCase {
        std::string arguments;
        int result;
        const char* printed;
        std::string pending;  // afterwards
    };
    const NameCase cases[] = {
        {" race1", 1, "Demo name updated", "race1.zqdemo"},
        {"race2.zqdemo", 1, "Demo name updated", "race2.zqdemo"},
        {"  race3 and more", 1, "Demo name updated", "race3.zqdemo"},
        {"race4.ZQDEMO", 1, "Demo name updated", "race4.ZQDEMO.zqdemo"},
        {longest, 1, "Demo name updated", longest + ".zqdemo"},
        {tooLong, 0, "Name too long", longest + ".zqdemo"},
        {"../x", 0, "Bad demo name", longest + ".zqdemo"},
        {"/x", 0, "Bad demo name", longest + ".zqdemo"},
        {"a\\x", 0, "Bad demo name", longest + ".zqdemo"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.arguments.substr(0, 20));
        int head = ConsoleRing.head;
        EXPECT_EQ(DemoRename(c.arguments.c_str()), c.result);
        EXPECT_EQ(PrintedSince(head), c.printed);
        EXPECT_EQ(DemoState.pendingName, c.pending);
    }

    // The recording takes the name when it closes.
    EXPECT_EQ(Run("/namedemo race1"), std::make_pair(1, std::string("Demo name updated")));
    DataFilePrintf(DemoState.recording, "ZQ05\n");
    DemoRecordClose();
    EXPECT_TRUE(std::filesystem::exists(user + "demos/race1.zqdemo"));
    EXPECT_FALSE(std::filesystem::exists(user + "demos/default.zqdemo"));
    // Cleared on closing, so the next recording doesn't take the same name.
    EXPECT_STREQ(DemoState.pendingName, "");
}

// A name taken already: the rename is refused, and the console says where
// the recording is, since the next race overwrites it there.
TEST_F(Commands, NameDemoToATakenNameSaysWhereTheRecordingIsKept)
{
    std::filesystem::create_directories(user + "demos");
    WriteWholeFile(user + "demos/race1.zqdemo", "kept");
    DemoState.recording = DataFileOpen("@demos/default.zqdemo", "wb");
    ASSERT_NE(DemoState.recording, nullptr);
    // The name is accepted although the file exists; the clash comes up only when the recording
    // closes.
    EXPECT_EQ(Run("/namedemo race1"), std::make_pair(1, std::string("Demo name updated")));
    DataFilePrintf(DemoState.recording, "ZQ05\n");
    int head = ConsoleRing.head;
    DemoRecordClose();
    EXPECT_EQ(PrintedSince(head), "Demo not renamed: the recording is kept in 'demos/default.zqdemo'");
    // Neither file is lost: the older demo keeps its contents and the recording stays under its
    // default name.
    EXPECT_EQ(ReadWholeFile(user + "demos/race1.zqdemo"), "kept");
    EXPECT_EQ(ReadWholeFile(user + "demos/default.zqdemo"), "ZQ05\n");
}

TEST_F(Commands, PipeSetsTheViewedEnginesTapsFromTheClassDefaults)
{
    // What each command line should set. Arguments left out come from the engine class: "250f" has
    // length 5 and "250" has 1.75, and the taps run from 0 to 15. The last row gives all five, in
    // the order length, spread, gain, first tap, last tap.
    struct PipeCase {
        const char* engineClass;
        const char* line;
        float length, spread, gain;
        int first, last;
    };
    const PipeCase cases[] = {
        {"450f", "/pipe 2", 2, 0.9182072f, -0.85f, 0, 15},
        {"250f", "/pipe", 5, 0.9182072f, -0.85f, 0, 15},
        {"125", "/pipe 2", 2, 0.3f, -0.75f, 0, 15},
        {"250", "/pipe", 1.75f, 0.3f, -0.75f, 0, 15},
        {"50", "/pipe 3 0.5 -0.5 2 6", 3, 0.5f, -0.5f, 2, 6},
    };
    for (const PipeCase& c : cases) {
        SCOPED_TRACE(c.engineClass);
        bike.parameters.engineClass = c.engineClass;
        // From a pipe unlike every default, so each tap the command sets shows.
        EngineModel expected = *EngineModelTemplate("50");
        EngineSoundSetPipe(&expected, 9, 0.1f, 0.2f, 0, 15);
        // Copied between the two calls, so the engine starts from the odd pipe while expected goes
        // on to the wanted one. Both share the same start, so taps outside 2 to 6 in the last row
        // can be compared too.
        EngineSounds[2].model = expected;
        EngineSoundSetPipe(&expected, c.length, c.spread, c.gain, c.first, c.last);
        EXPECT_EQ(Run(c.line), std::make_pair(1, std::string("Pipe updated")));
        // Compares the whole model byte by byte, so a change to anything besides the pipe would
        // show as well.
        EXPECT_EQ(memcmp(&EngineSounds[2].model, &expected, sizeof expected), 0);
    }
    RaceSlots[2].bike = nullptr;
    EXPECT_EQ(Run("/pipe 2"), std::make_pair(0, std::string()));
}

TEST_F(Commands, CamAngleAimsTheFreeCamera)
{
    FreeCamera = {};
    // The rates start away from 0 so that the usage message can be seen to leave them and the aim
    // to clear them.
    FreeCamera.yawRate = 1;
    FreeCamera.pitchRate = 2;
    EXPECT_EQ(Run("/camangle 90"), std::make_pair(1, std::string("Usage: camangle <yaw> <pitch>")));
    EXPECT_EQ(FreeCamera.yawRate, 1);
    EXPECT_EQ(Run("/camangle 90 -45"), std::make_pair(1, std::string("Camera aimed")));
    // The command takes degrees and the camera holds radians: 90 becomes 1.5707963 and -45 becomes
    // -0.78539816.
    EXPECT_FLOAT_EQ(FreeCamera.yaw, 1.5707963f);
    EXPECT_FLOAT_EQ(FreeCamera.pitch, -0.78539816f);
    EXPECT_EQ(FreeCamera.yawRate, 0);
    EXPECT_EQ(FreeCamera.pitchRate, 0);
    RaceSlots[2].bike = nullptr;
    EXPECT_EQ(Run("/camangle 10 10"), std::make_pair(0, std::string()));
    // Still the -45 degrees from before: without a bike in the viewed slot the command changes
    // nothing.
    EXPECT_FLOAT_EQ(FreeCamera.pitch, -0.78539816f);
}

TEST_F(Commands, AddKeyStoresTheFreeCameraInTickOrder)
{
    FreeCamera = {{1, 2, 3}, 1.0f, 0.5f, 0, 0, 0};
    SettingsStore.fov.value = 75;
    KeyAt(300, 1);
    KeyAt(100, 2);
    KeyAt(300, 3);  // after the one of the same tick
    KeyAt(200, 4);
    EXPECT_EQ(Ticks(), (std::vector<int32_t>{100, 200, 300, 300}));
    // Points into the list's own storage, which may move when the list grows, so it is not used
    // after the 20 further keys.
    const CameraKeyframe* keys = (const CameraKeyframe*)CameraKeyframes.data;
    EXPECT_EQ(keys[2].position[0], 1);
    EXPECT_EQ(keys[3].position[0], 3);
    // Half of the yaw 1.0 and half of the pitch 0.5. The rotation is a quaternion with its real
    // part last: the pitch part is in entry 0 and the yaw part in entry 1.
    float c = (float)std::cos(0.5), s = (float)std::sin(0.5), cp = (float)std::cos(0.25),
          sp = (float)std::sin(0.25);
    EXPECT_EQ(keys[0].rotation[0], c * sp);
    EXPECT_EQ(keys[0].rotation[1], cp * s);
    EXPECT_EQ(keys[0].rotation[2], -(sp * s));
    EXPECT_EQ(keys[0].rotation[3], c * cp);
    EXPECT_EQ(keys[0].fieldOfView, 75);
    EXPECT_EQ(keys[0].position[2], 3);

    // More than the first room of 16: the list grows.
    for (int i = 0; i < 20; ++i)
        KeyAt(400 + i, 0);
    // The four keys from above and the 20 of the loop.
    EXPECT_EQ(CameraKeyframes.count, 24);

    EXPECT_EQ(Run("/clearkeys"), std::make_pair(1, std::string("Keyframes cleared")));
    EXPECT_EQ(CameraKeyframes.count, 0);
    EXPECT_EQ(Run("/listkeys"), std::make_pair(1, std::string()));
    FreeCamera = {{1.5f, -2, 300.25f}, 0, 0, 0, 0, 0};
    // Tick 192 is listed as 1.50, at 128 ticks a second.
    KeyAt(192, 1.5f);
    // The third rotation entry is a negated product, so with both angles at 0 it is a negative
    // zero and prints as "-0.00".
    EXPECT_EQ(Run("/listkeys"),
              std::make_pair(1, std::string("pos = { 1.50, -2.00, 300.25 }, rot = { 0.00, 0.00, -0.00, 1.00 }, "
                                            "time = 1.50")));
}

TEST_F(Commands, DeleteKeyRemovesTheNearestTheEarlierOnATie)
{
    // The keys present, the clock when the command runs and the ticks that should remain. At 150
    // the key at 100 is 50 away and the one at 300 is 150 away, so 100 goes. At 200 both are 100
    // away and the earlier goes. An empty list gives the same answer and stays empty.
    struct DeleteCase {
        std::vector<int32_t> keys;
        int32_t now;
        const char* line;
        std::vector<int32_t> left;
    };
    const DeleteCase cases[] = {
        {{100, 300}, 150, "/deletekey", {300}},
        {{100, 300}, 250, "/deletekey", {100}},
        {{100, 300}, 200, "/rmkey", {300}},
        {{100, 300}, 50, "/rmkey", {300}},
        {{100, 300}, 400, "/deletekey", {100}},
        {{100, 200, 300}, 300, "/deletekey", {100, 200}},
        {{100}, 900, "/deletekey", {}},
        {{}, 0, "/deletekey", {}},
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.now);
        KeyframesClear();
        for (int32_t tick : c.keys)
            KeyAt(tick, 0);
        // Set after the keys are added, since KeyAt moves the clock to each key's tick.
        RaceClock.tick = c.now;
        EXPECT_EQ(Run(c.line), std::make_pair(1, std::string("Keyframe deleted")));
        EXPECT_EQ(Ticks(), c.left);
    }
}

TEST_F(Commands, TogglesAndRenderStatistics)
{
    KeyframeSwitch = 0;
    RunOptions.drawRenderStats = 0;
    // Any value but 0 will do: /renderstats has to clear the maxima, which wouldn't show if they
    // started at 0.
    for (int& maximum : HudRenderMaxima)
        maximum = 5;
    // Run in order on the same state: the second toggle undoes the first, and a trailing word
    // makes /renderstats an unknown line.
    const LineCase cases[] = {
        {"/togglekeycam", 1, "Keycam mode ON"},
        {"/togglekeycam", 1, "Keycam mode OFF"},
        {"/renderstats now", 0, ""},
        {"/renderstats", 1, ""},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Run(c.line), std::make_pair(c.result, std::string(c.printed)));
    }
    EXPECT_EQ(KeyframeSwitch, 0);
    EXPECT_EQ(RunOptions.drawRenderStats, 1);
    for (int maximum : HudRenderMaxima)
        EXPECT_EQ(maximum, 0);
}

TEST_F(Commands, SendFileOpensAnOutgoingFileEvenOffline)
{
    std::ofstream(user + "outgoing/my_track") << "track";
    std::ofstream(user + "outgoing/second.txt") << "more";
    // Unpacks to one byte more than may be sent. It is asked for as "huge", so the packed file is
    // found without its ending.
    std::ofstream(user + "outgoing/huge.gz") << GzipPadded("", SendFileBytesMax + 1);
    const NetFileTransfer& t = NetConnection.transfer;
    // "@outgoing/" takes 10 characters, so a name of 1013 makes 1023 and passes the length check,
    // failing only because there is no such file. One more is refused as too long.
    std::string tooLong = "/sendfile " + std::string(1014, 'a');
    std::string longest = "/sendfile " + std::string(1013, 'a');
    // The line that succeeds has to be last, as it leaves a transfer open and any further command
    // would first report that it stops it.
    const LineCase cases[] = {
        {"/sendfile my-track", 1, "Filename may only contain alphanumeric characters, '_' or '.'"},
        {tooLong.c_str(), 1, "Filename too long"},
        {longest.c_str(), 1, "Can't open file"},
        {"/sendfile ..", 1, "Can't open file"},
        {"/sendfile .", 1, "Can't open file"},
        {"/sendfile", 1, "Can't open file"},
        {"/sendfile nosuch", 1, "Can't open file"},
        {"/sendfile huge", 1, "'@outgoing/huge' is larger than 67108864 bytes|Can't open file"},
        {"/sendfilex", 0, ""},
        {"/sendfile my_track", 1, "Not connected to server|Sending file"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(std::string(c.line).substr(0, 24));
        EXPECT_EQ(Run(c.line), std::make_pair(c.result, std::string(c.printed)));
        if (strcmp(c.line, "/sendfile my_track") != 0) {
            EXPECT_EQ(t.file, nullptr);
        }
    }
    ASSERT_NE(t.file, nullptr);
    EXPECT_STREQ(t.closingText, "namefile my_track");

    EXPECT_EQ(Run("/sendfile second.txt"),
              std::make_pair(1, std::string("Stopping previous transfer|Not connected to server|Sending file")));
    ASSERT_NE(t.file, nullptr);
    EXPECT_STREQ(t.closingText, "namefile second.txt");
    // Zeroed and longer than the file, so the 4 bytes read form a terminated string.
    char bytes[8] = {};
    // Reading gives the file from its first byte, so nothing has been taken from it while offline.
    EXPECT_EQ(DataFileRead(t.file, bytes, sizeof bytes), 4);
    EXPECT_STREQ(bytes, "more");
    // The running transfer is stopped before the new file is looked for, so a wrong name still
    // ends it and leaves no file and no closing text.
    EXPECT_EQ(Run("/sendfile nosuch"), std::make_pair(1, std::string("Stopping previous transfer|Can't open file")));
    EXPECT_EQ(t.file, nullptr);
    EXPECT_STREQ(t.closingText, "");
}
