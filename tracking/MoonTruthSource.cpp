#include "tracking/MoonTruthSource.h"

#include <cmath>
#include <stdexcept>

#include "core/Units.h"

namespace tracking {

namespace {

using core::MinutesPerDay;
using core::SecondsPerDay;

// Half the interval of the series' central difference.
constexpr double VelocityHalfStepDays = 10.0 / MinutesPerDay;

}  // namespace

const char* MoonTheoryKeyword(MoonTheory theory) { return theory == MoonTheory::Elp ? "elp" : "series"; }

const char* MoonTheoryTitle(MoonTheory theory) { return theory == MoonTheory::Elp ? "ELP 2000-82B" : "lunar series"; }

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
    if (theory == MoonTheory::Elp) {
        Nodes_ = std::make_shared<const ElpMoonNodes>(windows, threads, when);
        return;
    }
    for (const UtcWindow& window : windows) {
        if (!std::isfinite(window.From) || !std::isfinite(window.To) || !(window.From <= window.To))
            throw std::invalid_argument("Moon truth: the window must run forward between finite Julian Days");
        if (!(window.StepMinutes >= 0.0))
            throw std::invalid_argument("Moon truth: the step must be a positive number of minutes");
    }
}


std::vector<MoonSample> MoonTruthSource::Sample(double fromUtcJulianDay, double toUtcJulianDay,
                                                double stepMinutes) const
{
    if (Theory_ == MoonTheory::Series) return SampleMoon(fromUtcJulianDay, toUtcJulianDay, stepMinutes);
    const std::vector<double> instants = SampleInstants(fromUtcJulianDay, toUtcJulianDay, stepMinutes);
    Nodes_->Prepare(fromUtcJulianDay, toUtcJulianDay);
    std::vector<MoonSample> samples(instants.size());
    for (std::size_t i = 0; i < instants.size(); ++i) {
        const MoonState state = Nodes_->At(instants[i]);
        samples[i].UtcJulianDay = state.UtcJulianDay;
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
    const double seconds = (after.UtcJulianDay - before.UtcJulianDay) * SecondsPerDay;
    for (int c = 0; c < 3; ++c) velocity[c] = (after.Position[c] - before.Position[c]) / seconds;
}

std::vector<TruthState> MoonTruthSource::States(const std::vector<MoonSample>& samples) const
{
    std::vector<TruthState> states(samples.size());
    for (std::size_t k = 0; k < samples.size(); ++k) {
        if (Theory_ == MoonTheory::Series) {
            states[k] = SeriesMoonStateAt(samples[k]);
            continue;
        }
        states[k].UtcJulianDay = samples[k].UtcJulianDay;
        for (int c = 0; c < 3; ++c) states[k].Position[c] = samples[k].Position[c];
        VelocityAt(samples[k].UtcJulianDay, states[k].Velocity);
    }
    return states;
}

}  // namespace tracking
