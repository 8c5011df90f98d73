#ifndef PASSLOOPER_H
#define PASSLOOPER_H

// The loop point of a looping sound, taken off the GUI thread: a race's frame, or anything
// else that holds the event loop, would otherwise hold the next pass back while the sink runs
// dry, and the loop would fall silent.
//
// Which thread touches what: the bus's sync handler runs on whichever thread posts a message
// (the parser's streaming thread for the end of a pass) and only raises the ready flag; this
// object's one thread waits for the flag and seeks the next pass through `feed`, the pad that
// feeds the sink; the owner's thread (the GUI's) builds it, clears a flag left from before a
// stop, and destroys it.
//
// The seek goes to the pad, not to the pipeline: a seek on the pipeline holds the pipeline's
// state lock while it waits for the streaming thread, and the streaming thread may be waiting
// in a paused sink for a state change that the GUI thread cannot make without that lock.
#include "sound/gsttypes.h"

#include <memory>
#include <thread>

class PassLooper
{
public:
    // Watches `bus` for the end of each pass. A null `feed` (a row cut short before its sink)
    // leaves the sound without a next pass.
    PassLooper(GstBus *bus, GstPad *feed);
    // The sync handler goes first, then the thread is joined. Its owner stops the pipeline
    // before: a seek still on its way then meets stopped pads and is refused.
    ~PassLooper();

    PassLooper(const PassLooper &) = delete;
    PassLooper &operator=(const PassLooper &) = delete;

    // Forgets an end of a pass seen before the sound was stopped, so that it does not cut the
    // first pass of the next start short.
    void forgetPassEnd();

    struct HandOver;

private:
    GstBus *bus = nullptr;
    GstPad *feed = nullptr;  // our reference, released after the thread is joined
    std::shared_ptr<HandOver> handOver;  // shared with the bus's sync handler
    std::thread thread;  // last: it starts once everything above exists
};

#endif
