// SinCos must give the very values of the separate sine and cosine: the
// ephemeris takes both from one reduction wherever a series needs both of
// the same argument, and the reports must not move by a bit for it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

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
