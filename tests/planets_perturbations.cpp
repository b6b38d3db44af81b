// The perturbation stages: the dispatch by planet, what each stage returns
// where the theory fixes it (zeros, carried values, constant terms), the
// argument records, and the use of the unperturbed eccentricity.

#include <cmath>

#include <gtest/gtest.h>

#include "astro/Angles.h"
#include "astro/AstroConstants.h"
#include "astro/Calendar.h"
#include "ephemeris/Ephemeris.h"
#include "planets/JupiterSaturn.h"
#include "tests/LongDoubleExpect.h"
#include "planets/Perturbations.h"
#include "planets/Planets.h"
#include "planets/UranusNeptune.h"

namespace {

using namespace ephemeris;
using namespace planets;
using astro::NormalizeAngle;

// In Julian centuries from JD 2415020.0 these are about -1, 0, 0.92 and 2.5. The second is the
// origin of time, where an argument linear in T is just its constant term; the first gives a
// negative T.
constexpr long double Instants[] = { 2378496.5L, 2415020.0L, 2448724.5L, 2506302.25L };  // JD

// The stages read global element arrays that persist between calls, so a test whose result depends
// on them calls MeanElementsAt first and passes the T it returns to the stage. A T that does not
// match the stored elements would mix two instants.
class PlanetPerturbationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        astro::InitAstroConstants();
        InitEphemeris();
    }
    // Stage 1 (the mean elements the stages read) for JD jd; returns T.
    static long double MeanElementsAt(long double jd)
    {
        const long double T = astro::CenturiesSince1900(jd);
        // Overwrites the stored elements, including any value a test changed by hand, such as the
        // eccentricities doubled further down.
        ComputeAllBodies(T, false);
        return T;
    }
};

// Corrections that are not all zero, to see that a stage ignores them.
MeanElementCorrections SomeCorrections()
{
    // The inner braces are the carried heliocentric part. It is non-zero on purpose: a second
    // stage that wrongly passed it on for Jupiter or an inner planet would then show up as a
    // non-zero result.
    return { 1e-3L, 2e-3L, 3e-3L, 4e-3L, { 5e-3L, 6e-3L, 7e-3L } };
}

bool IsZero(const HeliocentricCorrections& c)
{
    // Exact comparison: a negative zero still counts as zero, while a tiny rounding residue or a
    // NaN does not.
    return c.DeltaLongitude == 0.0L && c.DeltaLatitude == 0.0L && c.DeltaDistance == 0.0L;
}

TEST_F(PlanetPerturbationsTest, MercuryFirstStageAndJupiterSecondStageAreZero)
{
    for (const long double jd : Instants) {
        SCOPED_TRACE(LongDoubleText(jd));
        const long double T = MeanElementsAt(jd);
        const MeanElementCorrections mercury = ComputeMeanElementPerturbations(Mercury, T);
        EXPECT_EQ(mercury.DeltaMeanLongitude, 0.0L);
        EXPECT_EQ(mercury.DeltaMeanAnomaly, 0.0L);
        EXPECT_EQ(mercury.DeltaEccentricity, 0.0L);
        EXPECT_EQ(mercury.DeltaSemiMajorAxis, 0.0L);
        EXPECT_TRUE(IsZero(mercury.CarriedHeliocentric));
        // Jupiter's second stage is tried with invented corrections and then with its own
        // first-stage output. The first-stage output carries nothing, so only the invented input
        // can reveal a stage that forwards what it is given.
        EXPECT_TRUE(IsZero(ComputeHeliocentricPerturbations(Jupiter, SomeCorrections())));
        EXPECT_TRUE(IsZero(ComputeHeliocentricPerturbations(Jupiter, ComputeMeanElementPerturbations(Jupiter, T))));
        EXPECT_TRUE(IsZero(ComputeMeanElementPerturbations(Jupiter, T).CarriedHeliocentric));
    }
}

