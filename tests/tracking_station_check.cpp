// A set checked from a station: the series Moon's velocity from its
// positions (also across a leap second), ELP's from its direct sums, the comparison of two views, and
// the per-sample check against truth made from the set's own prediction with
// known offsets, its horizon filter and its stop at a propagation error.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "astro/AstroConstants.h"
#include "sgp4/ElementSet.h"
#include "ephemeris/Ephemeris.h"
#include "tracking/ElpMoon.h"
#include "tracking/MoonInterpolation.h"
#include "tracking/MoonTruth.h"
#include "sgp4/Sgp4.h"
#include "tracking/Station.h"
#include "tracking/StationCheck.h"
#include "tracking/TimeScales.h"

namespace {

using tracking::TruthState;

constexpr double SecondsPerDay = 86400.0;
constexpr double DegreesPerRadian = 57.295779513082320876798154814105170;

class StationCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        astro::InitAstroConstants();
        ephemeris::InitEphemeris();
    }
};

// The velocity against the change of position over +-5 s (no leap second
// inside), on TT. One instant has the leap second of 2016-12-31 inside its
// +-60 s: a plain central difference there is 1.3e-6 km/s off.
TEST_F(StationCheck, SeriesMoonVelocityIsTheChangeOfItsPosition)
{
    const double instants[] = {2460735.5, 2451545.0, 2457754.5 - 30.0 / SecondsPerDay, 2457754.5 + 20.0 / SecondsPerDay,
                               2444239.75};
    for (const double jd : instants) {
        SCOPED_TRACE("JD " + std::to_string(jd));
        const TruthState state = tracking::SeriesMoonState(jd);
        const double before = jd - 5.0 / SecondsPerDay, after = jd + 5.0 / SecondsPerDay;
        const tracking::MoonSample early = tracking::MoonInTeme(before), late = tracking::MoonInTeme(after);
        const double seconds = (tracking::UtcToTtJulianDay(after) - tracking::UtcToTtJulianDay(before)) * SecondsPerDay;
        const tracking::MoonSample now = tracking::MoonInTeme(jd);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(state.Position[i], now.Position[i]);
            // km/s: 1e-8; the +-5 s difference is good to 1e-10, the
            // position's rounding over 10 s to 1e-11.
            EXPECT_NEAR(state.Velocity[i], (late.Position[i] - early.Position[i]) / seconds, 1e-8);
        }
        const double speed = std::sqrt(state.Velocity[0] * state.Velocity[0] + state.Velocity[1] * state.Velocity[1] +
                                       state.Velocity[2] * state.Velocity[2]);
        EXPECT_GT(speed, 0.9);  // km/s: the Moon's 0.96 ... 1.08
        EXPECT_LT(speed, 1.1);
    }
    // The sampled window: the same states at the same instants.
    const std::vector<TruthState> window = tracking::SampleSeriesMoonStates(2460735.5, 2460735.75, 120.0);
    ASSERT_EQ(window.size(), 4u);
    const TruthState last = tracking::SeriesMoonState(2460735.75);
    EXPECT_EQ(window.back().UtcJulianDay, 2460735.75);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(window.back().Velocity[i], last.Velocity[i]);
}

// ELP's velocity from direct sums against the derivative of the polynomial
// through its nodes (itself within 1e-7 km/s of the theory), within the
// 1e-6 km/s a station's range rate needs; its position is the direct sum.
// The leap second of 2016-12-31 lies inside the +-60 s of two instants: a
// difference stepped on UTC there would be 1.3e-6 km/s off.
TEST(StationCheckElp, VelocityIsTheDerivativeOfTheTheory)
{
    const double instants[] = {2460735.5, 2451545.0, 2457754.5 - 30.0 / SecondsPerDay, 2457754.5 + 20.0 / SecondsPerDay,
                               2436934.5 + 0.3, 2473400.25};
    std::vector<tracking::UtcWindow> windows;
    for (const double jd : instants) windows.push_back({jd, jd});
    const tracking::ElpMoonNodes nodes(windows, 2);
    double worst = 0.0;
    for (const double jd : instants) {
        SCOPED_TRACE("UTC JD " + std::to_string(jd));
        const TruthState state = tracking::ElpMoonState(jd);
        const tracking::MoonSample direct = tracking::ElpMoonInTeme(jd);
        const tracking::MoonState between = nodes.At(jd);
        EXPECT_EQ(state.UtcJulianDay, jd);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(state.Position[i], direct.Position[i]);
            EXPECT_NEAR(state.Velocity[i], between.Velocity[i], 1e-6);  // km/s
            worst = std::fmax(worst, std::fabs(state.Velocity[i] - between.Velocity[i]));
        }
    }
    std::printf("ELP velocity from direct sums against the nodes' derivative: %.2e km/s at worst\n", worst);
}

