// SinCos must give the very values of the separate sine and cosine: the
// ephemeris takes both from one reduction wherever a series needs both of
// the same argument, and the reports must not move by a bit for it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "astro/Angles.h"

namespace {

// Called through volatile pointers, so that the compiler cannot fuse the
// reference sine and cosine into one sincos call of its own.
long double LibrarySin(long double x) { return std::sin(x); }
long double LibraryCos(long double x) { return std::cos(x); }
long double (*volatile SinOf)(long double) = LibrarySin;
long double (*volatile CosOf)(long double) = LibraryCos;

// The same bits, so that a sign of zero or a NaN would count as a difference.
bool SameBits(long double a, long double b)
{
    unsigned char x[10], y[10];
    std::memcpy(x, &a, 10);
    std::memcpy(y, &b, 10);
    return std::memcmp(x, y, 10) == 0;
}

// Counts the arguments whose SinCos differs from sin and cos, reporting the first few.
template <class Next>
int CountMismatches(int samples, Next next)
{
    int mismatches = 0;
    for (int i = 0; i < samples; ++i) {
        const long double x = next();
        long double s, c;
        astro::SinCos(x, s, c);
        if (!SameBits(s, SinOf(x)) || !SameBits(c, CosOf(x))) {
            if (++mismatches <= 5) ADD_FAILURE() << "SinCos differs at x = " << static_cast<double>(x);
        }
    }
    return mismatches;
}

// Every argument of the ephemeris lies within +-64 rad: the lunar series'
// combinations of four reduced angles, multiples up to 5 of reduced angles
// in the planetary series, the planets' perturbation arguments with their
// phases, eccentric anomalies and reduced longitudes.
TEST(SinCos, MatchesSinAndCosOverTheArgumentsOfTheEphemeris)
{
    std::mt19937_64 random(19950101);
    std::uniform_real_distribution<double> wide(-64.0, 64.0);
    std::uniform_int_distribution<std::uint64_t> lowBits(0, (std::uint64_t{1} << 11) - 1);
    // A double spread over the range, its low mantissa bits filled at random
    // so that the extended arguments are not all doubles.
    auto next = [&] {
        const long double x = wide(random);
        return x + x * static_cast<long double>(lowBits(random)) * 0x1p-64L;
    };
    EXPECT_EQ(CountMismatches(2000000, next), 0);
}

// Small arguments (latitudes, inclinations, the obliquity) take the library's
// path without reduction; the turn's ends and the quarter points are where
// the reduction is closest to its limits.
TEST(SinCos, MatchesSinAndCosAtSmallAnglesAndNearQuarterTurns)
{
    std::mt19937_64 random(20240101);
    std::uniform_real_distribution<double> small(-0.75, 0.75);
    EXPECT_EQ(CountMismatches(300000, [&] { return static_cast<long double>(small(random)); }), 0);

    std::uniform_int_distribution<int> quarter(-40, 40);
    std::uniform_int_distribution<int> ulps(-4096, 4096);
    auto nearQuarter = [&] {
        const long double x = quarter(random) * (astro::Pi / 2.0L);
        return x + ulps(random) * std::fabs(x) * 0x1p-64L;
    };
    EXPECT_EQ(CountMismatches(300000, nearQuarter), 0);

    const long double exact[] = {0.0L, -0.0L, astro::Pi, -astro::Pi, astro::StartValues.TwoPi, astro::StartValues.HalfPi};
    int index = 0;
    EXPECT_EQ(CountMismatches(6, [&] { return exact[index++]; }), 0);
}

}  // namespace

// The reduced forms against the library: within 2 ulps of 1 (about 2e-19)
// over the lunar series' arguments (within +-100 rad), at the quadrant
// boundaries (odd multiples of pi/4, where the reduced argument is largest),
// at the multiples of pi/2 (where it cancels most) and at the zeros; the
// three forms give the same values of one argument.
TEST(SinCosReduced, WithinTwoUlpsOfTheLibrary)
{
    std::vector<long double> arguments = {0.0L, -0.0L, 1e-30L, -1e-30L, 0.5L, -3.0L, 99.9L, -99.9L};
    for (int k = -130; k <= 130; ++k) {
        const long double quarter = static_cast<long double>(k) * 0.785398163397448309615660845819875721L;
        for (const long double x : {quarter, std::nextafter(quarter, 1e3L), std::nextafter(quarter, -1e3L)})
            arguments.push_back(x);
    }
    std::mt19937_64 random(20261231);
    std::uniform_real_distribution<double> wide(-100.0, 100.0);
    std::uniform_int_distribution<std::uint64_t> lowBits(0, (std::uint64_t{1} << 11) - 1);
    for (int i = 0; i < 100000; ++i) {
        const long double x = wide(random);
        arguments.push_back(x + x * static_cast<long double>(lowBits(random)) * 0x1p-64L);
    }
    constexpr long double Tolerance = 2.0L * 0x1p-63L;
    long double worst = 0.0L;
    int failures = 0;
    for (const long double x : arguments) {
        long double s = 0.0L, c = 0.0L;
        astro::SinCosReduced(x, s, c);
        const long double error = std::max(std::fabs(s - SinOf(x)), std::fabs(c - CosOf(x)));
        worst = std::max(worst, error);
        if ((error > Tolerance || !SameBits(s, astro::SinReduced(x)) || !SameBits(c, astro::CosReduced(x))) &&
            ++failures <= 5)
            ADD_FAILURE() << "x = " << static_cast<double>(x) << ": off by " << static_cast<double>(error);
    }
    EXPECT_EQ(failures, 0);
    std::printf("reduced sine and cosine: %.2e at worst over %zu arguments\n", static_cast<double>(worst),
                arguments.size());
}
