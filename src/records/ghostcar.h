#pragma once

#include "records/ghostlap.h"

#include <LinearMath/btTransform.h>

#include <memory>
#include <vector>

// The ghost truck: it records the player's lap step by step, and drives the record's lap
// alongside, one recorded step for each step of the world since the player's lap began, so
// it stands where the record's truck stood at the same moment of its lap. It is only drawn:
// it has no body in the world, no sound, and touches nothing.
class GhostCar
{
public:
    // A lap begins at this step (the race's start, or the step that crossed the start gate):
    // the recording starts again from it, and the ghost from the first step of its lap.
    void startLap(const GhostSample &first);
    // One more step of the lap.
    void step(const GhostSample &sample);
    // The last step recorded, which the next one follows (none before the first lap).
    const GhostSample *lastRecorded() const { return recording.empty() ? nullptr : &recording.back(); }
    // The lap recorded since it began, up to this step; none when it is too long to keep.
    std::shared_ptr<const GhostLap> recordedLap(int track, int lapMs) const;

    // The lap to race against from now on (none: no ghost).
    void race(std::shared_ptr<const GhostLap> lap);
    bool hasLap() const { return lap != nullptr; }
    void toggleShown() { shown = !shown; }
    bool isShown() const { return shown; }

    // Where the ghost is drawn at this fraction of the way from the last step to the next,
    // blended as the player's truck is: false when there is nothing to draw (no ghost, hidden,
    // or its lap is over).
    bool placeAt(double fraction, const WheelMount mounts[GhostSample::wheels], btTransform &chassis,
                 btTransform wheels[GhostSample::wheels]) const;

private:
    std::vector<GhostSample> recording;
    bool recordingTooLong = false;
    std::shared_ptr<const GhostLap> lap;
    size_t stepsIntoLap = 0;
    bool shown = true;
};
