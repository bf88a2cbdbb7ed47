// The Multiplayer screen: connecting, leaving, the server history and the
// riders' table.
#include "app/menu_multiplayer.h"

#include "app/menu_driver.h"
#include "app/menu_screens.h"
#include "bike/bike_scene_reads.h"
#include "bike/net_connection.h"
#include "common/console.h"
#include "game/hud.h"
#include "media/font.h"
#include "media/overlay.h"
#include "net/net_client.h"
#include "net/net_wire.h"
#include "ui/widget_input.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>

// Lets the player type or recall a server address, connect, leave and ask for a restart, and lists
// the riders during a race. Input steps the cursor, then a press acts on NetConnection or leaves
// an address in ConnectAddress; opening the connection is not done here. The address field and its
// history are part of SettingsStore, while ServerHistoryPos remembers how far back the player has
// paged. The drawing takes the button's label and the rider table from the connection's state as
// it is at that moment.
int ServerHistoryPos = -1;
// ConnectAddress keeps pointing here after Connect returns, so this must outlive the call. It is a
// copy, so later typing in the field does not change the address in use.
char ConnectBuffer[ServerNameMax + 1];

namespace {

MenuButton BackButton = {"Back to Main Menu", {}};
MenuButton ConnectButton = {"Connect", {}};
MenuButton RestartButton = {"Request Restart", {}};

constexpr int ItemBack = 0, ItemConnect = 1, ItemRestart = 2, ItemServer = 3;
// The index of the oldest entry, and also the number of entries that move when a new one is
// pushed.
constexpr int HistoryLast = ServerHistoryCount - 1;
// The lineup's marks for the riders the table lists.
constexpr int LineupOwn = 1, LineupServer = 5;

constexpr float FieldWidth = 32;
constexpr float FieldSplit = 0.1875f;
constexpr float TableWidth = 39.5f;
struct TableColumn {
    const char* head;
    float left, right;  // right 0: left-aligned from left
};
// The drawing code addresses "Name" as entry 4 and centres the four before it, so a new column
// means changing those numbers as well.
constexpr TableColumn TableColumns[] = {
    {"Slot", 0, 4}, {"Ping", 4, 8}, {"No.", 8, 12}, {"Bike", 12, 20}, {"Name", 20, 0},
};

MenuTextField& Field() { return SettingsStore.serverName; }

// Also true while the server has yet to answer, so a connection attempt can be called off with the
// same button.
int SocketOpen() { return NetConnection.socket != -1; }

void MenuClose() { MenuOpen(MenuNone); }

// Keeps the cursor where it was, as far as the new text allows: from 12 in a long address it goes
// to 9 when the new one has nine characters.
void FieldShow(const char* text)
{
    MenuTextField& field = Field();
    int cursor = field.cursor;
    MenuTextFieldSetString(&field, text);
    field.cursor = std::min(cursor, (int)strlen(field.buffer));
}

// Skips an empty field and a repeat of the newest entry. An address further back is not looked
// for, so it can appear twice.
void HistoryPush()
{
    const char* text = Field().buffer;
    char(*history)[ServerNameMax + 1] = SettingsStore.serverHistory;
    if (!text[0] || strcmp(text, history[0]) == 0)
        return;
    // The ranges overlap, hence memmove. Every entry moves one place back and the oldest is lost.
    memmove(history[1], history[0], sizeof history[0] * HistoryLast);
    strncpy(history[0], text, ServerNameMax);
    // strncpy writes no terminator when the text fills all ServerNameMax characters.
    history[0][ServerNameMax] = 0;
    // Paging starts anew. The field now equals entry 0, so the next page up passes over it and
    // shows the server before.
    ServerHistoryPos = -1;
}

void Connect()
{
    HistoryPush();
    strncpy(ConnectBuffer, Field().buffer, ServerNameMax);
    ConnectBuffer[ServerNameMax] = 0;
    ConnectAddress = ConnectBuffer;
    MenuClose();
}

void Disconnect()
{
    // Once the server has answered, this just marks the state as disconnecting; the socket stays
    // open here and the connection is not reset.
    if (NetConnection.clientState != NetTypeHello) {
        NetConnection.clientState = NetTypeDisconnect;
        return;
    }
    // The server has not answered yet: nothing to say goodbye to.
    ConsolePrint("Disconnected\n");
    NetConnectionReset();
}

// Only a rider in the race may ask to restart it: not while connecting,
// and not while warming up.
void RequestRestart()
{
    // The socket is tested as well as the state, and all three conditions must hold before
    // anything is sent.
    if (SocketOpen() && NetConnection.clientState == NetTypeState && NetConnection.ownRacePlace != NetWarmUpPlace) {
        uint8_t bytes[16];
        // The builder returns the length, which must fit the 16 bytes. The message is printed only
        // if the send reports success.
        if (NetSendBytes(std::span(bytes).first(NetRestartRequestBuild(bytes, NetOwnIds()))))
            ConsolePrint("Requesting restart\n");
    }
    // Closes the menu even when no request was sent.
    MenuClose();
}

void HistoryKeys(VoskInputCode code)
{
    const char(*history)[ServerNameMax + 1] = SettingsStore.serverHistory;
    MenuTextField& field = Field();
    if (code == MenuKeys.pageUp) {
        ServerHistoryPos = std::min(ServerHistoryPos + 1, HistoryLast);
        // An entry the same as the field would show nothing new.
        if (ServerHistoryPos == 0 && history[0][0] && strcmp(history[0], field.buffer) == 0)
            ServerHistoryPos = 1;
        // Past the oldest stored entry the step is taken back and the field left alone: with two
        // entries, page up from 1 tries 2, finds it empty and returns to 1.
        if (!history[ServerHistoryPos][0])
            ServerHistoryPos--;
        else
            FieldShow(history[ServerHistoryPos]);
    } else if (code == MenuKeys.pageDown) {
        // Leaving the newest entry ends the paging but keeps its text in the field as the player's
        // own.
        if (ServerHistoryPos == 0)
            ServerHistoryPos = -1;
        else if (ServerHistoryPos > 0)
            FieldShow(history[--ServerHistoryPos]);
        field.cursor = std::min(field.cursor, (int)strlen(field.buffer));
    }
}

void RiderTableDraw()
{
    std::vector<MultiplayerRiderRow> rows = MultiplayerRiderRows();
    DrawFilledRect(0, 0, 0, 0.5f, 0, 1, TableWidth, 0);
    for (const TableColumn& column : TableColumns)
        if (column.right > 0)
            TextDrawCentred(1, 1, 1, 1, column.left, column.right, column.head);
    // TextDrawWhite has no column limits, so the origin itself moves to the column and back again.
    glTranslatef(TableColumns[4].left, 0, 0);
    TextDrawWhite(TableColumns[4].head);
    glTranslatef(-TableColumns[4].left, 0, 0);
    for (size_t i = 0; i < rows.size(); ++i) {
        glTranslatef(0, -1, 0);
        // Shades every second rider, beginning with the second, so that the rows are easier to
        // follow.
        if (i % 2 == 1)
            DrawFilledRect(1, 1, 1, 0.25f, 0, 1, TableWidth, 0);
        const MultiplayerRiderRow& row = rows[i];
        const std::string* texts[] = {&row.slot, &row.ping, &row.number, &row.bike, &row.name};
        for (int c = 0; c < 4; ++c)
            TextDrawCentred(1, 1, 1, 1, TableColumns[c].left, TableColumns[c].right, texts[c]->c_str());
        glTranslatef(TableColumns[4].left, 0, 0);
        TextDrawWhite(row.name.c_str());
        glTranslatef(-TableColumns[4].left, 0, 0);
    }
}

} // namespace

