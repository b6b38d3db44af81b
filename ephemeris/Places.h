#pragma once
// The values of the ephemeris for one instant, as records that the value
// functions (SolarArgumentsAt, SunAt, MoonAt, planets::PlanetsAt,
// AllBodiesAt) return. They hold no global state: a record describes the
// instant it was computed for, and any number of threads may compute their
// own. Frame of every place: ecliptic and mean equinox of date, geometric
// (no nutation, aberration or light time); angles in rad, distances in AU.

namespace ephemeris {

// The solar theory's values that the lunar and planetary theories take, and
// the mean obliquity of date (what ComputeSolarArguments stores).
struct SolarArguments {
    long double TSquared;       // centuries^2, T*T
    long double TCubed;         // centuries^3, T*T^2
    long double MeanLongitude;  // rad [0, 2pi), the Sun's L
    long double MeanAnomaly;    // rad [0, 2pi), the Sun's M (serves as the Earth's)
    long double Obliquity;      // rad, mean obliquity of the ecliptic of date
};

// The Sun for one instant (what ComputeSun stores). Its geocentric latitude
// and the Earth's heliocentric latitude are zero in this theory; the Earth's
// heliocentric distance is GeoDistance.
struct SunRecord {
    SolarArguments Solar;
    long double GeoLongitude;         // rad [0, 2pi), true longitude
    long double GeoDistance;          // AU, radius vector R
    long double OrbitEccentricity;    // pure number, of the Earth's orbit
    long double EarthHelioLongitude;  // rad [0, 2pi), GeoLongitude + pi reduced
};

// The Moon for one instant (what ComputeMoon stores), with the solar
// arguments it was computed from.
struct MoonRecord {
    long double GeoLongitude;   // rad [0, 2pi)
    long double GeoLatitude;    // rad
    long double GeoDistance;    // AU, from the horizontal parallax
    long double MeanLongitude;  // rad, L' with its additive corrections (may leave [0, 2pi) by 0.00013)
    long double MeanAnomaly;    // rad, M' with its additive corrections (likewise)
    long double NodeLongitude;  // rad [0, 2pi), the mean node without corrections
    SolarArguments Solar;       // T^2, T^3 and the Sun's mean anomaly it used; the obliquity of date
};

// A heliocentric or geocentric place in spherical form.
struct SphericalPlace {
    long double Longitude;  // rad
    long double Latitude;   // rad
    long double Distance;   // AU
};

}  // namespace ephemeris
