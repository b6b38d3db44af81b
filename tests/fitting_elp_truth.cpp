// The fit against ELP 2000-82B: the span's truth as the fit takes it (the
// samples of SampleMoon's instants, the epoch state from the interpolating
// polynomial), and sets that do not depend on the number of threads, each
// thread sampling the truth of the spans it fits.

#include <vector>

#include <gtest/gtest.h>

#include "tracking/EarthRotation.h"
#include "tracking/ElpMoon.h"
#include "fitting/MoonFit.h"
#include "tracking/MoonTruth.h"
#include "tracking/MoonTruthSource.h"
#include "fitting/Spans.h"

namespace {

TEST(FittingElpTruth, SpanTruthIsTheTheoryBetweenItsNodes)
{
    const fitting::FitSpan span = fitting::SpanFromDays(2025, 6, 2, 7);
    const tracking::MoonTruthSource elp(tracking::MoonTheory::Elp, {fitting::FitWindow(span)}, 2);
    const fitting::SpanTruth truth = fitting::SampleSpanTruth(span, 60.0, elp);
    ASSERT_EQ(truth.Samples.size(), 169u);
    EXPECT_EQ(truth.EpochUtcJulianDay, 2460832.0);
    // The samples and the epoch against direct sums: within 2 m.
    for (const tracking::MoonSample& sample : {truth.Samples.front(), truth.Samples[100], truth.Samples.back()}) {
        const tracking::MoonSample direct = tracking::ElpMoonInTeme(sample.UtcJulianDay);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(sample.Position[c], direct.Position[c], 0.002) << sample.UtcJulianDay;
    }
    // The epoch velocity against the central difference of direct sums a
    // minute either side: within 1 mm/s.
    const double h = 1.0 / 1440.0;
    const tracking::MoonSample before = tracking::ElpMoonInTeme(truth.EpochUtcJulianDay - h);
    const tracking::MoonSample after = tracking::ElpMoonInTeme(truth.EpochUtcJulianDay + h);
    for (int c = 0; c < 3; ++c) {
        const double difference = (after.Position[c] - before.Position[c]) / (2.0 * h * 86400.0);
        EXPECT_NEAR(truth.EpochVelocityKmPerS[c], difference, 1e-6) << c;
    }
}

TEST(FittingElpTruth, SetsDoNotDependOnTheNumberOfThreads)
{
    const std::vector<fitting::FitSpan> spans = fitting::MakeSpans(2025, 3, 7);
    fitting::FitOptions options;
    options.Moon = tracking::MoonTheory::Elp;
    options.Threads = 1;
    const std::vector<fitting::FittedSet> one = fitting::FitSets(spans, options);
    options.Threads = 5;
    const std::vector<fitting::FittedSet> many = fitting::FitSets(spans, options);
    ASSERT_EQ(one.size(), many.size());
    for (std::size_t i = 0; i < one.size(); ++i) {
        SCOPED_TRACE(one[i].Set.Name);
        const sgp4::ElementSet &a = one[i].Set, &b = many[i].Set;
        EXPECT_EQ(a.MeanMotion, b.MeanMotion);
        EXPECT_EQ(a.Eccentricity, b.Eccentricity);
        EXPECT_EQ(a.Inclination, b.Inclination);
        EXPECT_EQ(a.RightAscension, b.RightAscension);
        EXPECT_EQ(a.ArgumentOfPerigee, b.ArgumentOfPerigee);
        EXPECT_EQ(a.MeanAnomaly, b.MeanAnomaly);
        EXPECT_EQ(one[i].Check.MaxErrorDeg, many[i].Check.MaxErrorDeg);
        EXPECT_EQ(one[i].Check.RmsErrorDeg, many[i].Check.RmsErrorDeg);
    }
}

}  // namespace

namespace {

// Each fitted set carries its span's truth states, the same bits as the
// Moon sampled again over the span the way check measures sets
// (MoonTruthSource::States of its samples; for ELP StateAt's), so that the
// fit's summary need not sample the Moon a second time; with UT1 - UTC they
// come turned as the set was fitted.
TEST(FittingElpTruth, FittedSetsCarryTheStatesCheckWouldSample)
{
    const std::vector<fitting::FitSpan> spans = fitting::MakeSpans(2025, 3, 1);
    const std::vector<fitting::FitSpan> two(spans.begin(), spans.begin() + 2);
    for (const tracking::MoonTheory theory : {tracking::MoonTheory::Series, tracking::MoonTheory::Elp}) {
        SCOPED_TRACE(tracking::MoonTheoryKeyword(theory));
        fitting::FitOptions options;
        options.Moon = theory;
        options.Threads = 2;
        const tracking::MoonTruthSource truth = fitting::FitTruth(two, options);
        const std::vector<fitting::FittedSet> fitted = fitting::FitSets(two, options, truth);
        options.Ut1.Seconds = 0.4;
        const std::vector<fitting::FittedSet> turned = fitting::FitSets(two, options, truth);
        for (std::size_t i = 0; i < two.size(); ++i) {
            const std::vector<double> instants =
                tracking::SampleInstants(two[i].FromUtcJulianDay, two[i].ToUtcJulianDay, options.SampleStepMinutes);
            ASSERT_EQ(fitted[i].TruthStates.size(), instants.size());
            std::vector<tracking::TruthState> expected = truth.States(
                truth.Sample(two[i].FromUtcJulianDay, two[i].ToUtcJulianDay, options.SampleStepMinutes));
            for (std::size_t k = 0; k < instants.size() && theory == tracking::MoonTheory::Elp; ++k) {
                const tracking::MoonState s = truth.StateAt(instants[k]);
                for (int c = 0; c < 3; ++c) EXPECT_EQ(expected[k].Velocity[c], s.Velocity[c]) << k;
            }
            for (std::size_t k = 0; k < instants.size(); ++k) {
                const tracking::TruthState& a = fitted[i].TruthStates[k];
                EXPECT_EQ(a.UtcJulianDay, expected[k].UtcJulianDay);
                for (int c = 0; c < 3; ++c) {
                    EXPECT_EQ(a.Position[c], expected[k].Position[c]) << k;
                    EXPECT_EQ(a.Velocity[c], expected[k].Velocity[c]) << k;
                }
            }
            tracking::TurnForUt1(options.Ut1, expected);
            for (std::size_t k = 0; k < instants.size(); ++k)
                for (int c = 0; c < 3; ++c) EXPECT_EQ(turned[i].TruthStates[k].Position[c], expected[k].Position[c]);
        }
    }
}

}  // namespace
