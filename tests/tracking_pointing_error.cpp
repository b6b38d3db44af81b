// The pointing error of one prediction, the per-set check over a window of
// truth samples, and the window a check takes by default.

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sgp4/ElementSet.h"
#include "tracking/PointingError.h"
#include "sgp4/Sgp4.h"
#include "tests/VerificationSets.h"

namespace {

using tracking::ComparePositions;
using tracking::MoonSample;
using tracking::PointingError;

constexpr double Pi = 3.14159265358979323846;
constexpr double RadiansPerDegree = Pi / 180.0;

TEST(PointingError, ComparesDirectionsAndDistances)
{
    struct Case {
        const char* What;
        double Truth[3], Predicted[3];
        PointingError Expected;
    };
    const double c179 = std::cos(179.0 * RadiansPerDegree), s179 = std::sin(179.0 * RadiansPerDegree);
    const Case cases[] = {
        {"the header's check value", {1, 0, 0}, {1, 1, 0}, {45.0, -45.0, 0.0, 1.0 - std::sqrt(2.0)}},
        {"identical", {3e5, -2e5, 1e5}, {3e5, -2e5, 1e5}, {0.0, 0.0, 0.0, 0.0}},
        {"same direction, farther", {2, 0, 0}, {1, 0, 0}, {0.0, 0.0, 0.0, 1.0}},
        {"declination only", {1, 0, 1}, {1, 0, 0}, {45.0, 0.0, 45.0, std::sqrt(2.0) - 1.0}},
        {"right ascension across 180 deg", {c179, s179, 0}, {c179, -s179, 0}, {2.0, -2.0, 0.0, 0.0}},
        {"and back", {c179, -s179, 0}, {c179, s179, 0}, {2.0, 2.0, 0.0, 0.0}},
        {"opposite: RA error wraps to +180", {-1, 0, 0}, {1, 0, 0}, {180.0, 180.0, 0.0, 0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const PointingError e = ComparePositions(c.Truth, c.Predicted);
        EXPECT_NEAR(e.ErrorDeg, c.Expected.ErrorDeg, 1e-12);  // deg, a few ulp of the angle
        EXPECT_NEAR(e.RaErrorDeg, c.Expected.RaErrorDeg, 1e-12);
        EXPECT_NEAR(e.DecErrorDeg, c.Expected.DecErrorDeg, 1e-12);
        EXPECT_NEAR(e.DistanceErrorKm, c.Expected.DistanceErrorKm, 1e-9);  // km, for lengths up to 4e5 km
    }
}

// An angle of a few milliarcseconds between lunar distances is still
// resolved (acos of the dot product would lose it).
TEST(PointingError, ResolvesTinyAngles)
{
    const double r = 384400.0, a = 1e-8;  // km, rad (2 mas)
    const double truth[3] = {r, 0.0, 0.0};
    const double predicted[3] = {r * std::cos(a), r * std::sin(a), 0.0};
    EXPECT_NEAR(ComparePositions(truth, predicted).ErrorDeg, a / RadiansPerDegree, 1e-6 * a / RadiansPerDegree);
}

// Verification sets 00005 (deep space, 10.8 rev/day) and 28872 (near earth,
// decays 50 to 55 minutes after its epoch).
sgp4::ElementSet Set00005() { return VerificationSet(5); }

sgp4::ElementSet Set28872() { return VerificationSet(28872); }

// Samples every 5 minutes for the first hour from the set's epoch (28872
// decays between 50 and 55 minutes), 384,400 km out along x and
// `kmPerMinute` along y per minute from epoch (km; the direction does not
// matter to the checks of the failure).
std::vector<MoonSample> FirstHourSamples(const sgp4::ElementSet& set, double kmPerMinute)
{
    const sgp4::SplitJulianDay epoch = sgp4::EpochJulianDay(set);
    std::vector<MoonSample> truth;
    for (int minutes = 0; minutes <= 60; minutes += 5) {
        MoonSample sample;
        sample.UtcJulianDay = epoch.Day + (epoch.Fraction + minutes / 1440.0);
        sample.Position[0] = 384400.0;
        sample.Position[1] = kmPerMinute * minutes;
        truth.push_back(sample);
    }
    return truth;
}

// Truth made from the set's own prediction, turned away from it by a known
// angle: sample k, 360 k minutes after the epoch, lies OffsetDeg * k off.
// With no offset the check finds nothing; with 0.1 deg a step the largest
// error is that of the last sample and the RMS is 0.1 sqrt(mean of k^2).
TEST(SetCheck, MeasuresErrorsAgainstTruth)
{
    struct Case {
        const char* What;
        double OffsetDeg;  // per sample
        double MaxDeg, RmsDeg;
    };
    const Case cases[] = {
        {"the set is its own truth", 0.0, 0.0, 0.0},
        {"0.1 deg more each sample", 0.1, 1.2, 0.1 * std::sqrt(650.0 / 13.0)},
    };
    const sgp4::ElementSet set = Set00005();
    const sgp4::Sgp4Propagator propagator(set);
    ASSERT_EQ(propagator.InitError(), 0);
    const sgp4::SplitJulianDay epoch = sgp4::EpochJulianDay(set);
    EXPECT_EQ(epoch.Day, 2451722.5);
    EXPECT_NEAR(epoch.Fraction, 0.78495062, 1e-12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<MoonSample> truth;
        for (int k = 0; k <= 12; ++k) {
            const double minutes = 360.0 * k;
            const sgp4::StateVector state = propagator.Propagate(minutes);
            ASSERT_EQ(state.Error, 0);
            const double* r = state.Position;
            const double* v = state.Velocity;
            // u: the unit vector in the orbit plane perpendicular to r.
            const double rr = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
            const double rv = (r[0] * v[0] + r[1] * v[1] + r[2] * v[2]) / rr;
            double u[3] = {v[0] - rv * r[0] / rr, v[1] - rv * r[1] / rr, v[2] - rv * r[2] / rr};
            const double uu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
            const double a = c.OffsetDeg * k * RadiansPerDegree;
            MoonSample sample;
            sample.UtcJulianDay = epoch.Day + (epoch.Fraction + minutes / 1440.0);
            for (int i = 0; i < 3; ++i) sample.Position[i] = std::cos(a) * r[i] + std::sin(a) * rr * u[i] / uu;
            truth.push_back(sample);
        }
        const tracking::SetCheckResult result = tracking::CheckSet(set, truth);
        ASSERT_EQ(result.Rows.size(), truth.size());
        EXPECT_EQ(result.PropagationError, 0);
        // deg: the samples' Julian Days carry the time to 20 us, in which
        // the satellite moves less than 2e-6 deg as seen from the centre
        for (std::size_t k = 0; k < truth.size(); ++k) {
            EXPECT_EQ(result.Rows[k].UtcJulianDay, truth[k].UtcJulianDay);
            EXPECT_NEAR(result.Rows[k].Error.ErrorDeg, c.OffsetDeg * k, 1e-5);
        }
        EXPECT_NEAR(result.MaxErrorDeg, c.MaxDeg, 1e-5);
        EXPECT_NEAR(result.RmsErrorDeg, c.RmsDeg, 1e-5);
        if (c.OffsetDeg > 0.0) {
            EXPECT_EQ(result.MaxAtUtcJulianDay, truth.back().UtcJulianDay);
        }
    }
}

// The check stops at the first sample the propagator refuses and keeps the
// rows before it: 28872 decays between 50 and 55 minutes.
TEST(SetCheck, StopsAtTheFirstPropagationError)
{
    const sgp4::ElementSet set = Set28872();
    const std::vector<MoonSample> truth = FirstHourSamples(set, 0.0);
    const tracking::SetCheckResult result = tracking::CheckSet(set, truth);
    EXPECT_EQ(result.PropagationError, sgp4::SatelliteDecayed);
    EXPECT_NEAR(result.FailedAtMinutes, 55.0, 1e-6);  // min; the JD carries 20 us
    ASSERT_EQ(result.Rows.size(), 11u);
    EXPECT_EQ(result.Rows.back().UtcJulianDay, truth[10].UtcJulianDay);
    EXPECT_GT(result.MaxErrorDeg, 0.0);
}

// A propagation made once (PropagateSet) gives the check the same result,
// the failure included; one of another set or other instants is not taken.
TEST(SetCheck, APropagationMadeOnceGivesTheSameResult)
{
    const sgp4::ElementSet set = Set28872();
    const std::vector<MoonSample> truth = FirstHourSamples(set, 1000.0);
    const auto same = [](const tracking::SetCheckResult& a, const tracking::SetCheckResult& b) {
        if (a.Rows.size() != b.Rows.size() || a.PropagationError != b.PropagationError ||
            a.FailedAtMinutes != b.FailedAtMinutes || a.MaxErrorDeg != b.MaxErrorDeg || a.RmsErrorDeg != b.RmsErrorDeg)
            return false;
        for (std::size_t k = 0; k < a.Rows.size(); ++k)
            if (a.Rows[k].Error.ErrorDeg != b.Rows[k].Error.ErrorDeg) return false;
        return true;
    };
    const tracking::SetCheckResult plain = tracking::CheckSet(set, truth);
    ASSERT_EQ(plain.PropagationError, sgp4::SatelliteDecayed);
    const tracking::SetPropagation once = tracking::PropagateSet(set, truth);
    EXPECT_TRUE(same(tracking::CheckSet(set, truth, &once), plain));
    sgp4::ElementSet other = set;
    other.MeanAnomaly += 1.0;
    const tracking::SetPropagation ofOther = tracking::PropagateSet(other, truth);
    EXPECT_TRUE(same(tracking::CheckSet(set, truth, &ofOther), plain));
    const std::vector<MoonSample> fewer(truth.begin(), truth.begin() + 4);
    EXPECT_TRUE(same(tracking::CheckSet(set, fewer, &once), tracking::CheckSet(set, fewer)));
}

// A set the propagator cannot start from fails at the first sample.
TEST(SetCheck, InitialisationErrorFailsTheFirstSample)
{
    sgp4::ElementSet set = Set00005();
    set.Eccentricity = 1.2;
    const sgp4::Sgp4Propagator propagator(set);
    ASSERT_NE(propagator.InitError(), 0);
    const sgp4::SplitJulianDay epoch = sgp4::EpochJulianDay(set);
    MoonSample sample;
    sample.UtcJulianDay = epoch.Day + (epoch.Fraction + 10.0 / 1440.0);
    const tracking::SetCheckResult result = tracking::CheckSet(set, {sample, sample});
    EXPECT_EQ(result.PropagationError, propagator.InitError());
    EXPECT_NEAR(result.FailedAtMinutes, 10.0, 1e-6);
    EXPECT_TRUE(result.Rows.empty());
    EXPECT_EQ(result.MaxErrorDeg, 0.0);
    EXPECT_EQ(result.RmsErrorDeg, 0.0);
}

TEST(SetCheck, DefaultWindowIsTheNamedSpanElseAWeekFromEpoch)
{
    struct Case {
        const char* What;
        std::optional<core::NamedSpan> Span;
        double From, To;
    };
    const Case cases[] = {
        {"a fitted set's span", core::NamedSpan{2025, 3, 1, 7}, 2460735.5, 2460742.5},
        {"a fitted set's span of hours", core::NamedSpan{2025, 3, 1, 0, 12, 12}, 2460736.0, 2460736.5},
        {"a monthly block: February of a leap year", core::NamedSpan{2024, 2, 1, 29}, 2460341.5, 2460370.5},
        {"no span: seven days from the epoch", std::nullopt, 2451722.5 + 0.78495062, 2451729.5 + 0.78495062},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const sgp4::ElementSet set = Set00005();
        double from = 0.0, to = 0.0;
        tracking::DefaultCheckWindow(set, c.Span, from, to);
        EXPECT_NEAR(from, c.From, 1e-9);  // day, the epoch's digits
        EXPECT_NEAR(to, c.To, 1e-9);
    }
}

TEST(SetCheck, DefaultWindowRefusesSpansThatAreNoDates)
{
    const core::NamedSpan spans[] = {{2025, 13, 1, 7}, {2025, 2, 30, 7}, {2025, 3, 1, 0}};
    for (const core::NamedSpan& span : spans) {
        SCOPED_TRACE(std::to_string(span.Month) + "-" + std::to_string(span.Day) + " +" + std::to_string(span.Days));
        const sgp4::ElementSet set = Set00005();
        double from = 0.0, to = 0.0;
        EXPECT_THROW(tracking::DefaultCheckWindow(set, span, from, to), std::invalid_argument);
    }
}

}  // namespace