TEST(StationCheckViews, ComparesTwoViews)
{
    tracking::TopocentricView truth{359.5, 10.0, 380001.0, 0.199};
    tracking::TopocentricView predicted{0.5, 10.5, 380000.0, 0.2};
    const double a[3] = {1.0, 0.0, 0.0}, b[3] = {1.0, 1.0, 0.0};
    const tracking::TopocentricError e = tracking::CompareViews(truth, predicted, a, b, 1296e6);
    EXPECT_NEAR(e.DirectionErrorDeg, 45.0, 1e-12);
    EXPECT_NEAR(e.AzimuthErrorDeg, -1.0, 1e-12);  // across north
    EXPECT_NEAR(e.ElevationErrorDeg, -0.5, 1e-12);
    EXPECT_NEAR(e.RangeErrorKm, 1.0, 1e-9);
    EXPECT_NEAR(e.RangeRateErrorKmPerS, -0.001, 1e-12);
    EXPECT_NEAR(e.DopplerErrorHz, 8.645981, 1e-6);
    EXPECT_EQ(tracking::CompareViews(truth, predicted, a, b, 0.0).DopplerErrorHz, 0.0);
}

sgp4::ElementSet MoonSet()
{
    // MOON 2025-03-01 +1d as moonkepler-tle fit prints it.
    sgp4::ElementSet s;
    s.Name = "MOON 2025-03-01 +1d";
    s.CatalogNumber = 99999;
    s.EpochYear = 2025;
    s.EpochDay = 60.5;
    s.Inclination = 28.5886;
    s.RightAscension = 359.6973;
    s.Eccentricity = 0.0769434;
    s.ArgumentOfPerigee = 10.6708;
    s.MeanAnomaly = 350.7596;
    s.MeanMotion = 0.03571708;
    return s;
}

