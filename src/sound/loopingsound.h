#ifndef LOOPINGSOUND_H
#define LOOPINGSOUND_H

#include "sound/gsttypes.h"

#include <initializer_list>
#include <memory>
#include <vector>

class PassLooper;

// One element of a looping sound: the plug-in that makes it, its name in the pipeline, and
// whether a missing plug-in is said ("One element could not be created") or only leaves the
// sound silent.
struct SoundElement
{
    const char *factory;
    const char *name;
    bool missingSaid;
};

// One MP3 file looping without end through its own pipeline, "pipeline": the elements made
// from their factories and linked in one row, the first reading the file, the last playing
// it; each next pass sought by a looper on a thread of its own, the bus watched for errors,
// the first error of each start printed ("Error: " and GStreamer's text). It is built
// stopped, and stopped and released, looper, watch, bus and every element, when it goes.
//
// The watch is a plain C function with no data of ours: it finds the sound through its
// owner's file-scope pointer, which the owner clears as it goes, so a message still on its
// way then reaches nothing.
class LoopingSound
{
public:
    using Watch = int (*)(GstBus *bus, GstMessage *message, void *data);

    // A sound that says a missing element says a missing pipeline too.
    LoopingSound(const char *location, std::initializer_list<SoundElement> row, Watch watch);
    ~LoopingSound();

    LoopingSound(const LoopingSound &) = delete;
    LoopingSound &operator=(const LoopingSound &) = delete;

    // Stopped, from the start of the file; paused, on from where it stopped. Either way the
    // next error is printed again.
    void play();
    void pause();
    // Stopped at once: the sink lets go of the audio device.
    void stop();
    // What the watch hands over: the message and every one waiting behind it.
    void takeMessages(GstBus *bus, GstMessage *message);

    GstElement *pipeline() const { return pipelineElement; }
    GstBus *bus() const { return pipelineBus; }
    // The row's elements in the order the samples pass them; null where a plug-in is missing.
    GstElement *element(int place) const { return row[place]; }

private:
    GstElement *pipelineElement = nullptr;
    std::vector<GstElement *> row;
    GstBus *pipelineBus = nullptr;
    unsigned watchSource = 0;  // the bus watch's source, removed with the pipeline
    std::unique_ptr<PassLooper> looper;  // joined once the pipeline is stopped
    bool errorShown = false;  // this start's failure has been printed
};

#endif
