// In-place heap sort. compare(a, b) > 0 means a sorts after b. Not stable:
// the order of equal elements follows the algorithm and callers rely on it.
#pragma once

void HeapSort(void* base, int count, int elementSize, int (*compare)(const void* a, const void* b));
