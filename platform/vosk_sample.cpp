// Shared sample blocks.
#include "platform/vosk_sample.h"

#include <cstdlib>
#include <cstring>

// Keeps sample bytes in reference-counted blocks and writes into them as into a ring. A block
// starts with one reference and is freed when the last is released; the count is a plain integer,
// so threads that share a block must serialise.
VoskSample* VoskSampleCreate(int64_t length)
{
    if (length < 1 || length > VoskSampleMaxLength)
        return nullptr;
    auto* sample = static_cast<VoskSample*>(malloc(sizeof(VoskSample) + (size_t)length + 3));
    if (!sample)
        return nullptr;
    sample->references = 1;
    sample->length = (int32_t)length;
    // 0x80 is the middle of unsigned 8-bit sound, so the spare bytes are silent.
    memset(VoskSampleBytes(sample) + length, 0x80, 3);
    return sample;
}

void VoskSampleRetain(VoskSample* sample) { ++sample->references; }

void VoskSampleRelease(VoskSample* sample)
{
    if (sample && --sample->references <= 0)
        free(sample);
}

int VoskSampleWrite(VoskSample* sample, int count, const uint8_t* bytes, int position)
{
    if (count < 0 || (count > 0 && !bytes))
        return 0;
    if (count == 0)
        return 1;
    int64_t length = sample->length;
    int64_t start = position;
    // With length 10, count 25 and position 3, 15 bytes are skipped and start becomes 18, then 8.
    if (count > length) {
        bytes += count - length;
        start += count - length;
        count = (int)length;
    }
    start %= length;
    // The remainder keeps the sign: -3 of 10 becomes 7.
    if (start < 0)
        start += length;
    uint8_t* samples = VoskSampleBytes(sample);
    int64_t first = count < length - start ? count : length - start;
    memcpy(samples + start, bytes, (size_t)first);
    memcpy(samples, bytes + first, (size_t)(count - first));
    return 1;
}
