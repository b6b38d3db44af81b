/*
 * Supplies Moon positions and velocities from one of two theories through one class. The
 * constructor either builds the ELP nodes or only checks the windows, and each later call branches
 * on Theory_. Nodes_ is filled for ELP alone, so just the ELP branches may dereference it. Sample
 * yields positions, and States then adds velocities to such a list, while StateAt and VelocityAt
 * serve single instants. For the series, States differentiates the samples themselves where their
 * spacing allows it and evaluates the Moon again only where it does not.
 */
#include "tracking/MoonTruthSource.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/Units.h"
#include "tracking/TimeScales.h"

namespace tracking {

namespace {

using core::MinutesPerDay;
using core::SecondsPerDay;

// Half the interval of the series' central difference.
constexpr double VelocityHalfStepDays = 10.0 / MinutesPerDay;

}  // namespace

const char* MoonTheoryKeyword(MoonTheory theory) { return theory == MoonTheory::Elp ? "elp" : "series"; }

const char* MoonTheoryTitle(MoonTheory theory) { return theory == MoonTheory::Elp ? "ELP 2000-82B" : "lunar series"; }

// The inverse of MoonTheoryKeyword, so the two must keep the same words. The comparison is
// case-sensitive: "ELP" gives nullopt.
std::optional<MoonTheory> ParseMoonTheory(std::string_view text)
{
    if (text == "series") return MoonTheory::Series;
    if (text == "elp") return MoonTheory::Elp;
    return std::nullopt;
}

MoonTruthSource::MoonTruthSource(MoonTheory theory, const std::vector<UtcWindow>& windows, unsigned threads,
                                 NodeSums when)
    : Theory_(theory)
{
    // ELP windows are passed on unchecked here, and the early return leaves the checks below to
    // the series, for which Nodes_ stays null.
    if (theory == MoonTheory::Elp) {
        Nodes_ = std::make_shared<const ElpMoonNodes>(windows, threads, when);
        return;
    }
    for (const UtcWindow& window : windows) {
        if (!std::isfinite(window.From) || !std::isfinite(window.To) || !(window.From <= window.To))
            throw std::invalid_argument("Moon truth: the window must run forward between finite Julian Days");
        // Written as a negated comparison so that a NaN step, which fails every comparison, is
        // refused too.
        if (!(window.StepMinutes >= 0.0))
            throw std::invalid_argument("Moon truth: the step must be a positive number of minutes");
    }
}


std::vector<MoonSample> MoonTruthSource::Sample(double fromUtcJulianDay, double toUtcJulianDay,
                                                double stepMinutes) const
{
    if (Theory_ == MoonTheory::Series) return SampleMoon(fromUtcJulianDay, toUtcJulianDay, stepMinutes);
    const std::vector<double> instants = SampleInstants(fromUtcJulianDay, toUtcJulianDay, stepMinutes);
    // The whole span is announced before the loop asks for single instants. With
    // NodeSums::OnFirstUse the sums may still be outstanding at this point.
    Nodes_->Prepare(fromUtcJulianDay, toUtcJulianDay);
    std::vector<MoonSample> samples(instants.size());
    for (std::size_t i = 0; i < instants.size(); ++i) {
        const MoonState state = Nodes_->At(instants[i]);
        samples[i].UtcJulianDay = state.UtcJulianDay;
        // Only the position is kept. The velocity At also delivers is fetched again by States when
        // it is wanted.
        for (int c = 0; c < 3; ++c) samples[i].Position[c] = state.Position[c];
    }
    return samples;
}

MoonState MoonTruthSource::StateAt(double utcJulianDay) const
{
    if (Theory_ == MoonTheory::Elp) return Nodes_->At(utcJulianDay);
    const MoonSample at = MoonInTeme(utcJulianDay);
    MoonState state;
    state.UtcJulianDay = utcJulianDay;
    for (int c = 0; c < 3; ++c) state.Position[c] = at.Position[c];
    // For the series this adds two evaluations of the Moon to the one above.
    VelocityAt(utcJulianDay, state.Velocity);
    return state;
}

void MoonTruthSource::VelocityAt(double utcJulianDay, double velocity[3]) const
{
    if (Theory_ == MoonTheory::Elp) {
        const MoonState state = Nodes_->At(utcJulianDay);
        for (int c = 0; c < 3; ++c) velocity[c] = state.Velocity[c];
        return;
    }
    const MoonSample before = MoonInTeme(utcJulianDay - VelocityHalfStepDays);
    const MoonSample after = MoonInTeme(utcJulianDay + VelocityHalfStepDays);
    // The divisor is the distance between the two instants as the samples hold them, nominally 2 x
    // 10 min = 1200 s, so rounding of the Julian Days does not scale the velocity.
    const double seconds = (after.UtcJulianDay - before.UtcJulianDay) * SecondsPerDay;
    for (int c = 0; c < 3; ++c) velocity[c] = (after.Position[c] - before.Position[c]) / seconds;
}

namespace {

// The velocity from positions: the derivative at the middle of the five
// nearest samples (or at the first and last two, of the five at that end)
// of the quartic through them, on their TT instants as the Julian Days hold
// them (the instants the series was evaluated at), km/s. Truncation error
// about h^4/30 |r^(5)|: 3e-10 km/s an hour apart, a few times that at the
// ends. Needs five or more samples about 60 s to an hour apart in TT.
bool QuarticVelocities(const std::vector<MoonSample>& samples, std::vector<TruthState>& states)
{
    const std::size_t n = samples.size();
    if (n < 5) return false;
    std::vector<double> tt(n);
    // Steps are measured in TT because a UTC Julian Day difference misses an inserted leap second.
    for (std::size_t k = 0; k < n; ++k) tt[k] = UtcToTtJulianDay(samples[k].UtcJulianDay);
    for (std::size_t k = 1; k < n; ++k) {
        const double h = (tt[k] - tt[k - 1]) * SecondsPerDay;
        // An hourly step across a leap second is 3601 s and still passes. Duplicate, backward or
        // NaN steps fail, so the five abscissae below are distinct and no divisor is zero.
        // Returning here leaves states untouched.
        if (!(h >= 59.0 && h <= 3601.5)) return false;  // a leap second, and the Julian Days' 40 us
    }
    for (std::size_t k = 0; k < n; ++k) {
        // Slides the five-sample window along but keeps it inside the list. With n = 10, k = 5
        // starts at 3 and sits in the middle (self = 2), k = 1 starts at 0 (self = 1), and k = 9
        // starts at min(7, 5) = 5 (self = 4).
        const std::size_t first = k < 2 ? 0 : std::min(k - 2, n - 5);
        double x[5];
        for (int j = 0; j < 5; ++j) x[j] = (tt[first + j] - tt[k]) * SecondsPerDay;
        const int self = static_cast<int>(k - first);
        // Lagrange's basis polynomials differentiated at x[self] = 0.
        double weight[5];
        // At the middle of five samples spaced h apart the weights come out as 1, -8, 0, 8, -1,
        // each over 12 h.
        for (int j = 0; j < 5; ++j) {
            if (j == self) {
                double sum = 0.0;
                for (int m = 0; m < 5; ++m)
                    if (m != self) sum += 1.0 / (x[self] - x[m]);
                weight[j] = sum;
                continue;
            }
            double product = 1.0 / (x[j] - x[self]);
            for (int m = 0; m < 5; ++m)
                if (m != j && m != self) product *= (x[self] - x[m]) / (x[j] - x[m]);
            weight[j] = product;
        }
        states[k].UtcJulianDay = samples[k].UtcJulianDay;
        for (int c = 0; c < 3; ++c) {
            double v = 0.0;
            // The weights sum to zero, so subtracting the sample's own position changes nothing in
            // theory, but it keeps the large common part of the coordinates out of the rounding.
            for (int j = 0; j < 5; ++j) v += weight[j] * (samples[first + j].Position[c] - samples[k].Position[c]);
            states[k].Position[c] = samples[k].Position[c];
            states[k].Velocity[c] = v;
        }
    }
    return true;
}

}  // namespace

std::vector<TruthState> MoonTruthSource::States(const std::vector<MoonSample>& samples) const
{
    // Sized in advance because QuarticVelocities and the loops below write by index.
    std::vector<TruthState> states(samples.size());
    if (Theory_ == MoonTheory::Series) {
        if (QuarticVelocities(samples, states)) return states;
        // Reached with fewer than five samples or an unsuitable step. Each sample's position is
        // reused, so only the instants either side are evaluated.
        for (std::size_t k = 0; k < samples.size(); ++k) states[k] = SeriesMoonStateAt(samples[k]);
        return states;
    }
    for (std::size_t k = 0; k < samples.size(); ++k) {
        states[k].UtcJulianDay = samples[k].UtcJulianDay;
        for (int c = 0; c < 3; ++c) states[k].Position[c] = samples[k].Position[c];
        VelocityAt(samples[k].UtcJulianDay, states[k].Velocity);
    }
    return states;
}

}  // namespace tracking
