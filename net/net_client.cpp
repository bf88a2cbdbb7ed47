// The network client's driver: connect and disconnect, and each update
// the state datagram of the client's state sent and the server read.
#include "net/net_client.h"

#include "bike/net_connection.h"
#include "common/console.h"
#include "common/data_file.h"
#include "common/memory.h"
#include "common/program_values.h"
#include "common/udp.h"
#include "game/run_options.h"
#include "net/net_receive.h"
#include "net/rider_desc.h"
#include "net/send_file.h"
#include "ui/menu_state.h"

#include <cstdlib>
#include <cstring>

namespace {

void SendHello()
{
    // The line is printed only when the datagram was sent; StateStep repeats the hello while the
    // state calls for it.
    uint8_t bytes[16];
    if (NetSendBytes(std::span(bytes).first(NetHelloBuild(bytes, ServerPassword != nullptr))))
        ConsolePrint("Contacting server\n");
}

// Opens the socket and sends the first hello. Each failure clears ConnectAddress, so NetUpdate
// returns at once from then on instead of trying again, and printing again, on every update.
int Connect()
{
    NetConnectionState& c = NetConnection;
    if (!UdpResolve(&c.serverAddress, ConnectAddress, NetDefaultPort)) {
        ConsolePrint("Can't resolve address\n");
        ConnectAddress = nullptr;
        return 0;
    }
    int socket = UdpOpen();
    if (socket < 0) {
        ConsolePrint("Can't create socket\n");
        ConnectAddress = nullptr;
        return 0;
    }
    c.socket = socket;
    c.clientState = 0;
    // Counts the hello below as this state's first send, so the StateStep of the same update does
    // not send a second one.
    c.lastStateTime = GameClock;
    SendHello();
    return 1;
}

// Sends only the head of the queue, so later messages wait until it has been taken off. A new
// message has time 0 and goes out at the first step with the clock above 0, then again each time
// NetResendSeconds have passed.
void ResendStep()
{
    ReliableMessage* first = NetConnection.sendQueue;
    if (!first || !(first->time < GameClock))
        return;
    first->time = GameClock + NetResendSeconds;
    NetSendBytes(std::span<const uint8_t>(first->message, (size_t)first->length));
}

// For replies made of nothing but our ids and the race id; build writes one into the buffer and
// returns its length. A null message sends without a console line.
void SendIdsDatagram(size_t (*build)(std::span<uint8_t>, NetIds, uint32_t), const char* message)
{
    uint8_t bytes[16];
    if (NetSendBytes(std::span(bytes).first(build(std::span<uint8_t>(bytes), NetOwnIds(), NetConnection.raceId))) && message)
        ConsolePrint(message);
}

void RacingStep()
{
    NetSendGateTime();
    NetSendState();
    // On the screens where the rider is still choosing, a changed description
    // waits until they are left.
    if (RiderDescriptionChanged && MenuScreen != MenuBikeSetupScreen && MenuScreen != MenuChooserScreen) {
        char text[465];
        RiderDescBuild(text, sizeof text);
        NetQueueReliable(NetMsgRiderDesc, text, strlen(text));
        // Cleared as soon as the text is queued, since ResendStep repeats it from there; left set,
        // it would queue another copy on every update.
        RiderDescriptionChanged = 0;
    }
}

void StateStep()
{
    NetConnectionState& c = NetConnection;
    // The racing state is sent on every update. The other states repeat their datagram only after
    // NetStateRepeatSeconds, until clientState changes.
    if (c.clientState != NetTypeState && GameClock < c.lastStateTime + NetStateRepeatSeconds)
        return;
    c.lastStateTime = GameClock;
    switch (c.clientState) {
    case NetTypeHello:
        SendHello();
        break;
    case NetTypeClientInfo:
        NetSendClientInfo();
        break;
    case NetTypeTrackAck:
        SendIdsDatagram(NetTrackAckBuild, "Sending track acknowledgment\n");
        break;
    case NetTypeBikeAck:
        NetSendBikeAck();
        break;
    case NetTypeRaceStartAck:
        SendIdsDatagram(NetRaceStartAckBuild, nullptr);
        break;
    case NetTypeState:
        RacingStep();
        break;
    case NetTypeRestart:
        SendIdsDatagram(NetRestartAckBuild, "Sending restart\n");
        break;
    case NetTypeDisconnect:
        NetDisconnectSend();
        break;
    default:
        break;
    }
}

template <typename Node> void FreeList(Node** list)
{
    for (Node* m = *list; m;) {
        // Read before the node is freed, as m->next is gone afterwards.
        Node* next = m->next;
        free(m);
        m = next;
    }
    *list = nullptr;
}

} // namespace

