#pragma once
// The epoch of the month's elements: the Moon's northward crossing of the
// equator, found by the fixed-slope iteration and, where it cannot converge,
// by bracketing and bisection (NodeEpoch.cpp).

#include "astro/Calendar.h"
#include "monthly/MonthlyFit.h"

namespace monthly {

inline constexpr long double NodeTolerance = 1e-05L;          // rad of declination, stop test of the node search

// Rounds after which the node iteration is given up as not converging.
inline constexpr long NodeRoundLimit = 20000;

// How the node search ended.
struct NodeSearchResult {
    astro::JulianDay Epoch;  // the northward equator crossing found
    long Rounds;             // evaluations of the fixed-slope iteration
    bool FallbackUsed;       // the iteration could not converge; bisection gave the epoch
};

// The Moon's northward crossing of the equator found from t0 by the
// fixed-slope iteration (normally the last crossing before t0, at most about
// 27.3 days earlier), with the round count. Where the iteration falls into an
// exact cycle or runs NodeRoundLimit rounds, the crossing it was heading for
// is bracketed by whole days from its starting instant and bisected.
NodeSearchResult SearchNodeEpoch(astro::JulianDay t0);

// The same from the Moon at t0 = atT0.Instant, already evaluated.
NodeSearchResult SearchNodeEpoch(const MoonPlace& atT0);

// The epoch of SearchNodeEpoch.
astro::JulianDay FindNodeEpoch(astro::JulianDay t0);

}  // namespace monthly
