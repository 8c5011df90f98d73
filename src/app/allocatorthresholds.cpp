/*
 * Pins two malloc thresholds, which also stops glibc adjusting them itself.
 */
#include "app/allocatorthresholds.h"

#include <malloc.h>

void fixAllocatorThresholds()
{
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
}
