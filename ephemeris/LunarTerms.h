#pragma once
// Coefficients of the lunar theory: the five mean arguments and the three
// periodic series (longitude, latitude, horizontal parallax), a truncation of
// Brown's theory. Each series is one table of rows in its published order and
// is summed by one loop (Moon.cpp); the rows of the short series come first.

#include <cstdint>

#include "astro/Angles.h"

namespace ephemeris {

// A mean argument c0 + c1 T + c2 T^2 + c3 T^3 (rad, T in Julian centuries).
struct MeanArgumentPolynomial {
    long double C0, C1, C2, C3;
};

// c0 and c1 are the degree values converted at full extended precision (the
// published radian decimals of F's c1 have lost a digit); c2 and c3 are the
// radian values as they stand.
inline constexpr MeanArgumentPolynomial MoonMeanLongitudePolynomial = {  // L'
    astro::DegToRad(270.434164L), astro::DegToRad(481267.8831L), -0.00001977458043L, 3.316125e-8L};
inline constexpr MeanArgumentPolynomial MoonMeanAnomalyPolynomial = {  // M'
    astro::DegToRad(296.104608L), astro::DegToRad(477198.8491L), 0.0001604306648L, 2.513274e-7L};
inline constexpr MeanArgumentPolynomial MoonMeanElongationPolynomial = {  // D
    astro::DegToRad(350.737486L), astro::DegToRad(445267.1142L), -0.000025062928L, 3.316125e-8L};
inline constexpr MeanArgumentPolynomial MoonArgumentOfLatitudePolynomial = {  // F
    astro::DegToRad(11.250889L), astro::DegToRad(483202.0251L), -0.00005604252L, -5.236e-9L};
inline constexpr MeanArgumentPolynomial MoonNodeLongitudePolynomial = {  // Omega
    astro::DegToRad(259.183275L), astro::DegToRad(-1934.142L), 0.000036267942L, 3.83972e-8L};

// The mean argument that an argument is written to begin with. The others
// follow in the column order D, M, M', F; with two parts the order cannot
// change the sum, so only rows of three parts that begin out of column order
// name it (F - 2D - M is summed as (F - 2D) - M).
enum class WrittenFirst : std::int8_t { D, M, MPrime, F };

// One periodic term: Coefficient * E^EPower * sin (or cos, for the parallax)
// of D*D + M*M + MPrime*M' + F*F, with D, M, M', F the corrected arguments.
// The argument is summed as written, skipping zero multiples; it is not reduced.
struct LunarTerm {
    std::int8_t D, M, MPrime, F;  // integer multiples of the mean arguments
    long double Coefficient;      // rad; the sign belongs to the coefficient
    std::int8_t EPower;           // times E^EPower: 0, 1 or 2 (always |M|)
    bool InShortSeries;           // also evaluated when Full is false
    WrittenFirst Leading = WrittenFirst::D;
};

// Longitude series (sine terms), 50 rows, short: rows 1 to 13.
inline constexpr LunarTerm LongitudeTerms[] = {
//    D   M  M'   F  coefficient (rad)       E  short       no.  argument           degrees
    { 0,  0,  1,  0, 0.10975939333479L,     0, true  },  //  1  M'                 6.288750
    { 2,  0, -1,  0, 0.02223580882967L,     0, true  },  //  2  2D - M'            1.274018
    { 2,  0,  0,  0, 0.01148965954551L,     0, true  },  //  3  2D                 0.658309
    { 0,  0,  2,  0, 0.00372830253494L,     0, true  },  //  4  2M'                0.213616
    { 0,  1,  0,  0, -0.00323926127853L,    1, true  },  //  5  M                  -0.185596
    { 0,  0,  0,  2, -0.00199553965356L,    0, true  },  //  6  2F                 -0.114336
    { 2,  0, -2,  0, 0.00102613142713L,     0, true  },  //  7  2D - 2M'           0.058793
    { 2, -1, -1,  0, 0.00099853777165L,     1, true  },  //  8  2D - M - M'        0.057212
    { 2,  0,  1,  0, 0.00093060955716L,     0, true  },  //  9  2D + M'            0.053320
    { 2, -1,  0,  0, 0.00080065234106L,     1, true  },  // 10  2D - M             0.045874
    { 0, -1,  1,  0, 0.00071600387234L,     1, true  },  // 11  M' - M             0.041024
    { 1,  0,  0,  0, -0.00060594340971L,    0, true  },  // 12  D                  -0.034718
    { 0,  1,  1,  0, -0.00053171455662L,    1, true  },  // 13  M + M'             -0.030465
    { 2,  0,  0, -2, 0.00026748916116L,     0, false },  // 14  2D - 2F            0.015326
    { 0,  0,  1,  2, -0.00021865484869L,    0, false },  // 15  M' + 2F            -0.012528
    { 0,  0, -1,  2, -0.00019163715187L,    0, false },  // 16  2F - M'            -0.010980
    { 4,  0, -1,  0, 0.00018629644436L,     0, false },  // 17  4D - M'            0.010674
    { 0,  0,  3,  0, 0.00017512633715L,     0, false },  // 18  3M'                0.010034
    { 4,  0, -2,  0, 0.00014919074446L,     0, false },  // 19  4D - 2M'           0.008548
    { 2,  1, -1,  0, -0.00013805554383L,    1, false },  // 20  2D + M - M'        -0.007910
    { 2,  1,  0,  0, -0.00011838568316L,    1, false },  // 21  2D + M             -0.006783
    {-1,  0,  1,  0, 0.00009009389599L,     0, false },  // 22  M' - D             0.005162
    { 1,  1,  0,  0, 0.0000872664626L,      1, false },  // 23  D + M              0.005000
    { 2, -1,  1,  0, 0.00007066838141L,     1, false },  // 24  2D - M + M'        0.004049
    { 2,  0,  2,  0, 0.00006974335691L,     0, false },  // 25  2D + 2M'           0.003996
    { 4,  0,  0,  0, 0.00006740461571L,     0, false },  // 26  4D                 0.003862
    { 2,  0, -3,  0, 0.00006396631709L,     0, false },  // 27  2D - 3M'           0.003665
    { 0, -1,  2,  0, 0.00004703662334L,     1, false },  // 28  2M' - M            0.002695
    {-2,  0,  1, -2, 0.00004541346714L,     0, false },  // 29  M' - 2D - 2F       0.002602
    { 2, -1, -2,  0, 0.00004181808888L,     1, false },  // 30  2D - M - 2M'       0.002396
    { 1,  0,  1,  0, -0.00004099778413L,    0, false },  // 31  D + M'             -0.002349
    { 2, -2,  0,  0, 0.00003925245488L,     2, false },  // 32  2D - 2M            0.002249
    { 0,  1,  2,  0, -0.0000370882466L,     1, false },  // 33  M + 2M'            -0.002125
    { 0,  2,  0,  0, -0.00003628539515L,    2, false },  // 34  2M                 -0.002079
    { 2, -2, -1,  0, 0.0000359363293L,      2, false },  // 35  2D - 2M - M'       0.002059
    { 2,  0,  1, -2, -0.00003094468764L,    0, false },  // 36  2D + M' - 2F       -0.001773
    { 2,  0,  0,  2, -0.00002783800157L,    0, false },  // 37  2D + 2F            -0.001595
    { 4, -1, -1,  0, 0.00002129301687L,     1, false },  // 38  4D - M - M'        0.001220
    { 0,  0,  2,  2, -0.0000193731547L,     0, false },  // 39  2M' + 2F           -0.001110
    {-3,  0,  1,  0, 0.00001556833693L,     0, false },  // 40  M' - 3D            0.000892
    { 2,  1,  1,  0, -0.00001415462023L,    1, false },  // 41  2D + M + M'        -0.000811
    { 4, -1, -2,  0, 0.00001328195561L,     1, false },  // 42  4D - M - 2M'       0.000761
    { 0, -2,  1,  0, 0.00001251401074L,     2, false },  // 43  M' - 2M            0.000717
    {-2, -2,  1,  0, 0.00001228711793L,     2, false, WrittenFirst::MPrime },  // 44  M' - 2D - 2M       0.000704
    { 2,  1, -2,  0, 0.00001209513172L,     1, false },  // 45  2D + M - 2M'       0.000693
    { 2, -1,  0, -2, 0.00001043706893L,     1, false },  // 46  2D - M - 2F        0.000598
    { 4,  0,  1,  0, 0.00000959931089L,     0, false },  // 47  4D + M'            0.000550
    { 0,  0,  4,  0, 0.00000938987138L,     0, false },  // 48  4M'                0.000538
    { 4, -1,  0,  0, 0.0000090931654L,      1, false },  // 49  4D - M             0.000521
    {-1,  0,  2,  0, 0.00000848230016L,     0, false },  // 50  2M' - D            0.000486
};

// Latitude series (sine terms), 45 rows, short: rows 1 to 8.
inline constexpr LunarTerm LatitudeTerms[] = {
//    D   M  M'   F  coefficient (rad)       E  short       no.  argument           degrees
    { 0,  0,  0,  1, 0.08950378271456L,     0, true  },  //  1  F                  5.128189
    { 0,  0,  1,  1, 0.00489749860085L,     0, true  },  //  2  M' + F             0.280606
    { 0,  0,  1, -1, 0.00484665715974L,     0, true  },  //  3  M' - F             0.277693
    { 2,  0,  0, -1, 0.00302357348957L,     0, true  },  //  4  2D - F             0.173238
    { 2,  0, -1,  1, 0.00096713929841L,     0, true  },  //  5  2D - M' + F        0.055413
    { 2,  0, -1, -1, 0.00080759875148L,     0, true  },  //  6  2D - M' - F        0.046272
    { 2,  0,  0,  1, 0.00056850609725L,     0, true  },  //  7  2D + F             0.032573
    { 0,  0,  2,  1, 0.00030016172476L,     0, true  },  //  8  2M' + F            0.017198
    { 2,  0,  1, -1, 0.00016173966178L,     0, false },  //  9  2D + M' - F        0.009267
    { 0,  0,  2, -1, 0.0001539903999L,      0, false },  // 10  2M' - F            0.008823
    { 2, -1,  0, -1, 0.00014393730341L,     1, false },  // 11  2D - M - F         0.008247
    { 2,  0, -2, -1, 0.00007545058356L,     0, false },  // 12  2D - 2M' - F       0.004323
    { 2,  0,  1,  1, 0.00007330382858L,     0, false },  // 13  2D + M' + F        0.004200
    {-2, -1,  0,  1, 0.00005885250238L,     1, false, WrittenFirst::F },  // 14  F - 2D - M         0.003372
    { 2, -1, -1,  1, 0.00004319689899L,     1, false },  // 15  2D - M - M' + F    0.002475
    { 2, -1,  0,  1, 0.00003878121598L,     1, false },  // 16  2D - M + F         0.002222
    { 2, -1, -1, -1, 0.0000361632221L,      1, false },  // 17  2D - M - M' - F    0.002072
    { 0, -1,  1,  1, 0.00003275983006L,     1, false },  // 18  M' - M + F         0.001877
    { 4,  0, -1, -1, 0.00003190461873L,     0, false },  // 19  4D - M' - F        0.001828
    { 0,  1,  0,  1, -0.00003146828641L,    1, false },  // 20  M + F              -0.001803
    { 0,  0,  0,  3, -0.00003054326191L,    0, false },  // 21  3F                 -0.001750
    { 0, -1,  1, -1, 0.00002740166926L,     1, false },  // 22  M' - M - F         0.001570
    { 1,  0,  0,  1, -0.00002595304598L,    0, false },  // 23  D + F              -0.001487
    { 0,  1,  1,  1, -0.00002584832622L,    1, false },  // 24  M + M' + F         -0.001481
    { 0, -1, -1,  1, 0.0000247313155L,      1, false, WrittenFirst::F },  // 25  F - M - M'         0.001417
    { 0, -1,  0,  1, 0.0000235619449L,      1, false },  // 26  F - M              0.001350
    {-1,  0,  0,  1, 0.00002321287905L,     0, false },  // 27  F - D              0.001330
    { 0,  0,  3,  1, 0.00001930334153L,     0, false },  // 28  3M' + F            0.001106
    { 4,  0,  0, -1, 0.00001780235837L,     0, false },  // 29  4D - F             0.001020
    { 4,  0, -1,  1, 0.00001453859267L,     0, false },  // 30  4D - M' + F        0.000833
    { 0,  0,  1, -3, 0.00001363102146L,     0, false },  // 31  M' - 3F            0.000781
    { 4,  0, -2,  1, 0.00001169370599L,     0, false },  // 32  4D - 2M' + F       0.000670
    { 2,  0,  0, -3, 0.00001057669527L,     0, false },  // 33  2D - 3F            0.000606
    { 2,  0,  2, -1, 0.00001041961563L,     0, false },  // 34  2D + 2M' - F       0.000597
    { 2, -1,  1, -1, 0.00000858701992L,     1, false },  // 35  2D - M + M' - F    0.000492
    {-2,  0,  2, -1, 0.00000785398163L,     0, false },  // 36  2M' - 2D - F       0.000450
    { 0,  0,  3, -1, 0.00000766199542L,     0, false },  // 37  3M' - F            0.000439
    { 2,  0,  2,  1, 0.00000738274274L,     0, false },  // 38  2D + 2M' + F       0.000423
    { 2,  0, -3, -1, 0.00000736528944L,     0, false },  // 39  2D - 3M' - F       0.000422
    { 2,  1, -1,  1, -0.00000640535835L,    1, false },  // 40  2D + M - M' + F    -0.000367
    { 2,  1,  0,  1, -0.00000616101226L,    1, false },  // 41  2D + M + F         -0.000353
    { 4,  0,  0,  1, 0.00000577703982L,     0, false },  // 42  4D + F             0.000331
    { 2, -1,  1,  1, 0.00000553269373L,     1, false },  // 43  2D - M + M' + F    0.000317
    { 2, -2,  0, -1, 0.00000534070751L,     2, false },  // 44  2D - 2M - F        0.000306
    { 0,  0,  1,  3, -0.00000493928178L,    0, false },  // 45  M' + 3F            -0.000283
};

// Horizontal parallax series: the constant (row 1, all multiples zero, so
// that it enters as Coefficient * cos 0 = Coefficient) and cosine terms;
// 31 rows, short: rows 1 to 5. Rows 8 and 21 have the same argument
// 2D - M - M' and are both evaluated.
inline constexpr LunarTerm ParallaxTerms[] = {
//    D   M  M'   F  coefficient (rad)       E  short       no.  argument           degrees
    { 0,  0,  0,  0, 0.01659326407773L,     0, true  },  //  1  (constant)         0.950724
    { 0,  0,  1,  0, 0.0009043947118L,      0, true  },  //  2  M'                 0.051818
    { 2,  0, -1,  0, 0.00016634733101L,     0, true  },  //  3  2D - M'            0.009531
    { 2,  0,  0,  0, 0.00013688617323L,     0, true  },  //  4  2D                 0.007843
    { 0,  0,  2,  0, 0.00004928809808L,     0, true  },  //  5  2M'                0.002824
    { 2,  0,  1,  0, 0.00001495747169L,     0, false },  //  6  2D + M'            0.000857
    { 2, -1,  0,  0, 0.00000930260491L,     1, false },  //  7  2D - M             0.000533
    { 2, -1, -1,  0, 0.0000069987703L,      1, false },  //  8  2D - M - M'        0.000401
    { 0, -1,  1,  0, 0.00000558505361L,     1, false },  //  9  M' - M             0.000320
    { 1,  0,  0,  0, -0.00000472984227L,    0, false },  // 10  D                  -0.000271
    { 0,  1,  1,  0, -0.00000460766923L,    1, false },  // 11  M + M'             -0.000264
    { 0,  0, -1,  2, -0.00000345575192L,    0, false },  // 12  2F - M'            -0.000198
    { 0,  0,  3,  0, 0.00000301941961L,     0, false },  // 13  3M'                0.000173
    { 4,  0, -1,  0, 0.00000291469985L,     0, false },  // 14  4D - M'            0.000167
    { 0,  1,  0,  0, -0.00000193731547L,    1, false },  // 15  M                  -0.000111
    { 4,  0, -2,  0, 0.00000179768913L,     0, false },  // 16  4D - 2M'           0.000103
    {-2,  0,  2,  0, -0.00000146607657L,    0, false },  // 17  2M' - 2D           -0.000084
    { 2,  1,  0,  0, -0.00000144862328L,    1, false },  // 18  2D + M             -0.000083
    { 2,  0,  2,  0, 0.00000137881011L,     0, false },  // 19  2D + 2M'           0.000079
    { 4,  0,  0,  0, 0.00000125663706L,     0, false },  // 20  4D                 0.000072
    { 2, -1, -1,  0, 0.00000111701072L,     1, false },  // 21  2D - M - M'        0.000064
    { 2,  1, -1,  0, -0.00000109955743L,    1, false },  // 22  2D + M - M'        -0.000063
    { 1,  1,  0,  0, 7.1558499e-7L,         1, false },  // 23  D + M              0.000041
    { 0, -1,  2,  0, 6.1086524e-7L,         1, false },  // 24  2M' - M            0.000035
    {-2,  0,  3,  0, -5.7595865e-7L,        0, false },  // 25  3M' - 2D           -0.000033
    { 1,  0,  1,  0, -5.2359878e-7L,        0, false },  // 26  D + M'             -0.000030
    {-2,  0,  0,  2, -5.0614548e-7L,        0, false },  // 27  2F - 2D            -0.000029
    { 0,  1,  2,  0, -5.0614548e-7L,        1, false },  // 28  M + 2M'            -0.000029
    { 2, -2,  0,  0, 4.5378561e-7L,         2, false },  // 29  2D - 2M            0.000026
    {-2,  0,  1,  2, -4.0142573e-7L,        0, false },  // 30  M' - 2D + 2F       -0.000023
    { 4, -1, -1,  0, 3.3161256e-7L,         1, false },  // 31  4D - M - M'        0.000019
};

}  // namespace ephemeris
