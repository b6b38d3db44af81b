#include "ephemeris/Moon.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "astro/Angles.h"
#include "astro/AstroConstants.h"
#include "ephemeris/EphemerisTables.h"
#include "ephemeris/LunarTerms.h"
#include "ephemeris/Sun.h"

namespace ephemeris {

namespace {

// The arguments of the periodic series, after the additive corrections (rad,
// each within about one turn), and the eccentricity factor E with E^2.
struct SeriesArguments {
    long double D, M, MPrime, F;
    long double E, E2;
};

long double EvaluatePolynomial(const MeanArgumentPolynomial& p, long double T, const SolarArguments& solar)
{
    return p.C0 + p.C1 * T + p.C2 * solar.TSquared + p.C3 * solar.TCubed;
}

// The argument of a row: which multiples of D, M, M', F, summed in which
// order. Parts lists the products to add in that order: the leading argument
// first (even with a zero multiple), then the others with a nonzero multiple
// in column order.
struct TermMultiples {
    std::int8_t D, M, MPrime, F;
    WrittenFirst Leading;
    int PartCount = 0;
    std::int8_t PartArgument[4] = {};  // 0 D, 1 M, 2 M', 3 F
    std::int8_t PartMultiple[4] = {};
};

constexpr TermMultiples MultiplesOf(const LunarTerm& row)
{
    TermMultiples t{row.D, row.M, row.MPrime, row.F, row.Leading};
    const std::int8_t multiples[] = {row.D, row.M, row.MPrime, row.F};
    const int lead = static_cast<int>(row.Leading);
    t.PartArgument[0] = static_cast<std::int8_t>(lead);
    t.PartMultiple[0] = multiples[lead];
    t.PartCount = 1;
    for (int i = 0; i < 4; ++i) {
        if (i == lead || multiples[i] == 0) continue;
        t.PartArgument[t.PartCount] = static_cast<std::int8_t>(i);
        t.PartMultiple[t.PartCount] = multiples[i];
        ++t.PartCount;
    }
    return t;
}

constexpr bool SameArgument(const TermMultiples& a, const LunarTerm& row)
{
    return a.D == row.D && a.M == row.M && a.MPrime == row.MPrime && a.F == row.F && a.Leading == row.Leading;
}

// Most arguments of the parallax series are also arguments of the longitude
// series, which takes their sines where the parallax takes their cosines.
// So every distinct argument of the three series is formed once per call,
// and its sine, its cosine or both (from one reduction) are taken. The plan,
// made at compile time from the tables, lists the distinct arguments in order
// of first use, the waves that the full and the short series need of each,
// and for every row the index of its argument.
constexpr int LongitudeRowCount = std::size(LongitudeTerms);
constexpr int LatitudeRowCount = std::size(LatitudeTerms);
constexpr int ParallaxRowCount = std::size(ParallaxTerms);
constexpr int MaxArgumentCount = LongitudeRowCount + LatitudeRowCount + ParallaxRowCount;

struct WavesNeeded {
    bool Sine = false, Cosine = false;
};

struct SeriesArgumentPlan {
    int Count = 0;
    TermMultiples Arguments[MaxArgumentCount] = {};
    WavesNeeded Full[MaxArgumentCount] = {};   // by the rows of the full series
    WavesNeeded Short[MaxArgumentCount] = {};  // by the rows of the short series
    int LongitudeArgument[LongitudeRowCount] = {};
    int LatitudeArgument[LatitudeRowCount] = {};
    int ParallaxArgument[ParallaxRowCount] = {};
};

// Enters the rows of one series into the plan; cosine: the series takes cosines.
template <std::size_t N>
constexpr void PlanSeries(SeriesArgumentPlan& plan, const LunarTerm (&rows)[N], int* argumentOfRow, bool cosine)
{
    for (std::size_t r = 0; r < N; ++r) {
        const LunarTerm& row = rows[r];
        int index = 0;
        while (index < plan.Count && !SameArgument(plan.Arguments[index], row)) ++index;
        if (index == plan.Count) plan.Arguments[plan.Count++] = MultiplesOf(row);
        argumentOfRow[r] = index;
        (cosine ? plan.Full[index].Cosine : plan.Full[index].Sine) = true;
        if (row.InShortSeries) (cosine ? plan.Short[index].Cosine : plan.Short[index].Sine) = true;
    }
}

constexpr SeriesArgumentPlan MakeSeriesArgumentPlan()
{
    SeriesArgumentPlan plan{};
    PlanSeries(plan, LongitudeTerms, plan.LongitudeArgument, false);
    PlanSeries(plan, LatitudeTerms, plan.LatitudeArgument, false);
    PlanSeries(plan, ParallaxTerms, plan.ParallaxArgument, true);
    return plan;
}

constexpr SeriesArgumentPlan SeriesPlan = MakeSeriesArgumentPlan();
// 50 longitude and 45 latitude arguments, the constant's zero argument, and
// the four parallax arguments that the longitude series lacks.
static_assert(SeriesPlan.Count == 100, "distinct arguments of the lunar series");

// The products k*x (k = -4 .. 4) of the four series arguments x = D, M, M',
// F that the rows' arguments are summed from, each formed once per call as
// x * k.
constexpr int LargestMultiple = 4;

constexpr bool MultiplesWithinLargest()
{
    for (int i = 0; i < SeriesPlan.Count; ++i) {
        const TermMultiples& t = SeriesPlan.Arguments[i];
        for (const int k : {t.D, t.M, t.MPrime, t.F}) {
            if (k < -LargestMultiple || k > LargestMultiple) return false;
        }
    }
    return true;
}
static_assert(MultiplesWithinLargest(), "every multiple of the series has its product");

struct ArgumentProducts {
    long double Of[4][2 * LargestMultiple + 1];  // [argument][k + 4]