TEST_F(PlanetPerturbationsTest, InnerPlanetsHaveNoLatitudeCorrection)
{
    for (const BodyIndex k : { Mercury, Venus, Mars }) {
        SCOPED_TRACE(k);
        const long double T = MeanElementsAt(2448724.5L);
        const HeliocentricCorrections c = ComputeHeliocentricPerturbations(k, SomeCorrections());
        EXPECT_EQ(c.DeltaLatitude, 0.0L);
        // Non-zero longitude and distance show that the dispatch reached a real series for this
        // planet; without them, the zero latitude could also come from an empty default result.
        EXPECT_NE(c.DeltaLongitude, 0.0L);
        EXPECT_NE(c.DeltaDistance, 0.0L);
        // The second stage does not depend on the first stage's values.
        const HeliocentricCorrections again = ComputeHeliocentricPerturbations(k, ComputeMeanElementPerturbations(k, T));
        // Exact equality is fair here: both calls run the same arithmetic on the same stored
        // elements, so the smallest influence of the first-stage values would break it.
        EXPECT_EQ(c.DeltaLongitude, again.DeltaLongitude);
        EXPECT_EQ(c.DeltaDistance, again.DeltaDistance);
    }
}

// The carried heliocentric corrections pass the second stage unchanged; Saturn's are a latitude only.
TEST_F(PlanetPerturbationsTest, CarriedCorrectionsOfSaturnUranusNeptune)
{
    for (const long double jd : Instants) {
        SCOPED_TRACE(LongDoubleText(jd));
        const long double T = MeanElementsAt(jd);
        for (const BodyIndex k : { Saturn, Uranus, Neptune }) {
            SCOPED_TRACE(k);
            const MeanElementCorrections first = ComputeMeanElementPerturbations(k, T);
            const HeliocentricCorrections second = ComputeHeliocentricPerturbations(k, first);
            // The values are handed through without arithmetic, so they must match to the last
            // bit; adding even a tiny term in the second stage would fail here.
            EXPECT_EQ(second.DeltaLongitude, first.CarriedHeliocentric.DeltaLongitude);
            EXPECT_EQ(second.DeltaLatitude, first.CarriedHeliocentric.DeltaLatitude);
            EXPECT_EQ(second.DeltaDistance, first.CarriedHeliocentric.DeltaDistance);
            // Keeps the comparisons above from passing merely because both sides are zero.
            EXPECT_NE(second.DeltaLatitude, 0.0L);
        }
        const HeliocentricCorrections saturn = ComputeMeanElementPerturbations(Saturn, T).CarriedHeliocentric;
        EXPECT_EQ(saturn.DeltaLongitude, 0.0L);
        EXPECT_EQ(saturn.DeltaDistance, 0.0L);
        // The latitude series: six terms of at most 3.7e-5 rad.
        EXPECT_LE(std::fabs(saturn.DeltaLatitude), 1.32e-4L);
    }
}

