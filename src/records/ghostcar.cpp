/*
 * Records the lap being driven and replays a stored one beside it. Both run on one step counter:
 * startLap sets it to zero, step advances it, and placeAt uses it as the index into the raced lap.
 */
#include "records/ghostcar.h"

#include "world/racepose.h"

void GhostCar::startLap(const GhostSample &first)
{
    recording.clear();
    recording.push_back(first);
    recordingTooLong = false;
    stepsIntoLap = 0;
}

void GhostCar::step(const GhostSample &sample)
{
    ++stepsIntoLap;
    // At the limit samples are no longer stored, but the counter above runs on, so the ghost keeps
    // moving.
    if (recording.size() < size_t(maxGhostSamples))
        recording.push_back(sample);
    else
        recordingTooLong = true;
}

std::shared_ptr<const GhostLap> GhostCar::recordedLap(int track, int lapMs) const
{
    // An overlong recording is refused whole, as its end is lost.
    if (recordingTooLong || recording.empty())
        return nullptr;
    auto recorded = std::make_shared<GhostLap>();
    recorded->track = track;
    recorded->lapMs = lapMs;
    recorded->samples = recording;
    return recorded;
}

void GhostCar::race(std::shared_ptr<const GhostLap> lap)
{
    this->lap = std::move(lap);
}

bool GhostCar::placeAt(double fraction, const WheelMount mounts[GhostSample::wheels], btTransform &chassis,
                       btTransform wheels[GhostSample::wheels]) const
{
    // On false the output transforms are left untouched.
    if (!lap || !shown || stepsIntoLap >= lap->samples.size())
        return false;
    const GhostSample &to = lap->samples[stepsIntoLap];
    // At step 5 with fraction 0.25 the ghost stands a quarter of the way from sample 4 to sample
    // 5. At step 0 both ends are sample 0, so it stands still.
    const GhostSample &from = lap->samples[stepsIntoLap > 0 ? stepsIntoLap - 1 : 0];
    const btScalar f = btScalar(fraction);
    const btTransform fromChassis = ghostChassis(from);
    const btTransform toChassis = ghostChassis(to);
    chassis = blendTransform(fromChassis, toChassis, f);
    for (int i = 0; i < GhostSample::wheels; ++i) {
        btScalar suspension, steering, spin;
        ghostWheelState(from, i, suspension, steering, spin);
        const btTransform fromWheel = ghostWheelPlace(fromChassis, mounts[i], suspension, steering, spin);
        ghostWheelState(to, i, suspension, steering, spin);
        const btTransform toWheel = ghostWheelPlace(toChassis, mounts[i], suspension, steering, spin);
        wheels[i] = blendTransform(fromWheel, toWheel, f);
    }
    return true;
}
