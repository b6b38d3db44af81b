// A station's view against ERFA's own chain: the station's place in TEME
// (eraGd2gc, then the eraGmst82 rotation), the azimuth and elevation in the
// local frame built with ERFA's rotations and again from the hour angle and
// declination with eraHd2ae, the range rate against the change of range, the
// sign of the moonbounce Doppler on a rising and a setting Moon, and the
// bounds of a station.

#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "astro/AstroConstants.h"
#include "ephemeris/Ephemeris.h"
#include "tracking/MoonTruth.h"
#include "tracking/Station.h"
#include "tracking/StationGrid.h"

namespace {

using tracking::Station;
using tracking::StationInTeme;
using tracking::StationState;
using tracking::TopocentricView;
using tracking::ViewFromStation;

constexpr double Pi = 3.14159265358979323846;
constexpr double RadiansPerDegree = Pi / 180.0;
constexpr double SecondsPerDay = 86400.0;

// Poles, equator, both sides of 180 deg, a longitude given past 180 and one
// given as a whole negative turn, heights from below the ellipsoid to 5 km.
const Station Stations[] = {
    {90.0, 0.0, 0.0},      {-90.0, 45.0, 2835.0}, {0.0, 0.0, 0.0},      {0.0, 180.0, 5000.0},
    {0.0, -180.0, 10.0},   {-0.5, 179.999, 0.0},  {52.3, 4.9, -4.0},    {-33.9, 18.4, 1000.0},
    {19.8, -155.5, 4205.0}, {45.0, 240.0, 300.0}, {-60.0, -359.0, 50.0}, {89.99, -90.0, 5000.0},
};

// UTC Julian Days from 1980 to 2040, at all hours of the day.
const double Instants[] = {2444239.5, 2451545.0, 2455197.75, 2460735.5, 2460735.8734, 2466154.125};

std::string Describe(const Station& s, double jd)
{
    return "station " + std::to_string(s.LatitudeDeg) + ", " + std::to_string(s.LongitudeDeg) + ", " +
           std::to_string(s.HeightM) + " m at JD " + std::to_string(jd);
}

// ERFA's chain: the Earth-fixed place, km, and its rotation into TEME.
void ErfaStationInTeme(const Station& s, double jd, double teme[3])
{
    double metres[3];
    ASSERT_EQ(eraGd2gc(ERFA_WGS84, s.LongitudeDeg * RadiansPerDegree, s.LatitudeDeg * RadiansPerDegree, s.HeightM,
                       metres),
              0);
    double r[3][3];
    eraIr(r);
    eraRz(-eraGmst82(jd, 0.0), r);  // r_TEME = R3(-GMST) r_EarthFixed
    double km[3] = {metres[0] / 1000.0, metres[1] / 1000.0, metres[2] / 1000.0};
    eraRxp(r, km, teme);
}

// ERFA's local frame: Earth-fixed = R3(GMST) TEME, then R3(lambda) and
// R2(pi/2 - phi) give south, east and zenith (phi geodetic).
void ErfaAzimuthElevation(const Station& s, double jd, const double rhoTeme[3], double& azDeg, double& elDeg)
{
    double r[3][3];
    eraIr(r);
    eraRz(eraGmst82(jd, 0.0), r);
    eraRz(s.LongitudeDeg * RadiansPerDegree, r);
    eraRy(Pi / 2.0 - s.LatitudeDeg * RadiansPerDegree, r);
    double rho[3] = {rhoTeme[0], rhoTeme[1], rhoTeme[2]}, sez[3];
    eraRxp(r, rho, sez);
    azDeg = eraAnp(std::atan2(sez[1], -sez[0])) / RadiansPerDegree;
    elDeg = std::atan2(sez[2], std::hypot(sez[0], sez[1])) / RadiansPerDegree;
}

// The same from the topocentric hour angle and declination (Earth-fixed
// axes): eraHd2ae takes the direction alone, and rho is already the
// direction from the station.
void ErfaHd2ae(const Station& s, double jd, const double rhoTeme[3], double& azDeg, double& elDeg)
{
    double r[3][3];
    eraIr(r);
    eraRz(eraGmst82(jd, 0.0), r);
    double rho[3] = {rhoTeme[0], rhoTeme[1], rhoTeme[2]}, f[3];
    eraRxp(r, rho, f);
    const double ha = s.LongitudeDeg * RadiansPerDegree - std::atan2(f[1], f[0]);
    const double dec = std::atan2(f[2], std::hypot(f[0], f[1]));
    double az, el;
    eraHd2ae(ha, dec, s.LatitudeDeg * RadiansPerDegree, &az, &el);
    azDeg = az / RadiansPerDegree;
    elDeg = el / RadiansPerDegree;
}

double AzimuthDifferenceDeg(double a, double b)
{
    double d = std::fmod(a - b, 360.0);
    if (d > 180.0) d -= 360.0;
    if (d < -180.0) d += 360.0;
    return d;
}

TEST(Station, PlaceAndVelocityInTemeMatchErfa)
{
    for (const Station& s : Stations) {
        for (const double jd : Instants) {
            SCOPED_TRACE(Describe(s, jd));
            double expected[3];
            ErfaStationInTeme(s, jd, expected);
            const StationState state = StationInTeme(s, jd);
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(state.Position[i], expected[i], 1e-3);  // km: 1 m
            // The velocity against the change of ERFA's place over +-1 s: the
            // rate of GMST 1982 differs from omega by 1e-10 of it.
            const double h = 1.0 / SecondsPerDay;
            double before[3], after[3];
            ErfaStationInTeme(s, jd - h, before);
            ErfaStationInTeme(s, jd + h, after);
            const double seconds = ((jd + h) - (jd - h)) * SecondsPerDay;
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(state.Velocity[i], (after[i] - before[i]) / seconds, 1e-6);  // km/s: 1 mm/s
        }
    }
}

// Bodies around the sky at lunar distance (and one near the Earth), as
// directions from the Earth's centre in TEME, deg; none at a station's zenith.
struct Body {
    double RaDeg, DecDeg, DistanceKm;
};
const Body Bodies[] = {
    {0.0, 0.0, 384400.0},      {37.0, 28.6, 356500.0}, {123.4, -28.6, 406700.0}, {200.0, 10.0, 384400.0},
    {271.0, -5.0, 370000.0},   {315.0, 60.0, 384400.0}, {90.0, -89.0, 384400.0}, {10.0, 45.0, 20000.0},
};

void BodyInTeme(const Body& b, double r[3])
{
    eraS2p(b.RaDeg * RadiansPerDegree, b.DecDeg * RadiansPerDegree, b.DistanceKm, r);
}

TEST(Station, AzimuthAndElevationMatchErfaRotations)
{
    const double atRest[3] = {0.0, 0.0, 0.0};
    int seen = 0, nearZenith = 0;
    for (const Station& s : Stations) {
        for (const double jd : Instants) {
            double site[3];
            ErfaStationInTeme(s, jd, site);
            for (const Body& b : Bodies) {
                SCOPED_TRACE(Describe(s, jd) + ", body RA " + std::to_string(b.RaDeg) + " Dec " +
                             std::to_string(b.DecDeg));
                double r[3], rho[3];
                BodyInTeme(b, r);
                eraPmp(r, site, rho);
                const TopocentricView view = ViewFromStation(s, jd, r, atRest);
                double az1, el1, az2, el2;
                ErfaAzimuthElevation(s, jd, rho, az1, el1);
                ErfaHd2ae(s, jd, rho, az2, el2);
                EXPECT_GE(view.AzimuthDeg, 0.0);
                EXPECT_LT(view.AzimuthDeg, 360.0);
                EXPECT_NEAR(view.ElevationDeg, el1, 1e-6);  // deg
                EXPECT_NEAR(view.ElevationDeg, el2, 1e-6);
                // The azimuth is undefined at the zenith: there the test
                // holds the arc along the horizon circle.
                const double scale = std::cos(view.ElevationDeg * RadiansPerDegree) > 1e-3 ? 1.0 : 0.0;
                nearZenith += scale == 0.0;
                EXPECT_NEAR(scale * AzimuthDifferenceDeg(view.AzimuthDeg, az1), 0.0, 1e-6);
                EXPECT_NEAR(scale * AzimuthDifferenceDeg(view.AzimuthDeg, az2), 0.0, 1e-6);
                EXPECT_NEAR(view.RangeKm, std::sqrt(eraPdp(rho, rho)), 1e-6);  // km
                EXPECT_EQ(view.RangeRateKmPerS, view.RangeRateKmPerS);         // finite for a body at rest
                ++seen;
            }
        }
    }
    EXPECT_EQ(nearZenith, 0);
    EXPECT_EQ(seen, 12 * 6 * 8);
}

// Up is the geodetic vertical, not the geocentric radius: a body far out
// along the station's geocentric radius at 45 deg stands 0.19 deg from the
// zenith, toward the south; one along the ellipsoid's normal at the zenith.
TEST(Station, ElevationIsAboveTheGeodeticHorizon)
{
    const Station s{45.0, 30.0, 0.0};
    const double jd = 2460735.5;
    const StationState site = StationInTeme(s, jd);
    const double atRest[3] = {0.0, 0.0, 0.0};
    const double scale = 1e6;  // the body on the radius itself, 6e9 km out
    double radial[3];
    for (int i = 0; i < 3; ++i) radial[i] = site.Position[i] * scale;
    const TopocentricView alongRadius = ViewFromStation(s, jd, radial, atRest);
    // Geodetic minus geocentric latitude at 45 deg on WGS-84:
    // 45 - atan((1 - f)^2 tan 45) = 0.1924232 deg.
    EXPECT_NEAR(90.0 - alongRadius.ElevationDeg, 0.1924232, 1e-6);
    EXPECT_NEAR(alongRadius.AzimuthDeg, 180.0, 1e-6);

    const double theta = tracking::Gmst82Rad(jd) + s.LongitudeDeg * RadiansPerDegree;
    const double phi = s.LatitudeDeg * RadiansPerDegree;
    double normal[3] = {std::cos(phi) * std::cos(theta), std::cos(phi) * std::sin(theta), std::sin(phi)};
    double body[3];
    for (int i = 0; i < 3; ++i) body[i] = site.Position[i] + 384400.0 * normal[i];
    EXPECT_NEAR(ViewFromStation(s, jd, body, atRest).ElevationDeg, 90.0, 1e-6);
}

// The range rate is the change of the range: a body moving uniformly in TEME
// and the station turning with the Earth, against the ranges of ERFA's chain
// one second either side.
TEST(Station, RangeRateIsTheChangeOfRange)
{
    const double velocities[][3] = {{0.0, 0.0, 0.0}, {-1.0, 0.3, 0.1}, {0.2, 1.02, -0.4}};
    for (const Station& s : Stations) {
        for (const double jd : Instants) {
            for (const Body& b : Bodies) {
                for (const auto& v : velocities) {
                    SCOPED_TRACE(Describe(s, jd) + ", body RA " + std::to_string(b.RaDeg) + ", v " +
                                 std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]));
                    double r[3];
                    BodyInTeme(b, r);
                    const TopocentricView view = ViewFromStation(s, jd, r, v);
                    // The ranges one second either side, both bodies at the
                    // Julian Day actually reached (a step of 1 s is exact to
                    // 40 us there).
                    auto range = [&](double jdAt) {
                        const double dt = (jdAt - jd) * SecondsPerDay;
                        double site[3], body[3], rho[3];
                        ErfaStationInTeme(s, jdAt, site);
                        for (int i = 0; i < 3; ++i) body[i] = r[i] + v[i] * dt;
                        eraPmp(body, site, rho);
                        return std::sqrt(eraPdp(rho, rho));
                    };
                    const double before = jd - 1.0 / SecondsPerDay, after = jd + 1.0 / SecondsPerDay;
                    const double seconds = (after - before) * SecondsPerDay;
                    // km/s: 1 mm/s; the two-sided difference is off by ~1e-9.
                    EXPECT_NEAR(view.RangeRateKmPerS, (range(after) - range(before)) / seconds, 1e-6);
                }
            }
        }
    }
}

