// The search for the Moon's northward equator crossing, the epoch of the
// month's elements.

#include <cmath>

#include "Ephemeris.h"
#include "MonthlyFit.h"

namespace app {

namespace {

constexpr long double NodeStepDivisor = 1.6L;  // the step is declination * SearchPeriod / 1.6

long double MoonDeclinationAt(astro::JulianDay t)
{
    EvaluateMoon(t);
    return ephemeris::Declination[ephemeris::Moon];
}

// The last step of every node search, from a declination within the tolerance.
astro::JulianDay NodeStep(astro::JulianDay t, long double delta)
{
    return t - delta * SearchPeriod / NodeStepDivisor;
}

// The last eight instants of the iteration. The iteration is a function of t
// alone, so an instant met again starts an exact cycle that never ends.
class RecentInstants {
public:
    bool Contains(astro::JulianDay t) const
    {
        for (int i = 0; i < count_; ++i)
            if (values_[i] == t) return true;
        return false;
    }
    void Add(astro::JulianDay t)
    {
        values_[next_] = t;
        next_ = (next_ + 1) % Size;
        if (count_ < Size) ++count_;
    }

private:
    static constexpr int Size = 8;
    astro::JulianDay values_[Size] = {};
    int count_ = 0;
    int next_ = 0;
};

// guard: the classic fixed-slope iteration has no way out. Near the lunar
// standstills the declination rises so steeply at the crossing that the step
// overshoots by more than a factor of two and the iteration cycles forever.
// Returns false where it stopped without meeting the tolerance: on an exact
// cycle, or after NodeRoundLimit rounds.
bool IterateNodeEpoch(astro::JulianDay& t, long double delta, long& rounds)
{
    RecentInstants recent;
    rounds = 0;
    while (std::fabs(delta) > NodeTolerance) {
        if (rounds == NodeRoundLimit) return false;
        recent.Add(t);
        delta = MoonDeclinationAt(t);
        t = NodeStep(t, delta);
        ++rounds;
        if (std::fabs(delta) > NodeTolerance && recent.Contains(t)) return false;
    }
    return true;
}

// The northward crossing next to `start`: whole days back from a declination
// >= 0 (forward from a negative one) to a sign change, then bisection with the
// declination negative at the early end and >= 0 at the late end, until the
// declination at the midpoint is within the tolerance. Ends with the
// iteration's own last step.
astro::JulianDay BisectNodeEpoch(astro::JulianDay start)
{
    astro::JulianDay early = start;
    astro::JulianDay late = start;
    if (MoonDeclinationAt(start) >= 0.0L) {
        do {
            late = early;
            early = early - 1.0L;
        } while (MoonDeclinationAt(early) >= 0.0L);
    } else {
        do {
            early = late;
            late = late + 1.0L;
        } while (MoonDeclinationAt(late) < 0.0L);
    }
    for (;;) {
        const astro::JulianDay middle = (early + late) / 2.0L;
        const long double delta = MoonDeclinationAt(middle);
        if (std::fabs(delta) <= NodeTolerance) return NodeStep(middle, delta);
        if (delta < 0.0L)
            early = middle;
        else
            late = middle;
    }
}

}  // namespace

NodeSearchResult SearchNodeEpoch(astro::JulianDay t0)
{
    astro::JulianDay t = t0;
    const long double delta = MoonDeclinationAt(t);
    // Start south of the equator: half a period back, into the northern half
    // of the previous cycle; delta keeps its value.
    // as-is: a start already within the tolerance south of the equator then
    // ends without a round at t0 - 13.25 days, which is no crossing (met once
    // in 1800-2200: 1 March 2082).
    if (delta < 0.0L) t = t - SearchPeriod / 2.0L;
    const astro::JulianDay start = t;

    NodeSearchResult result{};
    result.FallbackUsed = !IterateNodeEpoch(t, delta, result.Rounds);
    result.Epoch = result.FallbackUsed ? BisectNodeEpoch(start) : t;
    return result;
}

astro::JulianDay FindNodeEpoch(astro::JulianDay t0) { return SearchNodeEpoch(t0).Epoch; }

}  // namespace app