    explicit ArgumentProducts(const SeriesArguments& a)
    {
        const long double values[] = {a.D, a.M, a.MPrime, a.F};
        for (int i = 0; i < 4; ++i) {
            for (int k = -LargestMultiple; k <= LargestMultiple; ++k) {
                Of[i][k + LargestMultiple] = values[i] * static_cast<long double>(k);
            }
        }
    }

    long double Part(const TermMultiples& t, int part) const
    {
        return Of[t.PartArgument[part]][t.PartMultiple[part] + LargestMultiple];
    }
};

// D*D + M*M + MPrime*M' + F*F of one argument, summed in the order written
// (the leading argument first, then the others in column order), not reduced.
long double TermArgument(const TermMultiples& t, const ArgumentProducts& products)
{
    long double argument = products.Part(t, 0);
    for (int part = 1; part < t.PartCount; ++part) argument += products.Part(t, part);
    return argument;
}

// The sines and cosines of the plan's arguments that the chosen series use.
struct SeriesWaves {
    long double Sine[MaxArgumentCount];
    long double Cosine[MaxArgumentCount];
};

void ComputeSeriesWaves(const SeriesArguments& a, bool Full, SeriesWaves& waves, bool reduced)
{
    const WavesNeeded* needed = Full ? SeriesPlan.Full : SeriesPlan.Short;
    const ArgumentProducts products(a);
    for (int i = 0; i < SeriesPlan.Count; ++i) {
        if (!needed[i].Sine && !needed[i].Cosine) continue;
        const long double argument = TermArgument(SeriesPlan.Arguments[i], products);
        if (reduced) {
            if (needed[i].Sine && needed[i].Cosine) {
                astro::SinCosReduced(argument, waves.Sine[i], waves.Cosine[i]);
            } else if (needed[i].Sine) {
                waves.Sine[i] = astro::SinReduced(argument);
            } else {
                waves.Cosine[i] = astro::CosReduced(argument);
            }
        } else if (needed[i].Sine && needed[i].Cosine) {
            astro::SinCos(argument, waves.Sine[i], waves.Cosine[i]);
        } else if (needed[i].Sine) {
            waves.Sine[i] = std::sin(argument);
        } else {
            waves.Cosine[i] = std::cos(argument);
        }
    }
}

long double EccentricityFactor(const LunarTerm& row, const SeriesArguments& a)
{
    switch (row.EPower) {
    case 1: return a.E;
    case 2: return a.E2;
    default: return 1.0L;
    }
}

// The sum of one series in table order: Coefficient * factor * wave of each
// row's argument; with Full false only the rows of the short series.
template <std::size_t N>
long double SumSeries(const LunarTerm (&rows)[N], const int* argumentOfRow, const long double* waves,
                      const SeriesArguments& a, bool Full)
{
    long double sum = 0.0L;
    for (std::size_t r = 0; r < N; ++r) {
        const LunarTerm& row = rows[r];
        if (!Full && !row.InShortSeries) continue;
        sum += row.Coefficient * EccentricityFactor(row, a) * waves[argumentOfRow[r]];
    }
    return sum;
}

}  // namespace

namespace {

MoonRecord MoonOf(long double T, bool Full, const SolarArguments& solar, bool reducedWaves)
{
    MoonRecord place{};
    place.Solar = solar;
    const long double T2 = solar.TSquared;

    // Mean arguments, reduced into one turn.
    long double LPrime = astro::NormalizeAngle(EvaluatePolynomial(MoonMeanLongitudePolynomial, T, solar));
    long double MPrime = astro::NormalizeAngle(EvaluatePolynomial(MoonMeanAnomalyPolynomial, T, solar));
    long double D = astro::NormalizeAngle(EvaluatePolynomial(MoonMeanElongationPolynomial, T, solar));
    long double F = astro::NormalizeAngle(EvaluatePolynomial(MoonArgumentOfLatitudePolynomial, T, solar));
    const long double Omega = astro::NormalizeAngle(EvaluatePolynomial(MoonNodeLongitudePolynomial, T, solar));
    place.NodeLongitude = Omega;

    // Long-period terms, from the uncorrected node.
    const long double A = std::sin(0.893608577L + 0.3525565089L * T);  // argument not reduced
    const long double V = 0.00006918485155L *
        std::sin(astro::NormalizeAngle(6.0486130557L + 2.319018977125L * T - 0.0001601007976L * T2));
    long double S, cosOmega;  // cos Omega serves the latitude's factor
    astro::SinCos(Omega, S, cosOmega);

    // Additive corrections; every right-hand side uses the uncorrected values.
    // 0.00003427826 serves both L' and D.
    const long double FNode = std::sin(astro::NormalizeAngle(Omega + 4.80052811L - 0.04014L * T));
    LPrime = LPrime + 0.000004066617L * A + V + 0.00003427826L * S;
    MPrime = MPrime + 0.00001425934L * A + V + 0.00004434882L * S;
    D = D + 0.000035098571L * A + V + 0.00003427826L * S;
    F = F + V - 0.00043093924L * S - 0.00007553785L * FNode;
    const long double M = solar.MeanAnomaly - 0.000031032L * A;
    // Reduced before the corrections and not again: kept as they are.
    place.MeanLongitude = LPrime;
    place.MeanAnomaly = MPrime;

    // Eccentricity factor of the terms in the Sun's mean anomaly (pure number).
    const long double E = 1.0L - 0.002495L * T - 0.00000752L * T2;
    const SeriesArguments arguments{D, M, MPrime, F, E, E * E};
    SeriesWaves waves;
    ComputeSeriesWaves(arguments, Full, waves, reducedWaves);

    const long double SigmaL =
        SumSeries(LongitudeTerms, SeriesPlan.LongitudeArgument, waves.Sine, arguments, Full);
    place.GeoLongitude = astro::NormalizeAngle(LPrime + SigmaL);

    // as-is: the two factors are 0.0004664 and 0.0000754 degrees in radians,
    // and the phase of omega2 is 4.800528, not the 4.80052811 above.
    const long double SigmaB = SumSeries(LatitudeTerms, SeriesPlan.LatitudeArgument, waves.Sine, arguments, Full);
    const long double omega1 = 0.000008140215L * cosOmega;
    const long double omega2 = 0.000001315978L * std::cos(Omega + 4.800528L - 0.04014L * T);  // not reduced
    place.GeoLatitude = SigmaB * (1.0L - omega1 - omega2);

    // Equatorial horizontal parallax (rad), always within 0.0152 to 0.0180.
    const long double SigmaP =
        SumSeries(ParallaxTerms, SeriesPlan.ParallaxArgument, waves.Cosine, arguments, Full);
    place.GeoDistance = astro::StartValues.EarthRadiusInAU * (1.0L / std::sin(SigmaP));
    return place;
}

}  // namespace

MoonRecord MoonAt(long double T, bool Full, const SolarArguments& solar) { return MoonOf(T, Full, solar, false); }

MoonRecord MoonAt(long double T, bool Full) { return MoonAt(T, Full, SolarArgumentsAt(T)); }

MoonRecord MoonAt(long double T, bool Full, WaveReduction waves)
{
    return MoonOf(T, Full, SolarArgumentsAt(T), waves == WaveReduction::Reduced);
}

void ComputeMoon(long double T, bool Full)
{
    const MoonRecord place = MoonAt(T, Full, SunInTables().Solar);
    MeanLongitude[Moon] = place.MeanLongitude;
    MeanAnomaly[Moon] = place.MeanAnomaly;
    NodeLongitude[Moon] = place.NodeLongitude;
    GeoLongitude[Moon] = place.GeoLongitude;
    GeoLatitude[Moon] = place.GeoLatitude;
    GeoDistance[Moon] = place.GeoDistance;
}

}  // namespace ephemeris