// Truth from the set's own prediction, with known offsets from the station
// at 52 N, 4.5 E: moved out along the line of sight by 2 km below the
// horizon only, turned across it by 1 km, and receding 1 m/s faster.
TEST(StationCheckSet, MeasuresKnownOffsetsAndFiltersTheHorizon)
{
    const sgp4::ElementSet set = MoonSet();
    const sgp4::Sgp4Propagator propagator(set);
    const sgp4::SplitJulianDay epoch = sgp4::EpochJulianDay(set);
    const tracking::Station station{52.0, 4.5, 0.0};
    struct Offsets {
        const char* What;
        double AlongKm, AcrossKm, RecedingKmPerS;
    };
    const Offsets offsets[] = {
        {"none", 0.0, 0.0, 0.0}, {"2 km farther below the horizon", 2.0, 0.0, 0.0},
        {"1 km across", 0.0, 1.0, 0.0}, {"1 m/s receding", 0.0, 0.0, 0.001}};
    for (const Offsets& o : offsets) {
        SCOPED_TRACE(o.What);
        std::vector<TruthState> truth;
        std::vector<double> rangeOf;
        int belowHorizon = 0;
        for (int hour = 0; hour <= 24; ++hour) {
            TruthState t;
            t.UtcJulianDay = 2460735.5 + hour / 24.0;
            const sgp4::StateVector s = propagator.Propagate(((t.UtcJulianDay - epoch.Day) - epoch.Fraction) * 1440.0);
            ASSERT_EQ(s.Error, 0);
            const tracking::StationState site = tracking::StationInTeme(station, t.UtcJulianDay);
            const tracking::TopocentricView view = tracking::ViewFromStation(station, t.UtcJulianDay, s.Position, s.Velocity);
            double u[3], across[3];
            for (int i = 0; i < 3; ++i) u[i] = (s.Position[i] - site.Position[i]) / view.RangeKm;
            // A unit vector across the line of sight: u x z, normalised.
            const double n = std::hypot(u[0], u[1]);
            across[0] = u[1] / n;
            across[1] = -u[0] / n;
            across[2] = 0.0;
            const bool below = view.ElevationDeg < 0.0;
            belowHorizon += below;
            for (int i = 0; i < 3; ++i) {
                t.Position[i] = s.Position[i] + (below ? o.AlongKm : 0.0) * u[i] + o.AcrossKm * across[i];
                t.Velocity[i] = s.Velocity[i] + o.RecedingKmPerS * u[i];
            }
            truth.push_back(t);
            rangeOf.push_back(view.RangeKm);
        }
        ASSERT_GT(belowHorizon, 0);
        ASSERT_LT(belowHorizon, 25);
        const tracking::StationCheckResult r = tracking::CheckSetFromStation(set, truth, station, 1296e6);
        ASSERT_EQ(r.PropagationError, 0);
        ASSERT_EQ(r.Rows.size(), 25u);
        EXPECT_EQ(r.All.Rows, 25);
        EXPECT_EQ(r.Visible.Rows, 25 - belowHorizon);
        for (std::size_t k = 0; k < r.Rows.size(); ++k) {
            const tracking::StationCheckRow& row = r.Rows[k];
            const bool below = row.Truth.ElevationDeg < 0.0;
            EXPECT_NEAR(row.Error.RangeErrorKm, below ? o.AlongKm : 0.0, 1e-6 + 1e-5 * o.AcrossKm);  // km
            // 1 km across at the Moon's range, and nothing along the line.
            EXPECT_NEAR(row.Error.DirectionErrorDeg, o.AcrossKm / rangeOf[k] * DegreesPerRadian, 1e-9);
            // Turning the line of sight by 1 km / 360000 km turns the
            // relative velocity's cross part (about 1 km/s) into it.
            EXPECT_NEAR(row.Error.RangeRateErrorKmPerS, o.RecedingKmPerS, 1e-9 + 5e-6 * o.AcrossKm);
            EXPECT_NEAR(row.Error.DopplerErrorHz, -o.RecedingKmPerS * 8645.981, 1e-3 + 0.05 * o.AcrossKm);
        }
        EXPECT_NEAR(r.All.MaxAbsRangeErrorKm, o.AlongKm, 1e-5);
        EXPECT_NEAR(r.Visible.MaxAbsRangeErrorKm, 0.0, 1e-5);  // the offset lies below the horizon only
        EXPECT_NEAR(r.All.MaxAbsRangeRateErrorKmPerS, o.RecedingKmPerS, 1e-9 + 5e-6 * o.AcrossKm);
        EXPECT_NEAR(r.Visible.MaxAbsDopplerErrorHz, o.RecedingKmPerS * 8645.981, 1e-3 + 0.05 * o.AcrossKm);
        if (o.AcrossKm == 0.0) {
            EXPECT_LT(r.All.MaxDirectionErrorDeg, 1e-9);
        }

        // A minimum elevation: the rows at or above it, the one exactly at
        // it included.
        double highest = -90.0;
        for (const tracking::StationCheckRow& row : r.Rows) highest = std::fmax(highest, row.Truth.ElevationDeg);
        for (const double minimum : {10.0, highest, -5.0}) {
            SCOPED_TRACE("minimum elevation " + std::to_string(minimum));
            const tracking::StationCheckResult m = tracking::CheckSetFromStation(set, truth, station, 1296e6, minimum);
            int up = 0;
            double largest = 0.0;
            for (const tracking::StationCheckRow& row : m.Rows) {
                if (row.Truth.ElevationDeg < minimum) continue;
                ++up;
                largest = std::fmax(largest, row.Error.DirectionErrorDeg);
            }
            EXPECT_GT(up, 0);
            EXPECT_EQ(m.Visible.Rows, up);
            EXPECT_EQ(m.Visible.MaxDirectionErrorDeg, largest);
            EXPECT_EQ(m.All.Rows, 25);
        }
    }
}

