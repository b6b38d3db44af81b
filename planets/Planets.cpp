#include "planets/Planets.h"

#include <cmath>

#include "astro/Angles.h"
#include "astro/AstroConstants.h"
#include "astro/Coordinates.h"
#include "ephemeris/EphemerisTables.h"
#include "planets/Perturbations.h"

namespace planets {

using namespace ephemeris;
using astro::ArcSin;
using astro::NormalizeAngle;

namespace {

// The planets ComputePlanets computes, in the order it computes them (the Earth's
// place comes from the solar theory, Pluto is a reserved slot).
constexpr BodyIndex ComputedPlanets[] = { Mercury, Venus, Mars, Jupiter, Saturn, Uranus, Neptune };

// Stage 1: unperturbed mean elements of date of planet k.
void StoreMeanElements(BodyIndex k, long double T)
{
    MeanLongitude[k] = NormalizeAngle(EvaluateElement(PlanetaryElements.MeanLongitude[k], T));
    OrbitEccentricity[k] = EvaluateElement(PlanetaryElements.OrbitEccentricity[k], T);
    OrbitInclination[k] = EvaluateElement(PlanetaryElements.OrbitInclination[k], T);
    PerihelionArgument[k] = NormalizeAngle(EvaluateElement(PlanetaryElements.PerihelionArgument[k], T));
    NodeLongitude[k] = NormalizeAngle(EvaluateElement(PlanetaryElements.NodeLongitude[k], T));
    MeanAnomaly[k] = NormalizeAngle((MeanLongitude[k] - NodeLongitude[k]) - PerihelionArgument[k]);
}

// Stage 2, heliocentric part: Kepler's equation for the (corrected) mean
// elements and the place on the orbit inclined by i to the ecliptic.
void StoreHeliocentricPlace(BodyIndex k, long double T, bool Full, const OuterPlanetArguments& outer)
{
    long double MPrime = MeanAnomaly[k];
    long double LPrime = MeanLongitude[k];
    long double ePrime = OrbitEccentricity[k];
    long double aPrime = PlanetaryElements.SemiMajorAxis[k];
    MeanElementCorrections corrections{};
    if (Full) {
        corrections = ComputeMeanElementPerturbations(k, T, outer);
        // The sums are not reduced into one turn.
        MPrime += corrections.DeltaMeanAnomaly;
        LPrime += corrections.DeltaMeanLongitude;
        ePrime += corrections.DeltaEccentricity;
        aPrime += corrections.DeltaSemiMajorAxis;
    }
    const long double E = SolveKepler(MPrime, ePrime, PlanetKeplerTolerance);
    const long double v = TrueAnomaly(E, ePrime);
    HelioDistance[k] = aPrime * (1.0L - ePrime * std::cos(E));

    // Argument of latitude: true anomaly plus L' - M' - Omega, the argument
    // of perihelion (with the corrections, plus DeltaL - DeltaM).
    const long double u = ((v + LPrime) - MPrime) - NodeLongitude[k];
    const long double i = OrbitInclination[k];
    long double s, cosU, sinI, cosI;
    astro::SinCos(u, s, cosU);
    astro::SinCos(i, sinI, cosI);
    HelioLongitude[k] = NormalizeAngle(NodeLongitude[k] + astro::PlaneLongitude(cosU, s * cosI));
    HelioLatitude[k] = ArcSin(s * sinI);

    if (Full) {
        const HeliocentricCorrections delta = ComputeHeliocentricPerturbations(k, corrections);
        HelioLongitude[k] += delta.DeltaLongitude;  // as-is: not reduced again, may leave [0, 2pi) slightly
        HelioLatitude[k] += delta.DeltaLatitude;
        HelioDistance[k] += delta.DeltaDistance;
    }
}

// Stage 2, geocentric part: the Sun-relative vector in a frame turned by the
// Sun's longitude, shifted by the Earth's distance R along the first axis.
void StoreGeocentricPlace(BodyIndex k)
{
    const long double sunLongitude = GeoLongitude[Sun];
    const long double R = GeoDistance[Sun];
    const long double l = HelioLongitude[k];
    const long double b = HelioLatitude[k];
    const long double r = HelioDistance[k];
    const long double d = l - sunLongitude;
    long double sinB, c, sinD, cosD;
    astro::SinCos(b, sinB, c);
    astro::SinCos(d, sinD, cosD);
    const long double y = sinD * (c * r);
    const long double x = R + cosD * (c * r);
    GeoLongitude[k] = NormalizeAngle(sunLongitude + astro::PlaneLongitude(x, y));
    const long double z = sinB * r;
    GeoDistance[k] = std::sqrt(z * z + (x * x + y * y));
    GeoLatitude[k] = ArcSin(z / GeoDistance[k]);
}

}  // namespace

long double SolveKepler(long double M, long double e, long double tolerance)
{
    long double E = M;
    long double previous = 0.0L;
    while (std::fabs(previous - E) > tolerance) {
        previous = E;
        E = M + e * std::sin(E);
    }
    return E;
}

long double TrueAnomaly(long double E, long double e)
{
    return NormalizeAngle(2.0L * std::atan(astro::Tan(E / 2.0L) * std::sqrt((1.0L + e) / (1.0L - e))));
}

void ComputePlanets(long double T, bool Full)
{
    // All mean anomalies first: the perturbations of one planet use those of others.
    for (const BodyIndex k : ComputedPlanets) StoreMeanElements(k, T);
    // The outer planets' series arguments depend on T alone: formed once.
    const OuterPlanetArguments outer = Full ? ComputeOuterPlanetArguments(T) : OuterPlanetArguments{};
    for (const BodyIndex k : ComputedPlanets) {
        StoreHeliocentricPlace(k, T, Full, outer);
        StoreGeocentricPlace(k);
    }
}

}  // namespace planets