// With every periodic factor 0 only the constant distance terms remain.
TEST_F(PlanetPerturbationsTest, ConstantDistanceTermsOfUranusAndNeptune)
{
    // The array is zero-filled, so a row containing a periodic factor vanishes, and setting One to
    // 1 leaves just the rows built from One alone.
    long double uranusFactors[uranus::FactorCount] = {};
    uranusFactors[uranus::One] = 1.0L;
    long double neptuneFactors[neptune::FactorCount] = {};
    neptuneFactors[neptune::One] = 1.0L;
    // Any non-zero u serves. A u or u^2 coefficient on the constant row would shift the sum away
    // from the expected constant, which u = 0 would hide.
    const long double u = 0.3L;
    // The distance series are stored in scaled units, 1e-7 for Uranus and 1e-6 for Neptune: a row
    // sum of -25948 becomes -0.0025948 AU, and -40596 becomes -0.040596 AU.
    EXPECT_LD_NEAR(1e-7L * SumSeries(uranus::UranusDistanceSeries, uranusFactors, u, u * u), -0.0025948L, 1e-19L);
    EXPECT_LD_NEAR(1e-6L * SumSeries(neptune::NeptuneDistanceSeries, neptuneFactors, u, u * u), -0.040596L, 1e-19L);
    // Nothing else in the series is constant.
    for (const auto& term : uranus::UranusLongitudeSeries) EXPECT_NE(term.First, uranus::One);
    // A row with a single periodic factor has One as its second factor, so only First is examined:
    // One in that place would mark a term that does not oscillate.
    for (const auto& term : uranus::UranusLatitudeSeries) EXPECT_NE(term.First, uranus::One);
    for (const auto& term : neptune::NeptuneLongitudeSeries) EXPECT_NE(term.First, neptune::One);

    // In the full computation the periodic terms (at most 0.0029051 AU for
    // Uranus, 0.010831 AU for Neptune, the sums of their amplitudes) move the
    // distance around the constant.
    for (const long double jd : Instants) {
        SCOPED_TRACE(LongDoubleText(jd));
        const long double T = MeanElementsAt(jd);
        // The tolerance is the full swing of the periodic terms, not a rounding allowance: the
        // distance correction may lie from -0.0054999 to 0.0003103 AU for Uranus, and from
        // -0.051427 to -0.029765 AU for Neptune.
        EXPECT_LD_NEAR(ComputeMeanElementPerturbations(Uranus, T).CarriedHeliocentric.DeltaDistance, -0.0025948L,
                       0.0029051L);
        EXPECT_LD_NEAR(ComputeMeanElementPerturbations(Neptune, T).CarriedHeliocentric.DeltaDistance, -0.040596L,
                       0.010831L);
        // Uranus's semi-major axis: the single term -0.003825 cos H.
        const long double H = UranusArguments(T).H;
        EXPECT_EQ(ComputeMeanElementPerturbations(Uranus, T).DeltaSemiMajorAxis, -0.003825L * std::cos(H));
    }
}

TEST_F(PlanetPerturbationsTest, VenusMovesMeanLongitudeAndAnomalyAlike)
{
    const long double T0 = MeanElementsAt(2415020.0L);
    const MeanElementCorrections atOrigin = ComputeMeanElementPerturbations(Venus, T0);
    // At T = 0 the sine's argument is its constant 4.140619 rad, so the correction is about
    // 1.343904e-5 * -0.84095 = -1.130e-5 rad.
    EXPECT_EQ(atOrigin.DeltaMeanLongitude, 1.343904e-5L * std::sin(4.140619L));
    for (const long double jd : Instants) {
        SCOPED_TRACE(LongDoubleText(jd));
        // MeanElementsAt runs while the arguments are evaluated, so the elements for jd are stored
        // before the stage's body reads them.
        const MeanElementCorrections c = ComputeMeanElementPerturbations(Venus, MeanElementsAt(jd));
        EXPECT_EQ(c.DeltaMeanLongitude, c.DeltaMeanAnomaly);
        // The amplitude of the single sine term is the limit, since a sine never exceeds 1 in
        // size.
        EXPECT_LE(std::fabs(c.DeltaMeanLongitude), 1.343904e-5L);
        EXPECT_EQ(c.DeltaEccentricity, 0.0L);
        EXPECT_EQ(c.DeltaSemiMajorAxis, 0.0L);
    }
}

// Mars: A = N(4 M0 + (3 M5 - 8 M4)); the sine to the mean longitude, the cosine to the mean anomaly.
TEST_F(PlanetPerturbationsTest, MarsLongPeriodTerm)
{
    for (const long double jd : Instants) {
        SCOPED_TRACE(LongDoubleText(jd));
        const long double T = MeanElementsAt(jd);
        // The bracketing and the single reduction at the end must follow the stage's own order.
        // Regrouping the sum can change the last bit of A, and the exact comparisons below would
        // then fail.
        const long double A =
            NormalizeAngle(4.0L * MeanAnomaly[Sun] + (3.0L * MeanAnomaly[Jupiter] - 8.0L * MeanAnomaly[Mars]));
        const MeanElementCorrections c = ComputeMeanElementPerturbations(Mars, T);
        // Unlike Venus, the two corrections have different amplitudes and are a quarter turn
        // apart, so one cannot stand in for the other.
        EXPECT_EQ(c.DeltaMeanLongitude, 0.0001977458L * std::sin(A));
        EXPECT_EQ(c.DeltaMeanAnomaly, 0.0001628392L * std::cos(A));
        EXPECT_EQ(c.DeltaEccentricity, 0.0L);
        EXPECT_EQ(c.DeltaSemiMajorAxis, 0.0L);
    }
}

