// Reliable messages from the server: acknowledged, processed in sequence
// order, and held when they arrive early.
#include "bike/net_connection.h"
#include "common/console.h"
#include "common/memory.h"
#include "net/net_client.h"
#include "net/net_handlers.h"
#include "net/net_receive.h"

#include <cstdlib>
#include <cstring>

namespace {

// A server NetReliable: type, sequence, the sub-type, then its payload.
constexpr size_t SubTypeAt = 5;
constexpr size_t PayloadAt = 6;

void AckSend(uint32_t sequence)
{
    uint8_t bytes[16];
    NetSendBytes(std::span(bytes).first(NetAckBuild(bytes, NetOwnIds(), sequence)));
}

// message: the whole NetReliable, a terminator after its last byte.
void Process(const uint8_t* message, size_t length)
{
    const char* text = (const char*)message + PayloadAt;
    switch (message[SubTypeAt]) {
    case NetMsgChat:
        ConsolePrint(text);
        break;
    case NetMsgGateTimes:
        NetGateTimesApply(message + SubTypeAt, length - SubTypeAt);
        break;
    case NetMsgCommand:
        NetServerCommand(text);
        break;
    default:
        break;
    }
}

// Early: kept until the messages before it came, once per number, in
// ascending order.
void Hold(uint32_t sequence, std::span<const uint8_t> datagram)
{
    NetHeldMessage** at = &NetConnection.outOfOrder;
    while (*at && (*at)->sequence < sequence)
        at = &(*at)->next;
    if (*at && (*at)->sequence == sequence)
        return;
    auto* m = (NetHeldMessage*)MustMalloc(sizeof(NetHeldMessage) + datagram.size() + 1);
    m->sequence = sequence;
    m->length = (int32_t)datagram.size();
    m->message = (uint8_t*)(m + 1);
    memcpy(m->message, datagram.data(), datagram.size());
    m->message[datagram.size()] = 0;
    m->next = *at;
    *at = m;
}

} // namespace

void NetReliableHandle(const NetServerDatagram& d, std::span<const uint8_t> datagram)
{
    NetConnectionState& c = NetConnection;
    uint32_t sequence = d.sequence;
    bool repeat = sequence < c.expectedSequence;
    // Acknowledged and dropped, a number far ahead would stall the
    // sequence for good; unanswered, the server sends it again.
    if (!repeat && sequence - c.expectedSequence > NetHoldWindow)
        return;
    AckSend(sequence);
    if (repeat)
        return;
    if (sequence != c.expectedSequence) {
        Hold(sequence, datagram);
        return;
    }
    ++c.expectedSequence;
    Process(datagram.data(), datagram.size());
    while (c.outOfOrder && c.outOfOrder->sequence <= c.expectedSequence) {
        NetHeldMessage* m = c.outOfOrder;
        c.outOfOrder = m->next;
        if (m->sequence == c.expectedSequence) {
            ++c.expectedSequence;
            Process(m->message, (size_t)m->length);
        }
        free(m);
    }
}

void NetAckHandle(uint32_t sequence)
{
    ReliableMessage* first = NetConnection.sendQueue;
    if (!first || first->sequence != sequence)
        return;
    NetConnection.sendQueue = first->next;
    free(first);
}
