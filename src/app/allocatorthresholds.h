#ifndef ALLOCATORTHRESHOLDS_H
#define ALLOCATORTHRESHOLDS_H

// The C library's allocator raises its thresholds after the largest block it has freed: once a
// race's screen-sized buffers had gone (8 MB at 1920 x 1080), it kept up to twice that free
// and resident at the top of each thread's arena for good, more the larger the screen, which
// no malloc_trim gives back. Fixed thresholds instead: blocks of 4 MB and more (a track's
// picture, the screen's buffers) are mapped on their own and unmapped as they are freed, and
// the free top of an arena beyond 1 MB goes back at once. Set once, before anything allocates
// much.
void fixAllocatorThresholds();

#endif