// DeltaMeanAnomaly = DeltaMeanLongitude - B / e with the stored (stage 1)
// eccentricity: doubling the stored value halves B / e.
TEST_F(PlanetPerturbationsTest, MeanAnomalyCorrectionUsesTheStoredEccentricity)
{
    const long double T = MeanElementsAt(2448724.5L);
    for (const BodyIndex k : { Jupiter, Saturn, Uranus, Neptune }) {
        SCOPED_TRACE(k);
        const MeanElementCorrections before = ComputeMeanElementPerturbations(k, T);
        // Changes the shared array in place. MeanElementsAt must not be called between here and
        // the second evaluation, because it would put the original eccentricity back and both
        // results would be the same.
        OrbitEccentricity[k] = 2.0L * OrbitEccentricity[k];
        const MeanElementCorrections after = ComputeMeanElementPerturbations(k, T);
        // Since the anomaly correction is the longitude correction minus B / e, this difference
        // recovers B / e without needing B itself.
        const long double BOverE = before.DeltaMeanLongitude - before.DeltaMeanAnomaly;
        // With B / e equal to zero, the halving check below would pass whatever eccentricity the
        // stage used.
        EXPECT_NE(BOverE, 0.0L);
        EXPECT_LD_NEAR(after.DeltaMeanLongitude - after.DeltaMeanAnomaly, BOverE / 2.0L, 1e-18L);
        // The correction to the eccentricity comes from the series alone and must not react to the
        // stored value.
        EXPECT_EQ(after.DeltaEccentricity, before.DeltaEccentricity);
    }
}

TEST_F(PlanetPerturbationsTest, ArgumentRecords)
{
    struct Case { long double T, u; };
    // The expected u is 0.1 + T / 5. T = -1 also exercises the reduction of negative angles: Q
    // starts as 4.641 - 21.330 = -16.689 rad, and three added turns bring it to about 2.161.
    for (const Case c : { Case{ 0.0L, 0.1L }, Case{ 1.0L, 0.3L }, Case{ -1.0L, -0.1L } }) {
        SCOPED_TRACE(LongDoubleText(c.T));
        const JupiterSaturnArgumentRecord js = JupiterSaturnArguments(c.T);
        const UranusArgumentRecord ur = UranusArguments(c.T);
        const NeptuneArgumentRecord ne = NeptuneArguments(c.T);
        // A tolerance is needed because u is computed and the literal is rounded separately; the
        // three records are compared exactly with each other below.
        EXPECT_LD_NEAR(js.u, c.u, 1e-19L);
        EXPECT_EQ(js.u, ur.u);
        EXPECT_EQ(js.u, ne.u);
        EXPECT_EQ(js.uSquared, js.u * js.u);
        // Q and the great inequality V, independently reduced.
        EXPECT_LD_NEAR(js.Q, std::fmod(4.64111846L + 21.32991139L * c.T + 40.0L * astro::Pi, 2.0L * astro::Pi), 1e-16L);
        // V is built from the already reduced Q and P and then reduced again; using the raw angles
        // would round differently and miss this exact match.
        EXPECT_EQ(js.V, NormalizeAngle(5.0L * js.Q - 2.0L * js.P));
        // The multiples are taken of the reduced angles.
        using namespace jupiter_saturn;
        EXPECT_EQ(js.Factors[One], 1.0L);
        EXPECT_EQ(js.Factors[Sin3DQP], std::sin(3.0L * js.DQP));
        EXPECT_EQ(js.Factors[Cos5DQP], std::cos(5.0L * js.DQP));
        EXPECT_EQ(js.Factors[Cos4Q], std::cos(4.0L * js.Q));
        EXPECT_EQ(js.Factors[Sin3DSQ], std::sin(3.0L * js.DSQ));
        EXPECT_EQ(js.Factors[Cos2V], std::cos(2.0L * js.V));
        // The reduced range is half open: 0 is allowed, a full turn is not.
        EXPECT_GE(js.DQP, 0.0L);
        EXPECT_LT(js.DQP, 2.0L * astro::Pi);
        EXPECT_EQ(ur.H, NormalizeAngle(2.0L * ur.G - ur.S));
        // The sum 2S + DSQ goes into the cosine without another reduction, whereas SinDGP below
        // takes the sine of a reduced difference. The distinction matters in the last bits.
        EXPECT_EQ(ur.Factors[uranus::Cos2SPlusDSQ], std::cos(2.0L * ur.S + ur.DSQ));
        EXPECT_EQ(ur.Factors[uranus::SinSPlus3DGS], std::sin(ur.S + 3.0L * ur.DGS));
        EXPECT_EQ(ur.Factors[uranus::Cos4DGS], std::cos(4.0L * ur.DGS));
        EXPECT_EQ(ne.H, ur.H);
        EXPECT_EQ(ne.Factors[neptune::Sin2DGS], std::sin(2.0L * ne.DGS));
        EXPECT_EQ(ne.Factors[neptune::SinDGP], std::sin(NormalizeAngle(ne.G - ne.P)));
    }
}

