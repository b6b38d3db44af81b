// What a set is fitted on: the direction alone, with the range, with the
// range rate, geocentric or from a station.

#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "astro/AstroConstants.h"
#include "ephemeris/Ephemeris.h"
#include "fitting/MoonFit.h"
#include "fitting/Spans.h"
#include "tracking/StationCheck.h"
#include "tracking/StationGrid.h"
#include "tracking/EarthRotation.h"
#include "elements/ElementSetText.h"

namespace {

class FittingObjective : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static const bool started = [] {
            astro::InitAstroConstants();
            ephemeris::InitEphemeris();
            return true;
        }();
        (void)started;
    }

    // One daily set of 2025-03-01 (or of the given day; the series truth)
    // fitted with `options`.
    static fitting::FittedSet FitDay(const fitting::FitOptions& options, int month = 3, int day = 1)
    {
        const std::vector<fitting::FittedSet> sets =
            fitting::FitSets({fitting::SpanFromDays(2025, month, day, 1)}, options);
        EXPECT_EQ(sets.size(), 1u);
        return sets.at(0);
    }
};

// The direction alone leaves the set's distance thousands of km short (SDP4
// ties it to the mean motion through WGS-72's Earth) and its range rate
// metres per second off; fitting the range or the range rate too brings
// that quantity down at a small cost in direction. The figures name what
// was fitted.
TEST_F(FittingObjective, EachObjectiveLowersItsOwnError)
{
    fitting::FitOptions direction;
    const fitting::FittedSet plain = FitDay(direction);
    EXPECT_EQ(plain.Figures.Objective, fitting::FitObjective::Direction);
    EXPECT_FALSE(plain.Figures.FromSite);
    EXPECT_EQ(plain.Figures.Samples, 25);
    EXPECT_EQ(plain.Figures.MaxDirectionErrorDeg, plain.Check.MaxErrorDeg);

    fitting::FitOptions withRange;
    withRange.Objective = fitting::FitObjective::DirectionAndRange;
    const fitting::FittedSet ranged = FitDay(withRange);
    EXPECT_EQ(ranged.Figures.Objective, fitting::FitObjective::DirectionAndRange);

    fitting::FitOptions withRate;
    withRate.Objective = fitting::FitObjective::DirectionAndRangeRate;
    const fitting::FittedSet doppler = FitDay(withRate);

    // 2025-03-01: the direction alone 0.00004 deg, 5247 km, 6.6 m/s; with the
    // range 0.0006 deg and 2351 km; with the range rate 0.0023 deg and
    // 0.09 m/s.
    EXPECT_GT(plain.Figures.MaxAbsRangeErrorKm, 4000.0);
    EXPECT_GT(plain.Figures.MaxAbsRangeRateErrorKmPerS, 0.004);
    EXPECT_LT(ranged.Figures.MaxAbsRangeErrorKm, 0.6 * plain.Figures.MaxAbsRangeErrorKm);
    EXPECT_LT(ranged.Figures.MaxDirectionErrorDeg, 0.003);
    EXPECT_LT(doppler.Figures.MaxAbsRangeRateErrorKmPerS, 0.0003);
    EXPECT_LT(doppler.Figures.MaxDirectionErrorDeg, 0.005);
    EXPECT_EQ(doppler.Figures.Objective, fitting::FitObjective::DirectionAndRangeRate);
}

