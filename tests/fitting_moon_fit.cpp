// The fitted Moon sets: their accuracy measured by an independent
// propagator (python3-sgp4) against an independent Moon (ERFA), their own
// check, the fields every set carries, and sets that do not depend on the
// number of threads.

#include <cmath>
#include <map>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "astro/AstroConstants.h"
#include "elements/ElementSetText.h"
#include "ephemeris/Ephemeris.h"
#include "fitting/MoonFit.h"
#include "tests/ProcessRunner.h"
#include "fitting/Spans.h"

namespace {

class FittingMoonFit : public ::testing::Test {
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
};

// "NAME max DEG rms DEG" rows of the accuracy script, by set name.
std::map<std::string, double> ScriptMaxima(const std::string& output)
{
    std::map<std::string, double> maxima;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        const std::size_t at = line.find(" max ");
        if (line.rfind("MOON ", 0) != 0 || at == std::string::npos) continue;
        std::string name = line.substr(0, at);
        name.erase(name.find_last_not_of(' ') + 1);
        maxima[name] = std::stod(line.substr(at + 5));
    }
    return maxima;
}

struct AccuracyCase {
    int Year, Month, Day, Days;
    double BoundDeg;  // the pointing error a set of that length must stay within
};

// The bounds a tracker user is promised: 1.2 degrees for a month (the
// worst month of a year), 0.03 for a week, 0.005 for a day. The
// independent side differs from the project's Moon by a few arcseconds
// (ERFA's Moon against the ephemeris), which the bounds leave room for.
TEST_F(FittingMoonFit, SetsPointWithinBoundsByAnIndependentPropagatorAndMoon)
{
    const AccuracyCase cases[] = {
        {2025, 3, 1, 31, 1.2},
        {2025, 6, 2, 7, 0.03},
        {2025, 9, 15, 1, 0.005},
    };
    std::vector<fitting::FitSpan> spans;
    for (const AccuracyCase& c : cases) spans.push_back(fitting::SpanFromDays(c.Year, c.Month, c.Day, c.Days));
    const std::vector<fitting::FittedSet> sets = fitting::FitSets(spans, fitting::FitOptions{});
    ASSERT_EQ(sets.size(), spans.size());

    TemporaryDirectory work;
    std::string text;
    for (const fitting::FittedSet& fitted : sets) text += elements::WriteTwoLine(fitted.Set);
    WriteFile(work.File("sets.tle"), text);
    const ProcessResult run = RunProcess(SYSTEM_PYTHON, {FIT_ACCURACY_SCRIPT, "sets.tle"}, "", work.Path());
    ASSERT_EQ(run.ExitStatus, 0) << run.Errors;
    const std::map<std::string, double> independent = ScriptMaxima(run.Output);

    for (std::size_t i = 0; i < sets.size(); ++i) {
        const fitting::FittedSet& fitted = sets[i];
        SCOPED_TRACE(fitted.Set.Name);
        EXPECT_LE(fitted.Check.MaxErrorDeg, cases[i].BoundDeg);
        EXPECT_LE(fitted.Check.MaxErrorDeg, fitted.LeastSquaresMaxErrorDeg);  // the refinement never loses
        const auto found = independent.find(fitted.Set.Name);
        ASSERT_NE(found, independent.end()) << run.Output;
        EXPECT_LE(found->second, cases[i].BoundDeg);
    }
}

TEST_F(FittingMoonFit, SetsCarryTheirSpanNumbersAndNoDrag)
{
    const std::vector<fitting::FitSpan> spans = fitting::MakeSpans(2025, 2, 10);
    fitting::FitOptions options;
    options.CatalogNumber = 12345;
    options.Refine = false;
    const std::vector<fitting::FittedSet> sets = fitting::FitSets(spans, options);
    ASSERT_EQ(sets.size(), 3u);
    const double epochDays[] = {37.0, 47.0, 56.0};  // 6, 16 and 25 February 0h; 1.0 = 1 January 0h
    for (std::size_t i = 0; i < sets.size(); ++i) {
        const sgp4::ElementSet& set = sets[i].Set;
        SCOPED_TRACE(set.Name);
        EXPECT_EQ(set.Name, fitting::SpanName(spans[i].Span));
        EXPECT_EQ(sets[i].Span.Span.Day, spans[i].Span.Day);
        EXPECT_EQ(sets[i].Span.Span.Days, spans[i].Span.Days);
        EXPECT_EQ(set.CatalogNumber, 12345);
        EXPECT_EQ(set.ElementSetNumber, static_cast<int>(i) + 1);
        EXPECT_EQ(set.RevolutionNumber, 0);
        EXPECT_EQ(set.BStar, 0.0);
        EXPECT_EQ(set.MeanMotionDot, 0.0);
        EXPECT_EQ(set.MeanMotionDdot, 0.0);
        EXPECT_EQ(set.EpochYear, 2025);
        EXPECT_EQ(set.EpochDay, epochDays[i]);  // the middle of the span (the last one has 8 days)
        // The Moon's orbit: about 0.0366 rev/day, e near 0.055.
        EXPECT_NEAR(set.MeanMotion, 0.0366, 0.002);
        EXPECT_NEAR(set.Eccentricity, 0.055, 0.03);
        EXPECT_EQ(sets[i].Check.Rows.size(), static_cast<std::size_t>(24 * spans[i].Span.Days + 1));
        EXPECT_EQ(sets[i].Check.PropagationError, 0);
        EXPECT_GT(sets[i].Propagations, 0);
    }
}

