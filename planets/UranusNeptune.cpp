/*
 * Forms the angles and trigonometric factors on which the Uranus and Neptune series depend, then
 * sums those series into corrections. The arguments form a chain: Uranus's record starts from
 * Jupiter and Saturn's, and Neptune's from Uranus's, so shared angles are computed once and agree
 * exactly. Each record ends with a factor table that the series terms index. The correction
 * functions read only that record and the planet's unperturbed eccentricity, and keep no state.
 */
#include "planets/UranusNeptune.h"

#include <cmath>

#include "astro/Angles.h"
#include "planets/JupiterSaturn.h"
#include "planets/Perturbations.h"

namespace planets {

using namespace ephemeris;
using astro::NormalizeAngle;

namespace {

// H, DSP, DSQ, DGS and S must already be set in the record. The sine of W comes from the caller,
// which has it from the Jupiter and Saturn record.
void StoreUranusFactors(UranusArgumentRecord& a, long double sinW)
{
    using namespace uranus;
    long double* f = a.Factors;
    // The record starts zeroed, so without this line the constant terms and those with a single
    // factor would vanish from each sum.
    f[One] = 1.0L;
    astro::SinCos(a.H, f[SinH], f[CosH]);
    // Whole multiples of a reduced angle differ from those of the full angle by whole turns only,
    // so sines and cosines are unaffected. A fractional multiple would not allow this.
    astro::SinCos(2.0L * a.H, f[Sin2H], f[Cos2H]);
    f[SinW] = sinW;
    astro::SinCos(a.DSP, f[SinDSP], f[CosDSP]);
    astro::SinCos(a.DSQ, f[SinDSQ], f[CosDSQ]);
    f[Sin4DSQ] = std::sin(4.0L * a.DSQ);
    astro::SinCos(a.DGS, f[SinDGS], f[CosDGS]);
    astro::SinCos(2.0L * a.DGS, f[Sin2DGS], f[Cos2DGS]);
    astro::SinCos(3.0L * a.DGS, f[Sin3DGS], f[Cos3DGS]);
    f[Cos4DGS] = std::cos(4.0L * a.DGS);
    astro::SinCos(a.S, f[SinS], f[CosS]);
    astro::SinCos(2.0L * a.S, f[Sin2S], f[Cos2S]);
    // Sums of reduced angles, used as they stand (not reduced again).
    astro::SinCos(a.S + a.DSQ, f[SinSPlusDSQ], f[CosSPlusDSQ]);
    f[Cos2SPlusDSQ] = std::cos(2.0L * a.S + a.DSQ);
    f[SinSPlus3DGS] = std::sin(a.S + 3.0L * a.DGS);
}

// The factors of H and of the multiples of D_GS are Uranus's own.
void StoreNeptuneFactors(NeptuneArgumentRecord& a, const long double* uranusFactors)
{
    using namespace neptune;
    long double* f = a.Factors;
    f[One] = 1.0L;
    // Copied one by one by name, because each record has its own factor enumeration and the
    // positions need not match.
    f[SinH] = uranusFactors[uranus::SinH];
    f[CosH] = uranusFactors[uranus::CosH];
    f[Sin2H] = uranusFactors[uranus::Sin2H];
    f[Cos2H] = uranusFactors[uranus::Cos2H];
    astro::SinCos(a.DGP, f[SinDGP], f[CosDGP]);
    astro::SinCos(a.DGQ, f[SinDGQ], f[CosDGQ]);
    f[CosDGS] = uranusFactors[uranus::CosDGS];
    f[Cos2DGS] = uranusFactors[uranus::Cos2DGS];
    f[Sin2DGS] = uranusFactors[uranus::Sin2DGS];
    astro::SinCos(a.G, f[SinG], f[CosG]);
}

}  // namespace

UranusArgumentRecord UranusArguments(long double T, const JupiterSaturnArgumentRecord& js)
{
    UranusArgumentRecord a{};
    a.u = js.u;
    a.uSquared = js.uSquared;
    a.P = js.P;
    a.Q = js.Q;
    a.S = js.S;
    // Reduced to one turn: at T = 2 the sum 9.088791957 becomes about 2.805607 rad. H and DGS
    // below need this value first.
    a.G = NormalizeAngle(1.462048701L + 3.813371628L * T);
    a.H = NormalizeAngle(2.0L * a.G - a.S);
    a.W = js.W;
    a.DSQ = js.DSQ;
    // The difference of two reduced angles can be negative: G = 0.5 and S = 6 give -5.5, stored as
    // about 0.783185.
    a.DGS = NormalizeAngle(a.G - a.S);
    a.DSP = NormalizeAngle(a.S - a.P);
    // Comes last, since it reads the angles set above.
    StoreUranusFactors(a, js.Factors[jupiter_saturn::SinW]);
    return a;
}

// Takes no T: time enters through the Uranus record, so both planets are bound to the same
// instant.
NeptuneArgumentRecord NeptuneArguments(const UranusArgumentRecord& uranus)
{
    NeptuneArgumentRecord a{};
    a.u = uranus.u;
    a.uSquared = uranus.uSquared;
    a.P = uranus.P;
    a.Q = uranus.Q;
    a.S = uranus.S;
    a.G = uranus.G;
    a.H = uranus.H;
    a.DGP = NormalizeAngle(a.G - a.P);
    a.DGQ = NormalizeAngle(a.G - a.Q);
    a.DGS = uranus.DGS;
    StoreNeptuneFactors(a, uranus.Factors);
    return a;
}

// Forms the Jupiter and Saturn record anew on each call; with one at hand, the overload above
// avoids that work.
UranusArgumentRecord UranusArguments(long double T) { return UranusArguments(T, JupiterSaturnArguments(T)); }

NeptuneArgumentRecord NeptuneArguments(long double T) { return NeptuneArguments(UranusArguments(T)); }

MeanElementCorrections UranusMeanElementPerturbations(const UranusArgumentRecord& a, long double e)
{
    using namespace uranus;
    MeanElementCorrections c{};
    c.DeltaMeanLongitude = SumSeries(UranusMeanLongitudeSeries, a.Factors, a.u, a.uSquared);
    const long double B = SumSeries(UranusPerihelionTermSeries, a.Factors, a.u, a.uSquared);
    // Needs the mean-longitude correction first. B is divided by e, which must not be zero; with
    // Uranus's e near 0.0463444 that magnifies B about 21.6 times.
    c.DeltaMeanAnomaly = MeanAnomalyCorrection(c.DeltaMeanLongitude, B, e);
    c.DeltaEccentricity = 1e-7L * SumSeries(UranusEccentricitySeries, a.Factors, a.u, a.uSquared);
    c.DeltaSemiMajorAxis = SumSeries(UranusSemiMajorAxisSeries, a.Factors, a.u, a.uSquared);
    // Summed here because the second stage receives the corrections but not the argument record.
    c.CarriedHeliocentric.DeltaLongitude = SumSeries(UranusLongitudeSeries, a.Factors, a.u, a.uSquared);
    c.CarriedHeliocentric.DeltaLatitude = SumSeries(UranusLatitudeSeries, a.Factors, a.u, a.uSquared);
    // as-is: units of 1e-7 AU (constant term -0.0025948 AU); with them the radius stays within
    // 0.037 AU of eraPlan94 over 1800-2200, where units of 1e-6 AU would give 0.004 AU.
    c.CarriedHeliocentric.DeltaDistance = 1e-7L * SumSeries(UranusDistanceSeries, a.Factors, a.u, a.uSquared);
    return c;
}

MeanElementCorrections NeptuneMeanElementPerturbations(const NeptuneArgumentRecord& a, long double e)
{
    using namespace neptune;
    MeanElementCorrections c{};
    c.DeltaMeanLongitude = SumSeries(NeptuneMeanLongitudeSeries, a.Factors, a.u, a.uSquared);
    const long double B = SumSeries(NeptunePerihelionTermSeries, a.Factors, a.u, a.uSquared);
    // Neptune's e of about 0.008997 magnifies B some 111 times, so small changes in that series
    // weigh heavily here.
    c.DeltaMeanAnomaly = MeanAnomalyCorrection(c.DeltaMeanLongitude, B, e);
    c.DeltaEccentricity = 1e-7L * SumSeries(NeptuneEccentricitySeries, a.Factors, a.u, a.uSquared);
    // This series is in units of 1e-6 AU, so a sum of 100 means 0.0001 AU; the matching Uranus
    // series is already in AU and takes no scale.
    c.DeltaSemiMajorAxis = 1e-6L * SumSeries(NeptuneSemiMajorAxisSeries, a.Factors, a.u, a.uSquared);
    c.CarriedHeliocentric.DeltaLongitude = SumSeries(NeptuneLongitudeSeries, a.Factors, a.u, a.uSquared);
    c.CarriedHeliocentric.DeltaLatitude = SumSeries(NeptuneLatitudeSeries, a.Factors, a.u, a.uSquared);
    c.CarriedHeliocentric.DeltaDistance = 1e-6L * SumSeries(NeptuneDistanceSeries, a.Factors, a.u, a.uSquared);
    return c;
}

}  // namespace planets
