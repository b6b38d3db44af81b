/*
 * Joins two things that are used together: a record of angles, with their sines and cosines at one
 * instant, and constant tables whose rows name two entries of that record and give a coefficient
 * in three parts. JupiterSaturnArguments turns T into the record, so a sine needed by many rows
 * can be taken once. A Factor value links the halves, being both what a row names and the index
 * into Factors, so the enum, the filled array and the rows have to agree. A row contributes (c0 +
 * c1*u + c2*u*u) times its two factors. Units differ between tables, so each sum needs the scale
 * stated above its own table.
 */
#pragma once
// Mutual perturbations of Jupiter and Saturn: the argument record shared by
// both planets and their series, one table per series in summation order.
//
// Rows marked "given" carry the coefficients of this theory's own tables;
// the others carry the coefficients of the published theory that these
// series follow, converted to radians (eccentricity and semi-major axis in
// integer units). planet-series.csv beside this file lists every row, and
// the tests keep the tables and that file in agreement.

#include "planets/SeriesTerm.h"

namespace planets {

namespace jupiter_saturn {

// Factors of the argument record; Factors[One] is 1.
enum Factor : int {
    // Lets a row on a single sine or cosine keep the same two-factor shape as a product row. In
    // the first Jupiter longitude row at T = 0 the coefficient is 0.005783392 - 0.0001794373 * 0.1
    // - 8.189084e-5 * 0.01 = 0.005764629, and the factors SinV and One leave 0.005764629 sin V.
    // The enumerators have no explicit values, so they count from 0 here up to 27 for Cos3DSQ,
    // which makes FactorCount 28. A new factor has to go before FactorCount, or the array has no
    // room for it.
    One,
    SinV, CosV, Sin2V, Cos2V,
    SinW,
    SinDQP, CosDQP, Sin2DQP, Cos2DQP, Sin3DQP, Cos3DQP, Sin4DQP, Cos4DQP, Sin5DQP, Cos5DQP,
    SinQ, CosQ, Sin2Q, Cos2Q, Sin3Q, Cos3Q, Sin4Q, Cos4Q,
    Sin2DSQ, Cos2DSQ, Sin3DSQ, Cos3DSQ,
    FactorCount
};

}  // namespace jupiter_saturn

// The auxiliary arguments of the Jupiter and Saturn series at one instant;
// angles in rad, each reduced into one turn before its multiples are taken.
struct JupiterSaturnArgumentRecord {
    // Time variable of the coefficients, growing by 0.2 a century, so T = 1 gives 0.3. It is zero
    // at T = -0.5 and negative before that, which turns round the sign of what the c1 column adds.
    // It is not an angle and must not be reduced into a turn. Its part is not always a small
    // refinement: the cos V row of the Jupiter longitude has c0 = 5.633922e-5, but at u = 0.1 the
    // c1 part is -1.12462e-4, so the whole coefficient is already about -5.604e-5.
    long double u;         // 0.1 + T/5
    // Kept beside u so that the rows need not square it again; the two have to be set together,
    // since a stale square would spoil the c2 part without any other sign. Nonzero c2 values stand
    // only in rows on V or 2V. For the sin V row of the Saturn longitude at T = 1, u is 0.3 and
    // this is 0.09, giving -0.01421013 + 0.0003167772 * 0.3 + 0.0002917143 * 0.09 = -0.01408884.
    // The Saturn latitude rows have neither c1 nor c2, so their coefficients are the same at every
    // T.
    long double uSquared;  // u*u
    // There is no factor in P alone: it reaches the tables only through V, W and DQP. A shift of P
    // by d moves V by -2d, W by +2d and DQP by -d, so one wrong value shows up in all three.
    // Because those multipliers are integers, P can be reduced into one turn first: taking a full
    // turn off P changes V by two full turns, which the sines and cosines do not see. The
    // coefficients belong to this longitude, so another mean longitude of Jupiter is not a free
    // substitute.
    long double P;         // Jupiter's mean longitude of the theory
    // Enters V, W, DQP and DSQ as well as the factors on Q to 4Q, so every row of every table
    // depends on it, with a multiplier as large as 6 in W. A row that multiplies a Q factor by a
    // DQP factor stands for two periodic terms at once: sin Q * cos D_QP equals half of sin(2Q -
    // P) + sin P. With Q = 2 and P = 1 both sides are about 0.4913. Such a row therefore cannot be
    // read as one term with one period.
    long double Q;         // Saturn's
    // Uranus acts on the two planets only through W and DSQ. For Jupiter that is the single sin W
    // row of the longitude series; for Saturn it is the sin W row and the DSQ rows of longitude
    // and eccentricity. The perihelion, semi-major axis and latitude series do not depend on S,
    // which gives a simple test: changing S alone must leave their sums as they were. The record
    // is also handed on when the arguments of Uranus are formed, so a change to its values can
    // reach beyond Jupiter and Saturn.
    long double S;         // Uranus's
    // Five times Saturn's mean motion is nearly twice Jupiter's, so this angle turns very slowly,
    // in roughly nine centuries, and its effect on the longitudes has time to build up. That is
    // why the largest c0 of both longitude series sits on sin V, with opposite signs: 0.005783392
    // for Jupiter and -0.01421013 for Saturn, one planet running ahead while the other falls
    // behind. With P = 1 and Q = 2 it is 10 - 2 = 8 rad, or 1.716815 after one turn is taken off.
    // Errors in Q count five times here and errors in P twice.
    long double V;         // 5Q - 2P, the great inequality
    // Used only as sin W, in one row of each longitude series, again with opposite signs for the
    // two planets. Apart from full turns it equals 3S - Q - V, which is handy as a check: P = 1, Q
    // = 2, S = 3 gives 9 + (2 - 12) = -1 one way and 9 - 2 - 8 = -1 the other. A reduced value of
    // 5.283185 is the same angle and has the same sine. The grouping in brackets matters for exact
    // agreement, because floating-point sums taken in another order can differ in the last digits.
    long double W;         // 3S + (2P - 6Q)
    // Saturn's lead over Jupiter in mean longitude, zero when the two mean longitudes coincide,
    // which happens about every twenty years. Its multiples go up to five, the highest of any
    // angle here. The direction of the difference is part of the sign convention of the tables: P
    // - Q would leave the cosines alone but reverse every sine. At 1 rad the sin D_QP row of the
    // Saturn longitude gives -0.002597241 * 0.841471, about -0.0021855 rad; with the difference
    // reversed it would give the same amount with a plus sign.
    long double DQP;       // Q - P
    // Only twice and three times this angle are factors, and only Saturn's longitude and
    // eccentricity use them, each time multiplied by a factor in Q or 2Q. The products work in
    // pairs. In the longitude, the row on Sin2Q and Sin3DSQ and the row on Cos2Q and Cos3DSQ have
    // nearly equal and opposite coefficients, so together they come to about -0.000131 * cos(2Q +
    // 3D_SQ), which is cos(3S - Q). Changing or dropping one row of such a pair brings in a
    // second, unwanted argument.
    long double DSQ;       // S - Q
    // Each entry has to be filled before a series is summed: one left at zero would silently
    // cancel every row that names it, and a zero at One would cancel all rows on a single sine or
    // cosine. Reducing an angle before multiplying is harmless because k is an integer: for V = 8
    // or V = 1.716815, sin 2V is -0.2879 either way. The entries are pure numbers, so the unit of
    // a sum comes from its coefficients: 33629 in the Saturn axis table means 0.0033629 AU, while
    // 693 in the Jupiter one means 0.000693 AU.
    long double Factors[jupiter_saturn::FactorCount];  // sin/cos of the multiples, Factors[One] = 1
};

// The record for T (Julian centuries from 1899 Dec 31 12h); every factor is
// the sine or cosine of k times the reduced angle. Check value: u = 0.1 at T = 0.
JupiterSaturnArgumentRecord JupiterSaturnArguments(long double T);

namespace jupiter_saturn {

// Jupiter mean longitude, rad
inline constexpr SeriesTerm<Factor> JupiterMeanLongitudeSeries[] = {
//    factor    factor    c0                  c1                 c2                    no.
    { SinV,     One,      0.005783392L,       -0.0001794373L,    -8.189084e-5L     },  //  1  given
    { CosV,     One,      5.633922e-5L,       -0.00112462L,      8.53466e-6L       },  //  2  given
    { Sin2V,    One,      -5.380850084e-5L,   -4.799655443e-6L,  8.534660042e-6L   },  //  3
    { SinW,     One,      4.314453911e-5L,    0.0L,              0.0L              },  //  4
    { SinDQP,   One,      0.0002376963908L,   0.0L,              0.0L              },  //  5
    { Sin2DQP,  One,      0.0003222972L,      0.0L,              0.0L              },  //  6  given
    { Sin3DQP,  One,      0.0001172337659L,   0.0L,              0.0L              },  //  7
    { Sin4DQP,  One,      4.843288674e-5L,    0.0L,              0.0L              },  //  8
    { SinQ,     SinDQP,   0.0001269727L,      -2.186897e-5L,     0.0L              },  //  9  given; as-is: sin Q * sin D_QP again at 14, both added
    { SinQ,     Sin2DQP,  0.0001119977781L,   0.0L,              0.0L              },  // 10
    { SinQ,     Sin3DQP,  4.256858046e-5L,    0.0L,              0.0L              },  // 11
    { SinQ,     CosDQP,   -0.0005906019L,     -1.963494e-5L,     0.0L              },  // 12  given
    { SinQ,     Cos2DQP,  -6.574655292e-5L,   0.0L,              0.0L              },  // 13
    { SinQ,     SinDQP,   -0.0006227509L,     -2.108357e-5L,     0.0L              },  // 14  given; as-is: second sin Q * sin D_QP term
    { CosQ,     Sin2DQP,  -7.436847943e-5L,   0.0L,              0.0L              },  // 15
    { CosQ,     One,      3.801327111e-5L,    0.0L,              0.0L              },  // 16
    { CosQ,     CosDQP,   -0.0001105317015L,  2.026327262e-5L,   0.0L              },  // 17
    { CosQ,     Cos2DQP,  -0.0001165007276L,  0.0L,              0.0L              },  // 18
    { CosQ,     Cos3DQP,  -4.649557127e-5L,   0.0L,              0.0L              },  // 19
    { Sin2Q,    SinDQP,   -4.488986836e-5L,   0.0L,              0.0L              },  // 20
    { Sin2Q,    Sin2DQP,  -6.225589442e-5L,   0.0L,              0.0L              },  // 21
    { Cos2Q,    CosDQP,   3.654719454e-5L,    0.0L,              0.0L              },  // 22
    { Cos2Q,    Cos2DQP,  5.83289036e-5L,     0.0L,              0.0L              },  // 23
};

// Jupiter eccentricity, units of 1e-7
inline constexpr SeriesTerm<Factor> JupiterEccentricitySeries[] = {
//    factor    factor    c0                  c1                 c2                    no.
    { SinV,     One,      3601.0L,            130.0L,            -43.0L            },  //  1  given
    { CosV,     One,      1289.0L,            -580.0L,           0.0L              },  //  2  given
    { SinQ,     SinDQP,   -6764.0L,           0.0L,              0.0L              },  //  3  given
    { SinQ,     Sin2DQP,  -1110.0L,           0.0L,              0.0L              },  //  4
    { SinQ,     Sin3DQP,  -224.0L,            0.0L,              0.0L              },  //  5
    { SinQ,     One,      -204.0L,            0.0L,              0.0L              },  //  6
    { SinQ,     CosDQP,   1284.0L,            116.0L,            0.0L              },  //  7
    { SinQ,     Cos2DQP,  188.0L,             0.0L,              0.0L              },  //  8
    { CosQ,     Sin3DQP,  0.0L,               0.0L,              0.0L              },  //  9  as-is: no published term, kept as a zero row
    { CosQ,     SinDQP,   1460.0L,            130.0L,            0.0L              },  // 10  given
    { CosQ,     Cos2DQP,  992.0L,             0.0L,              0.0L              },  // 11
    { CosQ,     CosDQP,   6074.0L,            0.0L,              0.0L              },  // 12  given
    { CosQ,     One,      -817.0L,            0.0L,              0.0L              },  // 13
    { CosQ,     Cos5DQP,  108.0L,             0.0L,              0.0L              },  // 14
    { CosQ,     Cos4DQP,  230.0L,             0.0L,              0.0L              },  // 15
    { CosQ,     Cos3DQP,  508.0L,             0.0L,              0.0L              },  // 16
    { Sin2Q,    Sin3DQP,  137.0L,             0.0L,              0.0L              },  // 17
    { Sin2Q,    Sin2DQP,  448.0L,             0.0L,              0.0L              },  // 18
    { Sin2Q,    SinDQP,   -956.0L,            -73.0L,            0.0L              },  // 19
    { Sin2Q,    Cos3DQP,  148.0L,             0.0L,              0.0L              },  // 20
    { Sin2Q,    Cos2DQP,  480.0L,             0.0L,              0.0L              },  // 21
    { Sin2Q,    CosDQP,   -997.0L,            108.0L,            0.0L              },  // 22
    { Cos2Q,    Sin3DQP,  158.0L,             0.0L,              0.0L              },  // 23
    { Cos2Q,    Sin2DQP,  490.0L,             0.0L,              0.0L              },  // 24
    { Cos2Q,    SinDQP,   -956.0L,            99.0L,             0.0L              },  // 25
    { Cos2Q,    CosDQP,   1024.0L,            75.0L,             0.0L              },  // 26
    { Cos2Q,    One,      179.0L,             0.0L,              0.0L              },  // 27
    { Cos2Q,    Cos2DQP,  -437.0L,            0.0L,              0.0L              },  // 28
    { Cos2Q,    Cos3DQP,  -132.0L,            0.0L,              0.0L              },  // 29
};

// Jupiter perihelion term, rad
inline constexpr SeriesTerm<Factor> JupiterPerihelionTermSeries[] = {
//    factor    factor    c0                  c1                 c2                    no.
    { SinV,     One,      0.000125524L,       -5.492551e-5L,     0.0L              },  //  1  given
    { CosV,     One,      -0.0003565358L,     -1.178097e-5L,     3.438298e-6L      },  //  2  given
    { SinQ,     SinDQP,   0.0001268679833L,   1.172861257e-5L,   0.0L              },  //  3
    { SinQ,     One,      -7.581710271e-5L,   0.0L,              0.0L              },  //  4
    { SinQ,     Cos2DQP,  9.798278421e-5L,    0.0L,              0.0L              },  //  5
    { SinQ,     CosDQP,   0.0005940402L,      0.0L,              0.0L              },  //  6  given
    { SinQ,     Cos3DQP,  5.173155903e-5L,    0.0L,              0.0L              },  //  7
    { CosQ,     SinDQP,   0.0006590537L,      0.0L,              0.0L              },  //  8  given
    { CosQ,     Sin2DQP,  0.0001074773753L,   0.0L,              0.0L              },  //  9
    { CosQ,     CosDQP,   -0.0001152440905L,  0.0L,              0.0L              },  // 10
    { Sin2Q,    Sin2DQP,  4.750786224e-5L,    0.0L,              0.0L              },  // 11
    { Sin2Q,    SinDQP,   -9.347983474e-5L,   0.0L,              0.0L              },  // 12
    { Sin2Q,    CosDQP,   7.824311037e-5L,    0.0L,              0.0L              },  // 13
    { Sin2Q,    Cos2DQP,  -4.611159884e-5L,   0.0L,              0.0L              },  // 14
    { Cos2Q,    Sin2DQP,  -4.426154983e-5L,   0.0L,              0.0L              },  // 15
    { Cos2Q,    CosDQP,   9.681341361e-5L,    0.0L,              0.0L              },  // 16
    { Cos2Q,    SinDQP,   7.684684697e-5L,    0.0L,              0.0L              },  // 17
    { Cos2Q,    Cos2DQP,  -4.693190359e-5L,   0.0L,              0.0L              },  // 18
};

// Jupiter semi major axis, units of 1e-6 AU
inline constexpr SeriesTerm<Factor> JupiterSemiMajorAxisSeries[] = {
//    factor    factor    c0                  c1                 c2                    no.
    { Cos3DQP,  One,      312.0L,             0.0L,              0.0L              },  //  1  given; as-is: cos 3D_QP again at 8, both added
    { Cos2DQP,  One,      693.0L,             0.0L,              0.0L              },  //  2  given
    { CosDQP,   One,      205.0L,             0.0L,              0.0L              },  //  3  given
    { CosV,     One,      -263.0L,            0.0L,              0.0L              },  //  4  given
    { CosQ,     Sin2DQP,  204.0L,             0.0L,              0.0L              },  //  5  given
    { SinQ,     Cos2DQP,  181.0L,             0.0L,              0.0L              },  //  6  given
    { SinQ,     SinDQP,   299.0L,             0.0L,              0.0L              },  //  7  given
    { Cos3DQP,  One,      147.0L,             0.0L,              0.0L              },  //  8  given; as-is: second cos 3D_QP term
    { CosQ,     Sin3DQP,  111.0L,             0.0L,              0.0L              },  //  9  given
    { CosQ,     CosDQP,   -337.0L,            0.0L,              0.0L              },  // 10  given
    { CosQ,     Cos2DQP,  -111.0L,            0.0L,              0.0L              },  // 11  given
};

// Saturn mean longitude, rad
inline constexpr SeriesTerm<Factor> SaturnMeanLongitudeSeries[] = {
//    factor    factor    c0                  c1                 c2                    no.
    { SinV,     One,      -0.01421013L,       0.0003167772L,     0.0002917143L     },  //  1  given
    { CosV,     One,      -0.0001832072L,     0.002808339L,      -7.155849e-5L     },  //  2  given
    { Sin2V,    One,      0.0001323134106L,   0.0L,              0.0L              },  //  3
    { SinW,     One,      -0.0001393819941L,  0.0L,              0.0L              },  //  4
    { SinDQP,   One,      -0.002597241L,      0.0L,              0.0L              },  //  5  given
    { Sin2DQP,  One,      -0.0007118499887L,  0.0L,              0.0L              },  //  6
    { Sin3DQP,  One,      -0.0002654296726L,  0.0L,              0.0L              },  //  7
    { Sin4DQP,  One,      -0.0001106364213L,  0.0L,              0.0L              },  //  8
    { SinQ,     SinDQP,   0.0001558753L,      0.004761258L,      0.0L              },  //  9  given
    { SinQ,     One,      -0.0001089783585L,  0.0L,              0.0L              },  // 10
    { SinQ,     Sin2DQP,  -0.0002879793266L,  0.0L,              0.0L              },  // 11
    { SinQ,     Sin3DQP,  -0.0001007927643L,  0.0L,              0.0L              },  // 12
    { SinQ,     CosDQP,   0.001419720627L,    5.595525582e-5L,   0.0L              },  // 13
    { SinQ,     Cos2DQP,  0.0002621310004L,   0.0L,              0.0L              },  // 14
    { CosQ,     SinDQP,   0.00149367L,        4.352851e-5L,      0.0L              },  // 15  given
    { CosQ,     Cos2DQP,  0.0002512226925L,   0.0L,              0.0L              },  // 16
    { CosQ,     CosDQP,   0.0004420569929L,   -5.440191278e-5L,  0.0L              },  // 17
    { CosQ,     Cos3DQP,  0.0001102873554L,   0.0L,              0.0L              },  // 18
    { Sin2Q,    Sin2DQP,  0.0001598023463L,   0.0L,              0.0L              },  // 19
    { Sin2Q,    SinDQP,   0.0001111600201L,   0.0L,              0.0L              },  // 20
    { Sin2Q,    Sin3DSQ,  0.0001313360262L,   0.0L,              0.0L              },  // 21
    { Cos2Q,    CosDQP,   -9.138543963e-5L,   0.0L,              0.0L              },  // 22
    { Cos2Q,    Cos2DQP,  -0.0001350186709L,  0.0L,              0.0L              },  // 23
    { Cos2Q,    Cos3DSQ,  -0.0001313883861L,  0.0L,              0.0L              },  // 24
};

// Saturn eccentricity, units of 1e-7
inline constexpr SeriesTerm<Factor> SaturnEccentricitySeries[] = {
//    factor    factor    c0                  c1                 c2                    no.
    { SinV,     One,      -7927.0L,           2548.0L,           91.0L             },  //  1  given
    { Sin2V,    One,      248.0L,             -121.0L,           0.0L              },  //  2
    { CosV,     One,      13381.0L,           1226.0L,           -253.0L           },  //  3  given
    { Sin2DQP,  One,      412.0L,             0.0L,              0.0L              },  //  4
    { Cos2V,    One,      -305.0L,            -91.0L,            0.0L              },  //  5
    { SinQ,     SinDQP,   390.0L,             -617.0L,           0.0L              },  //  6
    { SinQ,     One,      12415.0L,           0.0L,              0.0L              },  //  7  given
    { SinQ,     CosDQP,   26599.0L,           0.0L,              0.0L              },  //  8  given
    { SinQ,     Sin2DQP,  165.0L,             -204.0L,           0.0L              },  //  9
    { SinQ,     Cos2DQP,  -4687.0L,           0.0L,              0.0L              },  // 10
    { SinQ,     Cos3DQP,  -1870.0L,           0.0L,              0.0L              },  // 11
    { SinQ,     Cos2DSQ,  497.0L,             0.0L,              0.0L              },  // 12
    { SinQ,     Cos4DQP,  -821.0L,            0.0L,              0.0L              },  // 13
    { SinQ,     Cos5DQP,  -377.0L,            0.0L,              0.0L              },  // 14
    { CosQ,     One,      163.0L,             -611.0L,           0.0L              },  // 15
    { CosQ,     SinDQP,   -12696.0L,          0.0L,              0.0L              },  // 16  given
    { CosQ,     Sin2DQP,  -4200.0L,           0.0L,              0.0L              },  // 17
    { CosQ,     Sin3DQP,  -1503.0L,           0.0L,              0.0L              },  // 18
    { CosQ,     Sin4DQP,  -619.0L,            0.0L,              0.0L              },  // 19
    { CosQ,     Cos2DQP,  -86.0L,             230.0L,            0.0L              },  // 20
    { CosQ,     Sin5DQP,  -268.0L,            0.0L,              0.0L              },  // 21
    { CosQ,     CosDQP,   -282.0L,            -1306.0L,          0.0L              },  // 22
    { CosQ,     Sin2DSQ,  461.0L,             0.0L,              0.0L              },  // 23
    { Sin2Q,    SinDQP,   2211.0L,            -286.0L,           0.0L              },  // 24
    { Sin2Q,    One,      -350.0L,            0.0L,              0.0L              },  // 25
    { Sin2Q,    Sin2DQP,  -2208.0L,           0.0L,              0.0L              },  // 26
    { Sin2Q,    Sin3DQP,  -568.0L,            0.0L,              0.0L              },  // 27
    { Sin2Q,    Sin4DQP,  -346.0L,            0.0L,              0.0L              },  // 28
    { Sin2Q,    CosDQP,   -2780.0L,           -222.0L,           0.0L              },  // 29
    { Sin2Q,    Cos3DQP,  248.0L,             0.0L,              0.0L              },  // 30
    { Sin2Q,    Cos2DQP,  2022.0L,            263.0L,            0.0L              },  // 31
    { Sin2Q,    Cos3DSQ,  467.0L,             0.0L,              0.0L              },  // 32
    { Sin2Q,    Sin3DSQ,  242.0L,             0.0L,              0.0L              },  // 33
    { Cos2Q,    Sin3DQP,  224.0L,             0.0L,              0.0L              },  // 34
    { Cos2Q,    Sin2DQP,  128.0L,             226.0L,            0.0L              },  // 35
    { Cos2Q,    One,      -490.0L,            0.0L,              0.0L              },  // 36
    { Cos2Q,    SinDQP,   -2842.0L,           -279.0L,           0.0L              },  // 37
    { Cos2Q,    Cos3DQP,  561.0L,             0.0L,              0.0L              },  // 38
    { Cos2Q,    Cos2DQP,  2162.0L,            -207.0L,           0.0L              },  // 39
    { Cos2Q,    CosDQP,   -1594.0L,           282.0L,            0.0L              },  // 40
    { Cos2Q,    Sin3DSQ,  469.0L,             0.0L,              0.0L              },  // 41
    { Cos2Q,    Cos4DQP,  343.0L,             0.0L,              0.0L              },  // 42
    { Cos2Q,    Cos3DSQ,  -242.0L,            0.0L,              0.0L              },  // 43
    { Sin3Q,    Sin3DQP,  262.0L,             0.0L,              0.0L              },  // 44
    { Sin3Q,    SinDQP,   -205.0L,            0.0L,              0.0L              },  // 45
    { Cos3Q,    CosDQP,   208.0L,             0.0L,              0.0L              },  // 46
    { Cos3Q,    Cos3DQP,  -271.0L,            0.0L,              0.0L              },  // 47
    { Sin4Q,    Cos3DQP,  -382.0L,            0.0L,              0.0L              },  // 48
    { Cos4Q,    Sin3DQP,  -376.0L,            0.0L,              0.0L              },  // 49
};

// Saturn perihelion term, rad
inline constexpr SeriesTerm<Factor> SaturnPerihelionTermSeries[] = {
//    factor    factor    c0                  c1                 c2                    no.
    { SinV,     One,      0.001345788L,       0.0001254193L,     -2.675589e-5L     },  //  1  given
    { CosV,     One,      0.0007994131L,      -0.0002577153L,    -9.354964e-6L     },  //  2  given
    { SinDQP,   One,      -0.0001234820446L,  0.0L,              0.0L              },  //  3
    { SinQ,     SinDQP,   -0.001323395L,      0.0L,              0.0L              },  //  4  given
    { SinQ,     Sin2DQP,  -0.0004335223329L,  0.0L,              0.0L              },  //  5
    { SinQ,     Sin3DQP,  -0.0001506393677L,  0.0L,              0.0L              },  //  6
    { CosQ,     Cos2DQP,  0.0004694412089L,   0.0L,              0.0L              },  //  7
    { CosQ,     One,      -0.001266864L,      0.0L,              0.0L              },  //  8  given
    { CosQ,     CosDQP,   -0.002624678L,      0.0L,              0.0L              },  //  9  given
    { CosQ,     Cos3DQP,  0.0001754579497L,   0.0L,              0.0L              },  // 10
    { Sin2Q,    SinDQP,   -0.0002373124184L,  -3.000220984e-5L,  0.0L              },  // 11
    { Sin2Q,    Cos2DQP,  0.0002371204322L,   -2.399827721e-5L,  0.0L              },  // 12
    { Sin2Q,    CosDQP,   -0.0001351233907L,  2.647664475e-5L,   0.0L              },  // 13
    { Cos2Q,    Sin2DQP,  0.0002091078977L,   0.0L,              0.0L              },  // 14
    { Cos2Q,    SinDQP,   -0.0002385341489L,  2.162462943e-5L,   0.0L              },  // 15
    { Cos2Q,    CosDQP,   0.0002593733801L,   1.98269403e-5L,    0.0L              },  // 16
    { Cos2Q,    Cos2DQP,  -0.0002280098135L,  -2.841396022e-5L,  0.0L              },  // 17
};

// Saturn semi major axis, units of 1e-7 AU
inline constexpr SeriesTerm<Factor> SaturnSemiMajorAxisSeries[] = {
//    factor    factor    c0                  c1                 c2                    no.
    { CosDQP,   One,      33629.0L,           0.0L,              0.0L              },  //  1  given
    { CosV,     One,      2933.0L,            0.0L,              0.0L              },  //  2  given
    { SinV,     One,      0.0L,               572.0L,            0.0L              },  //  3  given
    { Cos2DQP,  One,      -3081.0L,           0.0L,              0.0L              },  //  4  given
    { Cos3DQP,  One,      -1423.0L,           0.0L,              0.0L              },  //  5
    { Cos4DQP,  One,      -671.0L,            0.0L,              0.0L              },  //  6
    { Cos5DQP,  One,      -320.0L,            0.0L,              0.0L              },  //  7
    { SinQ,     CosDQP,   2138.0L,            0.0L,              0.0L              },  //  8
    { SinQ,     Sin2DQP,  688.0L,             0.0L,              0.0L              },  //  9
    { SinQ,     One,      1098.0L,            0.0L,              0.0L              },  // 10
    { SinQ,     SinDQP,   -2812.0L,           0.0L,              0.0L              },  // 11
    { SinQ,     Sin3DQP,  -393.0L,            0.0L,              0.0L              },  // 12
    { SinQ,     Sin4DQP,  -228.0L,            0.0L,              0.0L              },  // 13
    { SinQ,     Cos2DQP,  -999.0L,            0.0L,              0.0L              },  // 14
    { SinQ,     Cos3DQP,  -642.0L,            0.0L,              0.0L              },  // 15
    { SinQ,     Cos4DQP,  -325.0L,            0.0L,              0.0L              },  // 16
    { CosQ,     SinDQP,   2206.0L,            0.0L,              0.0L              },  // 17
    { CosQ,     One,      -890.0L,            0.0L,              0.0L              },  // 18
    { CosQ,     Cos2DQP,  2172.0L,            102.0L,            0.0L              },  // 19
    { CosQ,     CosDQP,   2885.0L,            0.0L,              0.0L              },  // 20  given
    { CosQ,     Sin2DQP,  -1590.0L,           0.0L,              0.0L              },  // 21
    { CosQ,     Sin3DQP,  -647.0L,            0.0L,              0.0L              },  // 22
    { CosQ,     Sin4DQP,  -344.0L,            0.0L,              0.0L              },  // 23
    { CosQ,     Cos3DQP,  296.0L,             0.0L,              0.0L              },  // 24
    { Sin2Q,    Cos3DQP,  250.0L,             0.0L,              0.0L              },  // 25
    { Sin2Q,    Cos2DQP,  495.0L,             0.0L,              0.0L              },  // 26
    { Sin2Q,    Sin2DQP,  -267.0L,            0.0L,              0.0L              },  // 27
    { Sin2Q,    CosDQP,   -778.0L,            0.0L,              0.0L              },  // 28
    { Cos2Q,    Cos3DQP,  211.0L,             0.0L,              0.0L              },  // 29
    { Cos2Q,    Cos2DQP,  296.0L,             0.0L,              0.0L              },  // 30
    { Cos2Q,    Sin2DQP,  441.0L,             0.0L,              0.0L              },  // 31
    { Cos2Q,    SinDQP,   -856.0L,            0.0L,              0.0L              },  // 32
    { Sin3Q,    SinDQP,   -427.0L,            0.0L,              0.0L              },  // 33
    { Sin3Q,    Sin3DQP,  398.0L,             0.0L,              0.0L              },  // 34
    { Cos3Q,    CosDQP,   344.0L,             0.0L,              0.0L              },  // 35
    { Cos3Q,    Cos3DQP,  -427.0L,            0.0L,              0.0L              },  // 36
};

// Saturn latitude, rad
inline constexpr SeriesTerm<Factor> SaturnLatitudeSeries[] = {
//    factor    factor    c0                  c1                 c2                    no.
    { Sin2Q,    Cos2DQP,  2.20086e-5L,        0.0L,              0.0L              },  //  1  given
    { Sin2Q,    Sin2DQP,  3.679154e-5L,       0.0L,              0.0L              },  //  2  given
    { CosQ,     CosDQP,   1.865756e-6L,       0.0L,              0.0L              },  //  3  given
    { SinQ,     CosDQP,   1.30376e-5L,        0.0L,              0.0L              },  //  4  given
    { Cos2Q,    Sin2DQP,  2.157226e-5L,       0.0L,              0.0L              },  //  5  given
    { Cos2Q,    Cos2DQP,  -3.621558e-5L,      0.0L,              0.0L              },  //  6  given
};

}  // namespace jupiter_saturn

}  // namespace planets