TEST_F(FittingMoonFit, SetsDoNotDependOnTheNumberOfThreads)
{
    const std::vector<fitting::FitSpan> spans = fitting::MakeSpans(2025, 1, 7);  // 5 spans
    fitting::FitOptions one;
    one.Threads = 1;
    fitting::FitOptions many;
    many.Threads = 4;
    const std::vector<fitting::FittedSet> a = fitting::FitSets(spans, one);
    const std::vector<fitting::FittedSet> b = fitting::FitSets(spans, many);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(a[i].Set.Name);
        EXPECT_EQ(elements::WriteTwoLine(a[i].Set), elements::WriteTwoLine(b[i].Set));
        for (double sgp4::ElementSet::*field : {&sgp4::ElementSet::MeanMotion, &sgp4::ElementSet::Eccentricity,
                                                  &sgp4::ElementSet::Inclination, &sgp4::ElementSet::RightAscension,
                                                  &sgp4::ElementSet::ArgumentOfPerigee, &sgp4::ElementSet::MeanAnomaly,
                                                  &sgp4::ElementSet::EpochDay})
            EXPECT_EQ(a[i].Set.*field, b[i].Set.*field);
        EXPECT_EQ(a[i].Check.MaxErrorDeg, b[i].Check.MaxErrorDeg);
        EXPECT_EQ(a[i].Propagations, b[i].Propagations);
        EXPECT_EQ(a[i].Refined, b[i].Refined);
        // The reweighting pays for a full week: the printed refined set's
        // largest error is below the least-squares one's (by about 45% over
        // 2025). The last span, 3 days, fits to 0.0003 degree either way,
        // where the printed digits set the error.
        if (a[i].Span.Span.Days == 7) {
            EXPECT_TRUE(a[i].Refined);
            EXPECT_LT(a[i].Check.MaxErrorDeg, 0.8 * a[i].LeastSquaresMaxErrorDeg);
        }
    }
}