// The geocentric range and range rate: a truth made of the set's own
// states, moved out along r by 2 km and receding 1 m/s faster along r, and
// turned across r by 1 km, which moves neither much.
TEST(StationCheckSet, GeocentricRangeAndRangeRateOfKnownOffsets)
{
    const sgp4::ElementSet set = MoonSet();
    const sgp4::Sgp4Propagator propagator(set);
    const sgp4::SplitJulianDay epoch = sgp4::EpochJulianDay(set);
    struct Offsets {
        double AlongKm, AcrossKm, RecedingKmPerS;
    };
    for (const Offsets& o : {Offsets{0.0, 0.0, 0.0}, Offsets{2.0, 0.0, 0.001}, Offsets{0.0, 1.0, 0.0}}) {
        SCOPED_TRACE(std::to_string(o.AlongKm) + " km along, " + std::to_string(o.AcrossKm) + " km across, " +
                     std::to_string(o.RecedingKmPerS) + " km/s");
        std::vector<TruthState> truth;
        for (int hour = 0; hour <= 24; hour += 3) {
            TruthState t;
            t.UtcJulianDay = 2460735.5 + hour / 24.0;
            const sgp4::StateVector s = propagator.Propagate(((t.UtcJulianDay - epoch.Day) - epoch.Fraction) * 1440.0);
            ASSERT_EQ(s.Error, 0);
            const double r = std::sqrt(s.Position[0] * s.Position[0] + s.Position[1] * s.Position[1] +
                                       s.Position[2] * s.Position[2]);
            const double n = std::hypot(s.Position[0], s.Position[1]);
            const double across[3] = {s.Position[1] / n, -s.Position[0] / n, 0.0};
            for (int i = 0; i < 3; ++i) {
                t.Position[i] = s.Position[i] * (1.0 + o.AlongKm / r) + o.AcrossKm * across[i];
                t.Velocity[i] = s.Velocity[i] + o.RecedingKmPerS * s.Position[i] / r;
            }
            truth.push_back(t);
        }
        const tracking::RangeCheckResult g = tracking::CheckSetGeocentricRange(set, truth);
        ASSERT_EQ(g.PropagationError, 0);
        ASSERT_EQ(g.Rows.size(), truth.size());
        for (const tracking::RangeCheckRow& row : g.Rows) {
            EXPECT_NEAR(row.RangeErrorKm, o.AlongKm, 1e-6 + 2e-6 * o.AcrossKm);
            // Turned by 1 km / 370000 km, r picks up that much of the
            // velocity across it (under 1 km/s).
            EXPECT_NEAR(row.RangeRateErrorKmPerS, o.RecedingKmPerS, 1e-10 + 3e-6 * o.AcrossKm);
        }
        EXPECT_NEAR(g.MaxAbsRangeErrorKm, o.AlongKm, 1e-6 + 2e-6 * o.AcrossKm);
        EXPECT_NEAR(g.MaxAbsRangeRateErrorKmPerS, o.RecedingKmPerS, 1e-10 + 3e-6 * o.AcrossKm);
    }
}

// Verification set 28872 decays 50 to 55 minutes after its epoch: the check
// keeps the rows before and records the code and time.
TEST_F(StationCheck, StopsAtTheFirstPropagationError)
{
    sgp4::ElementSet s;
    s.Name = "28872";
    s.CatalogNumber = 28872;
    s.EpochYear = 2005;
    s.EpochDay = 333.02012661;
    s.MeanMotionDot = 0.25992681;
    s.BStar = 0.24476e-3;
    s.Inclination = 96.4736;
    s.RightAscension = 157.9986;
    s.Eccentricity = 0.0303955;
    s.ArgumentOfPerigee = 244.0492;
    s.MeanAnomaly = 110.6523;
    s.MeanMotion = 16.46015938;
    const sgp4::SplitJulianDay epoch = sgp4::EpochJulianDay(s);
    std::vector<TruthState> truth;
    for (int minutes = 0; minutes <= 60; minutes += 5) {
        TruthState t;
        t.UtcJulianDay = epoch.Day + epoch.Fraction + minutes / 1440.0;
        t.Position[0] = 7000.0;
        truth.push_back(t);
    }
    const tracking::StationCheckResult r = tracking::CheckSetFromStation(s, truth, {0.0, 0.0, 0.0}, 0.0);
    EXPECT_EQ(r.PropagationError, sgp4::SatelliteDecayed);
    EXPECT_EQ(r.Rows.size(), 11u);  // 0 ... 50 minutes
    EXPECT_NEAR(r.FailedAtMinutes, 55.0, 1e-6);
    EXPECT_EQ(r.All.Rows, 11);
    const tracking::RangeCheckResult g = tracking::CheckSetGeocentricRange(s, truth);
    EXPECT_EQ(g.PropagationError, sgp4::SatelliteDecayed);
    EXPECT_EQ(g.Rows.size(), 11u);
    EXPECT_NEAR(g.FailedAtMinutes, 55.0, 1e-6);
}

