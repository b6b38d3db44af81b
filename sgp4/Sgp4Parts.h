#pragma once
// The parts of SGP4/SDP4 that its sources share: the WGS-72 constants, the
// epoch orbit's shape, and the steps of the theory, each in the file of its job:
//   Sgp4.cpp             initialisation and evaluation of a set (Sgp4Propagator)
//   NearEarth.cpp        Brouwer elements, drag and gravity secular terms
//   LunarSolar.cpp       deep space: lunar-solar secular rates and periodics
//   Resonance.cpp        deep space: resonance with the tesseral harmonics
//   OsculatingState.cpp  long- and short-period terms, Kepler's equation, TEME state
// Units and frame as in Sgp4.cpp (earth radii, minutes, rad, TEME of epoch);
// each step's given, result and check value stand at its definition.
// Private to sgp4/.

#include <cmath>

#include "core/Units.h"
#include "sgp4/Sgp4.h"

namespace sgp4::detail {

using terms::BodyPeriodics;
using terms::DeepSpaceTerms;
using terms::EpochElements;
using terms::SecularTerms;

constexpr double TwoThirds = 2.0 / 3.0;

// WGS-72, the constants of the element-set standard.
constexpr double EarthRadiusKm = 6378.135;  // equatorial radius, km
constexpr double EarthMu = core::Wgs72MuKm3PerS2;  // GM, km^3/s^2
constexpr double J2 = 0.001082616;
constexpr double J3 = -0.00000253881;
constexpr double J4 = -0.00000165597;
constexpr double J3OverJ2 = J3 / J2;

// ke = sqrt(GM) in earth radii^1.5 per minute (0.0743669161).
inline double Ke() { return 60.0 / std::sqrt(EarthRadiusKm * EarthRadiusKm * EarthRadiusKm / EarthMu); }

// Julian Days of 1950 Jan 0.0 UTC (the deep-space epoch origin) and J2000.
constexpr double JulianDay1950 = 2433281.5;
constexpr double JulianDay2000 = core::J2000JulianDay;

// fix: guard of the long-period factor 1 / (1 + cos i) at i = 180 deg.
constexpr double RetrogradeGuard = 1.5e-12;

// J3 long-period factors for inclination i: the coefficient of L (times
// a_xN / p) and of a_yN (divided by p), p the semi-latus rectum.
struct LongPeriodFactors {
    double L;
    double Y;
};
LongPeriodFactors LongPeriod(double sinI, double cosI);  // Sgp4.cpp

// The epoch orbit's shape that the initialisation steps share.
struct EpochShape {
    double E;          // e0
    double E2;         // e0^2
    double Beta2;      // 1 - e0^2
    double Beta;       // sqrt(1 - e0^2)
    double CosI;       // cos i0
    double CosI2;      // cos^2 i0
    double SinI;       // sin i0
    double N;          // Brouwer mean motion n0'', rad/min
    double A;          // Brouwer semi-major axis a0'', earth radii
};

// Atmosphere model of the drag terms: the density parameter s and xi.
struct DensityModel {
    double S;   // s, earth radii from the centre (78 km altitude, lowered for low perigees)
    double Xi;  // 1 / (a0 - s), 1/earth radii
};

// Earth's rotation rate relative to the mean equinox, rad/min.
constexpr double EarthRotation = 4.37526908801129966e-3;

// The resonant longitude lambda (rad) and mean motion n (rad/min) at t.
struct ResonanceState {
    double Lambda;
    double MeanMotion;
};

// Mean elements at t after the secular and (deep space) lunar-solar
// periodic terms, as the long- and short-period J2/J3 terms take them.
struct PerturbedElements {
    double A;            // semi-major axis, earth radii
    double N;            // mean motion, rad/min
    double E;            // eccentricity
    double Inclination;  // rad
    double Perigee;      // rad
    double Node;         // rad
    double MeanAnomaly;  // rad
};

double BrouwerMeanMotion(double kozaiMotion, const EpochShape& shape);
SecularTerms NearEarthTerms(const EpochElements& el, const EpochShape& shape, DensityModel& density);
void SetDragPolynomials(SecularTerms& s, const EpochShape& shape, const DensityModel& density);
void SetLunarSolarTerms(const EpochElements& el, const EpochShape& shape, DeepSpaceTerms& d);
// The modulo 2 pi of std::fmod, which returns x itself for |x| < 2 pi (the
// result is exact either way): the call is left out there.
inline double Mod2Pi(double x) { return std::fabs(x) < core::TwoPi ? x : std::fmod(x, core::TwoPi); }

LunarSolarPhases LunarSolarPhasesAt(const DeepSpaceTerms& d, double t);
// sinI, cosI: the sine and cosine of the perturbed inclination, as written
// back into incl (before any reflection of a negative one).
void AddLunarSolarPeriodics(const DeepSpaceTerms& d, const LunarSolarPhases& phases, double& e, double& incl,
                            double& perigee, double& node, double& meanAnomaly, double& sinI, double& cosI);
void SetResonanceTerms(const EpochElements& el, const SecularTerms& s, const EpochShape& shape, DeepSpaceTerms& d);
ResonanceState IntegrateResonance(const EpochElements& el, const SecularTerms& s, const DeepSpaceTerms& d, double t);
StateVector OsculatingState(const PerturbedElements& p, double sinI, double cosI, double longL, double longY,
                            double con41, double x1mth2, double x7thm1);

}  // namespace sgp4::detail
