#include "world/trackgates.h"

#include "world/trackinfo.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

// The centre line densely enough that a gate sits within a few centimetres of its place.
constexpr double lineSpacing = 0.5;

const trackdesign::Design *designNamed(const QString &objPath)
{
    const QString name = QFileInfo(objPath).completeBaseName();
    for (int track = 1; track <= 3; ++track)
        if (name == QLatin1String(trackdesign::design(track).name))
            return &trackdesign::design(track);
    return nullptr;
}

} // namespace

TrackGates gatesAlongRoad(const trackdesign::Design &design, const TrackInfo &track)
{
    const std::vector<trackdesign::Waypoint> line = trackdesign::centreLine(design, lineSpacing);
    const std::size_t n = line.size();
    std::vector<double> distance(n + 1, 0.0);  // along the road from the start to each point
    for (std::size_t i = 0; i < n; ++i) {
        const trackdesign::Waypoint &a = line[i], &b = line[(i + 1) % n];
        distance[i + 1] = distance[i] + std::hypot(b.x - a.x, b.z - a.z);
    }
    const double length = distance[n];
    auto at = [&](double s) {
        const auto next = std::upper_bound(distance.begin(), distance.end(), s);
        const std::size_t i = std::size_t(std::max<long>(0, long(next - distance.begin()) - 1)) % n;
        const trackdesign::Waypoint &a = line[i], &b = line[(i + 1) % n];
        const double f = std::clamp((s - distance[i]) / std::max(1e-9, distance[i + 1] - distance[i]), 0.0, 1.0);
        const double ground = a.ground + f * (b.ground - a.ground);
        return LapGate{btVector3(float(a.x + f * (b.x - a.x)), float(ground + 1.5), float(a.z + f * (b.z - a.z))),
                       float(design.roadWidth)};
    };

    const trackdesign::RoadProbe check = trackdesign::nearestOnRoad(line, track.checkpoint.x(), track.checkpoint.z());
    const std::size_t i = std::size_t(check.along) % n;
    const double toCheckpoint = distance[i] + (check.along - double(i)) * (distance[i + 1] - distance[i]);
    const double fromCheckpoint = length - toCheckpoint;

    TrackGates gates;
    gates.finish = {track.startPosition, track.gateRadius};
    const int before = std::max(1, int(std::lround(toCheckpoint / gateSpacing)));
    for (int k = 1; k < before; ++k)
        gates.along.push_back(at(toCheckpoint * k / before));
    gates.along.push_back({track.checkpoint, track.gateRadius});
    const int after = std::max(1, int(std::lround(fromCheckpoint / gateSpacing)));
    for (int k = 1; k < after; ++k)
        gates.along.push_back(at(toCheckpoint + fromCheckpoint * k / after));
    return gates;
}

TrackGates trackGates(const TrackInfo &track)
{
    if (const trackdesign::Design *design = designNamed(track.objPath))
        return gatesAlongRoad(*design, track);
    TrackGates gates;
    gates.along.push_back({track.checkpoint, track.gateRadius});
    gates.finish = {track.startPosition, track.gateRadius};
    return gates;
}
