// The heap sort over an array of fixed-size elements.
#include "common/heap_sort.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

struct HeapSortArray {
    unsigned char* base;
    size_t size;
    int (*compare)(const void*, const void*);

    unsigned char* At(int i) const { return base + (size_t)i * size; }
    // Eight bytes at a time, then the tail byte by byte: the same bytes
    // land where a byte by byte swap puts them.
    void Swap(int i, int j) const
    {
        unsigned char* a = At(i);
        unsigned char* b = At(j);
        size_t k = 0;
        for (; k + 8 <= size; k += 8) {
            uint64_t x, y;
            memcpy(&x, a + k, 8);
            memcpy(&y, b + k, 8);
            memcpy(a + k, &y, 8);
            memcpy(b + k, &x, 8);
        }
        for (; k < size; ++k) {
            unsigned char t = a[k];
            a[k] = b[k];
            b[k] = t;
        }
    }
};

void HeapSortSiftDown(const HeapSortArray& a, int p, int n)
{
    int c = 2 * p + 1;
    while (c < n) {
        if (c + 1 < n && a.compare(a.At(c + 1), a.At(c)) > 0)
            c = c + 1;
        if (a.compare(a.At(c), a.At(p)) <= 0)
            return;
        a.Swap(c, p);
        p = c;
        c = 2 * c + 1;
    }
}

} // namespace

void HeapSort(void* base, int count, int elementSize, int (*compare)(const void*, const void*))
{
    if (count <= 0)
        return;
    HeapSortArray a{(unsigned char*)base, (size_t)elementSize, compare};
    for (int p = count / 2 - 1; p >= 0; --p)
        HeapSortSiftDown(a, p, count);
    for (int n = count; n > 0;) {
        --n;
        a.Swap(0, n);
        HeapSortSiftDown(a, 0, n);
    }
}