NetIds NetOwnIds() { return {(uint32_t)NetConnection.ownSlot, NetConnection.connectionId}; }

int NetSendBytes(std::span<const uint8_t> bytes)
{
    if (UdpSend(NetConnection.socket, bytes.data(), (int)bytes.size(), &NetConnection.serverAddress) >= 0)
        return 1;
    // A failed send prints only when UdpError holds a text; the caller learns of it from the 0
    // either way.
    if (UdpError)
        ConsolePrintf("sendto error (%.100s)", UdpError);
    return 0;
}

// Only tells the server: the socket stays open and the connection's state is kept, so this has to
// come before NetConnectionReset, which closes the socket. Returns 1 only when the datagram was
// sent.
int NetDisconnectSend()
{
    if (NetConnection.socket == -1)
        return 0;
    uint8_t bytes[16];
    if (!NetSendBytes(std::span(bytes).first(NetDisconnectBuild(bytes, NetOwnIds()))))
        return 0;
    ConsolePrint("Disconnecting\n");
    return 1;
}

void NetUpdate()
{
    NetConnectionState& c = NetConnection;
    if (!ConnectAddress)
        return;
    // A first update connects and then carries on with the steps below; a failed attempt ends it
    // here.
    if (c.socket == -1 && !Connect())
        return;
    // Runs the server's clock on by one tick per update between its datagrams. 0 means that no
    // clock has come yet, so it must not start counting.
    if (c.serverTick > 0)
        ++c.serverTick;
    NetOwnStateRecord();
    NetReceive();
    // Reading may have ended the connection, and the steps below need an open socket.
    if (c.socket == -1)
        return;
    SendFileStep();
    ResendStep();
    StateStep();
}

// Adds a message to the end of the send queue without sending it; ResendStep does that. Without a
// socket it is dropped after a console line, and no sequence number is used up.
void NetQueueReliable(uint8_t subType, const void* bytes, size_t n)
{
    NetConnectionState& c = NetConnection;
    if (c.socket == -1) {
        ConsolePrint("Not connected to server");
        return;
    }
    // The zeroed block matters: time 0 makes the message due at once when it reaches the head, and
    // a null next ends the list.
    auto* m = (ReliableMessage*)MustCalloc(1, sizeof(ReliableMessage));
    m->sequence = c.sendSequence++;
    m->length = (int32_t)NetReliableBuild(m->message, NetOwnIds(), m->sequence, subType,
                                          std::span((const uint8_t*)bytes, n));
    // Walks the links rather than the nodes, so an empty queue needs no case of its own. Adding at
    // the end keeps the queue in sequence order.
    ReliableMessage** end = &c.sendQueue;
    while (*end)
        end = &(*end)->next;
    *end = m;
}

// Closes the socket and puts the state back to what a new connection starts from. It sends nothing
// to the server.
void NetConnectionReset()
{
    NetConnectionState& c = NetConnection;
    if (c.socket != -1)
        UdpClose(c.socket);
    c.socket = -1;
    // Without this the next NetUpdate would find an address but no socket, and connect again.
    ConnectAddress = nullptr;
    c.clientState = 0;
    c.ownSlot = NetSlotNone;
    c.ownRacePlace = NetWarmUpPlace;
    c.connectionId = 0;
    c.raceId = 0;
    c.serverTickReceived = 0;
    c.serverTick = 0;
    c.firstServerTick = 0;
    // Both directions number from 0 again, so the queues of the old connection have to be emptied
    // below as well.
    c.sendSequence = 0;
    c.expectedSequence = 0;
    c.lastStateTime = 0.0;
    c.timeLimit = 0;
    c.extraLaps = 0;
    c.dropTick = 0;
    c.lastGateCount = 0;
    RiderDescriptionChanged = 0;
    c.noArcade = 0;
    c.offCourseBias = NetOffCourseBiasDefault;
    c.offCourseScale = NetOffCourseScaleDefault;
    FreeList(&c.sendQueue);
    FreeList(&c.outOfOrder);
    // A transfer belongs to its connection: nothing of it reaches the next.
    NetFileTransferEnd();
}

// Can be called with no transfer running, and twice in a row: the file is closed only when there
// is one, and the pointer is then cleared so that it is not closed again.
void NetFileTransferEnd()
{
    NetFileTransfer& t = NetConnection.transfer;
    t.ready = 0;
    if (t.file)
        DataFileClose(t.file);
    t.file = nullptr;
    t.closingText[0] = 0;
}
