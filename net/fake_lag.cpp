// The fake lag and loss queue: incoming datagrams held back or dropped to
// imitate a bad network.
#include "net/fake_lag.h"

#include "common/program_values.h"
#include "game/run_options.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// A loss percent drops a datagram when a 15-bit draw is below it × 327.
constexpr int FakeLossPerPercent = 327;

struct FakeLagRecord {
    double arrival;  // GameClock when it was read
    uint8_t data[FakeLagRecordBytes];
    int length;
    UdpAddress sender;
};

// A ring: the oldest record at first, count of them held.
struct FakeLagQueueState {
    FakeLagRecord records[FakeLagRecords];
    int first;
    int count;
};
FakeLagQueueState FakeLagQueue;

FakeLagRecord& RecordAt(int i) { return FakeLagQueue.records[(FakeLagQueue.first + i) % FakeLagRecords]; }

} // namespace

int FakeLagActive() { return RunOptions.fakeLag > 0.0f || RunOptions.fakeLoss > 0; }

int FakeLagFill(int socket, int reads)
{
    int used = 0;
    while (FakeLagQueue.count < FakeLagRecords && used < reads) {
        FakeLagRecord& next = RecordAt(FakeLagQueue.count);
        int n = UdpReceive(socket, next.data, (int)sizeof next.data, &next.sender);
        if (n < 0)
            break;
        ++used;
        if ((rand() & 0x7fff) < RunOptions.fakeLoss * FakeLossPerPercent)
            continue;  // lost: the record is used again
        next.arrival = GameClock;
        next.length = n;
        ++FakeLagQueue.count;
    }
    return used;
}

int FakeLagTake(uint8_t* out, size_t room, UdpAddress* from)
{
    if (FakeLagQueue.count == 0)
        return -1;
    FakeLagRecord& oldest = RecordAt(0);
    if (oldest.arrival + (double)RunOptions.fakeLag >= GameClock)
        return -1;
    size_t n = std::min((size_t)oldest.length, room);
    memcpy(out, oldest.data, n);
    *from = oldest.sender;
    FakeLagQueue.first = (FakeLagQueue.first + 1) % FakeLagRecords;
    --FakeLagQueue.count;
    return (int)n;
}

int FakeLagCount() { return FakeLagQueue.count; }

void FakeLagClear() { FakeLagQueue.first = FakeLagQueue.count = 0; }
