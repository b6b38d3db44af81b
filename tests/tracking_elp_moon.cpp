// The ELP 2000-82B truth: against DE405 over 1960-2060 (direction, distance,
// radial velocity), its interpolation against direct sums of the theory,
// its velocity against differences of positions, the same nodes from any
// number of threads, and the instants it samples.

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "astro/AstroConstants.h"
#include "tracking/ElpMoon.h"
#include "ephemeris/Ephemeris.h"
#include "tracking/MoonInterpolation.h"
#include "tracking/MoonTruth.h"
#include "tracking/MoonTruthSource.h"
#include "tracking/TimeScales.h"

namespace {

constexpr double ArcsecondsPerRadian = 206264.80624709636;

double AngleArcsec(const double a[3], const double b[3])
{
    double pa[3] = {a[0], a[1], a[2]}, pb[3] = {b[0], b[1], b[2]};
    return eraSepp(pa, pb) * ArcsecondsPerRadian;
}

double Norm(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

double Radial(const double r[3], const double v[3]) { return (r[0] * v[0] + r[1] * v[1] + r[2] * v[2]) / Norm(r); }

// One row of tests/data/de405-moon.csv (written by scripts/make/make-de405-reference).
struct De405Row {
    double UtcJulianDay = 0.0;
    double TemeKm[3] = {};
    double RadialKmPerS = 0.0;
};

std::vector<De405Row> ReadDe405()
{
    const std::string path = std::string(MOONKEPLER_TEST_DATA) + "/de405-moon.csv";
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    std::vector<De405Row> rows;
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (header) {
            header = false;
            EXPECT_EQ(line.rfind("utc_jd,tt_jd,", 0), 0u) << line;
            continue;
        }
        std::vector<double> fields;
        std::stringstream stream(line);
        std::string field;
        while (std::getline(stream, field, ',')) fields.push_back(std::stod(field));
        EXPECT_EQ(fields.size(), 12u) << line;
        if (fields.size() != 12u) continue;
        De405Row row;
        row.UtcJulianDay = fields[0];
        for (int c = 0; c < 3; ++c) row.TemeKm[c] = fields[8 + c];
        row.RadialKmPerS = fields[11];
        rows.push_back(row);
    }
    return rows;
}

// DE405 against the ELP truth as fit and check sample it (between nodes
// summed on several threads). ELP 2000-82B's published accuracy against
// the JPL ephemerides over these decades is some tenths of an arcsecond and
// some tens of metres; DE405 itself is good to a few metres here.
TEST(ElpMoonTruth, MatchesDe405From1960To2060)
{
    const std::vector<De405Row> rows = ReadDe405();
    ASSERT_GE(rows.size(), 400u);
    EXPECT_LT(rows.front().UtcJulianDay, 2437300.5);  // before 1961
    EXPECT_GT(rows.back().UtcJulianDay, 2473000.5);   // after 2058
    std::vector<tracking::UtcWindow> windows;
    for (const De405Row& row : rows) windows.push_back({row.UtcJulianDay, row.UtcJulianDay});
    const tracking::MoonTruthSource elp(tracking::MoonTheory::Elp, windows, 6);
    double worstArcsec = 0.0, worstKm = 0.0, worstRadialMPerS = 0.0;
    for (const De405Row& row : rows) {
        SCOPED_TRACE("UTC JD " + std::to_string(row.UtcJulianDay));
        const tracking::MoonState state = elp.StateAt(row.UtcJulianDay);
        const double arcsec = AngleArcsec(state.Position, row.TemeKm);
        const double km = Norm(state.Position) - Norm(row.TemeKm);
        const double radial = (Radial(state.Position, state.Velocity) - row.RadialKmPerS) * 1000.0;
        EXPECT_LT(arcsec, 1.0);
        EXPECT_LT(std::fabs(km), 1.0);
        EXPECT_LT(std::fabs(radial), 0.01);
        worstArcsec = std::max(worstArcsec, arcsec);
        worstKm = std::max(worstKm, std::fabs(km));
        worstRadialMPerS = std::max(worstRadialMPerS, std::fabs(radial));
    }
    std::printf("ELP against DE405, %zu instants 1960-2060: direction %.3f\", distance %.3f km, radial velocity "
                "%.5f m/s at worst\n",
                rows.size(), worstArcsec, worstKm, worstRadialMPerS);
}

// The polynomial through the nodes against the theory summed at the
// instant itself, at random instants over 1960-2060; and its derivative
// against the central difference of direct sums one minute either side
// (whose own error, |r'''| h^2 / 6, is below 1e-8 km/s).
TEST(ElpMoonTruth, InterpolationFollowsTheTheory)
{
    std::mt19937_64 random(20250601);
    std::uniform_real_distribution<double> instant(tracking::UtcStartJulianDay, 2473400.5);
    std::vector<double> instants(200);
    for (double& jd : instants) jd = instant(random);
    std::vector<tracking::UtcWindow> windows;
    for (const double jd : instants) windows.push_back({jd, jd});
    const tracking::ElpMoonNodes nodes(windows, 6);
    constexpr double HalfStepDays = 1.0 / 1440.0;
    double worstArcsec = 0.0, worstM = 0.0, worstVelocityMPerS = 0.0;
    for (const double jd : instants) {
        SCOPED_TRACE("UTC JD " + std::to_string(jd));
        const tracking::MoonState between = nodes.At(jd);
        const tracking::MoonSample direct = tracking::ElpMoonInTeme(jd);
        const double arcsec = AngleArcsec(between.Position, direct.Position);
        const double metres = std::fabs(Norm(between.Position) - Norm(direct.Position)) * 1000.0;
        EXPECT_LT(arcsec, 0.05);
        EXPECT_LT(metres, 10.0);
        const tracking::MoonSample before = tracking::ElpMoonInTeme(jd - HalfStepDays);
        const tracking::MoonSample after = tracking::ElpMoonInTeme(jd + HalfStepDays);
        const double seconds = (after.UtcJulianDay - before.UtcJulianDay) * 86400.0;
        double dv = 0.0;
        for (int c = 0; c < 3; ++c)
            dv = std::max(dv, std::fabs(between.Velocity[c] - (after.Position[c] - before.Position[c]) / seconds));
        EXPECT_LT(dv * 1000.0, 0.001);  // 1 mm/s
        worstArcsec = std::max(worstArcsec, arcsec);
        worstM = std::max(worstM, metres);
        worstVelocityMPerS = std::max(worstVelocityMPerS, dv * 1000.0);
    }
    std::printf("ELP between nodes against direct sums: direction %.2e\", distance %.2e m, velocity %.2e m/s at "
                "worst\n",
                worstArcsec, worstM, worstVelocityMPerS);
}

// An instant whose nodes were not summed is refused, not extrapolated.
TEST(ElpMoonTruth, RefusesInstantsOutsideItsWindows)
{
    const tracking::ElpMoonNodes nodes({{2460676.5, 2460677.5}}, 1);
    EXPECT_NO_THROW(nodes.At(2460676.5));
    EXPECT_NO_THROW(nodes.At(2460677.5));
    EXPECT_THROW(nodes.At(2460690.5), std::out_of_range);
    EXPECT_THROW(nodes.At(2460600.5), std::out_of_range);
    EXPECT_THROW(nodes.At(std::nan("")), std::out_of_range);
    EXPECT_THROW(nodes.At(1e300), std::out_of_range);
    EXPECT_THROW(tracking::ElpMoonNodes({{2460677.5, 2460676.5}}, 1), std::invalid_argument);
    EXPECT_THROW(tracking::ElpMoonNodes({{1e300, 1e300}}, 1), std::out_of_range);
}

// A window sampled with a step needs the nodes of its samples only: a
// century checked every 1000 days sums 14 nodes for each of its 37 samples,
// not the 36,500 of every day in it.
TEST(ElpMoonTruth, SparseSamplesNeedOnlyTheirNodes)
{
    const double from = 2436934.5, to = 2473459.5, step = 1000.0 * 1440.0;
    const tracking::ElpMoonNodes nodes({{from, to, step}}, 4);
    const std::vector<double> instants = tracking::SampleInstants(from, to, step);
    EXPECT_LE(nodes.NodeCount(), instants.size() * tracking::ElpInterpolationPoints);
    for (const double jd : instants) EXPECT_NO_THROW(nodes.At(jd)) << jd;
    EXPECT_THROW(nodes.At(from + 500.0), std::out_of_range);
}

bool SameBits(const tracking::MoonState& a, const tracking::MoonState& b)
{
    return std::memcmp(a.Position, b.Position, sizeof a.Position) == 0 &&
           std::memcmp(a.Velocity, b.Velocity, sizeof a.Velocity) == 0;
}

// libnova keeps static state in its lunar theory (LIBNOVA-STATIC-STATE):
// the theory summed on many threads at once, at distinct and at shared
// instants, gives the bits it gives on one thread; and so do nodes shared
// out over any number of threads. Under ThreadSanitizer
// (-DMOONKEPLER_TSAN=ON) this also checks the project's own threading.
TEST(ElpMoonTruth, SameOnAnyNumberOfThreads)
{
    std::vector<double> instants;
    for (int k = 0; k < 64; ++k) instants.push_back(2460676.5 + 0.37 * k);
    std::vector<tracking::MoonSample> serial;
    for (const double jd : instants) serial.push_back(tracking::ElpMoonInTeme(jd));

    constexpr int Threads = 8;
    std::vector<std::vector<tracking::MoonSample>> parallel(Threads);
    std::vector<std::thread> pool;
    for (int t = 0; t < Threads; ++t) {
        pool.emplace_back([&, t] {
            // Every thread sums every instant, each starting elsewhere.
            for (std::size_t i = 0; i < instants.size(); ++i)
                parallel[t].push_back(tracking::ElpMoonInTeme(instants[(i + 8 * t) % instants.size()]));
        });
    }
    for (std::thread& thread : pool) thread.join();
    for (int t = 0; t < Threads; ++t) {
        for (std::size_t i = 0; i < instants.size(); ++i) {
            const tracking::MoonSample& expected = serial[(i + 8 * t) % instants.size()];
            EXPECT_EQ(std::memcmp(parallel[t][i].Position, expected.Position, sizeof expected.Position), 0)
                << "thread " << t << ", instant " << i;
        }
    }

    const std::vector<tracking::UtcWindow> windows = {{2460676.5, 2460704.5}, {2451544.5, 2451546.5}};
    const tracking::ElpMoonNodes one(windows, 1), many(windows, 12);
    ASSERT_EQ(one.NodeCount(), many.NodeCount());
    for (double jd = 2460676.5; jd <= 2460704.5; jd += 0.1) EXPECT_TRUE(SameBits(one.At(jd), many.At(jd))) << jd;
    EXPECT_TRUE(SameBits(one.At(2451545.0), many.At(2451545.0)));

    // Nodes summed on first use by threads that ask for overlapping days at
    // once (some through Prepare, some through At alone): the same bits.
    const tracking::ElpMoonNodes onFirstUse(windows, 0, tracking::NodeSums::OnFirstUse);
    std::vector<std::vector<tracking::MoonState>> read(Threads);
    pool.clear();
    for (int t = 0; t < Threads; ++t) {
        pool.emplace_back([&, t] {
            const double from = 2460676.5 + 3.0 * t, to = std::min(from + 7.0, 2460704.5);
            if (t % 2 == 0) onFirstUse.Prepare(from, to);
            for (double jd = from; jd <= to; jd += 0.25) read[t].push_back(onFirstUse.At(jd));
        });
    }
    for (std::thread& thread : pool) thread.join();
    for (int t = 0; t < Threads; ++t) {
        const double from = 2460676.5 + 3.0 * t;
        for (std::size_t i = 0; i < read[t].size(); ++i) {
            const double jd = from + 0.25 * static_cast<double>(i);
            EXPECT_TRUE(SameBits(read[t][i], one.At(jd))) << "thread " << t << ", JD " << jd;
        }
    }
    EXPECT_TRUE(SameBits(onFirstUse.At(2451545.0), one.At(2451545.0)));
}

// The frame of libnova's ELP is the mean ecliptic and equinox of J2000:
// rotated as such into TEME it meets DE405 within ELP's accuracy, while
// read as the ecliptic of date it would be off by the precession since
// J2000 (50" a year).
TEST(ElpMoonTruth, LibnovaGivesTheEclipticOfJ2000)
{
    const std::vector<De405Row> rows = ReadDe405();
    ASSERT_FALSE(rows.empty());
    for (const De405Row& row : {rows.front(), rows.back()}) {
        SCOPED_TRACE("UTC JD " + std::to_string(row.UtcJulianDay));
        const double tt = tracking::UtcToTtJulianDay(row.UtcJulianDay);
        double ecliptic[3], m[3][3], teme[3];
        tracking::ElpMoonEclipticJ2000(tt, ecliptic);
        tracking::EclipticJ2000ToTeme(tt, m);
        eraRxp(m, ecliptic, teme);
        EXPECT_LT(AngleArcsec(teme, row.TemeKm), 1.0);

        const double eps = eraObl80(2400000.5, tt - 2400000.5);
        double toTeme[3][3], toEquator[3][3], ofDate[3][3], wrong[3];
        tracking::MeanOfDateToTeme(tt, eps, toTeme);
        eraIr(toEquator);
        eraRx(-eps, toEquator);
        eraRxr(toTeme, toEquator, ofDate);  // R3(EqE) N R1(-eps): the ecliptic of date to TEME
        eraRxp(ofDate, ecliptic, wrong);
        const double years = std::fabs(tt - 2451545.0) / 365.25;
        EXPECT_GT(AngleArcsec(wrong, row.TemeKm), 40.0 * years);
    }
}

// The places of date describe the TEME Moon: (RA, Dec, distance) on the mean
// equator of date, rotated into TEME as the series truth is, is
// ElpMoonInTemeAtTt's vector, and (longitude, latitude) is the same direction
// on the ecliptic of the IAU 1980 obliquity of date. Left on the J2000
// ecliptic (or precessed the wrong way) the places would be off by 50" a
// year from 2000.
TEST(ElpMoonTruth, PlacesOfDateAreTheTemeMoon)
{
    const double instants[] = {2460735.5, 2451545.0, 2436934.5, 2473459.25, 1721423.5, 5373484.0};
    for (const double tt : instants) {
        SCOPED_TRACE("TT JD " + std::to_string(tt));
        const tracking::MeanPlaceOfDate place = tracking::ElpMoonOfDate(tt);
        EXPECT_GE(place.LongitudeRad, 0.0);
        EXPECT_LT(place.LongitudeRad, 2.0 * ERFA_DPI);
        EXPECT_GE(place.RightAscensionRad, 0.0);
        EXPECT_LT(place.RightAscensionRad, 2.0 * ERFA_DPI);
        double equator[3], ecliptic[3];
        eraS2p(place.RightAscensionRad, place.DeclinationRad, place.DistanceKm, equator);
        eraS2p(place.LongitudeRad, place.LatitudeRad, place.DistanceKm, ecliptic);
        const double eps = eraObl80(2400000.5, tt - 2400000.5);
        double toTeme[3][3], teme[3], expected[3];
        tracking::MeanOfDateToTeme(tt, eps, toTeme);
        eraRxp(toTeme, equator, teme);
        tracking::ElpMoonInTemeAtTt(tt, expected);
        EXPECT_LT(AngleArcsec(teme, expected), 1e-6);
        EXPECT_NEAR(place.DistanceKm, Norm(expected), 1e-6);
        double toEquator[3][3], fromEcliptic[3];
        eraIr(toEquator);
        eraRx(-eps, toEquator);
        eraRxp(toEquator, ecliptic, fromEcliptic);
        EXPECT_LT(AngleArcsec(fromEcliptic, equator), 1e-6);
    }
    // The worked value: 2025-03-01 0h TT.
    const tracking::MeanPlaceOfDate place = tracking::ElpMoonOfDate(2460735.5);
    EXPECT_NEAR(place.LongitudeRad * 180.0 / ERFA_DPI, 353.909596, 1e-6);
    EXPECT_NEAR(place.LatitudeRad * 180.0 / ERFA_DPI, -0.321877, 1e-6);
    EXPECT_NEAR(place.DistanceKm, 362589.3, 0.1);
    EXPECT_NEAR(place.RightAscensionRad * 180.0 / ERFA_DPI, 354.536252, 1e-6);
    EXPECT_NEAR(place.DeclinationRad * 180.0 / ERFA_DPI, -2.714044, 1e-6);
}

// Both truths sample the instants of SampleMoon, bit for bit.
TEST(MoonTruthSource, SamplesTheInstantsOfSampleMoon)
{
    astro::InitAstroConstants();
    ephemeris::InitEphemeris();
    struct Case {
        double From, To, Step;
    };
    const Case cases[] = {
        {2460676.5, 2460683.5, 60.0},          // a week, hourly
        {2460676.5, 2460677.3, 60.0},          // an end off the steps
        {2460676.5, 2460676.5 + 1e-9, 60.0},   // an end within 1 ms of the first
        {2460676.5, 2460707.5, 37.3},          // an uneven step
        {2437000.25, 2437002.25, 1.0},         // 1960, by minutes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.From) + " " + std::to_string(c.To) + " " + std::to_string(c.Step));
        const std::vector<tracking::MoonSample> series = tracking::SampleMoon(c.From, c.To, c.Step);
        const std::vector<double> instants = tracking::SampleInstants(c.From, c.To, c.Step);
        ASSERT_EQ(series.size(), instants.size());
        for (std::size_t i = 0; i < instants.size(); ++i) EXPECT_EQ(series[i].UtcJulianDay, instants[i]) << i;
        const tracking::MoonTruthSource elp(tracking::MoonTheory::Elp, {{c.From, c.To}}, 2);
        const std::vector<tracking::MoonSample> samples = elp.Sample(c.From, c.To, c.Step);
        ASSERT_EQ(samples.size(), instants.size());
        for (std::size_t i = 0; i < instants.size(); ++i) EXPECT_EQ(samples[i].UtcJulianDay, instants[i]) << i;
    }
    EXPECT_THROW(tracking::SampleInstants(2460677.5, 2460676.5, 60.0), std::invalid_argument);
    EXPECT_THROW(tracking::SampleInstants(2460676.5, 2460677.5, 0.0), std::invalid_argument);
}

TEST(MoonTruthSource, NamesItsTheories)
{
    EXPECT_EQ(tracking::ParseMoonTheory("elp"), tracking::MoonTheory::Elp);
    EXPECT_EQ(tracking::ParseMoonTheory("series"), tracking::MoonTheory::Series);
    for (const char* bad : {"", "ELP", "de405", "series "}) EXPECT_FALSE(tracking::ParseMoonTheory(bad)) << bad;
    EXPECT_STREQ(tracking::MoonTheoryKeyword(tracking::MoonTheory::Elp), "elp");
    EXPECT_STREQ(tracking::MoonTheoryTitle(tracking::MoonTheory::Elp), "ELP 2000-82B");
}

}  // namespace
