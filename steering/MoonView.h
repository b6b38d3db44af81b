#pragma once
// The Moon of ELP 2000-82B as a station sees it, for a clock that runs on:
// the theory is summed at the nodes of a few days around the instant asked
// for (tracking::ElpMoonNodes, about 0.1 s), which serve every instant of
// those days (a few microseconds each); the nodes are summed again when the
// clock leaves them. Geometric: refraction is the caller's.

#include <memory>

#include "tracking/MoonInterpolation.h"
#include "tracking/Station.h"

namespace steering {

class MoonView {
public:
    // The Moon at a UTC instant (position and velocity, km, km/s, TEME).
    // Throws std::out_of_range beyond the years ELP is summed for here.
    tracking::MoonState StateAt(double utcJulianDay);

    // What `station` sees of it at that instant.
    tracking::TopocentricView From(const tracking::Station& station, const tracking::MoonState& moon) const;

private:
    std::unique_ptr<tracking::ElpMoonNodes> Nodes_;
    double From_ = 0.0, To_ = 0.0;  // UTC window the nodes serve
};

}  // namespace steering