TEST_F(FittingMoonFit, BadOptionsAreRejectedBeforeAnyFit)
{
    const std::vector<fitting::FitSpan> spans = fitting::MakeSpans(2025, 1, 7);
    const struct {
        const char* Field;
        void (*Spoil)(fitting::FitOptions&);
    } cases[] = {
        {"catalogue number", [](fitting::FitOptions& o) { o.CatalogNumber = 100000; }},
        {"catalogue number", [](fitting::FitOptions& o) { o.CatalogNumber = -1; }},
        {"refine rounds", [](fitting::FitOptions& o) { o.RefineRounds = -1; }},
        {"sample step", [](fitting::FitOptions& o) { o.SampleStepMinutes = 0.0; }},
        {"sample step", [](fitting::FitOptions& o) { o.SampleStepMinutes = 61.0; }},
        {"range weight", [](fitting::FitOptions& o) { o.RangeWeightDegPerKm = 0.0; }},
        {"range-rate weight", [](fitting::FitOptions& o) { o.RangeRateWeightDegPerKmPerS = -1.0; }},
        {"latitude", [](fitting::FitOptions& o) { o.Site = tracking::Station{90.5, 0.0, 0.0}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Field);
        fitting::FitOptions options;
        c.Spoil(options);
        try {
            fitting::FitSets(spans, options);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(std::string(error.what()).rfind(c.Field, 0), 0u) << error.what();
        }
    }
}

// The views a fitted set carries are check's measure of it: the same figures
// as the checks of tracking give over the truth's states sampled anew, for
// either truth, geocentric (the range, the worst station over the Earth) and
// from a station (its view, every sample).
TEST_F(FittingMoonFit, ViewsAreWhatCheckMeasures)
{
    const fitting::FitSpan span = fitting::SpanFromDays(2025, 9, 15, 1);
    for (const tracking::MoonTheory moon : {tracking::MoonTheory::Elp, tracking::MoonTheory::Series}) {
        for (const bool site : {false, true}) {
            SCOPED_TRACE(std::string(tracking::MoonTheoryKeyword(moon)) + (site ? " from 52 N 0 E" : " geocentric"));
            fitting::FitOptions options;
            options.Moon = moon;
            options.ObjectiveBySpan = true;
            options.Ut1.Seconds = 0.3;
            if (site) options.Site = tracking::Station{52.0, 0.0, 0.0};
            const fitting::FittedSet fitted = fitting::FitSets({span}, options).front();

            const tracking::MoonTruthSource source(moon, {fitting::FitWindow(span)}, 1);
            std::vector<tracking::TruthState> states;
            if (moon == tracking::MoonTheory::Series) {
                // As check samples the series: its velocities from its own samples.
                states = source.States(source.Sample(span.FromUtcJulianDay, span.ToUtcJulianDay, 60.0));
            } else {
                for (const double t : tracking::SampleInstants(span.FromUtcJulianDay, span.ToUtcJulianDay, 60.0)) {
                    const tracking::MoonState state = source.StateAt(t);
                    tracking::TruthState s;
                    s.UtcJulianDay = state.UtcJulianDay;
                    for (int c = 0; c < 3; ++c) {
                        s.Position[c] = state.Position[c];
                        s.Velocity[c] = state.Velocity[c];
                    }
                    states.push_back(s);
                }
            }
            tracking::TurnForUt1(options.Ut1, states);
            const tracking::RangeCheckResult range = tracking::CheckSetGeocentricRange(fitted.Set, states);
            ASSERT_EQ(fitted.Range.Rows.size(), 25u);
            EXPECT_EQ(fitted.Range.MaxAbsRangeErrorKm, range.MaxAbsRangeErrorKm);
            EXPECT_EQ(fitted.Range.MaxAbsRangeRateErrorKmPerS, range.MaxAbsRangeRateErrorKmPerS);
            if (site) {
                const tracking::StationCheckResult view =
                    tracking::CheckSetFromStation(fitted.Set, states, *options.Site, 0.0);
                EXPECT_EQ(fitted.View.Rows.size(), 25u);
                EXPECT_EQ(fitted.View.Visible.MaxDirectionErrorDeg, view.Visible.MaxDirectionErrorDeg);
                EXPECT_EQ(fitted.View.Visible.MaxAbsRangeRateErrorKmPerS, view.Visible.MaxAbsRangeRateErrorKmPerS);
                EXPECT_EQ(fitted.AnyStation.Rows, 0);
            } else {
                const tracking::StationsCheckResult any = tracking::CheckSetFromStations(
                    fitted.Set, states, tracking::StationsOverEarth(fitting::DefaultStationCount));
                EXPECT_GT(fitted.AnyStation.Rows, 0);
                EXPECT_EQ(fitted.AnyStation.MaxDirectionErrorDeg, any.MaxDirectionErrorDeg);
                EXPECT_TRUE(fitted.View.Rows.empty());
            }
        }
    }
}

// Every output format's digits: the set is the printed one (rounding it
// again changes nothing) and still points within the weekly bound.
TEST_F(FittingMoonFit, SetsAreRoundedToTheOutputFormat)
{
    const std::vector<fitting::FitSpan> spans = {fitting::SpanFromDays(2025, 6, 2, 7)};
    for (elements::TextFormat format : {elements::TextFormat::TwoLine, elements::TextFormat::Amsat, elements::TextFormat::Omm}) {
        SCOPED_TRACE(static_cast<int>(format));
        fitting::FitOptions options;
        options.Format = format;
        const fitting::FittedSet fitted = fitting::FitSets(spans, options).front();
        const sgp4::ElementSet again = elements::RoundToFormat(fitted.Set, format);
        EXPECT_EQ(again.MeanMotion, fitted.Set.MeanMotion);
        EXPECT_EQ(again.Eccentricity, fitted.Set.Eccentricity);
        EXPECT_EQ(again.MeanAnomaly, fitted.Set.MeanAnomaly);
        EXPECT_EQ(again.RightAscension, fitted.Set.RightAscension);
        EXPECT_LE(fitted.Check.MaxErrorDeg, 0.03);
    }
}

}  // namespace
