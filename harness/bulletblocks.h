#pragma once

// Every allocation Bullet makes goes through here once this header is in a test, so the test
// can see that what it built was given back to the last block.
#include <LinearMath/btAlignedAllocator.h>

#include <cstdlib>

namespace {

long liveBulletBlocks = 0;

void *countedBulletAlloc(size_t size)
{
    ++liveBulletBlocks;
    return std::malloc(size);
}

void countedBulletFree(void *block)
{
    if (block)
        --liveBulletBlocks;
    std::free(block);
}

const bool bulletBlocksCounted = (btAlignedAllocSetCustom(countedBulletAlloc, countedBulletFree), true);

} // namespace
