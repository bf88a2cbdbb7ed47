/*
 * Checks the rider description text in both directions: building it from the settings and
 * catalogue, composing it into limited room, and parsing it into a rider slot. The text has a
 * first line of model and four textures split by bars, then a line for the number and one for the
 * name. Slot 4 of the global connection receives the parsed fields, and since parsing leaves
 * missing fields alone, its earlier content matters.
 */
#include "net/rider_desc.h"

#include "bike/net_connection.h"
#include "settings/settings_store.h"
#include "settings/skin_catalogue.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

namespace {

struct RiderDesc : ::testing::Test {
    void SetUp() override { NetConnection.riders[4] = {}; }
    void TearDown() override { SkinCatalogue.bikeGraphics = {}; }

    // Takes the text by value because the parser is given a writable buffer.
    static std::string Parsed(std::string text)
    {
        RiderDescParse(4, text.data());
        return Show(NetConnection.riders[4]);
    }
    static std::string Show(const NetRiderDescription& r)
    {
        // Keeps a null field apart from an empty one: parsing "" gives an empty model but no name.
        auto s = [](const char* t) { return t ? std::string(t) : std::string("(none)"); };
        return s(r.model) + "|" + s(r.ridingGear) + "|" + s(r.bikeGraphics) + "|" + s(r.wheels) + "|" +
               s(r.helmet) + "#" + r.number + "#" + s(r.name);
    }
};

} // namespace

TEST_F(RiderDesc, BuildFromTheSettings)
{
    char text[982];
    RiderDescBuild(text, sizeof text);
    EXPECT_STREQ(text, "450sxf(2011)||||\n999\nRookie Rider") << "every default skin is an empty field";

    SkinCatalogue.bikeGraphics = {{nullptr, "@450sxf-blue.png"}, {"default", "blue"}};
    SettingsStore.setup.bikeTexture.index = 1;
    RiderDescBuild(text, sizeof text);
    EXPECT_STREQ(text, "450sxf(2011)||@450sxf-blue.png||\n999\nRookie Rider");
    SettingsStore.setup.bikeTexture.index = 5;
    RiderDescBuild(text, sizeof text);
    EXPECT_STREQ(text, "450sxf(2011)||||\n999\nRookie Rider") << "an index outside the catalogue";
    SettingsStore.setup.bikeTexture.index = 0;
}

TEST_F(RiderDesc, ComposeFullOrShortByRoom)
{
    const RiderDescTexts texts = {"m", "@g.png", "@b.png", nullptr, "@h.png", "12", "Al"};
    const std::string full = "m|@g.png|@b.png||@h.png\n12\nAl";
    struct Case {
        size_t room;
        std::string text;
    };
    // The full text needs its size plus one for the terminator. One byte less drops all textures
    // at once; the short form needs 8 bytes, and below that it is cut, so room 5 keeps four
    // characters.
    const Case cases[] = {
        {full.size() + 1, full},
        {full.size(), "m\n12\nAl"},
        {9, "m\n12\nAl"},
        {5, "m\n12"},
        {1, ""},
    };
    for (const Case& c : cases) {
        std::string dst(c.room + 8, '#');
        RiderDescCompose(dst.data(), c.room, texts);
        EXPECT_STREQ(dst.c_str(), c.text.c_str()) << "room " << c.room;
        EXPECT_EQ(dst.substr(c.room), std::string(8, '#')) << "nothing past the room, room " << c.room;
    }
}

TEST_F(RiderDesc, ParseTable)
{
    TempDir dir;
    // Opening a fifo for reading can block until a writer comes, which makes it a telling path to
    // send as a texture.
    std::string fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string text;
        std::string stored;
    };
    const Case cases[] = {
        {"450sxf(2011)||@450sxf-blue.png||\n7\nAl", "450sxf(2011)|(none)|@450sxf-blue.png|(none)|(none)#7#Al"},
        {"m|@g.png|@b.png|@w.png|@h.png\n1234\nName", "m|@g.png|@b.png|@w.png|@h.png#123#Name"},
        {"m\n5\nBo\nextra", "m|(none)|(none)|(none)|(none)#5#Bo"},
        {"m|../x.png|/dev/zero|" + fifo + "|@ok.png\n1\nC", "m|(none)|(none)|(none)|@ok.png#1#C"},
        {"m||", "m|(none)|(none)|(none)|(none)##(none)"},
        {"", "|(none)|(none)|(none)|(none)##(none)"},
    };
    for (const Case& c : cases) {
        // Without this a field missing from one row would show the value of the row before.
        NetConnection.riders[4] = {};
        EXPECT_EQ(Parsed(c.text), c.stored) << c.text;
    }
}

TEST_F(RiderDesc, MissingFieldsKeepTheirValues)
{
    // Each parse below builds on the fields the previous one left.
    Parsed("m|@g.png|@b.png|@w.png|@h.png\n12\nAl");
    EXPECT_EQ(Parsed("n\n34\nBo"), "n|@g.png|@b.png|@w.png|@h.png#34#Bo") << "a short form keeps the textures";
    EXPECT_EQ(Parsed("k|@x.png"), "k|@x.png|@b.png|@w.png|@h.png#34#Bo") << "no line feed keeps number and name";
    EXPECT_EQ(Parsed("k\n9"), "k|@x.png|@b.png|@w.png|@h.png#9#Bo") << "no third line keeps the name";

    // The slots just below and just above the valid range must leave slot 4 unchanged.
    RiderDescParse(-1, std::string("x\n1\nY").data());
    RiderDescParse(RaceSlotCount, std::string("x\n1\nY").data());
    EXPECT_EQ(Show(NetConnection.riders[4]), "k|@x.png|@b.png|@w.png|@h.png#9#Bo");
}