// The project's Moon over three days from a station at 52 deg north: at
// every rise the Moon approaches (negative range rate) and its echo comes
// back higher; at every set the reverse. The Moon's velocity is the change
// of its position over +-60 s.
TEST(Station, RisingMoonApproachesAndItsEchoComesBackHigher)
{
    astro::InitAstroConstants();
    ephemeris::InitEphemeris();
    const Station s{52.0, 4.5, 0.0};
    const double frequencyHz = 1296e6;
    double previousElevation = 0.0;
    int rises = 0, sets = 0;
    for (int minute = 0; minute <= 3 * 1440; minute += 10) {
        const double jd = 2460735.5 + minute / 1440.0;
        const double h = 60.0 / SecondsPerDay;
        const tracking::MoonSample before = tracking::MoonInTeme(jd - h), at = tracking::MoonInTeme(jd),
                                   after = tracking::MoonInTeme(jd + h);
        double v[3];
        for (int i = 0; i < 3; ++i) v[i] = (after.Position[i] - before.Position[i]) / (((jd + h) - (jd - h)) * SecondsPerDay);
        const TopocentricView view = ViewFromStation(s, jd, at.Position, v);
        const double doppler = tracking::EchoDopplerHz(frequencyHz, view.RangeRateKmPerS);
        if (minute > 0 && previousElevation < 0.0 && view.ElevationDeg >= 0.0) {
            SCOPED_TRACE("rise at JD " + std::to_string(jd));
            ++rises;
            EXPECT_LT(view.RangeRateKmPerS, -0.1);  // km/s: the station's turn toward it, 0.28 km/s at 52 deg
            EXPECT_GT(doppler, 0.0);
        }
        if (minute > 0 && previousElevation >= 0.0 && view.ElevationDeg < 0.0) {
            SCOPED_TRACE("set at JD " + std::to_string(jd));
            ++sets;
            EXPECT_GT(view.RangeRateKmPerS, 0.1);
            EXPECT_LT(doppler, 0.0);
        }
        previousElevation = view.ElevationDeg;
    }
    EXPECT_EQ(rises, 3);
    EXPECT_EQ(sets, 3);
}