TEST_F(FittingObjective, FromASiteTheSetFollowsTheTopocentricMoon)
{
    const tracking::Station site{52.0, 0.0, 0.0};
    fitting::FitOptions geocentric;
    const fitting::FittedSet plain = FitDay(geocentric);
    fitting::FitOptions fromSite;
    fromSite.Site = site;
    const fitting::FittedSet topocentric = FitDay(fromSite);
    fromSite.Objective = fitting::FitObjective::DirectionAndRangeRate;
    const fitting::FittedSet doppler = FitDay(fromSite);
    const fitting::FitFigures plainAtSite =
        fitting::MeasureFit(plain.Set, fitting::SampleSpanTruth(plain.Span, 60.0), site, fitting::FitObjective::Direction);
    // 12 of the day's 25 hourly samples have the Moon above the horizon at
    // 52 N 0 E: the geocentric set is 0.0146 deg off there, the set fitted
    // for the station 0.0005 deg; with the range rate 0.0014 deg and
    // 0.04 mm/s.
    EXPECT_EQ(plainAtSite.Samples, 12);
    EXPECT_TRUE(topocentric.Figures.FromSite);
    EXPECT_EQ(topocentric.Figures.Samples, 12);
    EXPECT_EQ(topocentric.Figures.Objective, fitting::FitObjective::Direction);
    EXPECT_LT(topocentric.Figures.MaxDirectionErrorDeg, 0.25 * plainAtSite.MaxDirectionErrorDeg);
    EXPECT_LT(doppler.Figures.MaxDirectionErrorDeg, 0.005);
    EXPECT_LT(doppler.Figures.MaxAbsRangeRateErrorKmPerS, 0.0001);
    // The station check of the tracking library agrees with the fit's figures.
    const fitting::SpanTruth truth = fitting::SampleSpanTruth(topocentric.Span, 60.0);
    const tracking::StationCheckResult check = tracking::CheckSetFromStation(topocentric.Set, truth.States, site, 0.0);
    EXPECT_EQ(check.Visible.Rows, 12);
    EXPECT_DOUBLE_EQ(check.Visible.MaxDirectionErrorDeg, topocentric.Figures.MaxDirectionErrorDeg);
}

// The objective chosen by span, the site and the range rate: the sets and
// their figures do not depend on the number of threads.
TEST_F(FittingObjective, SetsOfEveryObjectiveDoNotDependOnTheThreads)
{
    const std::vector<fitting::FitSpan> spans = fitting::MakeSpans(2025, 2, 5);  // 5, 5, ..., 3 days
    std::vector<fitting::FitSpan> days = fitting::MakeSpans(2025, 4, 1);
    days.resize(6);
    fitting::FitOptions bySpan;
    bySpan.ObjectiveBySpan = true;
    fitting::FitOptions siteDoppler;
    siteDoppler.Site = tracking::Station{-35.0, 150.0, 120.0};
    siteDoppler.Objective = fitting::FitObjective::DirectionAndRangeRate;
    for (const auto& [name, options, periods] :
         {std::tuple{"by span", bySpan, days}, std::tuple{"site and range rate", siteDoppler, spans}}) {
        SCOPED_TRACE(name);
        fitting::FitOptions one = options, many = options;
        one.Threads = 1;
        many.Threads = 5;
        const std::vector<fitting::FittedSet> a = fitting::FitSets(periods, one);
        const std::vector<fitting::FittedSet> b = fitting::FitSets(periods, many);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(elements::WriteTwoLine(a[i].Set), elements::WriteTwoLine(b[i].Set));
            EXPECT_EQ(a[i].Figures.MaxDirectionErrorDeg, b[i].Figures.MaxDirectionErrorDeg);
            EXPECT_EQ(a[i].Figures.MaxAbsRangeRateErrorKmPerS, b[i].Figures.MaxAbsRangeRateErrorKmPerS);
            EXPECT_EQ(a[i].Propagations, b[i].Propagations);
        }
    }
    // Spans of up to three days get the worst station's direction, longer
    // ones the direction alone.
    EXPECT_EQ(fitting::StationObjective(days[0]), fitting::FitObjective::WorstStationDirection);
    EXPECT_EQ(fitting::StationObjective(spans[0]), fitting::FitObjective::Direction);
    const long long hour = *fitting::HourOfJulianDay(2460736.0);
    for (const auto& [hours, objective] : {std::pair{1, fitting::FitObjective::WorstStationDirection},
                                           std::pair{26, fitting::FitObjective::WorstStationDirection},
                                           std::pair{72, fitting::FitObjective::WorstStationDirection},
                                           std::pair{73, fitting::FitObjective::Direction}}) {
        EXPECT_EQ(fitting::StationObjective(fitting::SpanFromHours(hour, hours)), objective) << hours << " h";
    }
    EXPECT_EQ(fitting::StationObjective(fitting::SpanFromDays(2025, 3, 1, 3)), fitting::FitObjective::WorstStationDirection);
    EXPECT_EQ(fitting::StationObjective(fitting::SpanFromDays(2025, 3, 1, 4)), fitting::FitObjective::Direction);
}

