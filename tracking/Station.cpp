/*
 * Places a station on the WGS-84 ellipsoid, turns it into TEME and works out where a body appears
 * from it. A view starts with StationInTeme, which rotates the Earth-fixed position by GMST; the
 * station's state is subtracted from the body's, and the difference is rotated back by the same
 * angle and read along the local axes. Range and range rate come straight from the TEME
 * difference, and the range rate feeds EchoDopplerHz. CheckStation is not called by the other
 * functions, so callers apply it beforehand.
 */
#include "tracking/Station.h"

#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "core/Units.h"

namespace tracking {

namespace {

using core::RadiansPerDegree;

// 17 significant digits identify a double uniquely, so a value just past a bound is not printed as
// the bound itself. The longest such text is 24 characters and fits the buffer.
std::string Text(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// The local axes of a station, Earth-fixed unit vectors: east, north and up
// (up along the geodetic vertical, the normal to the ellipsoid).
struct LocalAxes {
    double East[3], North[3], Up[3];
};

// At latitude 0, longitude 0 this gives east (0, 1, 0), north (0, 0, 1) and up (1, 0, 0). At a
// pole the longitude still fixes east and north, so the axes stay defined there.
LocalAxes AxesOf(const Station& station)
{
    const double phi = station.LatitudeDeg * RadiansPerDegree, lambda = station.LongitudeDeg * RadiansPerDegree;
    const double sp = std::sin(phi), cp = std::cos(phi), sl = std::sin(lambda), cl = std::cos(lambda);
    return {{-sl, cl, 0.0}, {-sp * cl, -sp * sl, cp}, {cp * cl, cp * sl, sp}};
}

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

void CheckStation(const Station& station)
{
    // The comparison is negated rather than written with > because every comparison with NaN is
    // false: this way NaN is rejected along with values out of range.
    if (!(std::fabs(station.LatitudeDeg) <= MaxLatitudeDeg))
        throw std::invalid_argument("latitude " + Text(station.LatitudeDeg) + " deg is outside -90 ... 90");
    if (!(std::fabs(station.LongitudeDeg) <= MaxLongitudeDeg))
        throw std::invalid_argument("longitude " + Text(station.LongitudeDeg) + " deg is outside -360 ... 360");
    if (!(station.HeightM >= MinHeightM && station.HeightM <= MaxHeightM))
        throw std::invalid_argument("height " + Text(station.HeightM) + " m is outside -500 ... 10000");
}

double Gmst82Rad(double utcJulianDay)
{
    // ERFA takes the date in two parts; the MJD split keeps the digits.
    return eraGmst82(2400000.5, utcJulianDay - 2400000.5);
}

void StationEarthFixed(const Station& station, double positionKm[3])
{
    double metres[3];
    // eraGd2gc fails only for a bad ellipsoid or a point it cannot place;
    // WGS-84 and the accepted stations are neither.
    if (eraGd2gc(ERFA_WGS84, station.LongitudeDeg * RadiansPerDegree, station.LatitudeDeg * RadiansPerDegree,
                 station.HeightM, metres) != 0) {
        throw std::invalid_argument("station outside the ellipsoid's domain (latitude " + Text(station.LatitudeDeg) +
                                    " deg)");
    }
    for (int i = 0; i < 3; ++i) positionKm[i] = metres[i] / 1000.0;
}

StationState StationInTeme(const Station& station, double utcJulianDay)
{
    double earthFixed[3];
    StationEarthFixed(station, earthFixed);
    const double theta = Gmst82Rad(utcJulianDay);
    const double c = std::cos(theta), s = std::sin(theta);
    StationState state;
    state.Position[0] = earthFixed[0] * c - earthFixed[1] * s;
    state.Position[1] = earthFixed[0] * s + earthFixed[1] * c;
    state.Position[2] = earthFixed[2];
    // omega x r for a rotation about z is (-omega y, omega x, 0). It uses the TEME position, so
    // the rotation above has to come first.
    state.Velocity[0] = -EarthRotationRadPerS * state.Position[1];
    state.Velocity[1] = EarthRotationRadPerS * state.Position[0];
    state.Velocity[2] = 0.0;
    return state;
}

TopocentricView ViewFromStation(const Station& station, double utcJulianDay, const double positionKm[3],
                                const double velocityKmPerS[3])
{
    const StationState site = StationInTeme(station, utcJulianDay);
    double rho[3], rhoDot[3];
    for (int i = 0; i < 3; ++i) {
        // Both states are in TEME, so the station's motion with the Earth is removed here, and the
        // range rate needs no further rotation term.
        rho[i] = positionKm[i] - site.Position[i];
        rhoDot[i] = velocityKmPerS[i] - site.Velocity[i];
    }
    // TEME to Earth-fixed: r_EarthFixed = R3(GMST) r_TEME.
    const double theta = Gmst82Rad(utcJulianDay);
    const double c = std::cos(theta), s = std::sin(theta);
    // This is the inverse of the rotation in StationInTeme, so the angle must belong to the same
    // instant as the station's position.
    const double earthFixed[3] = {rho[0] * c + rho[1] * s, -rho[0] * s + rho[1] * c, rho[2]};
    const LocalAxes axes = AxesOf(station);
    const double e = Dot(axes.East, earthFixed), n = Dot(axes.North, earthFixed), u = Dot(axes.Up, earthFixed);

    TopocentricView view;
    double azimuth = std::atan2(e, n) / RadiansPerDegree;
    // atan2 returns -180 to 180, while azimuth runs from north through east: a body due west has e
    // < 0 and n = 0, giving -90 and then 270.
    if (azimuth < 0.0) azimuth += 360.0;
    if (azimuth >= 360.0) azimuth = 0.0;  // -tiny + 360 rounds to 360
    view.AzimuthDeg = azimuth;
    // atan2 with the horizontal length keeps its precision near the zenith, where an arcsine of u
    // over the range would lose digits.
    view.ElevationDeg = std::atan2(u, std::hypot(e, n)) / RadiansPerDegree;
    // A rotation changes neither lengths nor dot products, so the TEME vectors serve here without
    // being turned Earth-fixed.
    view.RangeKm = std::sqrt(Dot(rho, rho));
    view.RangeRateKmPerS = Dot(rho, rhoDot) / view.RangeKm;
    return view;
}

double EchoDopplerHz(double frequencyHz, double rangeRateKmPerS)
{
    // The factor 2 counts the path up and the path back. At 144e6 Hz and +0.5 km/s the echo is
    // about 480.3 Hz low.
    return -2.0 * frequencyHz * rangeRateKmPerS / SpeedOfLightKmPerS;
}

}  // namespace tracking
