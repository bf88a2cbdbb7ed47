// --fake-lag and --fake-loss: incoming datagrams held for a while, or
// dropped, to imitate a bad network. The queue is the program's one and
// outlives a connection.
#pragma once

#include "common/udp.h"

#include <cstddef>
#include <cstdint>

constexpr int FakeLagRecords = 1024;
constexpr size_t FakeLagRecordBytes = 1024;

// 1 when either is set: then every datagram goes through the queue.
int FakeLagActive();
// Reads waiting datagrams into the free records, stamped with GameClock,
// dropping a share of them by the loss percent, until the queue is full,
// the socket is empty or reads datagrams were read. Returns the reads used.
int FakeLagFill(int socket, int reads);
// The oldest record once more than the lag has passed since it was read:
// at most room bytes of it into out and its sender; its length, or -1.
int FakeLagTake(uint8_t* out, size_t room, UdpAddress* from);
// Records held.
int FakeLagCount();
void FakeLagClear();