// The worst station's direction starts from the direction-and-range set and
// keeps it unless the printed minimax set points better from the worst of
// the fit's stations: never worse there (2025-03-01, near perigee, keeps
// it), and on an ordinary day (2025-04-20) markedly better. The figures name the stations and their worst error,
// which CheckSetFromStations gives again for the printed set.
TEST_F(FittingObjective, WorstStationNeverLosesToTheRangeSet)
{
    fitting::FitOptions ranged;
    ranged.Objective = fitting::FitObjective::DirectionAndRange;
    fitting::FitOptions worst;
    worst.Objective = fitting::FitObjective::WorstStationDirection;
    EXPECT_EQ(elements::WriteTwoLine(FitDay(ranged).Set), elements::WriteTwoLine(FitDay(worst).Set));
    const fitting::FittedSet before = FitDay(ranged, 4, 20);
    const fitting::FittedSet after = FitDay(worst, 4, 20);
    const std::vector<tracking::Station> stations = tracking::StationsOverEarth(fitting::DefaultStationCount);
    const fitting::SpanTruth truth = fitting::SampleSpanTruth(after.Span, 60.0);
    const double beforeWorst = tracking::CheckSetFromStations(before.Set, truth.Samples, stations).MaxDirectionErrorDeg;
    const tracking::StationsCheckResult afterCheck = tracking::CheckSetFromStations(after.Set, truth.Samples, stations);
    EXPECT_EQ(after.Figures.Objective, fitting::FitObjective::WorstStationDirection);
    EXPECT_EQ(after.Figures.Stations, fitting::DefaultStationCount);
    EXPECT_NEAR(after.Figures.AnyStationMaxErrorDeg, afterCheck.MaxDirectionErrorDeg, 1e-12);
    EXPECT_GT(afterCheck.Rows, 25 * fitting::DefaultStationCount / 3);  // about half the Earth sees the Moon
    EXPECT_LT(afterCheck.MaxDirectionErrorDeg, 0.6 * beforeWorst);
    // From a station the worst-station objective is the direction there, as
    // the range is.
    worst.Site = tracking::Station{52.0, 0.0, 0.0};
    ranged.Site = worst.Site;
    EXPECT_EQ(elements::WriteTwoLine(FitDay(worst).Set), elements::WriteTwoLine(FitDay(ranged).Set));
}

// UT1 - UTC = 0.4 s: the real Earth is 0.0017 deg further round than the
// tracker's GMST of UTC. A set fitted to the Moon turned back by that
// (FitOptions::Ut1) points from the stations, as the tracker evaluates it,
// as well as the plain set does at 0 s; the plain set misses by the hour
// angle's error more.
TEST_F(FittingObjective, SetsFittedWithUt1PointAsWellAsAtZero)
{
    fitting::FitOptions plain;
    plain.Objective = fitting::FitObjective::WorstStationDirection;
    fitting::FitOptions turned = plain;
    turned.Ut1.Seconds = 0.4;
    const fitting::FittedSet atZero = FitDay(plain, 4, 20);
    const fitting::FittedSet withUt1 = FitDay(turned, 4, 20);
    const fitting::SpanTruth truth = fitting::SampleSpanTruth(atZero.Span, 60.0);
    std::vector<tracking::TruthState> seen = truth.States;  // as the tracker must see the Moon at 0.4 s
    tracking::TurnForUt1(turned.Ut1, seen);
    const std::vector<tracking::Station> stations = tracking::StationsOverEarth(240, 11.25);  // not the fit's
    const double zero = tracking::CheckSetFromStations(atZero.Set, truth.States, stations).MaxDirectionErrorDeg;
    const double fitted = tracking::CheckSetFromStations(withUt1.Set, seen, stations).MaxDirectionErrorDeg;
    const double missed = tracking::CheckSetFromStations(atZero.Set, seen, stations).MaxDirectionErrorDeg;
    EXPECT_NEAR(fitted, zero, 0.1 * zero);
    EXPECT_GT(missed, zero + 0.001);
    // One station, 52 N 0 E, while the Moon is up there: as well as at 0 s
    // (the plain set's own error there may partly cancel the turn's, so
    // only the worst over the Earth shows the miss for certain).
    const tracking::Station site{52.0, 0.0, 0.0};
    const double siteZero =
        tracking::CheckSetFromStation(atZero.Set, truth.States, site, 0.0).Visible.MaxDirectionErrorDeg;
    const double siteFitted = tracking::CheckSetFromStation(withUt1.Set, seen, site, 0.0).Visible.MaxDirectionErrorDeg;
    EXPECT_LT(siteFitted, 1.2 * siteZero + 0.0001);
    EXPECT_NE(elements::WriteTwoLine(atZero.Set), elements::WriteTwoLine(withUt1.Set));
}

}  // namespace
