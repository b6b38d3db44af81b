#include "planets/Planets.h"

#include <cmath>

#include "astro/Angles.h"
#include "astro/AstroConstants.h"
#include "astro/Coordinates.h"
#include "planets/Perturbations.h"

namespace planets {

using namespace ephemeris;
using astro::ArcSin;
using astro::NormalizeAngle;

namespace {

// Stage 1: unperturbed mean elements of date of planet k.
void MeanElements(const PlanetaryElementsRecord& elements, BodyIndex k, long double T, const SolarArguments& solar,
                  PlanetRecord& p)
{
    const long double T2 = solar.TSquared;
    const long double T3 = solar.TCubed;
    p.MeanLongitude = NormalizeAngle(EvaluateElement(elements.MeanLongitude[k], T, T2, T3));
    p.OrbitEccentricity = EvaluateElement(elements.OrbitEccentricity[k], T, T2, T3);
    p.OrbitInclination = EvaluateElement(elements.OrbitInclination[k], T, T2, T3);
    p.PerihelionArgument = NormalizeAngle(EvaluateElement(elements.PerihelionArgument[k], T, T2, T3));
    p.NodeLongitude = NormalizeAngle(EvaluateElement(elements.NodeLongitude[k], T, T2, T3));
    p.MeanAnomaly = NormalizeAngle((p.MeanLongitude - p.NodeLongitude) - p.PerihelionArgument);
}

// Stage 2, heliocentric part: Kepler's equation for the (corrected) mean
// elements and the place on the orbit inclined by i to the ecliptic.
void HeliocentricPlace(const PlanetaryElementsRecord& elements, BodyIndex k, long double T, bool Full,
                       const OuterPlanetArguments& outer, const UnperturbedElements& unperturbed, PlanetRecord& p)
{
    long double MPrime = p.MeanAnomaly;
    long double LPrime = p.MeanLongitude;
    long double ePrime = p.OrbitEccentricity;
    long double aPrime = elements.SemiMajorAxis[k];
    MeanElementCorrections corrections{};
    if (Full) {
        corrections = ComputeMeanElementPerturbations(k, T, outer, unperturbed);
        // The sums are not reduced into one turn.
        MPrime += corrections.DeltaMeanAnomaly;
        LPrime += corrections.DeltaMeanLongitude;
        ePrime += corrections.DeltaEccentricity;
        aPrime += corrections.DeltaSemiMajorAxis;
    }
    const long double E = SolveKepler(MPrime, ePrime, PlanetKeplerTolerance);
    const long double v = TrueAnomaly(E, ePrime);
    p.HelioDistance = aPrime * (1.0L - ePrime * std::cos(E));

    // Argument of latitude: true anomaly plus L' - M' - Omega, the argument
    // of perihelion (with the corrections, plus DeltaL - DeltaM).
    const long double u = ((v + LPrime) - MPrime) - p.NodeLongitude;
    const long double i = p.OrbitInclination;
    long double s, cosU, sinI, cosI;
    astro::SinCos(u, s, cosU);
    astro::SinCos(i, sinI, cosI);
    p.HelioLongitude = NormalizeAngle(p.NodeLongitude + astro::PlaneLongitude(cosU, s * cosI));
    p.HelioLatitude = ArcSin(s * sinI);

    if (Full) {
        const HeliocentricCorrections delta = ComputeHeliocentricPerturbations(k, corrections, unperturbed);
        p.HelioLongitude += delta.DeltaLongitude;  // as-is: not reduced again, may leave [0, 2pi) slightly
        p.HelioLatitude += delta.DeltaLatitude;
        p.HelioDistance += delta.DeltaDistance;
    }
}

// Stage 2, geocentric part: the Sun-relative vector in a frame turned by the
// Sun's longitude, shifted by the Earth's distance R along the first axis.
void GeocentricPlace(const SunRecord& sun, PlanetRecord& p)
{
    const long double sunLongitude = sun.GeoLongitude;
    const long double R = sun.GeoDistance;
    const long double l = p.HelioLongitude;
    const long double b = p.HelioLatitude;
    const long double r = p.HelioDistance;
    const long double d = l - sunLongitude;
    long double sinB, c, sinD, cosD;
    astro::SinCos(b, sinB, c);
    astro::SinCos(d, sinD, cosD);
    const long double y = sinD * (c * r);
    const long double x = R + cosD * (c * r);
    p.GeoLongitude = NormalizeAngle(sunLongitude + astro::PlaneLongitude(x, y));
    const long double z = sinB * r;
    p.GeoDistance = std::sqrt(z * z + (x * x + y * y));
    p.GeoLatitude = ArcSin(z / p.GeoDistance);
}

}  // namespace

long double TrueAnomaly(long double E, long double e)
{
    return NormalizeAngle(2.0L * std::atan(astro::Tan(E / 2.0L) * std::sqrt((1.0L + e) / (1.0L - e))));
}

PlanetRecords PlanetsAt(long double T, bool Full, const SunRecord& sun, const PlanetaryElementsRecord& elements)
{
    PlanetRecords places{};
    // All mean anomalies first: the perturbations of one planet use those of others.
    UnperturbedElements unperturbed{};
    unperturbed.MeanAnomaly[Sun] = sun.Solar.MeanAnomaly;  // serves as the Earth's
    for (const BodyIndex k : ComputedPlanets) {
        PlanetRecord& p = places.Of[k];
        MeanElements(elements, k, T, sun.Solar, p);
        unperturbed.MeanAnomaly[k] = p.MeanAnomaly;
        unperturbed.OrbitEccentricity[k] = p.OrbitEccentricity;
    }
    // The outer planets' series arguments depend on T alone: formed once.
    const OuterPlanetArguments outer = Full ? ComputeOuterPlanetArguments(T) : OuterPlanetArguments{};
    for (const BodyIndex k : ComputedPlanets) {
        HeliocentricPlace(elements, k, T, Full, outer, unperturbed, places.Of[k]);
        GeocentricPlace(sun, places.Of[k]);
    }
    return places;
}

void ComputePlanets(long double T, bool Full)
{
    const PlanetRecords places = PlanetsAt(T, Full, SunInTables(), PlanetaryElements);
    for (const BodyIndex k : ComputedPlanets) {
        const PlanetRecord& p = places.Of[k];
        MeanLongitude[k] = p.MeanLongitude;
        OrbitEccentricity[k] = p.OrbitEccentricity;
        OrbitInclination[k] = p.OrbitInclination;
        PerihelionArgument[k] = p.PerihelionArgument;
        NodeLongitude[k] = p.NodeLongitude;
        MeanAnomaly[k] = p.MeanAnomaly;
        HelioLongitude[k] = p.HelioLongitude;
        HelioLatitude[k] = p.HelioLatitude;
        HelioDistance[k] = p.HelioDistance;
        GeoLongitude[k] = p.GeoLongitude;
        GeoLatitude[k] = p.GeoLatitude;
        GeoDistance[k] = p.GeoDistance;
    }
}

}  // namespace planets
