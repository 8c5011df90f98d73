#ifndef SOUNDPIPELINE_H
#define SOUNDPIPELINE_H

// How a looping sound plays: as a looping segment whose end a thread of its own turns into
// the next pass (see PassLooper), its watch printing errors; and how the engine's speed
// element follows the truck.
//
// A rewind after end of stream would leave the sink with nothing to play while the watch
// runs, the flush empties what it holds and the stream starts anew: 20-90 ms of silence at
// every loop. A segment's end is posted while the sink still plays its last samples, and
// the next pass, sought without a flush, follows them without a gap.
#include "sound/enginerate.h"

#include <gst/gst.h>

// Plays the sound: stopped, from the start of the file as a looping segment; paused, on
// from where it stopped. A null pipeline does nothing.
void playLooping(GstElement *pipeline);

// The next pass, from the start of the file without a flush, sought through `feed`, the pad
// linked to the sink: the new pass queues up behind the samples of the last one still in the
// sink, so the join has no silence. It reaches the elements as a seek on the pipeline does,
// from the sink upstream, but takes no state lock, so it may be sent from any thread but a
// streaming one while another changes the pipeline's state. Whether an element took it.
bool seekNextPass(GstPad *feed);

// A jump within the loop: the file from position to its end as the looping segment. The
// flush drops what the sink still holds.
void playLoopFrom(GstElement *pipeline, GstClockTime position);

// For an element that starts the running time of every segment at zero, as the speed
// element does (it makes its own segment from the one it gets, without the base): past it,
// each pass goes on from where the last one ended, or the sink would drop every pass after
// the first as late. The element's source pad keeps what this adds and releases it with
// itself.
void carryRunningTimeAcrossPasses(GstElement *element);

// A looping sound's bus watch: the message it was given and then every message already
// waiting on the bus. Segment-done only counts as the sound gone round: the next pass is
// sought off the GUI thread (see PassLooper). An end of stream, from a sound that started
// before it could set its segment, rewinds it into one. An error prints "Error: " and GStreamer's
// text. A null pipeline (its owner is gone) does nothing.
//
// The bus hands its watch one message per pass of the main loop, so where each pass draws a
// slow frame an error would otherwise wait behind a queue of state and tag messages.
//
// One failure to play reaches the bus as several errors: a missing file gives filesrc's
// "Resource not found.", then its base class's fallback error, and both again when the
// parser retries in push mode after pull mode. The player is told the first; errorShown
// keeps that until the sound is started again (its owner clears it) or goes round.
void loopOrReportWaiting(GstBus *bus, GstElement *pipeline, GstMessage *message, bool *errorShown);

// Sets a speed element's playback rate between two of its buffers. The element sizes each
// buffer's output by the rate it has when the buffer comes and reads the rate again for
// every sample it writes, on the streaming thread: a rate changed meanwhile from the GUI
// thread has it write past that output's end, which corrupts the heap. It works on a buffer
// with its sink pad's stream lock held. Waiting for that lock would hold the GUI thread for
// as long as the sink takes the buffer (tens of milliseconds while it waits for room, for
// ever while it holds a paused pipeline's first buffer), so the rate is set at once only
// when the lock is free; otherwise it is left for the streaming thread, which sets it
// before its next buffer.
void setPlaybackRate(GstElement *speed, float rate);

// The rate last asked of setPlaybackRate for this element (the element's own property
// until then): what the element plays from its next buffer on.
float requestedPlaybackRate(GstElement *speed);

// The range of a float property as the element declares it; the default range where the
// element has no such property.
RateRange floatPropertyRange(GstElement *element, const char *property);

#endif
