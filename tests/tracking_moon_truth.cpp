// The truth in TEME: the rotations' signs against ERFA's own matrices, the
// time scale it is evaluated on, the whole chain against ERFA's Moon, and
// the sampling of a window.

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "astro/AstroConstants.h"
#include "ephemeris/Ephemeris.h"
#include "ephemeris/EphemerisTables.h"
#include "tracking/MoonTruth.h"
#include "tracking/MoonTruthSource.h"
#include "tracking/StationCheck.h"
#include "tracking/TimeScales.h"
#include "astro/Calendar.h"

namespace {

constexpr double ArcsecondsPerRadian = 206264.80624709636;
constexpr double KilometresPerErfaAU = ERFA_DAU / 1000.0;

class MoonTruth : public ::testing::Test {
protected:
    void SetUp() override
    {
        astro::InitAstroConstants();
        ephemeris::InitEphemeris();
    }
};

void Apply(const double m[3][3], const double v[3], double out[3])
{
    for (int i = 0; i < 3; ++i) out[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
}

double AngleArcsec(const double a[3], const double b[3])
{
    double pa[3] = {a[0], a[1], a[2]}, pb[3] = {b[0], b[1], b[2]};
    return eraSepp(pa, pb) * ArcsecondsPerRadian;
}

// TT Julian Days from 1900 to 2100 for the rotation checks.
constexpr double RotationDates[] = {2415020.0, 2436934.5, 2451545.0, 2460735.5, 2488069.5};

// N = R1(-(eps+deps)) R3(-dpsi) R1(eps) is ERFA's IAU 1980 nutation matrix
// when it is given ERFA's nutation and mean obliquity.
TEST_F(MoonTruth, NutationMatrixIsErfas)
{
    for (const double tt : RotationDates) {
        SCOPED_TRACE(std::to_string(tt));
        double dpsi, deps;
        eraNut80(tt, 0.0, &dpsi, &deps);
        double mine[3][3], erfa[3][3];
        tracking::NutationMatrix(dpsi, deps, eraObl80(tt, 0.0), mine);
        eraNutm80(tt, 0.0, erfa);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(mine[i][j], erfa[i][j], 1e-15);  // a few ulp of 1
    }
}

// The whole rotation from J2000 to TEME against an ERFA path that shares
// none of this code: eraPnm80 (precession-nutation of IAU 1976/1980) and the
// equation of the equinoxes taken as GAST - GMST (eraGst94 - eraGmst82).
TEST_F(MoonTruth, TemeRotationMatchesErfaPrecessionNutationAndSiderealTimes)
{
    for (const double tt : RotationDates) {
        SCOPED_TRACE(std::to_string(tt));
        double toTeme[3][3], precession[3][3], mine[3][3];
        tracking::MeanOfDateToTeme(tt, eraObl80(tt, 0.0), toTeme);
        eraPmat76(tt, 0.0, precession);
        eraRxr(toTeme, precession, mine);

        const double eqe = eraAnpm(eraGst94(tt, 0.0) - eraGmst82(tt, 0.0));
        double pn[3][3], reference[3][3];
        eraPnm80(tt, 0.0, pn);
        eraIr(reference);
        eraRz(eqe, reference);
        eraRxr(reference, pn, reference);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(mine[i][j], reference[i][j], 1e-12);  // rad; GAST - GMST cancels to 1e-13
    }
}

// TEME's x axis is the mean equinox of date projected on the true equator:
// the mean equinox (x of the mean equator of date) comes out at TEME right
// ascension 0 within the equation of the equinoxes' small terms (0.0027"
// sin Omega) and second order (0.0003"), and at declination dpsi sin eps.
// A sign slip in dpsi or in EqE would put it at 2 EqE, up to 36".
TEST_F(MoonTruth, MeanEquinoxLiesOnTemeXAxis)
{
    for (const double tt : RotationDates) {
        SCOPED_TRACE(std::to_string(tt));
        const double eps = eraObl80(tt, 0.0);
        double m[3][3];
        tracking::MeanOfDateToTeme(tt, eps, m);
        const double equinox[3] = {1.0, 0.0, 0.0};
        double teme[3];
        Apply(m, equinox, teme);
        double ra, dec;
        eraC2s(teme, &ra, &dec);
        double dpsi, deps;
        eraNut80(tt, 0.0, &dpsi, &deps);
        EXPECT_NEAR(eraAnpm(ra) * ArcsecondsPerRadian, 0.0, 0.004);
        EXPECT_NEAR(dec * ArcsecondsPerRadian, dpsi * std::sin(eps) * ArcsecondsPerRadian, 0.001);
        EXPECT_GT(std::fabs(eraEqeq94(tt, 0.0)) * ArcsecondsPerRadian, 0.1);  // the case can tell the signs apart
    }
}

// The equation of the equinoxes from the nutation already summed is
// eraEqeq94's, bit for bit, every 0.37 days from 1800 to 2200.
TEST_F(MoonTruth, EquationOfEquinoxesFromTheNutationIsEraEqeq94)
{
    long differ = 0, count = 0;
    for (double tt = 2378496.5; tt < 2524593.5; tt += 0.37123, ++count) {
        const double date1 = 2400000.5, date2 = tt - 2400000.5;
        double dpsi, deps;
        eraNut80(date1, date2, &dpsi, &deps);
        const double mine = tracking::EquationOfEquinoxes94(date1, date2, dpsi);
        const double erfa = eraEqeq94(date1, date2);
        if (std::memcmp(&mine, &erfa, sizeof mine) != 0 && differ++ < 3)
            ADD_FAILURE() << "TT " << tt << ": " << mine << " against " << erfa;
    }
    EXPECT_EQ(differ, 0) << "of " << count;
}

// A direction on the true equator of date at true right ascension EqE is
// TEME's x axis.
TEST_F(MoonTruth, TrueEquatorAtEquationOfEquinoxesIsTemeX)
{
    for (const double tt : RotationDates) {
        SCOPED_TRACE(std::to_string(tt));
        const double eqe = eraEqeq94(tt, 0.0);
        const double trueOfDate[3] = {std::cos(eqe), std::sin(eqe), 0.0};
        double n[3][3], nt[3][3], meanOfDate[3];
        eraNutm80(tt, 0.0, n);
        eraTr(n, nt);
        Apply(nt, trueOfDate, meanOfDate);
        double m[3][3], teme[3];
        tracking::MeanOfDateToTeme(tt, eraObl80(tt, 0.0), m);
        Apply(m, meanOfDate, teme);
        EXPECT_NEAR(teme[0], 1.0, 1e-15);
        EXPECT_NEAR(teme[1], 0.0, 1e-15);
        EXPECT_NEAR(teme[2], 0.0, 1e-15);
    }
}

// The truth takes the ephemeris' own mean obliquity (Newcomb's, left by
// ComputeSun) for the equator of date; it differs from IAU 1980's by
// 0.002" in 1900 growing to 0.075" in 2100 (the two rates differ by 0.04" a
// century), far below any pointing error.
TEST_F(MoonTruth, EphemerisObliquityIsIau1980sWithinSmallFraction)
{
    for (const double tt : RotationDates) {
        SCOPED_TRACE(std::to_string(tt));
        ephemeris::ComputeSunAndMoon((static_cast<long double>(tt) - 2415020.0L) / 36525.0L, true);
        const double eps = static_cast<double>(astro::AstroConstants.Obliquity);
        EXPECT_NEAR(eps * ArcsecondsPerRadian, eraObl80(tt, 0.0) * ArcsecondsPerRadian, 0.1);
    }
}

// The truth is the ephemeris at TT, not at UTC: at 2025-03-01 0h UTC the
// two differ by 69.184 s, about 70 km of the Moon's path.
TEST_F(MoonTruth, EphemerisRunsOnTerrestrialTime)
{
    const double utc = 2460735.5;
    tracking::MoonSample sample = tracking::MoonInTeme(utc);
    EXPECT_EQ(sample.UtcJulianDay, utc);

    auto ephemerisInTeme = [](double jd, double out[3]) {
        ephemeris::ComputeSunAndMoon((static_cast<long double>(jd) - 2415020.0L) / 36525.0L, true);
        const double eps = static_cast<double>(astro::AstroConstants.Obliquity);
        const double km = static_cast<double>(ephemeris::GeoDistance[ephemeris::Moon]) * 1.49598e8;
        double ecliptic[3];
        eraS2p(static_cast<double>(ephemeris::GeoLongitude[ephemeris::Moon]),
               static_cast<double>(ephemeris::GeoLatitude[ephemeris::Moon]), km, ecliptic);
        double r[3][3], meanOfDate[3], m[3][3];
        eraIr(r);
        eraRx(-eps, r);
        Apply(r, ecliptic, meanOfDate);
        tracking::MeanOfDateToTeme(jd, eps, m);
        Apply(m, meanOfDate, out);
    };
    double atTt[3], atUtc[3];
    ephemerisInTeme(utc + 69.184 / 86400.0, atTt);
    ephemerisInTeme(utc, atUtc);
    double d[3];
    eraPmp(sample.Position, atTt, d);
    EXPECT_LT(eraPm(d), 1e-6);  // km: the same computation up to the km conversion's rounding
    eraPmp(sample.Position, atUtc, d);
    EXPECT_GT(eraPm(d), 50.0);  // km
    // The check value of the header: 362,580.6 km, RA 354.5462, Dec -2.7086 deg.
    double ra, dec, r;
    double p[3] = {sample.Position[0], sample.Position[1], sample.Position[2]};
    eraP2s(p, &ra, &dec, &r);
    EXPECT_NEAR(r, 362580.6, 0.1);                        // km
    EXPECT_NEAR(eraAnp(ra) * ERFA_DR2D, 354.5462, 1e-4);  // deg
    EXPECT_NEAR(dec * ERFA_DR2D, -2.7086, 1e-4);          // deg
}

// The whole chain against ERFA's Moon (Meeus' 1998 abridgement of
// ELP-2000/82, GCRS) at the same TT, rotated to TEME by ERFA alone: the
// IAU 1976/1980 precession-nutation eraPnm80 (it takes J2000 mean equator
// and equinox; GCRS lies within 23 mas of it) and the equation of the
// equinoxes. Hourly over a week. The TT here is written out from the leap
// seconds of the date (before 1960 from the observed Delta T, which the
// model meets within 0.1 s), not taken from the code under test. The bound is
// the two theories' agreement (this lunar series keeps 125 terms; Moon98
// is within 18" of ELP/MPP02): 25" in direction, 100 km in distance.
TEST_F(MoonTruth, WeekAgreesWithErfasMoonInTeme)
{
    struct Case {
        const char* What;
        double FirstUtc;
        double TtMinusUtc;    // s, at the first instant
        double LeapSecondAt;  // UTC JD from which TT - UTC is 1 s more; 0 for none
    };
    const Case cases[] = {
        {"2025-03-01, 37 leap seconds", 2460735.5, 69.184, 0.0},
        {"1990-07-01, 25 leap seconds", 2448073.5, 57.184, 0.0},
        {"2012-06-25, across the leap second of June 30", 2456103.5, 66.184, 2456109.5},
        {"1955-01-01, before UTC: Delta T as observed, 31.1 s", 2435108.5, 31.1, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        double maxArcsec = 0.0, maxKm = 0.0;
        for (int hour = 0; hour <= 7 * 24; ++hour) {
            const double utc = c.FirstUtc + hour / 24.0;
            const double ttMinusUtc = c.TtMinusUtc + (c.LeapSecondAt > 0.0 && utc >= c.LeapSecondAt ? 1.0 : 0.0);
            const double tt = utc + ttMinusUtc / 86400.0;
            const tracking::MoonSample truth = tracking::MoonInTeme(utc);

            double pv[2][3], pn[3][3], teme[3][3], reference[3];
            eraMoon98(tt, 0.0, pv);
            eraPnm80(tt, 0.0, pn);
            eraIr(teme);
            eraRz(eraEqeq94(tt, 0.0), teme);
            eraRxr(teme, pn, teme);
            eraRxp(teme, pv[0], reference);
            eraSxp(KilometresPerErfaAU, reference, reference);

            maxArcsec = std::max(maxArcsec, AngleArcsec(truth.Position, reference));
            double p[3] = {truth.Position[0], truth.Position[1], truth.Position[2]};
            maxKm = std::max(maxKm, std::fabs(eraPm(p) - eraPm(reference)));
        }
        std::cout << c.What << ": largest difference " << maxArcsec << " arcsec, " << maxKm << " km\n";
        EXPECT_LT(maxArcsec, 25.0);
        EXPECT_LT(maxKm, 100.0);
    }
}

TEST_F(MoonTruth, SampleMoonCoversTheWindow)
{
    struct Case {
        const char* What;
        double From, To, Step;  // JD, JD, min
        std::size_t Count;
        double LastStepAfterFrom;  // min, the sample before the last
    };
    const double from = 2460735.5;
    const Case cases[] = {
        {"a day in whole hours", from, from + 1.0, 60.0, 25, 1380.0},
        {"a day in 7-minute steps, the end added", from, from + 1.0, 7.0, 207, 205 * 7.0},
        {"an end 0.5 ms past a step falls on it", from, from + (60.0 + 0.5 / 60000.0) / 1440.0, 60.0, 2, 0.0},
        {"an empty window", from, from, 10.0, 1, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const std::vector<tracking::MoonSample> samples = tracking::SampleMoon(c.From, c.To, c.Step);
        ASSERT_EQ(samples.size(), c.Count);
        EXPECT_EQ(samples.front().UtcJulianDay, c.From);
        EXPECT_EQ(samples.back().UtcJulianDay, c.To);
        if (c.Count >= 2) {
            EXPECT_NEAR((samples[c.Count - 2].UtcJulianDay - c.From) * 1440.0, c.LastStepAfterFrom, 1e-6);  // min
        }
        for (std::size_t k = 1; k < samples.size(); ++k) EXPECT_LT(samples[k - 1].UtcJulianDay, samples[k].UtcJulianDay);
        const tracking::MoonSample again = tracking::MoonInTeme(samples.back().UtcJulianDay);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(samples.back().Position[i], again.Position[i]);
    }
}

// The truth through the drivers' façade, as it was computed before the
// value functions: ComputeSunAndMoon at TT, then the tables' Moon and
// obliquity through the same chain.
tracking::MoonSample MoonInTemeThroughTheTables(double utc)
{
    const double tt = tracking::UtcToTtJulianDay(utc);
    ephemeris::ComputeSunAndMoon(astro::CenturiesSince1900(static_cast<long double>(tt)), true);
    const double lambda = static_cast<double>(ephemeris::GeoLongitude[ephemeris::Moon]);
    const double beta = static_cast<double>(ephemeris::GeoLatitude[ephemeris::Moon]);
    const double km = static_cast<double>(ephemeris::GeoDistance[ephemeris::Moon] *
                                          (astro::AstroConstants.AstronomicalUnit / 1000.0L));
    const double eps = static_cast<double>(astro::AstroConstants.Obliquity);
    double ecliptic[3] = {km * std::cos(beta) * std::cos(lambda), km * std::cos(beta) * std::sin(lambda),
                          km * std::sin(beta)};
    double toEquator[3][3], meanOfDate[3], m[3][3];
    eraIr(toEquator);
    eraRx(-eps, toEquator);
    eraRxp(toEquator, ecliptic, meanOfDate);
    tracking::MeanOfDateToTeme(tt, eps, m);
    tracking::MoonSample sample;
    sample.UtcJulianDay = utc;
    eraRxp(m, meanOfDate, sample.Position);
    return sample;
}

bool SameSample(const tracking::MoonSample& a, const tracking::MoonSample& b)
{
    return a.UtcJulianDay == b.UtcJulianDay && a.Position[0] == b.Position[0] && a.Position[1] == b.Position[1] &&
           a.Position[2] == b.Position[2];
}

// 1800 to 2200 every 9.7 days, and the worked instant: the chain through
// the tables, but for the series' waves, which the truth takes from reduced
// arguments (ephemeris::WaveReduction::Reduced) where the reports take the
// library's: within a micrometre (1e-19 rad of the series' arguments is
// 4e-11 km at the Moon), at most of the instants to the bit.
TEST_F(MoonTruth, TheDriversTablesMoonToTheLastBits)
{
    std::vector<double> instants = {2460735.5};
    for (double utc = 2378496.5; utc < 2524593.5; utc += 9.7) instants.push_back(utc);
    double worstKm = 0.0;
    std::size_t same = 0;
    for (const double utc : instants) {
        SCOPED_TRACE(std::to_string(utc));
        const tracking::MoonSample truth = tracking::MoonInTeme(utc), tables = MoonInTemeThroughTheTables(utc);
        EXPECT_EQ(truth.UtcJulianDay, tables.UtcJulianDay);
        for (int c = 0; c < 3; ++c) worstKm = std::max(worstKm, std::fabs(truth.Position[c] - tables.Position[c]));
        if (SameSample(truth, tables)) ++same;
    }
    std::printf("series truth against the tables' Moon: %zu of %zu instants to the bit, %.2e km at worst\n", same,
                instants.size(), worstKm);
    EXPECT_LT(worstKm, 1e-9);
    EXPECT_GT(same, instants.size() / 2);
}

// Several threads sampling at once, each its own window and some sharing
// one, while another thread keeps rewriting the ephemeris' tables through
// the drivers: every sample is bit for bit the serial one. (Built with
// -DMOONKEPLER_TSAN=ON, ThreadSanitizer also reports any shared access.)
TEST_F(MoonTruth, ThreadsSampleTheSameBitsAsOneThread)
{
    constexpr int ThreadCount = 8;
    const double from = 2460676.5;
    auto windowOf = [&](int t) { return from + (t % 5) * 3.25; };  // threads 0 and 5, 1 and 6, ... share a window
    std::vector<std::vector<tracking::MoonSample>> serial;
    for (int t = 0; t < ThreadCount; ++t) serial.push_back(tracking::SampleMoon(windowOf(t), windowOf(t) + 2.0, 7.0));

    std::vector<std::vector<tracking::MoonSample>> parallel(ThreadCount);
    std::vector<std::thread> threads;
    std::thread tablesWriter([&] {
        for (int i = 0; i < 2000; ++i) {
            ephemeris::ComputeAllBodies(0.25L + i * 1e-3L, true);
            ephemeris::ConvertAllToEquatorial();
        }
    });
    for (int t = 0; t < ThreadCount; ++t) {
        threads.emplace_back([&, t] { parallel[t] = tracking::SampleMoon(windowOf(t), windowOf(t) + 2.0, 7.0); });
    }
    for (std::thread& thread : threads) thread.join();
    tablesWriter.join();
    for (int t = 0; t < ThreadCount; ++t) {
        SCOPED_TRACE("thread " + std::to_string(t));
        ASSERT_EQ(parallel[t].size(), serial[t].size());
        for (std::size_t k = 0; k < serial[t].size(); ++k) EXPECT_TRUE(SameSample(parallel[t][k], serial[t][k])) << k;
    }
}

// The series' velocities from its own samples (the quartic through the
// five nearest on TT) against the parabola through positions 60 s either
// side: within 1e-8 km/s for hourly samples over a week, at the window's
// ends too, across the leap second of 2016-12-31 and for ten-minute
// samples; windows of fewer than five samples, or of samples more than an
// hour apart, take the parabola itself.
TEST_F(MoonTruth, SeriesVelocitiesFromTheSamplesAgreeWithTheParabola)
{
    const tracking::MoonTruthSource series(tracking::MoonTheory::Series, {}, 1);
    struct Window {
        double From, To, StepMinutes;
        double WithinKmPerS;  // 0: bit for bit the parabola's
    };
    const Window windows[] = {
        {2460735.5, 2460742.5, 60.0, 1e-8},   // a week of 2025, hourly
        {2457753.5, 2457755.5, 60.0, 1e-8},   // 2016-12-30 to 2017-01-01: a leap second inside
        {2460735.5, 2460735.75, 10.0, 1e-8},  // six hours, every ten minutes
        {2460735.5, 2460735.625, 60.0, 0.0},  // four samples
        {2460735.5, 2460737.5, 120.0, 0.0},   // two hours apart
    };
    for (const Window& w : windows) {
        SCOPED_TRACE(std::to_string(w.From) + " step " + std::to_string(w.StepMinutes));
        const std::vector<tracking::MoonSample> samples = series.Sample(w.From, w.To, w.StepMinutes);
        const std::vector<tracking::TruthState> states = series.States(samples);
        ASSERT_EQ(states.size(), samples.size());
        for (std::size_t k = 0; k < samples.size(); ++k) {
            const tracking::TruthState parabola = tracking::SeriesMoonState(samples[k].UtcJulianDay);
            EXPECT_EQ(states[k].UtcJulianDay, samples[k].UtcJulianDay);
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(states[k].Position[c], samples[k].Position[c]);
                if (w.WithinKmPerS == 0.0)
                    EXPECT_EQ(states[k].Velocity[c], parabola.Velocity[c]) << k;
                else
                    EXPECT_NEAR(states[k].Velocity[c], parabola.Velocity[c], w.WithinKmPerS) << k;
            }
        }
    }
}

TEST_F(MoonTruth, SampleMoonRefusesBadWindows)
{
    struct Case {
        const char* What;
        double From, To, Step;
    };
    const double from = 2460735.5;
    const Case cases[] = {
        {"backwards", from, from - 1.0, 60.0},
        {"zero step", from, from + 1.0, 0.0},
        {"negative step", from, from + 1.0, -5.0},
        {"step not a number", from, from + 1.0, std::nan("")},
        {"from not a number", std::nan(""), from, 60.0},
        {"to infinite", from, INFINITY, 60.0},
        {"more samples than allowed", from, from + 30.0, 1e-6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_THROW(tracking::SampleMoon(c.From, c.To, c.Step), std::invalid_argument);
    }
}

}  // namespace
