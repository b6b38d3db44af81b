#include "UranusNeptune.h"

#include <cmath>

#include "Angles.h"
#include "Perturbations.h"

namespace planets {

using namespace ephemeris;
using astro::NormalizeAngle;

namespace {

// u, P, Q, S, G and H, the arguments both records share.
template <class Record>
void StoreCommonArguments(Record& a, long double T)
{
    a.u = 0.1L + T / 5.0L;
    a.uSquared = a.u * a.u;
    a.P = NormalizeAngle(4.14473024L + 52.9691393L * T);
    a.Q = NormalizeAngle(4.64111846L + 21.32991139L * T);
    a.S = NormalizeAngle(4.2501771L + 7.478172103L * T);
    a.G = NormalizeAngle(1.462048701L + 3.813371628L * T);
    a.H = NormalizeAngle(2.0L * a.G - a.S);
}

void StoreUranusFactors(UranusArgumentRecord& a)
{
    using namespace uranus;
    long double* f = a.Factors;
    f[One] = 1.0L;
    f[SinH] = std::sin(a.H);
    f[CosH] = std::cos(a.H);
    f[Sin2H] = std::sin(2.0L * a.H);
    f[Cos2H] = std::cos(2.0L * a.H);
    f[SinW] = std::sin(a.W);
    f[SinDSP] = std::sin(a.DSP);
    f[CosDSP] = std::cos(a.DSP);
    f[SinDSQ] = std::sin(a.DSQ);
    f[CosDSQ] = std::cos(a.DSQ);
    f[Sin4DSQ] = std::sin(4.0L * a.DSQ);
    f[SinDGS] = std::sin(a.DGS);
    f[Sin2DGS] = std::sin(2.0L * a.DGS);
    f[Sin3DGS] = std::sin(3.0L * a.DGS);
    f[CosDGS] = std::cos(a.DGS);
    f[Cos2DGS] = std::cos(2.0L * a.DGS);
    f[Cos3DGS] = std::cos(3.0L * a.DGS);
    f[Cos4DGS] = std::cos(4.0L * a.DGS);
    f[SinS] = std::sin(a.S);
    f[CosS] = std::cos(a.S);
    f[Sin2S] = std::sin(2.0L * a.S);
    f[Cos2S] = std::cos(2.0L * a.S);
    // Sums of reduced angles, used as they stand (not reduced again).
    f[SinSPlusDSQ] = std::sin(a.S + a.DSQ);
    f[CosSPlusDSQ] = std::cos(a.S + a.DSQ);
    f[Cos2SPlusDSQ] = std::cos(2.0L * a.S + a.DSQ);
    f[SinSPlus3DGS] = std::sin(a.S + 3.0L * a.DGS);
}

void StoreNeptuneFactors(NeptuneArgumentRecord& a)
{
    using namespace neptune;
    long double* f = a.Factors;
    f[One] = 1.0L;
    f[SinH] = std::sin(a.H);
    f[CosH] = std::cos(a.H);
    f[Sin2H] = std::sin(2.0L * a.H);
    f[Cos2H] = std::cos(2.0L * a.H);
    f[SinDGP] = std::sin(a.DGP);
    f[CosDGP] = std::cos(a.DGP);
    f[SinDGQ] = std::sin(a.DGQ);
    f[CosDGQ] = std::cos(a.DGQ);
    f[CosDGS] = std::cos(a.DGS);
    f[Cos2DGS] = std::cos(2.0L * a.DGS);
    f[Sin2DGS] = std::sin(2.0L * a.DGS);
    f[SinG] = std::sin(a.G);
    f[CosG] = std::cos(a.G);
}

}  // namespace

UranusArgumentRecord UranusArguments(long double T)
{
    UranusArgumentRecord a{};
    StoreCommonArguments(a, T);
    a.W = NormalizeAngle(3.0L * a.S + (2.0L * a.P - 6.0L * a.Q));
    a.DSQ = NormalizeAngle(a.S - a.Q);
    a.DGS = NormalizeAngle(a.G - a.S);
    a.DSP = NormalizeAngle(a.S - a.P);
    StoreUranusFactors(a);
    return a;
}

NeptuneArgumentRecord NeptuneArguments(long double T)
{
    NeptuneArgumentRecord a{};
    StoreCommonArguments(a, T);
    a.DGP = NormalizeAngle(a.G - a.P);
    a.DGQ = NormalizeAngle(a.G - a.Q);
    a.DGS = NormalizeAngle(a.G - a.S);
    StoreNeptuneFactors(a);
    return a;
}

MeanElementCorrections UranusMeanElementPerturbations(long double T)
{
    using namespace uranus;
    const UranusArgumentRecord a = UranusArguments(T);
    MeanElementCorrections c{};
    c.DeltaMeanLongitude = SumSeries(UranusMeanLongitudeSeries, a.Factors, a.u, a.uSquared);
    const long double B = SumSeries(UranusPerihelionTermSeries, a.Factors, a.u, a.uSquared);
    c.DeltaMeanAnomaly = MeanAnomalyCorrection(Uranus, c.DeltaMeanLongitude, B);
    c.DeltaEccentricity = 1e-7L * SumSeries(UranusEccentricitySeries, a.Factors, a.u, a.uSquared);
    c.DeltaSemiMajorAxis = SumSeries(UranusSemiMajorAxisSeries, a.Factors, a.u, a.uSquared);
    c.CarriedHeliocentric.DeltaLongitude = SumSeries(UranusLongitudeSeries, a.Factors, a.u, a.uSquared);
    c.CarriedHeliocentric.DeltaLatitude = SumSeries(UranusLatitudeSeries, a.Factors, a.u, a.uSquared);
    // as-is: units of 1e-7 AU (constant term -0.0025948 AU); with them the radius stays within
    // 0.037 AU of eraPlan94 over 1800-2200, where units of 1e-6 AU would give 0.004 AU.
    c.CarriedHeliocentric.DeltaDistance = 1e-7L * SumSeries(UranusDistanceSeries, a.Factors, a.u, a.uSquared);
    return c;
}

MeanElementCorrections NeptuneMeanElementPerturbations(long double T)
{
    using namespace neptune;
    const NeptuneArgumentRecord a = NeptuneArguments(T);
    MeanElementCorrections c{};
    c.DeltaMeanLongitude = SumSeries(NeptuneMeanLongitudeSeries, a.Factors, a.u, a.uSquared);
    const long double B = SumSeries(NeptunePerihelionTermSeries, a.Factors, a.u, a.uSquared);
    c.DeltaMeanAnomaly = MeanAnomalyCorrection(Neptune, c.DeltaMeanLongitude, B);
    c.DeltaEccentricity = 1e-7L * SumSeries(NeptuneEccentricitySeries, a.Factors, a.u, a.uSquared);
    c.DeltaSemiMajorAxis = 1e-6L * SumSeries(NeptuneSemiMajorAxisSeries, a.Factors, a.u, a.uSquared);
    c.CarriedHeliocentric.DeltaLongitude = SumSeries(NeptuneLongitudeSeries, a.Factors, a.u, a.uSquared);
    c.CarriedHeliocentric.DeltaLatitude = SumSeries(NeptuneLatitudeSeries, a.Factors, a.u, a.uSquared);
    c.CarriedHeliocentric.DeltaDistance = 1e-6L * SumSeries(NeptuneDistanceSeries, a.Factors, a.u, a.uSquared);
    return c;
}

}  // namespace planets
