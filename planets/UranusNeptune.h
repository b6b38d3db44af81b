#pragma once
// Perturbations of Uranus and Neptune: their argument records and series,
// one table per series in summation order. Each planet's first stage also
// yields its heliocentric corrections, which the second stage hands on.

#include "planets/SeriesTerm.h"

namespace planets {

namespace uranus {

// Factors of UranusArgumentRecord; Factors[One] is 1.
enum Factor : int {
    One,
    SinH, CosH, Sin2H, Cos2H,
    SinW,
    SinDSP, CosDSP,
    SinDSQ, CosDSQ, Sin4DSQ,
    SinDGS, Sin2DGS, Sin3DGS, CosDGS, Cos2DGS, Cos3DGS, Cos4DGS,
    SinS, CosS, Sin2S, Cos2S,
    SinSPlusDSQ,    // sin(S + D_SQ)
    CosSPlusDSQ,    // cos(S + D_SQ)
    Cos2SPlusDSQ,   // cos(2S + D_SQ)
    SinSPlus3DGS,   // sin(S + 3 D_GS)
    FactorCount
};

}  // namespace uranus

namespace neptune {

// Factors of NeptuneArgumentRecord; Factors[One] is 1.
enum Factor : int {
    One,
    SinH, CosH, Sin2H, Cos2H,
    SinDGP, CosDGP,
    SinDGQ, CosDGQ,
    CosDGS, Cos2DGS, Sin2DGS,
    SinG, CosG,
    FactorCount
};

}  // namespace neptune

// Angles in rad, each reduced into one turn (N) before its multiples are taken.
struct UranusArgumentRecord {
    long double u;         // 0.1 + T/5
    long double uSquared;  // u*u
    long double P, Q, S, G;  // mean longitudes of Jupiter, Saturn, Uranus, Neptune of the theory
    long double H;         // N(2G - S)
    long double W;         // N(3S + (2P - 6Q))
    long double DSQ;       // N(S - Q)
    long double DGS;       // N(G - S)
    long double DSP;       // N(S - P)
    long double Factors[uranus::FactorCount];
};

struct NeptuneArgumentRecord {
    long double u;         // 0.1 + T/5
    long double uSquared;  // u*u; every Neptune row has c2 = 0, so its u^2 terms add exact zeros
    long double P, Q, S, G;
    long double H;         // N(2G - S)
    long double DGP;       // N(G - P)
    long double DGQ;       // N(G - Q)
    long double DGS;       // N(G - S)
    long double Factors[neptune::FactorCount];
};

struct JupiterSaturnArgumentRecord;

// The records for T (Julian centuries from 1899 Dec 31 12h), every factor
// computed once. Check value: u = 0.1 at T = 0.
UranusArgumentRecord UranusArguments(long double T);
NeptuneArgumentRecord NeptuneArguments(long double T);

// The same records from those of the same T that already hold their shared
// parts: u, P, Q, S, W, D_SQ and sin W of Jupiter and Saturn's record; u, P,
// Q, S, G, H, D_GS and the factors of H and D_GS of Uranus's.
UranusArgumentRecord UranusArguments(long double T, const JupiterSaturnArgumentRecord& jupiterSaturn);
NeptuneArgumentRecord NeptuneArguments(const UranusArgumentRecord& uranus);

namespace uranus {

// Mean longitude, rad
inline constexpr SeriesTerm<Factor> UranusMeanLongitudeSeries[] = {
//    factor    factor  c0                c1                c2
    { CosH,     One,    0.001435044L,     -0.0001192583L,   0.0L },
    { SinH,     One,    0.01508521L,      -2.762856e-5L,    0.0L },
    { SinW,     One,    0.0001417556L,    0.0L,             0.0L },
    { Sin2H,    One,    0.0006286152L,    0.0L,             0.0L },
    { Cos2H,    One,    -5.269149e-5L,    0.0L,             0.0L },
};

// PerihelionTerm B, rad
inline constexpr SeriesTerm<Factor> UranusPerihelionTermSeries[] = {
    { Sin2H,    One,    0.000108158L,     0.0L,             0.0L },
    { CosH,     One,    0.0003398505L,    -1.652826e-5L,    0.0L },
    { SinH,     One,    0.002099683L,     0.0L,             0.0L },
};

// Eccentricity, units of 1e-7
inline constexpr SeriesTerm<Factor> UranusEccentricitySeries[] = {
    { Cos2H,    One,    1311.0L,          0.0L,             0.0L },
    { CosH,     One,    20981.0L,         0.0L,             0.0L },
    { SinH,     One,    -3349.0L,         163.0L,           0.0L },
};

// Semi-major axis, AU (a single term, not scaled)
inline constexpr SeriesTerm<Factor> UranusSemiMajorAxisSeries[] = {
    { CosH,     One,    -0.003825L,       0.0L,             0.0L },
};

// Heliocentric longitude, rad
inline constexpr SeriesTerm<Factor> UranusLongitudeSeries[] = {
    { SinSPlusDSQ,   One,  0.0001766622L,   -1.724385e-5L,   0.0L },
    { CosSPlusDSQ,   One,  -0.0006733654L,  3.544763e-5L,    -3.3333578e-5L },  // as-is: c2 with this digit sequence
    { Cos2SPlusDSQ,  One,  0.0006162369L,   -1.811651e-5L,   1.514945e-5L },
    { CosDSQ,        One,  4.096287e-5L,    0.0L,            0.0L },
    { SinSPlus3DGS,  One,  9.763371e-5L,    0.0L,            0.0L },
    { SinDSP,        One,  -0.0002584484L,  0.0L,            0.0L },
    { SinDSQ,        One,  -0.0001011243L,  0.0L,            0.0L },
    { Sin2DGS,       One,  0.0001536413L,   0.0L,            0.0L },
    { SinDGS,        One,  0.0001722989L,   0.0L,            0.0L },
    { Sin3DGS,       One,  -7.518878e-5L,   0.0L,            0.0L },
};

// Heliocentric latitude, rad
inline constexpr SeriesTerm<Factor> UranusLatitudeSeries[] = {
    { SinS,     SinDSQ,   7.993607e-6L,   0.0L,  0.0L },
    { SinS,     CosDSQ,   -1.120501e-5L,  0.0L,  0.0L },
    { SinS,     Cos4DGS,  -9.023352e-6L,  0.0L,  0.0L },  // as-is: same amplitude as the next row, other factors
    { CosS,     Sin4DSQ,  -9.023352e-6L,  0.0L,  0.0L },
    { CosS,     CosDSQ,   -1.488765e-5L,  0.0L,  0.0L },
    { CosS,     SinDSQ,   -6.056292e-6L,  0.0L,  0.0L },
    { Cos2S,    Sin2DGS,  7.033676e-6L,   0.0L,  0.0L },
    { Sin2S,    Cos2DGS,  7.033676e-6L,   0.0L,  0.0L },
};

// Heliocentric distance, units of 1e-7 AU
inline constexpr SeriesTerm<Factor> UranusDistanceSeries[] = {
    { CosDSP,   One,      4985.0L,    0.0L,  0.0L },
    { One,      One,      -25948.0L,  0.0L,  0.0L },  // constant: -0.0025948 AU
    { Cos2S,    SinDSQ,   1388.0L,    0.0L,  0.0L },
    { CosS,     SinDSQ,   5795.0L,    0.0L,  0.0L },
    { SinS,     SinDSQ,   -1165.0L,   0.0L,  0.0L },
    { Cos2DGS,  One,      904.0L,     0.0L,  0.0L },
    { Sin2S,    CosDSQ,   1388.0L,    0.0L,  0.0L },
    { SinS,     CosDSQ,   5702.0L,    0.0L,  0.0L },
    { CosS,     CosDSQ,   1351.0L,    0.0L,  0.0L },
    { CosS,     One,      -1230.0L,   0.0L,  0.0L },
    { CosDGS,   One,      894.0L,     0.0L,  0.0L },
    { Cos3DGS,  One,      -894.0L,    0.0L,  0.0L },
    { CosDSQ,   One,      3354.0L,    0.0L,  0.0L },
};

}  // namespace uranus

namespace neptune {

// Mean longitude, rad
inline constexpr SeriesTerm<Factor> NeptuneMeanLongitudeSeries[] = {
//    factor    factor  c0                c1               c2
    { CosH,     One,    -0.0009790249L,   0.008129743L,    0.0L },  // as-is: larger coefficient on u than on 1
    { SinH,     One,    -0.01029452L,     1.900663e-5L,    0.0L },
    { Sin2H,    One,    -0.0004238706L,   0.0L,            0.0L },
};

// PerihelionTerm B, rad
inline constexpr SeriesTerm<Factor> NeptunePerihelionTermSeries[] = {
    { Sin2H,    One,    0.0001083151L,    0.0L,  0.0L },
    { SinH,     One,    0.0004195596L,    0.0L,  0.0L },
    { CosH,     One,    -0.0004416206L,   0.0L,  0.0L },
    { Cos2H,    One,    -0.0001045801L,   0.0L,  0.0L },
};

// Eccentricity, units of 1e-7
inline constexpr SeriesTerm<Factor> NeptuneEccentricitySeries[] = {
    { Cos2H,    One,    1089.0L,  0.0L,  0.0L },
    { CosH,     One,    4262.0L,  0.0L,  0.0L },
    { Sin2H,    One,    1129.0L,  0.0L,  0.0L },
    { SinH,     One,    4389.0L,  0.0L,  0.0L },
};

// Semi-major axis, units of 1e-6 AU
inline constexpr SeriesTerm<Factor> NeptuneSemiMajorAxisSeries[] = {
    { Cos2H,    One,    781.0L,   0.0L,  0.0L },
    { CosH,     One,    8189.0L,  0.0L,  0.0L },
    { SinH,     One,    -817.0L,  0.0L,  0.0L },
};

// Heliocentric longitude, rad
inline constexpr SeriesTerm<Factor> NeptuneLongitudeSeries[] = {
    { Sin2DGS,  One,      4.488986e-5L,    0.0L,  0.0L },
    { SinDGP,   One,      -0.0001667836L,  0.0L,  0.0L },
    { SinDGQ,   One,      -9.037314e-5L,   0.0L,  0.0L },
    { SinG,     Cos2DGS,  -5.187118e-5L,   0.0L,  0.0L },
};

// Heliocentric latitude, rad
inline constexpr SeriesTerm<Factor> NeptuneLatitudeSeries[] = {
    { CosG,     Sin2DGS,  6.352998e-6L,  0.0L,  0.0L },
    { SinG,     Cos2DGS,  5.864306e-6L,  0.0L,  0.0L },
};

// Heliocentric distance, units of 1e-6 AU
inline constexpr SeriesTerm<Factor> NeptuneDistanceSeries[] = {
    { Cos2DGS,  One,  1051.0L,    0.0L,  0.0L },
    { CosDGS,   One,  2044.0L,    0.0L,  0.0L },
    { CosDGQ,   One,  2744.0L,    0.0L,  0.0L },
    { One,      One,  -40596.0L,  0.0L,  0.0L },  // constant: -0.040596 AU
    { CosDGP,   One,  4992.0L,    0.0L,  0.0L },
};

}  // namespace neptune

}  // namespace planets
