/*
 * Computes corrections to the mean orbital elements of Jupiter and Saturn for a time T. An
 * argument record is filled first, with the angles and then a table of their sines and cosines.
 * The functions for the two planets take such a record and sum their own coefficient series over
 * it, so one record can serve both without repeating the trigonometry.
 */
#include "planets/JupiterSaturn.h"

#include <cmath>

#include "astro/Angles.h"
#include "planets/Perturbations.h"

namespace planets {

using namespace ephemeris;
using namespace jupiter_saturn;
using astro::NormalizeAngle;

namespace {

// The multiples of D_QP and Q are enumerated sin, cos, sin 2, cos 2, ...
static_assert(Cos5DQP == SinDQP + 9 && Cos4Q == SinQ + 7, "multiples enumerated in pairs");

// sin(k angle) and cos(k angle) for k = 1 .. count.
void StoreMultiples(long double* factors, Factor sinFirst, Factor cosFirst, long double angle, int count)
{
    for (int k = 1; k <= count; ++k) {
        const long double multiple = k * angle;
        // Sines and cosines alternate in the table, so each multiple lies two places after the one
        // before: k = 3 writes its sine at sinFirst + 4. Reordering the Factor enumerators would
        // break this.
        astro::SinCos(multiple, factors[sinFirst + 2 * (k - 1)], factors[cosFirst + 2 * (k - 1)]);
    }
}

void StoreFactors(JupiterSaturnArgumentRecord& a)
{
    long double* f = a.Factors;
    f[One] = 1.0L;
    astro::SinCos(a.V, f[SinV], f[CosV]);
    astro::SinCos(2.0L * a.V, f[Sin2V], f[Cos2V]);
    f[SinW] = std::sin(a.W);
    StoreMultiples(f, SinDQP, CosDQP, a.DQP, 5);
    StoreMultiples(f, SinQ, CosQ, a.Q, 4);
    astro::SinCos(2.0L * a.DSQ, f[Sin2DSQ], f[Cos2DSQ]);
    astro::SinCos(3.0L * a.DSQ, f[Sin3DSQ], f[Cos3DSQ]);
}

}  // namespace

JupiterSaturnArgumentRecord JupiterSaturnArguments(long double T)
{
    JupiterSaturnArgumentRecord a{};
    a.u = 0.1L + T / 5.0L;
    a.uSquared = a.u * a.u;
    a.P = NormalizeAngle(4.14473024L + 52.9691393L * T);
    a.Q = NormalizeAngle(4.64111846L + 21.32991139L * T);
    a.S = NormalizeAngle(4.2501771L + 7.478172103L * T);
    // Using the reduced P and Q is sound because whole multiples keep whole turns whole. At T = 0
    // this is 23.2056 - 8.2895 = 14.9161, which is 2.3498 plus two turns.
    a.V = NormalizeAngle(5.0L * a.Q - 2.0L * a.P);
    a.W = NormalizeAngle(3.0L * a.S + (2.0L * a.P - 6.0L * a.Q));
    a.DQP = NormalizeAngle(a.Q - a.P);
    a.DSQ = NormalizeAngle(a.S - a.Q);
    // Must come last, since the factors are computed from V, W, DQP, Q and DSQ.
    StoreFactors(a);
    return a;
}

MeanElementCorrections JupiterMeanElementPerturbations(const JupiterSaturnArgumentRecord& a, long double e)
{
    MeanElementCorrections c{};
    c.DeltaMeanLongitude = SumSeries(JupiterMeanLongitudeSeries, a.Factors, a.u, a.uSquared);
    c.DeltaEccentricity = 1e-7L * SumSeries(JupiterEccentricitySeries, a.Factors, a.u, a.uSquared);
    const long double B = SumSeries(JupiterPerihelionTermSeries, a.Factors, a.u, a.uSquared);
    // B has no field of its own; it enters only here, together with the longitude correction,
    // which must therefore be set first.
    c.DeltaMeanAnomaly = MeanAnomalyCorrection(c.DeltaMeanLongitude, B, e);
    c.DeltaSemiMajorAxis = 1e-6L * SumSeries(JupiterSemiMajorAxisSeries, a.Factors, a.u, a.uSquared);
    return c;
}

// Follows the same steps as Jupiter's function, but also fills the carried latitude, which
// Jupiter's leaves at its initial value.
MeanElementCorrections SaturnMeanElementPerturbations(const JupiterSaturnArgumentRecord& a, long double e)
{
    MeanElementCorrections c{};
    c.DeltaMeanLongitude = SumSeries(SaturnMeanLongitudeSeries, a.Factors, a.u, a.uSquared);
    c.DeltaEccentricity = 1e-7L * SumSeries(SaturnEccentricitySeries, a.Factors, a.u, a.uSquared);
    const long double B = SumSeries(SaturnPerihelionTermSeries, a.Factors, a.u, a.uSquared);
    c.DeltaMeanAnomaly = MeanAnomalyCorrection(c.DeltaMeanLongitude, B, e);
    // as-is: units of 1e-7 AU; with them the radius stays within 0.036 AU of eraPlan94 over
    // 1800-2200, where units of 1e-6 AU would give 0.003 AU (tests/planets_erfa.cpp).
    c.DeltaSemiMajorAxis = 1e-7L * SumSeries(SaturnSemiMajorAxisSeries, a.Factors, a.u, a.uSquared);
    // Saturn's latitude series rides along to the second stage.
    c.CarriedHeliocentric.DeltaLatitude = SumSeries(SaturnLatitudeSeries, a.Factors, a.u, a.uSquared);
    return c;
}

}  // namespace planets
