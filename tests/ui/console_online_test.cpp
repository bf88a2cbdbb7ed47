// Chat lines and file offers from the console reach the scripted server as
// reliable messages: a chat text, then a file in its parts.
#include "app/chat_command.h"
#include "tests/net/server_datagrams.h"
#include "tests/support/generated_data.h"
#include "tests/ui/console_printed.h"
#include "tests/ui/online_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Builds the whole datagram expected for one reliable message: type byte 17, the ids, the sequence
// number, a subtype byte, then the payload. The tests below use subtype 19 for chat and 24 for the
// file transfer.
Bytes Reliable(uint32_t sequence, uint8_t subType, const Bytes& payload)
{
    return Join({{17}, OnlineIds, Le(sequence), {subType}, payload});
}

struct ConsoleOnline : ::testing::Test, OnlineClient {
    void SetUp() override
    {
        Open(NetTypeState);
        // The chat limit counts from this time, so a value left by another test could get the
        // first line refused.
        ChatLastTime = 0;
    }
    void TearDown() override { Close(); }
};

} // namespace

TEST_F(ConsoleOnline, ChatLinesGoOutAsChatMessagesCutTo466Characters)
{
    std::string longText(500, 'x');
    for (const std::string& line : {std::string("hello"), std::string(), longText}) {
        // Three seconds between lines keeps each one clear of the limit on chatting too fast.
        GameClock += 3;
        int head = ConsoleRing.head;
        EXPECT_EQ(ChatCommand(line.c_str()), 1);
        EXPECT_EQ(PrintedSince(head), "");
    }
    std::vector<Bytes> queued = Queued();
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_EQ(queued[0], Reliable(0, 19, FromText("hello")));
    EXPECT_EQ(queued[1].size(), 14u);
    EXPECT_EQ(queued[1], Reliable(1, 19, {}));
    // 14 bytes ahead of the text plus 466 characters make 480; the other 34 of the 500 are
    // dropped.
    EXPECT_EQ(queued[2].size(), 480u);
    EXPECT_EQ(queued[2], Reliable(2, 19, Bytes(466, 'x')));

    // The oldest goes out until the server acknowledges it.
    Ticks(1);
    std::vector<ScriptedDatagram> sent = server.OfType(17);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes, queued[0]);
}

TEST_F(ConsoleOnline, AFileIsOfferedThenSentInPartsThenNamed)
{
    GeneratedData data;
    std::filesystem::create_directories(data.user / "Trelmo/outgoing");
    Bytes file(600);
    for (size_t i = 0; i < file.size(); ++i)
        file[i] = (uint8_t)(i * 7);
    // The unnamed stream closes at the end of this statement, so the bytes are written out before
    // the command opens the file.
    std::ofstream(data.user / "Trelmo/outgoing/big.bin", std::ios::binary)
        .write((const char*)file.data(), (std::streamsize)file.size());

    int head = ConsoleRing.head;
    ASSERT_EQ(ChatCommand("/sendfile big.bin"), 1);
    EXPECT_EQ(PrintedSince(head), "Sending file");
    Ticks(1);
    ASSERT_EQ(server.OfType(17).size(), 1u);
    EXPECT_EQ(server.OfType(17)[0].bytes, Reliable(0, 24, FromText("sendfile")));

    // The tick above sent the offer alone; the parts follow once this command arrives.
    NetServerCommand("sendready");
    Ticks(128 * 2);
    auto Part = [&](size_t from, size_t to) {
        return Join({FromText("sendpart -"), Bytes(file.begin() + (long)from, file.begin() + (long)to)});
    };
    // 600 bytes split as 256 + 256 + 88. The offer still heads the queue after being sent, because
    // a message stays there until it is acknowledged.
    const std::vector<Bytes> expected = {
        Reliable(0, 24, FromText("sendfile")), Reliable(1, 24, Part(0, 256)), Reliable(2, 24, Part(256, 512)),
        Reliable(3, 24, Part(512, 600)),      Reliable(4, 24, FromText("namefile big.bin")),
    };
    EXPECT_EQ(Queued(), expected);
    EXPECT_EQ(NetConnection.transfer.file, nullptr);
    EXPECT_EQ(NetConnection.transfer.ready, 0);
}