// A set fitted to the series Moon, checked from three stations against the
// series Moon itself over its day. The set's geocentric direction is good to
// 1e-4 deg, its distance is not (it is 5250 km short): seen from a station
// the range error moves the direction by the parallax, r_site dR / rho^2 rad
// at most (0.0148 deg here), and the check must find that and no more. A
// slip of TT against UTC (0.01 deg) or a frame error would add to it.
// Prints what it measures.
TEST_F(StationCheck, AFittedSetAgainstTheSeriesMoon)
{
    const sgp4::ElementSet set = MoonSet();
    const std::vector<TruthState> truth = tracking::SampleSeriesMoonStates(2460735.5, 2460736.5, 10.0);
    const tracking::Station stations[] = {{52.0, 4.5, 0.0}, {-33.9, 18.4, 1000.0}, {19.8, -155.5, 4205.0}};
    for (const tracking::Station& station : stations) {
        SCOPED_TRACE(std::to_string(station.LatitudeDeg) + ", " + std::to_string(station.LongitudeDeg));
        const tracking::StationCheckResult r = tracking::CheckSetFromStation(set, truth, station, 1296e6);
        ASSERT_EQ(r.PropagationError, 0);
        ASSERT_EQ(r.Rows.size(), truth.size());
        ASSERT_GT(r.Visible.Rows, 0);
        double largestParallax = 0.0;
        for (const tracking::StationCheckRow& row : r.Rows) {
            const tracking::StationState site = tracking::StationInTeme(station, row.UtcJulianDay);
            const double siteKm = std::sqrt(site.Position[0] * site.Position[0] + site.Position[1] * site.Position[1] +
                                            site.Position[2] * site.Position[2]);
            const double parallaxDeg =
                siteKm * std::fabs(row.Error.RangeErrorKm) / (row.Truth.RangeKm * row.Truth.RangeKm) * DegreesPerRadian;
            largestParallax = std::fmax(largestParallax, parallaxDeg);
            EXPECT_LE(row.Error.DirectionErrorDeg, 1.02 * parallaxDeg + 2e-4) << "at JD " << row.UtcJulianDay;
        }
        EXPECT_GT(largestParallax, 0.01);  // the distance is thousands of km off
        EXPECT_GT(r.All.MaxDirectionErrorDeg, 0.95 * largestParallax);  // the Moon rises and sets in the day
        EXPECT_LT(r.All.MaxAbsRangeRateErrorKmPerS, 0.02);  // km/s: loose, SDP4's velocity is not the truth's
        std::printf("station %.1f, %.1f: direction max %.6f deg rms %.6f deg (above the horizon %.6f deg), range max "
                    "%.3f km, range rate max %.6f km/s, Doppler at 1296 MHz max %.1f Hz (%d rows, %d above the "
                    "horizon)\n",
                    station.LatitudeDeg, station.LongitudeDeg, r.All.MaxDirectionErrorDeg, r.All.RmsDirectionErrorDeg,
                    r.Visible.MaxDirectionErrorDeg, r.All.MaxAbsRangeErrorKm, r.All.MaxAbsRangeRateErrorKmPerS,
                    r.All.MaxAbsDopplerErrorHz, r.All.Rows, r.Visible.Rows);
    }
}

}  // namespace
