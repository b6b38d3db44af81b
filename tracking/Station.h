#pragma once
// A ground station and what it sees of a body given in TEME: the station on
// the WGS-84 ellipsoid, turned into TEME the way trackers do it (GMST 1982,
// UT1 taken as UTC, no polar motion), and the body's topocentric azimuth,
// elevation, range, range rate and two-way (moonbounce) Doppler. Geometric:
// no refraction, no light time, no aberration. Every real is double, the
// precision of the trackers. Reads no global state: safe from several
// threads.

namespace tracking {

// The station's place on the WGS-84 ellipsoid.
struct Station {
    double LatitudeDeg = 0.0;   // geodetic latitude, deg, north positive
    double LongitudeDeg = 0.0;  // longitude, deg, east positive
    double HeightM = 0.0;       // height above the ellipsoid, m
};

// The bounds a station is accepted within. Longitudes up to one turn either
// way (-360 ... 360, 240 is -120); heights from the Dead Sea shore to well
// above the highest observatory.
inline constexpr double MaxLatitudeDeg = 90.0;
inline constexpr double MaxLongitudeDeg = 360.0;
inline constexpr double MinHeightM = -500.0;
inline constexpr double MaxHeightM = 10000.0;

// Throws std::invalid_argument naming the coordinate when the station is
// outside the bounds above (NaN and infinities included).
void CheckStation(const Station& station);

// Earth's rotation rate of the trackers, rad/s about the TEME z axis (the
// rate of GMST 1982 at J2000 in SI seconds).
inline constexpr double EarthRotationRadPerS = 7.292115146706979e-5;

// The speed of light, km/s.
inline constexpr double SpeedOfLightKmPerS = 299792.458;

// Greenwich mean sidereal time of IAU 1982 (eraGmst82) with UT1 taken as UTC.
// Given:  utcJulianDay  UTC Julian Day
// Returns rad, [0, 2 pi).
// Check:  2000-01-01 12h UTC (2451545.0): 4.894961212823059 rad (280.46062 deg).
double Gmst82Rad(double utcJulianDay);

// The station on the WGS-84 ellipsoid, Earth-fixed (eraGd2gc).
// Given:  station  geodetic latitude and east longitude (deg), height (m)
// Writes: km, Earth-fixed (x toward longitude 0 on the equator, z north)
// Domain: any station CheckStation accepts.
// Check:  0 deg, 0 deg, 0 m gives (6378.137, 0, 0) km; the pole at 0 m gives
//         (0, 0, 6356.752314245) km.
void StationEarthFixed(const Station& station, double positionKm[3]);

struct StationState {
    double Position[3] = {};  // km, TEME
    double Velocity[3] = {};  // km/s, TEME
};

// The station in TEME at a UTC instant, as trackers compute it:
// r_TEME = R3(-GMST) r_EarthFixed, that is x = X cos GMST - Y sin GMST,
// y = X sin GMST + Y cos GMST, z = Z; v = omega x r_TEME with
// omega = EarthRotationRadPerS about z (no polar motion, no UT1 - UTC).
// Given:  station       geodetic, deg, deg, m
//         utcJulianDay  UTC Julian Day
// Check:  0 deg, 0 deg, 0 m at 2000-01-01 12h UTC: (1158.012, -6272.132, 0) km,
//         speed 0.465 km/s.
StationState StationInTeme(const Station& station, double utcJulianDay);

// What the station sees of a body.
struct TopocentricView {
    double AzimuthDeg = 0.0;       // from north through east, [0, 360)
    double ElevationDeg = 0.0;     // above the plane normal to the geodetic vertical, [-90, 90]
    double RangeKm = 0.0;          // station to body, km
    double RangeRateKmPerS = 0.0;  // d(range)/dt, km/s, positive when receding
};

// The body seen from the station: rho = r_body - r_station (TEME) is turned
// Earth-fixed with GMST and read in the station's east, north and up axes
// (up along the geodetic vertical). The range rate is
// rho . (v_body - v_station) / |rho|.
// Given:  station        geodetic, deg, deg, m
//         utcJulianDay   UTC Julian Day
//         positionKm     the body, km, TEME (an SGP4 position)
//         velocityKmPerS the body's velocity, km/s, TEME (an SGP4 velocity)
// Check:  station 0 deg, 0 deg, 0 m at 2000-01-01 12h UTC and a body
//         384400 km straight above it, at rest in TEME: elevation 90 deg,
//         range 378021.863 km, range rate 0 (the station's own motion is
//         across the line of sight).
TopocentricView ViewFromStation(const Station& station, double utcJulianDay, const double positionKm[3],
                                const double velocityKmPerS[3]);

// The frequency offset of a two-way (moonbounce) echo, Hz: -2 f rdot / c.
// A rising body approaches (rdot < 0) and its echo comes back higher.
// Given:  frequencyHz      the transmitted frequency, Hz
//         rangeRateKmPerS  km/s, positive when receding
// Check:  1296e6 Hz and -0.001 km/s (1 m/s approaching) give +8.6459 Hz.
double EchoDopplerHz(double frequencyHz, double rangeRateKmPerS);

}  // namespace tracking