// Uranus's and Neptune's records take their shared parts from the records
// formed before them: every part must be what its own formula gives.
TEST_F(PlanetPerturbationsTest, SharedPartsOfTheOuterRecordsAreTheirOwnFormulas)
{
    // 401 values of T from -3 to about 3.00004, so the linear angles are reduced from both
    // negative and positive values over many turns.
    for (int i = 0; i <= 400; ++i) {
        const long double T = -3.0L + i * 0.0150001L;
        SCOPED_TRACE(LongDoubleText(T));
        const OuterPlanetArguments outer = ComputeOuterPlanetArguments(T);
        const UranusArgumentRecord& ur = outer.Uranus;
        const NeptuneArgumentRecord& ne = outer.Neptune;
        // Written as a division on purpose of exact equality: T * 0.2 can round differently from T
        // / 5.
        const long double u = 0.1L + T / 5.0L;
        const long double P = NormalizeAngle(4.14473024L + 52.9691393L * T);
        const long double Q = NormalizeAngle(4.64111846L + 21.32991139L * T);
        const long double S = NormalizeAngle(4.2501771L + 7.478172103L * T);
        const long double G = NormalizeAngle(1.462048701L + 3.813371628L * T);
        for (const long double recordU : {ur.u, ne.u}) EXPECT_EQ(recordU, u);
        for (const long double recordP : {ur.P, ne.P}) EXPECT_EQ(recordP, P);
        for (const long double recordQ : {ur.Q, ne.Q}) EXPECT_EQ(recordQ, Q);
        for (const long double recordS : {ur.S, ne.S}) EXPECT_EQ(recordS, S);
        for (const long double recordG : {ur.G, ne.G}) EXPECT_EQ(recordG, G);
        EXPECT_EQ(ne.uSquared, u * u);
        // Floating-point addition is not associative, so the grouping 3S + (2P - 6Q) is part of
        // what is compared.
        EXPECT_EQ(ur.W, NormalizeAngle(3.0L * S + (2.0L * P - 6.0L * Q)));
        EXPECT_EQ(ur.DSQ, NormalizeAngle(S - Q));
        EXPECT_EQ(ne.H, NormalizeAngle(2.0L * G - S));
        EXPECT_EQ(ne.DGS, NormalizeAngle(G - S));
        EXPECT_EQ(ur.Factors[uranus::SinW], std::sin(ur.W));
        EXPECT_EQ(ne.Factors[neptune::SinH], std::sin(ne.H));
        EXPECT_EQ(ne.Factors[neptune::CosH], std::cos(ne.H));
        // The double-angle values must equal a direct call on 2H. An identity such as 2 sin H cos
        // H is the same in theory but can differ in the last bit.
        EXPECT_EQ(ne.Factors[neptune::Sin2H], std::sin(2.0L * ne.H));
        EXPECT_EQ(ne.Factors[neptune::Cos2H], std::cos(2.0L * ne.H));
        EXPECT_EQ(ne.Factors[neptune::CosDGS], std::cos(ne.DGS));
        EXPECT_EQ(ne.Factors[neptune::Cos2DGS], std::cos(2.0L * ne.DGS));
        EXPECT_EQ(ne.Factors[neptune::Sin2DGS], std::sin(2.0L * ne.DGS));
        EXPECT_EQ(ne.Factors[neptune::SinG], std::sin(G));
        // Both forms of the first stage agree.
        for (const BodyIndex k : {Jupiter, Saturn, Uranus, Neptune}) {
            // This form takes argument records already built, which must belong to the same T.
            // Both calls read the same stored elements, so these need not be recomputed for each T
            // in this comparison.
            const MeanElementCorrections shared = ComputeMeanElementPerturbations(k, T, outer);
            const MeanElementCorrections own = ComputeMeanElementPerturbations(k, T);
            EXPECT_EQ(shared.DeltaMeanLongitude, own.DeltaMeanLongitude);
            EXPECT_EQ(shared.DeltaSemiMajorAxis, own.DeltaSemiMajorAxis);
            // Informative for Uranus and Neptune only; Jupiter and Saturn carry no distance
            // correction, so both sides are zero for them.
            EXPECT_EQ(shared.CarriedHeliocentric.DeltaDistance, own.CarriedHeliocentric.DeltaDistance);
        }
    }
}

