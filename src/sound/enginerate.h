#ifndef ENGINERATE_H
#define ENGINERATE_H

#include <algorithm>
#include <cmath>

// The rates the speed element takes: its "speed" property's range.
struct RateRange
{
    double lowest = 0.1;
    double highest = 40.0;
};

// The playback rate for the truck's speed along its heading: 0.7, a low idle, standing
// still, 2.0 at 100 km/h, forwards or backwards alike, as an engine revs the same in
// reverse. Kept inside the element's range: a rate outside it the element refuses with a
// GLib warning and keeps the last one.
inline double engineRate(double speedKmHour, RateRange range = RateRange())
{
    return std::clamp(0.7 + std::fabs(speedKmHour) * 0.013, range.lowest, range.highest);
}

#endif
