// Self-checks of the coefficient tables of the solar and lunar theories: row
// counts, the short/full split, the eccentricity factor of every row, and each
// radian coefficient against the degree value published beside it.

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include <gtest/gtest.h>

#include "astro/Angles.h"
#include "tests/LongDoubleExpect.h"
#include "ephemeris/LunarTerms.h"
#include "ephemeris/Sun.h"

namespace {

using namespace ephemeris;

// The degree column of each series, transcribed separately from the radian
// coefficients (6 decimals each).
constexpr long double LongitudeDegrees[] = {
    6.288750L, 1.274018L, 0.658309L, 0.213616L, -0.185596L, -0.114336L, 0.058793L, 0.057212L,
    0.053320L, 0.045874L, 0.041024L, -0.034718L, -0.030465L, 0.015326L, -0.012528L, -0.010980L,
    0.010674L, 0.010034L, 0.008548L, -0.007910L, -0.006783L, 0.005162L, 0.005000L, 0.004049L,
    0.003996L, 0.003862L, 0.003665L, 0.002695L, 0.002602L, 0.002396L, -0.002349L, 0.002249L,
    -0.002125L, -0.002079L, 0.002059L, -0.001773L, -0.001595L, 0.001220L, -0.001110L, 0.000892L,
    -0.000811L, 0.000761L, 0.000717L, 0.000704L, 0.000693L, 0.000598L, 0.000550L, 0.000538L,
    0.000521L, 0.000486L,
};
// Entry i is the degree value of LatitudeTerms row i: the two are paired by position alone, so a
// row added, dropped or moved there needs the same change here.
constexpr long double LatitudeDegrees[] = {
    5.128189L, 0.280606L, 0.277693L, 0.173238L, 0.055413L, 0.046272L, 0.032573L, 0.017198L,
    0.009267L, 0.008823L, 0.008247L, 0.004323L, 0.004200L, 0.003372L, 0.002475L, 0.002222L,
    0.002072L, 0.001877L, 0.001828L, -0.001803L, -0.001750L, 0.001570L, -0.001487L, -0.001481L,
    0.001417L, 0.001350L, 0.001330L, 0.001106L, 0.001020L, 0.000833L, 0.000781L, 0.000670L,
    0.000606L, 0.000597L, 0.000492L, 0.000450L, 0.000439L, 0.000423L, 0.000422L, -0.000367L,
    -0.000353L, 0.000331L, 0.000317L, 0.000306L, -0.000283L,
};
// The first entry belongs to the row without an argument. Entries 8 and 21, 0.000401 and 0.000064,
// belong to two rows with the same argument and must stay separate.
constexpr long double ParallaxDegrees[] = {
    0.950724L, 0.051818L, 0.009531L, 0.007843L, 0.002824L, 0.000857L, 0.000533L, 0.000401L,
    0.000320L, -0.000271L, -0.000264L, -0.000198L, 0.000173L, 0.000167L, -0.000111L, 0.000103L,
    -0.000084L, -0.000083L, 0.000079L, 0.000072L, 0.000064L, -0.000063L, 0.000041L, 0.000035L,
    -0.000033L, -0.000030L, -0.000029L, -0.000029L, 0.000026L, -0.000023L, 0.000019L,
};

// A view of one series with its lengths held as values, so that tables of different lengths fit in
// one array and share the loops below. It owns nothing: Rows and Degrees point into tables that
// must outlive it.
struct SeriesCase {
    const char* Name;
    const LunarTerm* Rows;
    std::size_t Count;
    const long double* Degrees;
    std::size_t DegreeCount;
    // The expected counts are written by hand, not derived from the tables. A row lost from both
    // the radian and the degree table would leave Count and DegreeCount equal, and only this
    // number would show it.
    std::size_t ExpectedCount;
    std::size_t ExpectedShortCount;
};

// Taking the tables as array references lets the compiler deduce N and K, so the counts come from
// the tables themselves. A plain pointer would not compile here.
template <std::size_t N, std::size_t K>
SeriesCase MakeCase(const char* name, const LunarTerm (&rows)[N], const long double (&degrees)[K],
                    std::size_t expectedCount, std::size_t expectedShort)
{
    return {name, rows, N, degrees, K, expectedCount, expectedShort};
}

// Each entry gives the table, its degree column, the full row count and the length of the short
// series. A change in a table's length must be repeated here.
const SeriesCase Series[] = {
    MakeCase("longitude", LongitudeTerms, LongitudeDegrees, 50, 13),
    MakeCase("latitude", LatitudeTerms, LatitudeDegrees, 45, 8),
    MakeCase("parallax", ParallaxTerms, ParallaxDegrees, 31, 5),
};

TEST(LunarTermTables, RowCountsAndShortSeriesFirst)
{
    for (const SeriesCase& s : Series) {
        SCOPED_TRACE(s.Name);
        EXPECT_EQ(s.Count, s.ExpectedCount);
        ASSERT_EQ(s.DegreeCount, s.Count);
        // Counts the unbroken run of short rows at the head of the table. A short row placed after
        // a full-only one is not counted; the loop below reports it instead.
        std::size_t shortCount = 0;
        while (shortCount < s.Count && s.Rows[shortCount].InShortSeries) ++shortCount;
        EXPECT_EQ(shortCount, s.ExpectedShortCount);
        for (std::size_t i = shortCount; i < s.Count; ++i) {
            EXPECT_FALSE(s.Rows[i].InShortSeries) << "row " << i + 1 << " of the full series marked short";
        }
    }
}

// The power of E is the size of the multiple of M whatever its sign: rows with M or -M take E
// once, rows with 2M or -2M take E squared.
TEST(LunarTermTables, EccentricityFactorFollowsTheSunsMeanAnomaly)
{
    for (const SeriesCase& s : Series) {
        for (std::size_t i = 0; i < s.Count; ++i) {
            EXPECT_EQ(s.Rows[i].EPower, std::abs(s.Rows[i].M)) << s.Name << " row " << i + 1;
        }
    }
}

// Floating-point sums depend on their order, so an argument begun with another part can differ in
// its last bits. Leading records which part comes first.
TEST(LunarTermTables, ArgumentsBeginWhereTheyAreWritten)
{
    // Rows of three parts that begin out of column order: longitude 44
    // (M' - 2D - 2M), latitude 14 (F - 2D - M) and 25 (F - M - M').
    const struct {
        const LunarTerm& Row;
        WrittenFirst Leading;
    } cases[] = {
        {LongitudeTerms[43], WrittenFirst::MPrime},
        {LatitudeTerms[13], WrittenFirst::F},
        {LatitudeTerms[24], WrittenFirst::F},
    };
    for (const auto& c : cases) EXPECT_EQ(c.Row.Leading, c.Leading);
    // Counts the rows led by anything but D. With the three cases above confirmed, a total of 3
    // shows that no other row departs from the default.
    int named = 0;
    for (const SeriesCase& s : Series) {
        for (std::size_t i = 0; i < s.Count; ++i) {
            const LunarTerm& row = s.Rows[i];
            // D is also the mark of rows without a multiple of D. Their sum starts from zero and
            // the other parts follow in column order, so a zero multiple is allowed here but not
            // for another leading argument.
            if (row.Leading == WrittenFirst::D) continue;
            ++named;
            // The enumerator's value is used as an index, so this order must match that of
            // WrittenFirst: D, M, MPrime, F.
            const std::int8_t multiples[] = {row.D, row.M, row.MPrime, row.F};
            EXPECT_NE(multiples[static_cast<int>(row.Leading)], 0) << s.Name << " row " << i + 1;
        }
    }
    EXPECT_EQ(named, 3);
}

// Converts each radian coefficient to degrees and compares it with its entry. Parallax row 8, for
// example, has 0.0000069987703 rad, which is 0.000401 deg. The tolerance is half a unit of the
// sixth decimal, with a little room for a value that lies on the rounding boundary.
TEST(LunarTermTables, CoefficientsMatchTheirDegreeValues)
{
    for (const SeriesCase& s : Series) {
        for (std::size_t i = 0; i < s.Count; ++i) {
            SCOPED_TRACE(std::string(s.Name) + " row " + std::to_string(i + 1));
            // The degree values are rounded to 6 decimals.
            EXPECT_LD_NEAR(astro::RadToDeg(s.Rows[i].Coefficient), s.Degrees[i], 5.0001e-7L);
        }
    }
}

TEST(LunarTermTables, EveryArgumentOccursOnceExceptTheRepeatedParallaxRow)
{
    for (const SeriesCase& s : Series) {
        for (std::size_t i = 0; i < s.Count; ++i) {
            // Starting at i + 1 meets each pair once and never compares a row with itself. Two
            // rows match only if all four multiples agree, signs included.
            for (std::size_t j = i + 1; j < s.Count; ++j) {
                const LunarTerm& a = s.Rows[i];
                const LunarTerm& b = s.Rows[j];
                if (std::tie(a.D, a.M, a.MPrime, a.F) != std::tie(b.D, b.M, b.MPrime, b.F)) continue;
                // The indices count from zero: 7 and 20 are rows 8 and 21.
                const bool repeatedParallaxRow = std::strcmp(s.Name, "parallax") == 0 && i == 7 && j == 20;
                EXPECT_TRUE(repeatedParallaxRow) << s.Name << " rows " << i + 1 << " and " << j + 1;
            }
        }
    }
    // Rows 8 and 21 of the parallax series: 2D - M - M' twice, both evaluated.
    for (const std::size_t row : {7u, 20u}) {
        const LunarTerm& t = ParallaxTerms[row];
        EXPECT_EQ(std::make_tuple(t.D, t.M, t.MPrime, t.F), std::make_tuple(2, -1, -1, 0)) << "row " << row + 1;
    }
    // Exact equality pins each coefficient to its own row. Merging the two into one of
    // 0.00000811578102, or swapping them, would fail here.
    EXPECT_EQ(ParallaxTerms[7].Coefficient, 0.0000069987703L);
    EXPECT_EQ(ParallaxTerms[20].Coefficient, 0.00000111701072L);
}

// The remainder is compared with 0, not 1, because in C++ a negative odd multiple such as -1
// leaves -1.
TEST(LunarTermTables, SeriesOfOddParityInLatitudeAndEvenInParallax)
{
    // Latitude terms carry an odd multiple of F, the longitude and parallax
    // terms an even one; the parallax constant has no argument.
    for (const LunarTerm& t : LatitudeTerms) EXPECT_NE(t.F % 2, 0);
    for (const LunarTerm& t : LongitudeTerms) EXPECT_EQ(t.F % 2, 0);
    for (const LunarTerm& t : ParallaxTerms) EXPECT_EQ(t.F % 2, 0);
    // With all multiples zero the cosine is 1, so this row adds its whole coefficient, about
    // 0.950724 deg, to the parallax at every instant.
    EXPECT_EQ(std::make_tuple(ParallaxTerms[0].D, ParallaxTerms[0].M, ParallaxTerms[0].MPrime, ParallaxTerms[0].F),
              std::make_tuple(0, 0, 0, 0));
}

TEST(MeanArgumentPolynomials, DegreeValuesAgreeWithThePublishedRadians)
{
    struct Case {
        const char* Name;
        const MeanArgumentPolynomial& P;
        long double C0, C1;  // published radians, 15 significant digits
    };
    const Case cases[] = {
        {"L'", MoonMeanLongitudePolynomial, 4.71996657167832L, 8399.70914419817L},
        {"M'", MoonMeanAnomalyPolynomial, 5.16800033992714L, 8328.69110352258L},
        {"D", MoonMeanElongationPolynomial, 6.12152394086752L, 7771.3771936436L},
        {"Omega", MoonNodeLongitudePolynomial, 4.52360151485191L, -33.7571461011082L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_LD_NEAR(c.P.C0, c.C0, 5e-15L);
        // The rates differ widely in size, so the tolerance is relative: about 4.2e-11 for L' and
        // 1.7e-13 for Omega. Omega's rate is negative, and without fabs its tolerance would be
        // too.
        EXPECT_LD_NEAR(c.P.C1, c.C1, 5e-15L * std::fabs(c.C1));
    }
    // F: the published c1 has lost a digit (8433.46629029283 for 8433.466290299283).
    EXPECT_LD_NEAR(MoonArgumentOfLatitudePolynomial.C0, 0.196365056826412L, 5e-16L);
    EXPECT_LD_NEAR(MoonArgumentOfLatitudePolynomial.C1, 8433.466290299283L, 5e-13L);
    // The two printed values lie about 6.45e-9 apart, so this bound confirms that the table does
    // not hold the shortened one.
    EXPECT_GT(std::fabs(MoonArgumentOfLatitudePolynomial.C1 - 8433.46629029283L), 6e-9L);
}

TEST(SolarTheoryConstants, RadianValuesAgreeWithTheirDegrees)
{
    struct Case {
        const char* Name;
        long double Radians, Degrees, Tolerance;  // tolerance: half a unit of the last degree digit
    };
    using S = SolarTheory;
    // Tolerances are absolute and follow the decimals given: L0 has five, hence 5e-6, while L2 has
    // thirteen, hence 5e-14.
    const Case cases[] = {
        {"L0", S::L0, 279.69668L, 5e-6L},          {"L1", S::L1, 36000.76892L, 5e-6L},
        {"L2", S::L2, 0.0003024999434L, 5e-14L},   {"M0", S::M0, 358.47583L, 5e-6L},
        {"M1", S::M1, 35999.04975L, 5e-6L},        {"M2", S::M2, 0.0001499999497L, 5e-14L},
        {"M3", S::M3, 0.000003299999695L, 5e-16L}, {"C10", S::C10, 1.91946L, 5e-6L},
        {"C11", S::C11, 0.004786L, 5e-7L},         {"C12", S::C12, 0.00001400022372L, 5e-15L},
        {"C20", S::C20, 0.02029400009L, 5e-12L},   {"C21", S::C21, 0.0001000000429L, 5e-14L},
        {"C3", S::C3, 0.0002929991573L, 5e-14L},   {"Eps0", S::Eps0, 23.45229397L, 5e-9L},
        {"Eps1", S::Eps1, 0.0130125L, 5e-8L},      {"Eps2", S::Eps2, 0.000001640000015L, 5e-16L},
        {"Eps3", S::Eps3, 0.0000005029996483L, 5e-17L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_LD_NEAR(astro::RadToDeg(c.Radians), c.Degrees, c.Tolerance);
    }
    // The three constants kept at full precision, to 16 significant digits.
    EXPECT_LD_NEAR(S::L0, 4.881627972896974L, 5e-16L);
    // The degree check above fixes L1 only to 5e-6 deg, about 8.7e-8 rad. This one is over a
    // million times tighter, half a unit of the thirteenth decimal.
    EXPECT_LD_NEAR(S::L1, 628.3319509036431L, 5e-14L);
    EXPECT_LD_NEAR(S::M1, 628.3019457267416L, 5e-14L);
}

}  // namespace