// The series form: ((c0 + c1 u) + c2 u^2) * (F1 * F2), summed in row order.
TEST_F(PlanetPerturbationsTest, SeriesTermForm)
{
    // The first row multiplies two factors; the second pairs its factor with One, which is how a
    // term with a single factor is expressed.
    const SeriesTerm<jupiter_saturn::Factor> terms[] = {
        { jupiter_saturn::SinQ, jupiter_saturn::CosDQP, 2.0L, 3.0L, 5.0L },
        { jupiter_saturn::CosV, jupiter_saturn::One, -1.0L, 0.0L, 7.0L },
    };
    long double factors[jupiter_saturn::FactorCount] = {};
    factors[jupiter_saturn::One] = 1.0L;
    // The factors and coefficients are exact binary fractions, so the sum has no rounding and can
    // be compared exactly. They need not be possible sines or cosines (CosV is -2), as the sum
    // just multiplies table entries.
    factors[jupiter_saturn::SinQ] = 0.5L;
    factors[jupiter_saturn::CosDQP] = 0.25L;
    factors[jupiter_saturn::CosV] = -2.0L;
    const long double u = 0.5L;
    // (2 + 1.5 + 1.25) * 0.125 + (-1 + 0 + 1.75) * -2 = 0.59375 - 1.5
    EXPECT_EQ(SumSeries(terms, factors, u, u * u), -0.90625L);
}

TEST_F(PlanetPerturbationsTest, OtherBodiesHaveNoPerturbations)
{
    // No mean elements are computed first: these bodies must give zeros whatever the arrays hold,
    // and the second stage must drop the non-zero corrections it is handed.
    for (const BodyIndex k : { Sun, Earth, Pluto, Moon }) {
        SCOPED_TRACE(k);
        const MeanElementCorrections c = ComputeMeanElementPerturbations(k, 0.5L);
        EXPECT_EQ(c.DeltaMeanLongitude, 0.0L);
        EXPECT_EQ(c.DeltaMeanAnomaly, 0.0L);
        EXPECT_TRUE(IsZero(ComputeHeliocentricPerturbations(k, SomeCorrections())));
    }
}

}  // namespace
