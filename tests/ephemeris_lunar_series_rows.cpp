// ComputeMoon forms each distinct argument of its three series once and
// shares sines and cosines between them. Its longitude, latitude and distance
// must be the very values of the plain evaluation, row by row in table order,
// each row forming its own argument and taking its own sine or cosine.

#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "astro/Angles.h"
#include "astro/AstroConstants.h"
#include "ephemeris/Ephemeris.h"
#include "tests/LongDoubleExpect.h"
#include "ephemeris/LunarTerms.h"

namespace {

using namespace ephemeris;
using astro::AstroConstants;
using astro::NormalizeAngle;

struct CorrectedArguments {
    long double LPrime, MPrime, D, F, M, Omega, E;
};

long double Polynomial(const MeanArgumentPolynomial& p, long double T)
{
    return p.C0 + p.C1 * T + p.C2 * AstroConstants.TSquared + p.C3 * AstroConstants.TCubed;
}

// Steps 1 to 4 of the lunar theory, written out; ComputeSun(T) has run.
CorrectedArguments Corrected(long double T)
{
    const long double T2 = AstroConstants.TSquared;
    CorrectedArguments c{};
    c.LPrime = NormalizeAngle(Polynomial(MoonMeanLongitudePolynomial, T));
    c.MPrime = NormalizeAngle(Polynomial(MoonMeanAnomalyPolynomial, T));
    c.D = NormalizeAngle(Polynomial(MoonMeanElongationPolynomial, T));
    c.F = NormalizeAngle(Polynomial(MoonArgumentOfLatitudePolynomial, T));
    c.Omega = NormalizeAngle(Polynomial(MoonNodeLongitudePolynomial, T));
    const long double A = std::sin(0.893608577L + 0.3525565089L * T);
    const long double V =
        0.00006918485155L * std::sin(NormalizeAngle(6.0486130557L + 2.319018977125L * T - 0.0001601007976L * T2));
    const long double S = std::sin(c.Omega);
    const long double FNode = std::sin(NormalizeAngle(c.Omega + 4.80052811L - 0.04014L * T));
    c.LPrime = c.LPrime + 0.000004066617L * A + V + 0.00003427826L * S;
    c.MPrime = c.MPrime + 0.00001425934L * A + V + 0.00004434882L * S;
    c.D = c.D + 0.000035098571L * A + V + 0.00003427826L * S;
    c.F = c.F + V - 0.00043093924L * S - 0.00007553785L * FNode;
    c.M = MeanAnomaly[Sun] - 0.000031032L * A;
    c.E = 1.0L - 0.002495L * T - 0.00000752L * T2;
    return c;
}

// One row's argument as the row writes it: the leading argument first, then
// the others with a nonzero multiple in column order.
long double RowArgument(const LunarTerm& row, const CorrectedArguments& c)
{
    const long double values[] = {c.D, c.M, c.MPrime, c.F};
    const std::int8_t multiples[] = {row.D, row.M, row.MPrime, row.F};
    const int lead = static_cast<int>(row.Leading);
    long double argument = values[lead] * static_cast<long double>(multiples[lead]);
    for (int i = 0; i < 4; ++i) {
        if (i != lead && multiples[i] != 0) argument += values[i] * static_cast<long double>(multiples[i]);
    }
    return argument;
}

template <std::size_t N>
long double RowByRow(const LunarTerm (&rows)[N], const CorrectedArguments& c, bool Full, bool cosine)
{
    long double sum = 0.0L;
    for (const LunarTerm& row : rows) {
        if (!Full && !row.InShortSeries) continue;
        const long double factor = row.EPower == 2 ? c.E * c.E : row.EPower == 1 ? c.E : 1.0L;
        const long double argument = RowArgument(row, c);
        sum += row.Coefficient * factor * (cosine ? std::cos(argument) : std::sin(argument));
    }
    return sum;
}

class LunarSeriesRows : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        astro::InitAstroConstants();
        InitEphemeris();
    }
};

TEST_P(LunarSeriesRows, SharedArgumentsGiveTheRowByRowValues)
{
    const bool Full = GetParam();
    // 1800 to 2200 in steps of a little over five days, and a wide sweep.
    for (int i = 0; i < 30000; ++i) {
        const long double T = i < 28000 ? -1.0L + i * 0.000142857L : -300.0L + (i - 28000) * 0.3L;
        ComputeSunAndMoon(T, Full);
        const CorrectedArguments c = Corrected(T);
        const long double longitude = NormalizeAngle(c.LPrime + RowByRow(LongitudeTerms, c, Full, false));
        const long double omega1 = 0.000008140215L * std::cos(c.Omega);
        const long double omega2 = 0.000001315978L * std::cos(c.Omega + 4.800528L - 0.04014L * T);
        const long double latitude = RowByRow(LatitudeTerms, c, Full, false) * (1.0L - omega1 - omega2);
        const long double distance =
            AstroConstants.EarthRadiusInAU * (1.0L / std::sin(RowByRow(ParallaxTerms, c, Full, true)));
        ASSERT_EQ(GeoLongitude[Moon], longitude) << LongDoubleText(T);
        ASSERT_EQ(GeoLatitude[Moon], latitude) << LongDoubleText(T);
        ASSERT_EQ(GeoDistance[Moon], distance) << LongDoubleText(T);
        ASSERT_EQ(MeanAnomaly[Moon], c.MPrime) << LongDoubleText(T);
    }
}

INSTANTIATE_TEST_SUITE_P(FullAndShort, LunarSeriesRows, ::testing::Values(true, false));

}  // namespace