// Same order as ItemBack to ItemServer, whose values are the indexes here.
const WidgetRect* const MultiplayerHits[] = {&BackButton.rect, &ConnectButton.rect, &RestartButton.rect,
                                             &SettingsStore.serverName.rect, nullptr};

std::vector<MultiplayerRiderRow> MultiplayerRiderRows()
{
    std::vector<MultiplayerRiderRow> rows;
    const NetConnectionState& c = NetConnection;
    for (int slot = 0; slot < RaceSlotCount; ++slot) {
        // Slots with another mark are passed over, so row numbers and slot numbers can differ; the
        // slot column shows the real one.
        if (c.lineup[slot] != LineupOwn && c.lineup[slot] != LineupServer)
            continue;
        const NetRiderDescription& d = c.riders[slot];
        // A null model or name becomes an empty text, because a std::string must not be built from
        // null.
        rows.push_back({std::to_string(slot), std::to_string(HudTicksToMilliseconds(RiderHistory[slot].ping)),
                        d.number, d.model ? d.model : "", d.name ? d.name : ""});
    }
    return rows;
}

void DrawMultiplayerMenu()
{
    using namespace MenuLayout;
    DrawMenuBackdrop();
    // Set before drawing from the same test that a press uses, so the button does what it says.
    ConnectButton.label = SocketOpen() ? "Disconnect" : "Connect";
    OverlayPair pos, scale;
    OverlayBegin(FrameRows, 0, -FrameTop, &pos, &scale);
    MenuTitleDraw("Multiplayer");
    OverlayTranslate(&pos, 0, -2);
    MenuButton* buttons[] = {&BackButton, &ConnectButton, &RestartButton};
    for (int i = 0; i < 3; ++i) {
        MenuItemDraw(buttons[i], MenuState.cursor == i, pos, scale, ButtonWidth, 0);
        OverlayTranslate(&pos, 0, -ItemStep);
    }
    MenuTextFieldDraw(&Field(), MenuState.cursor == ItemServer, pos, scale, FieldWidth, 0, FieldSplit);
    if (SocketOpen() && NetConnection.clientState == NetTypeState) {
        // At the field's left edge: further left it would leave a 4:3 view.
        OverlayTranslate(&pos, 0, -(1 + GroupGap));
        RiderTableDraw();
    }
    OverlayEnd();
}

void MenuMultiplayer(VoskInputCode code)
{
    MenuCursorStep(code, MultiplayerHits);
    switch (MenuState.cursor) {
    case ItemBack:
        if (MenuButtonPressed(&BackButton, code))
            MenuOpen(MenuMainScreen);
        break;
    case ItemConnect:
        if (!MenuButtonPressed(&ConnectButton, code))
            break;
        if (SocketOpen())
            Disconnect();
        else
            Connect();
        break;
    case ItemRestart:
        if (MenuButtonPressed(&RestartButton, code))
            RequestRestart();
        break;
    case ItemServer:
        // The history goes first, so that the field's own input then works on the text just
        // recalled. Both get the same code.
        HistoryKeys(code);
        MenuTextFieldInput(&Field(), code);
        break;
    }
}