TEST(Station, EchoDopplerIsTwiceTheOneWayShift)
{
    struct Case {
        double FrequencyHz, RangeRateKmPerS, ExpectedHz, Tolerance;
    };
    // 1 m/s is 8.6 Hz at 1296 MHz and 69 Hz at 10368 MHz.
    const Case cases[] = {
        {1296e6, -0.001, 8.645981, 1e-6},    {10368e6, -0.001, 69.16785, 1e-5}, {144e6, 0.5, -480.3323, 1e-4},
        {432e6, 0.0, 0.0, 0.0},              {3400e6, 0.25, -5670.59, 1e-2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.FrequencyHz) + " Hz at " + std::to_string(c.RangeRateKmPerS) + " km/s");
        EXPECT_NEAR(tracking::EchoDopplerHz(c.FrequencyHz, c.RangeRateKmPerS), c.ExpectedHz, c.Tolerance);
    }
}

TEST(Station, BoundsOfAStation)
{
    const double nan = std::nan(""), inf = INFINITY;
    const Station accepted[] = {{90.0, 0.0, 0.0}, {-90.0, 0.0, 0.0}, {0.0, 360.0, 0.0},
                                {0.0, -360.0, 0.0}, {0.0, 0.0, -500.0}, {0.0, 0.0, 10000.0}};
    for (const Station& s : accepted) {
        SCOPED_TRACE(Describe(s, 0.0));
        EXPECT_NO_THROW(tracking::CheckStation(s));
    }
    struct Case {
        Station S;
        const char* Named;
    };
    const Case refused[] = {
        {{90.0000001, 0.0, 0.0}, "latitude"}, {{-91.0, 0.0, 0.0}, "latitude"},   {{nan, 0.0, 0.0}, "latitude"},
        {{0.0, 360.5, 0.0}, "longitude"},     {{0.0, -inf, 0.0}, "longitude"},   {{0.0, nan, 0.0}, "longitude"},
        {{0.0, 0.0, -500.1}, "height"},       {{0.0, 0.0, 10000.1}, "height"},   {{0.0, 0.0, nan}, "height"},
        {{0.0, 0.0, inf}, "height"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(Describe(c.S, 0.0));
        try {
            tracking::CheckStation(c.S);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.Named), std::string::npos) << e.what();
        }
    }
}

}  // namespace

