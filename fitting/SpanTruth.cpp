#include "fitting/SpanTruth.h"

#include <stdexcept>
#include <string>

namespace fitting {

tracking::UtcWindow FitWindow(const FitSpan& span) { return {span.FromUtcJulianDay, span.ToUtcJulianDay}; }

SpanTruth SampleSpanTruth(const FitSpan& span, double sampleStepMinutes, const tracking::MoonTruthSource& source)
{
    if (!(sampleStepMinutes > 0.0 && sampleStepMinutes <= 60.0))
        throw std::invalid_argument("sample step: " + std::to_string(sampleStepMinutes) +
                                    " minutes is not in (0, 60]");
    SpanTruth truth;
    truth.Samples = source.Sample(span.FromUtcJulianDay, span.ToUtcJulianDay, sampleStepMinutes);
    truth.States = source.States(truth.Samples);
    // The middle of the span (of days or of hours): for a span of whole days
    // exactly From + Days / 2, both ends being multiples of half a day.
    truth.EpochUtcJulianDay = span.FromUtcJulianDay + (span.ToUtcJulianDay - span.FromUtcJulianDay) / 2.0;
    // An epoch on a sample's instant (a span of whole hours, hourly) takes
    // that sample's position: either truth gives the same position for the
    // same instant, so it is not evaluated again; the velocity is StateAt's.
    for (const tracking::MoonSample& s : truth.Samples) {
        if (s.UtcJulianDay != truth.EpochUtcJulianDay) continue;
        for (int k = 0; k < 3; ++k) truth.EpochPositionKm[k] = s.Position[k];
        source.VelocityAt(truth.EpochUtcJulianDay, truth.EpochVelocityKmPerS);
        return truth;
    }
    const tracking::MoonState atEpoch = source.StateAt(truth.EpochUtcJulianDay);
    for (int k = 0; k < 3; ++k) {
        truth.EpochPositionKm[k] = atEpoch.Position[k];
        truth.EpochVelocityKmPerS[k] = atEpoch.Velocity[k];
    }
    return truth;
}

void TurnForUt1(SpanTruth& truth, const tracking::Ut1MinusUtc& ut1)
{
    tracking::TurnForUt1(ut1, truth.Samples);
    tracking::TurnForUt1(ut1, truth.States);
    tracking::TurnForUt1(ut1.At(truth.EpochUtcJulianDay), truth.EpochPositionKm, truth.EpochVelocityKmPerS);
}

SpanTruth SampleSpanTruth(const FitSpan& span, double sampleStepMinutes)
{
    // The source gets just this span's window, the least that the overload below requires.
    const tracking::MoonTruthSource series(tracking::MoonTheory::Series, {FitWindow(span)}, 1);
    return SampleSpanTruth(span, sampleStepMinutes, series);
}

namespace {

std::vector<std::size_t> VisibleSampleIndices(const SpanTruth& truth, const tracking::Station& site)
{
    std::vector<std::size_t> visible;
    const double still[3] = {0.0, 0.0, 0.0};
    for (std::size_t k = 0; k < truth.Samples.size(); ++k) {
        const tracking::MoonSample& sample = truth.Samples[k];
        const tracking::TopocentricView view =
            tracking::ViewFromStation(site, sample.UtcJulianDay, sample.Position, still);
        if (view.ElevationDeg >= 0.0) visible.push_back(k);
    }
    return visible;
}

}  // namespace

std::vector<std::size_t> FittedSampleIndices(const SpanTruth& truth, const std::optional<tracking::Station>& site)
{
    std::vector<std::size_t> all(truth.Samples.size());
    for (std::size_t k = 0; k < all.size(); ++k) all[k] = k;
    if (!site) return all;
    std::vector<std::size_t> visible = VisibleSampleIndices(truth, *site);
    return visible.size() >= MinimumVisibleSamples ? visible : all;
}

bool MoonNotUpForFit(const SpanTruth& truth, const std::optional<tracking::Station>& site)
{
    return site && VisibleSampleIndices(truth, *site).size() < MinimumVisibleSamples;
}

}  // namespace fitting
