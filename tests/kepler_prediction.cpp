#include <gtest/gtest.h>

#include <cmath>

#include "astro/Angles.h"
#include "astro/AstroConstants.h"
#include "astro/Calendar.h"
#include "kepler/Kepler.h"
#include "tests/LongDoubleExpect.h"

namespace {

using astro::AstroConstants;

class KeplerPrediction : public ::testing::Test {
protected:
    void SetUp() override
    {
        astro::InitAstroConstants();
        kepler::InitKepler();
    }

    // The worked example of the prediction: a Moon-like orbit, epoch 10.5 January 1990.
    static kepler::KeplerElementSet WorkedExample()
    {
        kepler::KeplerElementSet elements{};
        elements.EpochYear = 1990;
        elements.EpochDay = 10.5L;
        elements.DecayRate = 0.0L;
        elements.Inclination = 0.4L;
        elements.Raan = 1.0L;
        elements.Eccentricity = 0.055L;
        elements.PerigeeArgument = 2.0L;
        elements.MeanAnomaly = 0.5L;
        elements.MeanMotion = 0.036600996L;
        return elements;
    }
};

// Reference values are given to 10 decimals.
constexpr long double TenDecimals = 6e-11L;

TEST_F(KeplerPrediction, EpochIsCountedFromDayZeroOfJanuary)
{
    const kepler::KeplerElementSet elements = WorkedExample();
    EXPECT_EQ(astro::DateToJulianDay(0, 1, 1990) + elements.EpochDay, 2447902.0L);
    kepler::OrbitState state{};
    kepler::SetUpOrbit(0.9L, elements, state);
    EXPECT_LD_NEAR(state.EpochCenturies, 0.9002600958L, TenDecimals);
    EXPECT_EQ(state.AverageMeanMotion, elements.MeanMotion);  // no decay
}

TEST_F(KeplerPrediction, MoonLikeDriftRates)
{
    const kepler::KeplerElementSet elements = WorkedExample();
    kepler::OrbitState state{};
    kepler::SetUpOrbit(0.9L, elements, state);
    // rho ~ 60.085 Earth radii: rates known to 3 significant figures.
    EXPECT_LD_NEAR(state.NodeRate, -9.60e-8L, 0.01e-8L);
    EXPECT_LD_NEAR(state.PerigeeRate, 1.69e-7L, 0.01e-7L);
}

TEST_F(KeplerPrediction, WithoutDecayTheSetUpTimeDoesNotMatter)
{
    const kepler::KeplerElementSet elements = WorkedExample();
    kepler::OrbitState early{}, late{};
    kepler::SetUpOrbit(-1.0L, elements, early);
    kepler::SetUpOrbit(3.0L, elements, late);
    EXPECT_EQ(early.AverageMeanMotion, late.AverageMeanMotion);
    EXPECT_EQ(early.NodeRate, late.NodeRate);
    EXPECT_EQ(early.PerigeeRate, late.PerigeeRate);
}

TEST_F(KeplerPrediction, DecayChangesTheMeanMotionLinearly)
{
    kepler::KeplerElementSet elements = WorkedExample();
    elements.DecayRate = 1e-6L;  // revolutions/day^2
    kepler::OrbitState state{};
    kepler::SetUpOrbit(0.0L, elements, state);
    kepler::SetUpOrbit(state.EpochCenturies + 100.0L / AstroConstants.DaysPerCentury, elements, state);
    // 100 days after the epoch: half of 100 days' change; rounding of T only.
    EXPECT_LD_NEAR(state.AverageMeanMotion, 0.036600996L + 0.5e-4L, 1e-15L);
}

TEST_F(KeplerPrediction, WorkedExample)
{
    const kepler::KeplerElementSet elements = WorkedExample();
    kepler::OrbitState state{};
    kepler::SetUpOrbit(0.9L, elements, state);
    const long double epoch = state.EpochCenturies;
    const long double day = 1.0L / AstroConstants.DaysPerCentury;

    const long double E = kepler::SolveKeplerNewton(0.5L, 0.055L);
    EXPECT_LD_NEAR(E, 0.5276948715L, TenDecimals);
    EXPECT_LD_NEAR(kepler::TrueAnomaly(E, 0.055L), 0.5560838677L, TenDecimals);
    EXPECT_LD_NEAR(kepler::MeanAnomalyAt(epoch - 3.0L * day, elements, state), 6.0932727863L, TenDecimals);

    struct Case {
        const char* name;
        long double days;
        long double rightAscension;
        long double declination;
    };
    const Case cases[] = {
        {"at the epoch", 0.0L, 3.5933219945L, 0.2168983891L},
        {"five days later", 5.0L, 4.7204556814L, -0.2273015196L},
        {"three days before", -3.0L, 2.8057738968L, 0.3901024707L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kepler::PredictedPosition position{};
        kepler::PredictPosition(epoch + c.days * day, elements, state, position);
        EXPECT_LD_NEAR(position.RightAscension, c.rightAscension, TenDecimals);
        EXPECT_LD_NEAR(position.Declination, c.declination, TenDecimals);
    }
}

TEST_F(KeplerPrediction, CircularEquatorialOrbitMovesAlongTheEquator)
{
    kepler::KeplerElementSet elements = WorkedExample();
    elements.Eccentricity = 0.0L;
    elements.Inclination = 0.0L;
    kepler::OrbitState state{};
    kepler::SetUpOrbit(0.9L, elements, state);
    const long double day = 1.0L / AstroConstants.DaysPerCentury;
    for (const long double days : {-40.0L, -3.0L, 0.0L, 2.5L, 11.0L, 300.0L}) {
        SCOPED_TRACE(static_cast<double>(days));
        const long double T = state.EpochCenturies + days * day;
        const long double dt = AstroConstants.DaysPerCentury * (T - state.EpochCenturies);
        const long double Omega = astro::NormalizeAngle(elements.Raan + state.NodeRate * dt);
        const long double omega = astro::NormalizeAngle(elements.PerigeeArgument + state.PerigeeRate * dt);
        const long double M = kepler::MeanAnomalyAt(T, elements, state);
        kepler::PredictedPosition position{};
        kepler::PredictPosition(T, elements, state, position);
        EXPECT_EQ(position.Declination, 0.0L);
        // The sum of three angles, each reduced once: rounding of a few ulps of 2pi.
        EXPECT_LD_NEAR(position.RightAscension, astro::NormalizeAngle(Omega + M + omega), 1e-17L);
    }
}

TEST_F(KeplerPrediction, OneRevolutionReturnsTheEpochMeanAnomaly)
{
    kepler::KeplerElementSet elements = WorkedExample();
    elements.MeanAnomaly = 7.0L;  // beyond one turn: comes back normalised
    kepler::OrbitState state{};
    kepler::SetUpOrbit(0.9L, elements, state);
    const long double period = 1.0L / elements.MeanMotion;  // days
    const long double T = state.EpochCenturies + period / AstroConstants.DaysPerCentury;
    // r = 1 up to the rounding of T (about 1e-19 century, 4e-15 day, 1e-16 rev).
    EXPECT_LD_NEAR(kepler::MeanAnomalyAt(T, elements, state), astro::NormalizeAngle(7.0L), 1e-14L);
}

TEST_F(KeplerPrediction, TrueAnomalyAtApoapsisIsPi)
{
    // Tan's guard at E/2 = pi/2 gives an arc tangent of exactly pi/2.
    EXPECT_EQ(kepler::TrueAnomaly(astro::Pi, 0.055L), 2.0L * std::atan(9.999999999e999L));
    EXPECT_LD_NEAR(kepler::TrueAnomaly(astro::Pi, 0.055L), astro::Pi, 1e-18L);
    EXPECT_EQ(kepler::TrueAnomaly(0.0L, 0.055L), 0.0L);
}

TEST_F(KeplerPrediction, NewtonSolvesKeplersEquation)
{
    for (const long double e : {0.0L, 0.055L, 0.3L, 0.9L}) {
        for (const long double M : {0.0L, 0.1L, 1.0L, 3.0L, astro::Pi, 4.0L, 6.2L}) {
            SCOPED_TRACE(::testing::Message() << "e " << static_cast<double>(e) << " M " << static_cast<double>(M));
            const long double E = kepler::SolveKeplerNewton(M, e);
            // Quadratic convergence: the residual is far below the last step's 1e-14.
            EXPECT_LD_NEAR(E - e * std::sin(E), M, 1e-15L);
        }
    }
}

// The fixed-point iteration stops when two successive values differ by at
// most the tolerance; the error left is then about e/(1 - e) times the last
// step, so for the planets' and the Moon's eccentricities within the
// tolerance. A mean anomaly within the tolerance of 0 is returned at once.
TEST_F(KeplerPrediction, FixedPointSolvesKeplersEquationToItsTolerance)
{
    for (const long double tolerance : {0.000174533L, 0.0001L, 1e-12L}) {
        for (const long double e : {0.0L, 0.0055L, 0.055L, 0.2L}) {
            for (const long double M : {0.3L, 1.0L, 3.0L, 4.0L, 6.2L, -2.0L}) {
                SCOPED_TRACE(::testing::Message() << "tolerance " << static_cast<double>(tolerance) << " e "
                                                  << static_cast<double>(e) << " M " << static_cast<double>(M));
                const long double E = kepler::SolveKeplerFixedPoint(M, e, tolerance);
                EXPECT_LD_NEAR(E, kepler::SolveKeplerNewton(M, e), tolerance * e / (1.0L - e) + 1e-17L);
            }
        }
        EXPECT_EQ(kepler::SolveKeplerFixedPoint(tolerance, 0.2L, tolerance), tolerance);
        EXPECT_EQ(kepler::SolveKeplerFixedPoint(-tolerance, 0.2L, tolerance), -tolerance);
    }
}

}  // namespace
