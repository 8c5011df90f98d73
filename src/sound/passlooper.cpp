#include "sound/passlooper.h"

#include "sound/soundpipeline.h"

#include <gst/gst.h>

#include <condition_variable>
#include <mutex>

// The plain hand-over between the bus's sync handler and the looper's thread.
struct PassLooper::HandOver
{
    std::mutex lock;
    std::condition_variable wake;
    bool passEnded = false;  // a pass ended and the next one is not sought yet
    bool ending = false;  // the looper goes: its thread returns
};

namespace {

// On the posting thread. It only raises the flag: seeking here, on the streaming thread, would
// run into the state change the GUI thread may be making at that moment.
GstBusSyncReply notePassEnd(GstBus *, GstMessage *message, gpointer data)
{
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_SEGMENT_DONE) {
        PassLooper::HandOver &handOver = **static_cast<std::shared_ptr<PassLooper::HandOver> *>(data);
        {
            std::lock_guard<std::mutex> guard(handOver.lock);
            handOver.passEnded = true;
        }
        handOver.wake.notify_one();
    }
    // The owner's watch still gets every message, errors included.
    return GST_BUS_PASS;
}

// The bus releases its share of the hand-over with the handler, after any call in progress.
void releaseShare(gpointer data)
{
    delete static_cast<std::shared_ptr<PassLooper::HandOver> *>(data);
}

} // namespace

PassLooper::PassLooper(GstBus *watched, GstPad *feedPad)
    : bus(watched), feed(feedPad ? GST_PAD(gst_object_ref(feedPad)) : nullptr), handOver(std::make_shared<HandOver>())
{
    if (!bus || !feed)
        return;
    gst_bus_set_sync_handler(bus, notePassEnd, new std::shared_ptr<HandOver>(handOver), releaseShare);
    thread = std::thread([pad = feed, shared = handOver] {
        std::unique_lock<std::mutex> guard(shared->lock);
        for (;;) {
            shared->wake.wait(guard, [&] { return shared->passEnded || shared->ending; });
            if (shared->ending)
                return;
            shared->passEnded = false;
            guard.unlock();
            seekNextPass(pad);
            guard.lock();
        }
    });
}

PassLooper::~PassLooper()
{
    if (thread.joinable()) {
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        {
            std::lock_guard<std::mutex> guard(handOver->lock);
            handOver->ending = true;
        }
        handOver->wake.notify_one();
        thread.join();
    }
    if (feed)
        gst_object_unref(feed);
}

void PassLooper::forgetPassEnd()
{
    std::lock_guard<std::mutex> guard(handOver->lock);
    handOver->passEnded = false;
}
