/*
 * Supplies the mean orbital elements as cubic polynomials in time. One row array per element is
 * gathered at compile time into a constant table, which start-up copies into the writable record
 * that ComputePlanets reads. Start-up also zeroes those ephemeris entries that stay outside the
 * computation. The evaluator is a pure function of the polynomial and the powers of T handed to
 * it, so it serves either record alike.
 */
#include "planets/PlanetaryElements.h"

namespace planets {

using namespace ephemeris;

// Zero until InitPlanetaryElements has run. Polynomials evaluated before that give zero for each
// element, and the zero semi-major axis puts a planet at the Sun.
PlanetaryElementsRecord PlanetaryElements{};

namespace {

// Element rows by BodyIndex; slot 0, Earth (3) and Pluto (9) are zero.
//                                        c0                 c1                  c2                c3
constexpr ElementPolynomial MeanLongitudeRows[ElementRowCount] = {
    {},
    /* 1 Mercury */ { 3.1098115697L,   2608.814681476L,   5.255186e-6L,     0.0L },
    /* 2 Venus   */ { 5.982413642L,    1021.352923527L,   5.405284e-6L,     0.0L },
    /* 3 Earth   */ {},
    /* 4 Mars    */ { 5.126683614L,    334.08561103948L,  5.42274e-6L,      0.0L },
    /* 5 Jupiter */ { 4.154743317L,    52.99346674L,      5.841617e-6L,     -2.87979e-8L },
    /* 6 Saturn  */ { 4.652426047L,    21.354275905L,     5.6635934e-6L,    -1.012291e-7L },
    /* 7 Uranus  */ { 4.2620498767L,   7.5025342119L,     5.515240436e-6L,  -1.0472e-8L },
    /* 8 Neptune */ { 1.474070075L,    3.8377331782L,     5.59378e-6L,      -1.0472e-8L },
    /* 9 Pluto   */ {},
};

// Pure numbers, used without reduction. Jupiter at T = 1: 0.04833475 + 0.00016418 - 0.0000004676 -
// 0.0000000017 = 0.0484984607. Values must stay below 1, since TrueAnomaly divides by 1 - e.
constexpr ElementPolynomial OrbitEccentricityRows[ElementRowCount] = {
    {},
    /* 1 Mercury */ { 0.20561421L,  2.046e-5L,    -3e-8L,     0.0L },
    /* 2 Venus   */ { 0.00682069L,  -4.774e-5L,   9.1e-8L,    0.0L },
    /* 3 Earth   */ {},
    /* 4 Mars    */ { 0.0933129L,   9.2064e-5L,   -7.7e-8L,   0.0L },
    /* 5 Jupiter */ { 0.04833475L,  0.00016418L,  -4.676e-7L, -1.7e-9L },
    /* 6 Saturn  */ { 0.05589232L,  -0.0003455L,  -7.28e-7L,  7.4e-10L },
    /* 7 Uranus  */ { 0.0463444L,   -2.658e-5L,   7.7e-8L,    0.0L },
    /* 8 Neptune */ { 0.00899704L,  6.33e-6L,     -2e-9L,     0.0L },
    /* 9 Pluto   */ {},
};

// Small angles that MeanElements does not reduce to one turn; Mercury's c0 of 0.122223331 rad is
// about 7.003 degrees.
constexpr ElementPolynomial OrbitInclinationRows[ElementRowCount] = {
    {},
    /* 1 Mercury */ { 0.122223331L,    3.247708e-5L,       -3.193952e-7L,  0.0L },
    /* 2 Venus   */ { 0.05923003455L,  1.755452e-5L,       -1.74533e-8L,   0.0L },
    /* 3 Earth   */ {},
    /* 4 Mars    */ { 0.03229440311L,  -1.1780972e-5L,     2.199115e-7L,   0.0L },
    /* 5 Jupiter */ { 0.02284175224L,  -9.941569952e-5L,   6.806784e-8L,   0.0L },
    /* 6 Saturn  */ { 0.04350266322L,  -6.839770806e-5L,   -2.703515e-7L,  6.981317e-10L },
    /* 7 Uranus  */ { 0.01348204015L,  1.091354e-5L,       6.89405e-7L,    0.0L },
    /* 8 Neptune */ { 0.03105363109L,  -0.0001665672425L,  -1.588249e-7L,  0.0L },
    /* 9 Pluto   */ {},
};

// Measured from the node, not from the equinox: the mean anomaly is L - Omega - omega. Mercury at
// T = 0: 3.1098115697 - 0.8228519518 - 0.5018476622 = 1.7851119557 rad. A longitude of perihelion
// entered here would take the node off twice.
constexpr ElementPolynomial PerihelionArgumentRows[ElementRowCount] = {
    {},
    /* 1 Mercury */ { 0.5018476622L,  0.006462615626L,  2.108357e-6L,    0.0L },
    /* 2 Venus   */ { 0.9491831067L,  0.00886952066L,   -2.41972e-5L,    0.0L },
    /* 3 Earth   */ {},
    /* 4 Mars    */ { 4.981724019L,   0.01867095114L,   2.291617e-6L,    7.22566e-8L },
    /* 5 Jupiter */ { 4.769593159L,   0.01046205681L,   1.22879906e-5L,  8.8662726e-8L },
    /* 6 Saturn  */ { 5.904584995L,   0.01894067433L,   1.7078745e-5L,   1.7313666e-7L },
    /* 7 Uranus  */ { 1.7116719911L,  0.0172048449L,    -1.8753563e-5L,  -1.06465e-8L },
    /* 8 Neptune */ { 4.817911151L,   0.005683479704L,  2.460041e-6L,    7.178539e-8L },
    /* 9 Pluto   */ {},
};

constexpr ElementPolynomial NodeLongitudeRows[ElementRowCount] = {
    {},
    /* 1 Mercury */ { 0.8228519518L,  0.02068578716L,   3.035127e-6L,     0.0L },
    /* 2 Venus   */ { 1.322604346L,   0.01570534527L,   7.155849e-6L,     0.0L },
    /* 3 Earth   */ {},
    /* 4 Mars    */ { 0.8514836942L,  0.01345634367L,   -2.44356e-8L,     -9.3026e-8L },
    /* 5 Jupiter */ { 1.735614994L,   0.01763707569L,   6.1473987e-6L,    -1.4852752e-7L },
    /* 6 Saturn  */ { 1.968564089L,   0.01524012951L,   -2.65604206e-6L,  -9.267698e-8L },
    /* 7 Uranus  */ { 1.282417512L,   0.008703394984L,  2.28934838e-5L,   0.0L },
    /* 8 Neptune */ { 2.2808205095L,  0.01918003402L,   4.361054e-6L,     -8.234463e-8L },
    /* 9 Pluto   */ {},
};

// AU
constexpr long double SemiMajorAxisRows[ElementRowCount] = {
    0.0L,
    /* 1 Mercury */ 0.3870986L,
    /* 2 Venus   */ 0.7233316L,
    /* 3 Earth   */ 0.0L,
    /* 4 Mars    */ 1.5236883L,
    /* 5 Jupiter */ 5.202561L,
    /* 6 Saturn  */ 9.554747L,
    /* 7 Uranus  */ 19.21814L,
    /* 8 Neptune */ 30.10957L,
    /* 9 Pluto   */ 0.0L,
};

// The loop starts at Mercury, so slot 0 keeps the zeros of the value-initialised record. A new
// member of the record needs a line here and in StoreElementRows, or it stays zero.
constexpr PlanetaryElementsRecord MakeElementTable()
{
    PlanetaryElementsRecord table{};
    for (int k = Mercury; k <= Pluto; ++k) {
        table.MeanLongitude[k] = MeanLongitudeRows[k];
        table.SemiMajorAxis[k] = SemiMajorAxisRows[k];
        table.OrbitEccentricity[k] = OrbitEccentricityRows[k];
        table.OrbitInclination[k] = OrbitInclinationRows[k];
        table.PerihelionArgument[k] = PerihelionArgumentRows[k];
        table.NodeLongitude[k] = NodeLongitudeRows[k];
    }
    return table;
}

}  // namespace

// A constexpr object at namespace scope has internal linkage by default; the extern declaration in
// the header, seen first, makes this one visible to other translation units. Being a constant, it
// is ready before any start-up code runs.
constexpr PlanetaryElementsRecord PlanetaryElementTable = MakeElementTable();

namespace {

void StoreElementRows()
{
    for (int k = Mercury; k <= Pluto; ++k) {
        PlanetaryElements.MeanLongitude[k] = PlanetaryElementTable.MeanLongitude[k];
        PlanetaryElements.SemiMajorAxis[k] = PlanetaryElementTable.SemiMajorAxis[k];
        PlanetaryElements.OrbitEccentricity[k] = PlanetaryElementTable.OrbitEccentricity[k];
        PlanetaryElements.OrbitInclination[k] = PlanetaryElementTable.OrbitInclination[k];
        PlanetaryElements.PerihelionArgument[k] = PlanetaryElementTable.PerihelionArgument[k];
        PlanetaryElements.NodeLongitude[k] = PlanetaryElementTable.NodeLongitude[k];
    }
}

// The entries that no computation writes start at zero, and Pluto's stay so.
void ClearUnwrittenEntries()
{
    // ComputedPlanets leaves Pluto out, so ComputePlanets does not overwrite these zeros.
    HelioLongitude[Pluto] = 0.0L;
    HelioLatitude[Pluto] = 0.0L;
    HelioDistance[Pluto] = 0.0L;
    GeoLongitude[Pluto] = 0.0L;
    GeoLatitude[Pluto] = 0.0L;
    GeoDistance[Pluto] = 0.0L;

    HelioLongitude[Moon] = 0.0L;
    HelioLatitude[Moon] = 0.0L;
    HelioDistance[Moon] = 0.0L;

    HelioLongitude[Sun] = 0.0L;
    HelioLatitude[Sun] = 0.0L;
    HelioDistance[Sun] = 0.0L;

    GeoLongitude[Earth] = 0.0L;
    GeoLatitude[Earth] = 0.0L;
    GeoDistance[Earth] = 0.0L;

    // These names are the ephemeris tables indexed by body, not the polynomial members of the same
    // names in PlanetaryElements.
    PerihelionArgument[Moon] = 0.0L;
    NodeLongitude[Moon] = 0.0L;
}

}  // namespace

// The two steps write separate storage, so their order is free, but both must be done before the
// first ComputePlanets. A repeated call just restores the same values.
void InitPlanetaryElements()
{
    StoreElementRows();
    ClearUnwrittenEntries();
}

// T2 and T3 must belong to the same T, which is not checked here. The sum is not reduced:
// Mercury's mean longitude at T = 1 comes to about 2611.92 rad, some 415.7 turns, and MeanElements
// brings the angles into one turn. The grouping fixes the rounding, so rewriting it in nested form
// can change the last bits.
long double EvaluateElement(const ElementPolynomial& element, long double T, long double T2, long double T3)
{
    return ((element.c0 + element.c1 * T) + element.c2 * T2) + element.c3 * T3;
}

}  // namespace planets
