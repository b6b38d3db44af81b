#include "Moon.h"

#include <cmath>

#include "AstroConstants.h"
#include "EphemerisTables.h"
#include "LunarTerms.h"

namespace ephemeris {

namespace {

// The arguments of the periodic series, after the additive corrections (rad,
// each within about one turn), and the eccentricity factor E with E^2.
struct SeriesArguments {
    long double D, M, MPrime, F;
    long double E, E2;
};

long double EvaluatePolynomial(const MeanArgumentPolynomial& p, long double T)
{
    const auto& K = astro::AstroConstants;
    return p.C0 + p.C1 * T + p.C2 * K.TSquared + p.C3 * K.TCubed;
}

// D*D + M*M + MPrime*M' + F*F of one row, summed in the order written
// (the leading argument first, then the others in column order), not reduced.
long double TermArgument(const LunarTerm& row, const SeriesArguments& a)
{
    const long double values[] = {a.D, a.M, a.MPrime, a.F};
    const std::int8_t multiples[] = {row.D, row.M, row.MPrime, row.F};
    const int lead = static_cast<int>(row.Leading);
    long double argument = values[lead] * static_cast<long double>(multiples[lead]);
    for (int i = 0; i < 4; ++i) {
        if (i != lead && multiples[i] != 0) argument += values[i] * static_cast<long double>(multiples[i]);
    }
    return argument;
}

long double EccentricityFactor(const LunarTerm& row, const SeriesArguments& a)
{
    switch (row.EPower) {
    case 1: return a.E;
    case 2: return a.E2;
    default: return 1.0L;
    }
}

// The sum of one series in table order: Coefficient * factor * sin (or cos)
// of each row's argument; with Full false only the rows of the short series.
template <std::size_t N>
long double SumSeries(const LunarTerm (&rows)[N], const SeriesArguments& a, bool Full, bool cosine)
{
    long double sum = 0.0L;
    for (const LunarTerm& row : rows) {
        if (!Full && !row.InShortSeries) continue;
        const long double argument = TermArgument(row, a);
        const long double wave = cosine ? std::cos(argument) : std::sin(argument);
        sum += row.Coefficient * EccentricityFactor(row, a) * wave;
    }
    return sum;
}

}  // namespace

void ComputeMoon(long double T, bool Full)
{
    const auto& K = astro::AstroConstants;

    // Mean arguments, reduced into one turn.
    long double LPrime = astro::NormalizeAngle(EvaluatePolynomial(MoonMeanLongitudePolynomial, T));
    long double MPrime = astro::NormalizeAngle(EvaluatePolynomial(MoonMeanAnomalyPolynomial, T));
    long double D = astro::NormalizeAngle(EvaluatePolynomial(MoonMeanElongationPolynomial, T));
    long double F = astro::NormalizeAngle(EvaluatePolynomial(MoonArgumentOfLatitudePolynomial, T));
    const long double Omega = astro::NormalizeAngle(EvaluatePolynomial(MoonNodeLongitudePolynomial, T));
    NodeLongitude[Moon] = Omega;

    // Long-period terms, from the uncorrected node.
    const long double A = std::sin(0.893608577L + 0.3525565089L * T);  // argument not reduced
    const long double V = 0.00006918485155L *
        std::sin(astro::NormalizeAngle(6.0486130557L + 2.319018977125L * T - 0.0001601007976L * K.TSquared));
    const long double S = std::sin(Omega);

    // Additive corrections; every right-hand side uses the uncorrected values.
    // 0.00003427826 serves both L' and D.
    const long double FNode = std::sin(astro::NormalizeAngle(Omega + 4.80052811L - 0.04014L * T));
    LPrime = LPrime + 0.000004066617L * A + V + 0.00003427826L * S;
    MPrime = MPrime + 0.00001425934L * A + V + 0.00004434882L * S;
    D = D + 0.000035098571L * A + V + 0.00003427826L * S;
    F = F + V - 0.00043093924L * S - 0.00007553785L * FNode;
    const long double M = MeanAnomaly[Sun] - 0.000031032L * A;
    // Reduced before the corrections and not again: stored as they are.
    MeanLongitude[Moon] = LPrime;
    MeanAnomaly[Moon] = MPrime;

    // Eccentricity factor of the terms in the Sun's mean anomaly (pure number).
    const long double E = 1.0L - 0.002495L * T - 0.00000752L * K.TSquared;
    const SeriesArguments arguments{D, M, MPrime, F, E, E * E};

    const long double SigmaL = SumSeries(LongitudeTerms, arguments, Full, false);
    GeoLongitude[Moon] = astro::NormalizeAngle(LPrime + SigmaL);

    // as-is: the two factors are 0.0004664 and 0.0000754 degrees in radians,
    // and the phase of omega2 is 4.800528, not the 4.80052811 above.
    const long double SigmaB = SumSeries(LatitudeTerms, arguments, Full, false);
    const long double omega1 = 0.000008140215L * std::cos(Omega);
    const long double omega2 = 0.000001315978L * std::cos(Omega + 4.800528L - 0.04014L * T);  // not reduced
    GeoLatitude[Moon] = SigmaB * (1.0L - omega1 - omega2);

    // Equatorial horizontal parallax (rad), always within 0.0152 to 0.0180.
    const long double SigmaP = SumSeries(ParallaxTerms, arguments, Full, true);
    GeoDistance[Moon] = K.EarthRadiusInAU * (1.0L / std::sin(SigmaP));
}

}  // namespace ephemeris
