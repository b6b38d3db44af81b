// The search for the Moon's northward equator crossing, the epoch of the
// month's elements.

#include <cmath>
#include <unordered_set>

#include "monthly/NodeEpoch.h"

#include "ephemeris/Ephemeris.h"

namespace monthly {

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

// guard: the classic fixed-slope iteration has no way out. Near the lunar
// standstills the declination rises so steeply at the crossing that the step
// overshoots by more than a factor of two and the iteration cycles forever.
// The iteration is a function of t alone, so an instant met again starts an
// exact cycle that never ends. Every instant is remembered: the cycles met
// run over up to 16 instants (years around -6200), and a shorter memory
// would leave them to the round limit.
// Returns false where it stopped without meeting the tolerance: on an exact
// cycle, or after NodeRoundLimit rounds. With mustStep the first round runs
// whatever delta says. With deltaAtT, delta is already the declination at t
// (the start was not moved), and the first round takes it instead of
// evaluating the Moon at t a second time. firstDelta: the declination at the
// instant of the first round, for the fallback's bracket.
bool IterateNodeEpoch(astro::JulianDay& t, long double delta, bool mustStep, bool deltaAtT, long& rounds,
                      long double& firstDelta)
{
    std::unordered_set<astro::JulianDay> visited;
    rounds = 0;
    firstDelta = delta;
    while (mustStep || std::fabs(delta) > NodeTolerance) {
        mustStep = false;
        if (rounds == NodeRoundLimit) return false;
        visited.insert(t);
        if (rounds != 0 || !deltaAtT) delta = MoonDeclinationAt(t);
        if (rounds == 0) firstDelta = delta;
        t = NodeStep(t, delta);
        ++rounds;
        if (std::fabs(delta) > NodeTolerance && visited.count(t) != 0) return false;
    }
    return true;
}

// The northward crossing next to `start`: whole days back from a declination
// >= 0 (forward from a negative one) to a sign change, then bisection with the
// declination negative at the early end and >= 0 at the late end, until the
// declination at the midpoint is within the tolerance. Ends with the
// iteration's own last step. startDelta: the declination at start, which the
// iteration's first round found.
astro::JulianDay BisectNodeEpoch(astro::JulianDay start, long double startDelta)
{
    astro::JulianDay early = start;
    astro::JulianDay late = start;
    if (startDelta >= 0.0L) {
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
        // guard: a bracket that cannot be halved any further ends the search too.
        if (std::fabs(delta) <= NodeTolerance || middle == early || middle == late) return NodeStep(middle, delta);
        if (delta < 0.0L)
            early = middle;
        else
            late = middle;
    }
}

}  // namespace

NodeSearchResult SearchNodeEpoch(astro::JulianDay t0) { return SearchNodeEpoch(MoonPlaceAt(t0)); }

NodeSearchResult SearchNodeEpoch(const MoonPlace& atT0)
{
    astro::JulianDay t = atT0.Instant;
    const long double delta = atT0.Declination;
    // Start south of the equator: half a period back, into the northern half
    // of the previous cycle; delta keeps its value.
    const bool jumped = delta < 0.0L;
    if (jumped) t = t - SearchPeriod / 2.0L;
    const astro::JulianDay start = t;
    // guard: a start south of the equator but already within the tolerance
    // would end the classic search at once at t0 - 13.25 days, which is no
    // crossing (1 March 2082). After the jump the iteration takes at least one
    // round from the new instant; every other start is unchanged.
    const bool mustStep = jumped && std::fabs(delta) <= NodeTolerance;

    NodeSearchResult result{};
    long double startDelta = 0.0L;
    result.FallbackUsed = !IterateNodeEpoch(t, delta, mustStep, !jumped, result.Rounds, startDelta);
    // The fallback comes only after at least one round, which evaluated start.
    result.Epoch = result.FallbackUsed ? BisectNodeEpoch(start, startDelta) : t;
    return result;
}

astro::JulianDay FindNodeEpoch(astro::JulianDay t0) { return SearchNodeEpoch(t0).Epoch; }

}  // namespace monthly
