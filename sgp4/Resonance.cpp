// SDP4 deep space: resonance of 12 h and 24 h orbits with the tesseral harmonics.
// Part of SGP4/SDP4: sgp4/Sgp4.cpp tells the theory, the units and the "fix:" tags.

#include "sgp4/Sgp4Parts.h"

#include <cmath>

namespace sgp4 {

namespace detail {

namespace {

// ---------------------------------------------------------------------------
// Deep space: resonance with the tesseral harmonics.

// The integrator: fixed step (min) and half its square (min^2).
constexpr double ResonanceStep = 720.0;
constexpr double ResonanceHalfStepSquared = 259200.0;

// One-day resonance terms: delta_k sin(k (lambda - phase_k)), k = 1, 2, 3.
struct SynchronousTerm {
    double Multiple;  // k
    double Phase;     // rad
};
constexpr SynchronousTerm SynchronousTerms[3] = {
    {1.0, 0.13130908},
    {2.0, 2.8843198},
    {3.0, 0.37448087},
};

// Half-day resonance terms: D_lmpq sin(m omega + k lambda - G_lm), in the
// order of DeepSpaceTerms::HalfDay.
struct HalfDayTerm {
    double PerigeeMultiple;  // m
    double LambdaMultiple;   // k, 1 or 2
    double Phase;            // G_lm, rad
};
constexpr HalfDayTerm HalfDayTerms[10] = {
    {2.0, 1.0, 5.7686396},    // D2201
    {0.0, 1.0, 5.7686396},    // D2211
    {1.0, 1.0, 0.95240898},   // D3210
    {-1.0, 1.0, 0.95240898},  // D3222
    {2.0, 2.0, 1.8014998},    // D4410
    {0.0, 2.0, 1.8014998},    // D4422
    {1.0, 1.0, 1.0508330},    // D5220
    {-1.0, 1.0, 1.0508330},   // D5232
    {1.0, 2.0, 4.4108898},    // D5421
    {-1.0, 2.0, 4.4108898},   // D5433
};

// Eccentricity functions of the half-day terms: fits c0 + c1 e + c2 e^2 + c3 e^3.
struct EccentricityFit {
    double C0, C1, C2, C3;
};
double EvaluateFit(const EccentricityFit& fit, double e, double e2, double e3)
{
    return fit.C0 + fit.C1 * e + fit.C2 * e2 + fit.C3 * e3;
}
// G211, G310, G322, G410, G422 for e <= 0.65, then for e > 0.65.
constexpr EccentricityFit LowOrderFits[2][5] = {
    {{3.616, -13.2470, 16.2900, 0.0},
     {-19.302, 117.3900, -228.4190, 156.5910},
     {-18.9068, 109.7927, -214.6334, 146.5816},
     {-41.122, 242.6940, -471.0940, 313.9530},
     {-146.407, 841.8800, -1629.014, 1083.4350}},
    {{-72.099, 331.819, -508.738, 266.724},
     {-346.844, 1582.851, -2415.925, 1246.113},
     {-342.585, 1554.908, -2366.899, 1215.972},
     {-1052.797, 4758.686, -7193.992, 3651.957},
     {-3581.690, 16178.110, -24462.770, 12422.520}},
};
// G520 for e <= 0.65, 0.65 < e <= 0.715, e > 0.715.
constexpr EccentricityFit G520Fits[3] = {
    {-532.114, 3017.977, -5740.032, 3708.2760},
    {1464.74, -4664.75, 3763.64, 0.0},
    {-5149.66, 29936.92, -54087.36, 31324.56},
};
// G533, G521, G532 for e < 0.7, then for e >= 0.7.
constexpr EccentricityFit FifthOrderFits[2][3] = {
    {{-919.22770, 4988.6100, -9064.7700, 5542.21},
     {-822.71072, 4568.6173, -8491.4146, 5337.524},
     {-853.66600, 4690.2500, -8624.7700, 5341.4}},
    {{-37995.780, 161616.52, -229838.20, 109377.94},
     {-51752.104, 218913.95, -309468.16, 146349.42},
     {-40023.880, 170470.89, -242699.48, 115605.82}},
};

}  // namespace

// Resonance class, amplitudes and the resonant longitude at epoch.
// Given:  el, s (near-earth secular rates), shape; d with the lunar-solar rates set
// Writes: d.Resonance, d.Synchronous or d.HalfDay, d.LambdaAtEpoch, d.LambdaRateOffset
// Check:  MOLNIYA 2-14 (catalog 8195, n = 2.0049 rev/day, e = 0.688) is half-day
//         resonant, ITALSAT 2 (24208, n = 1.0078) one-day (verification run).
void SetResonanceTerms(const EpochElements& el, const SecularTerms& s, const EpochShape& shape, DeepSpaceTerms& d)
{
    const double n0 = shape.N;
    const double e0 = shape.E;
    // One day: 0.8 to 1.2 rev/day; half a day: 1.893 to 2.118 rev/day at e >= 0.5.
    d.Resonance = 0;
    if (n0 < 0.0052359877 && n0 > 0.0034906585)
        d.Resonance = 1;
    if (n0 >= 8.26e-3 && n0 <= 9.24e-3 && e0 >= 0.5)
        d.Resonance = 2;
    if (d.Resonance == 0)
        return;

    const double theta = std::fmod(el.SiderealTime, core::TwoPi);
    const double aInv = std::pow(n0 / Ke(), TwoThirds);  // 1 / a, 1/earth radii
    const double cosI = shape.CosI;
    const double sinI = shape.SinI;
    if (d.Resonance == 1) {
        // Geopotential coefficients of the C22, C31, C33 terms.
        constexpr double Q22 = 1.7891679e-6, Q31 = 2.1460748e-6, Q33 = 2.2123015e-7;
        const double e2 = shape.E2;
        const double g200 = 1.0 + e2 * (-2.5 + 0.8125 * e2);
        const double g310 = 1.0 + 2.0 * e2;
        const double g300 = 1.0 + e2 * (-6.0 + 6.60937 * e2);
        const double f220 = 0.75 * (1.0 + cosI) * (1.0 + cosI);
        const double f311 = 0.9375 * sinI * sinI * (1.0 + 3.0 * cosI) - 0.75 * (1.0 + cosI);
        double f330 = 1.0 + cosI;
        f330 = 1.875 * f330 * f330 * f330;
        const double scale = 3.0 * n0 * n0 * aInv * aInv;  // 3 n^2 / a^2
        d.Synchronous[1] = 2.0 * scale * f220 * g200 * Q22;
        d.Synchronous[2] = 3.0 * scale * f330 * g300 * Q33 * aInv;
        d.Synchronous[0] = scale * f311 * g310 * Q31 * aInv;
        d.LambdaAtEpoch = std::fmod(el.MeanAnomaly + el.Node + el.Perigee - theta, core::TwoPi);
        d.LambdaRateOffset = s.MeanAnomalyRate + (s.PerigeeRate + s.NodeRate) - EarthRotation + d.MeanAnomalyRate +
            d.PerigeeRate + d.NodeRate - n0;
        return;
    }

    // Half day.
    const double e = e0;
    const double e2 = shape.E2;
    const double e3 = e * e2;
    const double cosI2 = cosI * cosI;
    const double g201 = -0.306 - (e - 0.64) * 0.440;
    const EccentricityFit* low = LowOrderFits[e <= 0.65 ? 0 : 1];
    const double g211 = EvaluateFit(low[0], e, e2, e3);
    const double g310 = EvaluateFit(low[1], e, e2, e3);
    const double g322 = EvaluateFit(low[2], e, e2, e3);
    const double g410 = EvaluateFit(low[3], e, e2, e3);
    const double g422 = EvaluateFit(low[4], e, e2, e3);
    const double g520 = EvaluateFit(G520Fits[e <= 0.65 ? 0 : (e > 0.715 ? 2 : 1)], e, e2, e3);
    const EccentricityFit* fifth = FifthOrderFits[e < 0.7 ? 0 : 1];
    const double g533 = EvaluateFit(fifth[0], e, e2, e3);
    const double g521 = EvaluateFit(fifth[1], e, e2, e3);
    const double g532 = EvaluateFit(fifth[2], e, e2, e3);

    // Inclination functions F_lmp.
    const double sinI2 = sinI * sinI;
    const double f220 = 0.75 * (1.0 + 2.0 * cosI + cosI2);
    const double f221 = 1.5 * sinI2;
    const double f321 = 1.875 * sinI * (1.0 - 2.0 * cosI - 3.0 * cosI2);
    const double f322 = -1.875 * sinI * (1.0 + 2.0 * cosI - 3.0 * cosI2);
    const double f441 = 35.0 * sinI2 * f220;
    const double f442 = 39.3750 * sinI2 * sinI2;
    const double f522 = 9.84375 * sinI *
        (sinI2 * (1.0 - 2.0 * cosI - 5.0 * cosI2) + 0.33333333 * (-2.0 + 4.0 * cosI + 6.0 * cosI2));
    const double f523 = sinI *
        (4.92187512 * sinI2 * (-2.0 - 4.0 * cosI + 10.0 * cosI2) + 6.56250012 * (1.0 + 2.0 * cosI - 3.0 * cosI2));
    const double f542 = 29.53125 * sinI * (2.0 - 8.0 * cosI + cosI2 * (-12.0 + 8.0 * cosI + 10.0 * cosI2));
    const double f543 = 29.53125 * sinI * (-2.0 - 8.0 * cosI + cosI2 * (12.0 + 8.0 * cosI - 10.0 * cosI2));

    // Geopotential coefficients sqrt(C^2 + S^2) of the resonant harmonics.
    constexpr double Root22 = 1.7891679e-6, Root32 = 3.7393792e-7, Root44 = 7.3636953e-9;
    constexpr double Root52 = 1.1428639e-7, Root54 = 2.1765803e-9;
    double scale = 3.0 * (n0 * n0) * (aInv * aInv);  // 3 n^2 / a^2, times 1/a per degree
    double amp = scale * Root22;
    d.HalfDay[0] = amp * f220 * g201;
    d.HalfDay[1] = amp * f221 * g211;
    scale = scale * aInv;
    amp = scale * Root32;
    d.HalfDay[2] = amp * f321 * g310;
    d.HalfDay[3] = amp * f322 * g322;
    scale = scale * aInv;
    amp = 2.0 * scale * Root44;
    d.HalfDay[4] = amp * f441 * g410;
    d.HalfDay[5] = amp * f442 * g422;
    scale = scale * aInv;
    amp = scale * Root52;
    d.HalfDay[6] = amp * f522 * g520;
    d.HalfDay[7] = amp * f523 * g532;
    amp = 2.0 * scale * Root54;
    d.HalfDay[8] = amp * f542 * g521;
    d.HalfDay[9] = amp * f543 * g533;
    d.LambdaAtEpoch = std::fmod(el.MeanAnomaly + el.Node + el.Node - theta - theta, core::TwoPi);
    d.LambdaRateOffset = s.MeanAnomalyRate + d.MeanAnomalyRate + 2.0 * (s.NodeRate + d.NodeRate - EarthRotation) - n0;
}

// Integrates lambda and n from epoch toward t in fixed steps of 720 min
// (second-order Taylor steps), then a Taylor step over the remainder. Starts
// from epoch on every call, which gives the bits of a run that keeps the
// state between calls stepping away from epoch.
// Given:  el (M0 .. n0''), s.PerigeeRate, d (resonance terms), t minutes from epoch
ResonanceState IntegrateResonance(const EpochElements& el, const SecularTerms& s, const DeepSpaceTerms& d, double t)
{
    const double step = t > 0.0 ? ResonanceStep : -ResonanceStep;
    double stepTime = 0.0;  // minutes from epoch of the integrator's state
    double lambda = d.LambdaAtEpoch;
    double motion = el.MeanMotion;
    double lambdaDot = 0.0, motionDot = 0.0, motionDdot = 0.0;
    for (;;) {
        // Derivatives at the state: dlambda/dt, dn/dt and d2n/dt2.
        motionDot = 0.0;
        double cosSum = 0.0;
        if (d.Resonance == 1) {
            for (int k = 0; k < 3; ++k) {
                const SynchronousTerm& term = SynchronousTerms[k];
                const double argument = term.Multiple * (lambda - term.Phase);
                motionDot = motionDot + d.Synchronous[k] * std::sin(argument);
                cosSum = cosSum + term.Multiple * d.Synchronous[k] * std::cos(argument);
            }
        } else {
            const double omega = el.Perigee + s.PerigeeRate * stepTime;
            double firstOrder = 0.0, secondOrder = 0.0;  // cosine sums of the k = 1 and k = 2 terms
            for (int j = 0; j < 10; ++j) {
                const HalfDayTerm& term = HalfDayTerms[j];
                const double argument = (term.PerigeeMultiple * omega + term.LambdaMultiple * lambda) - term.Phase;
                motionDot = motionDot + d.HalfDay[j] * std::sin(argument);
                if (term.LambdaMultiple == 1.0)
                    firstOrder = firstOrder + d.HalfDay[j] * std::cos(argument);
                else
                    secondOrder = secondOrder + d.HalfDay[j] * std::cos(argument);
            }
            cosSum = firstOrder + 2.0 * secondOrder;
        }
        lambdaDot = motion + d.LambdaRateOffset;
        motionDdot = cosSum * lambdaDot;
        if (std::fabs(t - stepTime) < ResonanceStep)
            break;
        lambda = lambda + lambdaDot * step + motionDot * ResonanceHalfStepSquared;
        motion = motion + motionDot * step + motionDdot * ResonanceHalfStepSquared;
        stepTime = stepTime + step;
    }
    const double remainder = t - stepTime;
    ResonanceState state;
    state.MeanMotion = motion + motionDot * remainder + motionDdot * remainder * remainder * 0.5;
    state.Lambda = lambda + lambdaDot * remainder + motionDot * remainder * remainder * 0.5;
    return state;
}

}  // namespace detail
}  // namespace sgp4