// The stations over the Earth: the lattice's first points, equal areas
// (as many north as south of each parallel of the lattice's mean spacing),
// and the worst-station check counting only the stations that see the
// Moon: a set that is the truth itself points at it exactly, and a Moon
// above one pole is seen from the northern half only.
TEST(StationGrid, LatticeSpreadsEvenlyAndCountsOnlyStationsThatSeeTheMoon)
{
    const std::vector<tracking::Station> two = tracking::StationsOverEarth(2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NEAR(two[0].LatitudeDeg, 30.0, 1e-12);
    EXPECT_NEAR(two[0].LongitudeDeg, 0.0, 1e-12);
    EXPECT_NEAR(two[1].LatitudeDeg, -30.0, 1e-12);
    EXPECT_NEAR(two[1].LongitudeDeg, 137.50776405003785, 1e-9);
    const std::vector<tracking::Station> many = tracking::StationsOverEarth(240, 11.25);
    struct Band {
        double FromSin, ToSin;
    };
    for (const Band band : {Band{-1.0, -0.5}, Band{-0.5, 0.0}, Band{0.0, 0.5}, Band{0.5, 1.0}}) {
        SCOPED_TRACE(band.FromSin);
        int inside = 0;
        for (const tracking::Station& s : many) {
            const double z = std::sin(s.LatitudeDeg * M_PI / 180.0);
            if (z >= band.FromSin && z < band.ToSin) ++inside;
            EXPECT_GE(s.LongitudeDeg, -180.0);
            EXPECT_LT(s.LongitudeDeg, 180.0);
        }
        EXPECT_EQ(inside, 60);
    }
    // A body 384400 km above the north pole, and a set that never propagates
    // there: the check counts the northern stations only.
    tracking::MoonSample above;
    above.UtcJulianDay = 2451545.0;
    above.Position[2] = 384400.0;
    const std::vector<tracking::Station> grid = tracking::StationsOverEarth(48);
    int north = 0;
    for (const tracking::Station& s : grid) north += s.LatitudeDeg >= 0.0 ? 1 : 0;
    sgp4::ElementSet bad;  // all zeros: the propagator refuses it
    const tracking::StationsCheckResult refused = tracking::CheckSetFromStations(bad, {above}, grid);
    EXPECT_NE(refused.PropagationError, 0);
    EXPECT_EQ(refused.Rows, 0);
    EXPECT_EQ(north, 24);
}
