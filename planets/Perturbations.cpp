/*
 * Works out the planets' perturbations in two stages, both chosen per body from one dispatch
 * table. The first takes T, the shared outer-planet arguments and the unperturbed anomalies and
 * eccentricities, and returns corrections to the mean elements; the second takes that result and
 * returns heliocentric corrections. Mercury, Venus and Mars get the latter from cosine tables
 * here. For Saturn, Uranus and Neptune the first stage already carries them, so it has to run
 * first and its result be passed on for the same body. The shorter overloads fill in omitted
 * arguments, taking anomalies and eccentricities from the ephemeris tables as they stand at the
 * call.
 */
#include "planets/Perturbations.h"

#include <cmath>
#include <cstdint>

#include "astro/Angles.h"

namespace planets {

using namespace ephemeris;

namespace {

// One term amplitude * cos((m1 * M[b1] + m2 * M[b2]) + phase) of the inner
// planets' heliocentric corrections, M the unperturbed mean anomalies of
// EphemerisTables (M[Sun] stands for the Earth's). The argument is not reduced.
struct CosineTerm {
    BodyIndex FirstBody;
    // A signed whole number, so a full turn added to a mean anomaly leaves the cosine unchanged.
    // Differences of anomalies are written with a negative second multiple.
    std::int8_t FirstMultiple;
    // Has to be a valid index even when its multiple is 0, because the sum still reads that
    // anomaly; a NaN there would spoil the term despite the zero.
    BodyIndex SecondBody;  // with SecondMultiple 0 where the argument has one mean anomaly
    std::int8_t SecondMultiple;
    long double Amplitude;  // rad for longitude, AU for distance
    long double Phase;      // rad
};

// Mercury, longitude (rad)
constexpr CosineTerm MercuryLongitudeTerms[] = {
    { Venus,   5, Mercury, -2, 3.560472e-5L,  0.2132792L },
    { Venus,   2, Mercury, -1, 1.797689e-5L,  -2.804604L },
    { Jupiter, 2, Mercury, -1, 1.58825e-5L,   -0.6458242L },
    { Venus,   5, Mercury, -3, 1.361357e-5L,  0.176924L },
};

// Mercury, distance (AU)
constexpr CosineTerm MercuryDistanceTerms[] = {
    { Jupiter, 2, Mercury, -1, 7.525e-6L,  0.9252514L },
    { Venus,   5, Mercury, -3, 6.802e-6L,  -4.536425L },
    { Venus,   2, Mercury, -2, 5.457e-6L,  -1.242456L },
    { Venus,   5, Mercury, -1, 3.569e-6L,  -1.356993L },
};

// Venus, longitude (rad)
constexpr CosineTerm VenusLongitudeTerms[] = {
    { Sun,     2, Venus, -2, 5.462881e-5L,  -2.587014L },
    { Sun,     3, Venus, -3, 3.455752e-5L,  0.0447677L },
    { Sun,     1, Venus, -1, 2.373648e-5L,  -2.078809L },
    { Sun,     3, Venus, -2, 1.675516e-5L,  -2.372112L },
    { Jupiter, 1, Venus, -1, 1.43117e-5L,   -3.631803L },
};

// Venus, distance (AU)
constexpr CosineTerm VenusDistanceTerms[] = {
    { Sun,     2, Venus, -2, 2.2501e-5L,  -1.015921L },
    { Sun,     3, Venus, -3, 1.9045e-5L,  1.615773L },
    { Jupiter, 1, Venus, -1, 6.887e-6L,   -2.061059L },
    { Sun,     1, Venus, -1, 5.172e-6L,   -0.5080653L },
    { Sun,     5, Venus, -4, 3.62e-6L,    -1.818773L },
    { Sun,     4, Venus, -4, 3.283e-6L,   1.108511L },
    { Jupiter, 2, Venus, -2, 3.074e-6L,   -0.9628458L },
};

// Mars, longitude (rad)
constexpr CosineTerm MarsLongitudeTerms[] = {
    { Jupiter, 1, Mars,  -1, 0.0001230457L,  -0.8544783L },
    { Venus,   2, Mars,  -1, 1.059415e-5L,   -3.287328L },
    { Jupiter, 2, Mars,  -2, 7.766715e-5L,   -3.349234L },
    { Sun,     1, Mars,  -2, 6.771877e-5L,   0.3577052L },
    { Sun,     1, Mars,  -1, 4.153884e-5L,   0.6125582L },
    { Sun,     2, Mars,  -3, 3.560472e-5L,   2.768755L },
    { Mars,    3, Venus, -1, 3.089233e-5L,   -1.005345L },
    { Sun,     2, Mars,  -4, 2.373648e-5L,   2.68943L },
    { Jupiter, 1, Sun,    0, 1.815142e-5L,   0.3074921L },
};

// Mars, distance (AU)
constexpr CosineTerm MarsDistanceTerms[] = {
    { Jupiter, 1, Mars, -1, 5.3227e-5L,  0.7178644L },
    { Jupiter, 2, Mars, -2, 5.0989e-5L,  -1.779969L },
    { Jupiter, 2, Mars, -1, 3.8278e-5L,  -1.716168L },
    { Sun,     1, Mars, -1, 1.5996e-5L,  -0.9696177L },
    { Sun,     2, Mars, -3, 1.4764e-5L,  1.19768L },
    { Jupiter, 1, Mars, -2, 8.966e-6L,   -2.438871L },
    { Jupiter, 3, Mars, -2, 7.914e-6L,   -2.438871L },  // as-is: same phase as the row above, other multiple of M5
    { Jupiter, 2, Mars, -3, 7.004e-6L,   -1.795734L },
    { Sun,     1, Mars, -2, 6.62e-6L,    1.975748L },
    { Jupiter, 3, Mars, -3, 4.93e-6L,    -1.330691L },
    { Sun,     3, Mars, -5, 4.693e-6L,   3.32665L },
    { Sun,     2, Mars, -4, 4.571e-6L,   4.270856L },
    { Jupiter, 3, Mars, -1, 4.409e-6L,   -2.02158L },
};

// Sums a whole table, its length N being taken from the array type, so adding a row needs no other
// change. For the first Mercury longitude row with M[Venus] = 1 and M[Mercury] = 2 the argument is
// 5 - 4 + 0.2132792 = 1.2132792, and the term is 3.560472e-5 * 0.34995, about 1.246e-5 rad. M is
// indexed by BodyIndex and must reach every body the table names.
template <std::size_t N>
long double SumCosineTerms(const CosineTerm (&terms)[N], const long double* M)
{
    long double sum = 0.0L;
    for (const CosineTerm& term : terms) {
        const long double argument = (term.FirstMultiple * M[term.FirstBody] +
                                      term.SecondMultiple * M[term.SecondBody]) +
                                     term.Phase;
        sum += term.Amplitude * std::cos(argument);
    }
    return sum;
}

// ---- first stage -------------------------------------------------------

MeanElementCorrections NoMeanElementCorrections(long double, const OuterPlanetArguments&, const UnperturbedElements&)
{
    return {};
}

// One term in T alone; it moves the mean longitude and the mean anomaly alike.
MeanElementCorrections VenusMeanElementPerturbations(long double T, const OuterPlanetArguments&,
                                                    const UnperturbedElements&)
{
    MeanElementCorrections corrections{};
    // The phase moves 2.622706 rad per century, a cycle of about 240 years. At T = 0 the sine of
    // 4.140619 is about -0.84095, which gives -1.130e-5 rad.
    corrections.DeltaMeanLongitude = 1.343904e-5L * std::sin(4.140619L + 2.622706L * T);
    corrections.DeltaMeanAnomaly = corrections.DeltaMeanLongitude;
    return corrections;
}

// The long-period term 4 M0 + 3 M5 - 8 M4: its sine moves the mean
// longitude only, its cosine the mean anomaly only.
MeanElementCorrections MarsMeanElementPerturbations(long double, const OuterPlanetArguments&,
                                                    const UnperturbedElements& unperturbed)
{
    const long double* M = unperturbed.MeanAnomaly;
    // Integer multiples allow the reduction into one turn without changing sine or cosine. With
    // M[Sun] = 1, M[Jupiter] = 2 and M[Mars] = 1 the angle is 4 + (6 - 8) = 2 rad, so the
    // longitude moves by about 0.0001798 and the anomaly by about -0.0000678.
    const long double A = astro::NormalizeAngle(4.0L * M[Sun] + (3.0L * M[Jupiter] - 8.0L * M[Mars]));
    MeanElementCorrections corrections{};
    long double sinA, cosA;
    astro::SinCos(A, sinA, cosA);
    corrections.DeltaMeanLongitude = 0.0001977458L * sinA;
    corrections.DeltaMeanAnomaly = 0.0001628392L * cosA;
    return corrections;
}

// Fits Jupiter's function to the common signature of the dispatch table. T is dropped because the
// argument record already stands for the instant; the eccentricity passed is the unperturbed one.
MeanElementCorrections JupiterFirstStage(long double, const OuterPlanetArguments& outer,
                                         const UnperturbedElements& unperturbed)
{
    return JupiterMeanElementPerturbations(outer.JupiterSaturn, unperturbed.OrbitEccentricity[Jupiter]);
}

MeanElementCorrections SaturnFirstStage(long double, const OuterPlanetArguments& outer,
                                        const UnperturbedElements& unperturbed)
{
    return SaturnMeanElementPerturbations(outer.JupiterSaturn, unperturbed.OrbitEccentricity[Saturn]);
}

MeanElementCorrections UranusFirstStage(long double, const OuterPlanetArguments& outer,
                                        const UnperturbedElements& unperturbed)
{
    return UranusMeanElementPerturbations(outer.Uranus, unperturbed.OrbitEccentricity[Uranus]);
}

MeanElementCorrections NeptuneFirstStage(long double, const OuterPlanetArguments& outer,
                                         const UnperturbedElements& unperturbed)
{
    return NeptuneMeanElementPerturbations(outer.Neptune, unperturbed.OrbitEccentricity[Neptune]);
}

// ---- second stage ------------------------------------------------------

HeliocentricCorrections NoHeliocentricCorrections(const MeanElementCorrections&, const UnperturbedElements&)
{
    return {};
}

// Returns what the first stage stored and computes nothing, so an empty or another body's
// corrections object would be handed on just as readily.
HeliocentricCorrections HandOnCarriedCorrections(const MeanElementCorrections& corrections, const UnperturbedElements&)
{
    return corrections.CarriedHeliocentric;
}

HeliocentricCorrections MercuryHeliocentricPerturbations(const MeanElementCorrections&,
                                                         const UnperturbedElements& unperturbed)
{
    const long double* M = unperturbed.MeanAnomaly;
    // The middle member is zero because the tables here cover only longitude and distance.
    return { SumCosineTerms(MercuryLongitudeTerms, M), 0.0L, SumCosineTerms(MercuryDistanceTerms, M) };
}

HeliocentricCorrections VenusHeliocentricPerturbations(const MeanElementCorrections&,
                                                       const UnperturbedElements& unperturbed)
{
    const long double* M = unperturbed.MeanAnomaly;
    return { SumCosineTerms(VenusLongitudeTerms, M), 0.0L, SumCosineTerms(VenusDistanceTerms, M) };
}

HeliocentricCorrections MarsHeliocentricPerturbations(const MeanElementCorrections&,
                                                      const UnperturbedElements& unperturbed)
{
    const long double* M = unperturbed.MeanAnomaly;
    return { SumCosineTerms(MarsLongitudeTerms, M), 0.0L, SumCosineTerms(MarsDistanceTerms, M) };
}

// ---- dispatch by BodyIndex --------------------------------------------

struct PerturbationStages {
    // Neither pointer may be null, since both are called without a test; a body with nothing to do
    // therefore gets a function returning zeros. The rows have to stay in BodyIndex order, as the
    // index alone selects them.
    MeanElementCorrections (*MeanElements)(long double T, const OuterPlanetArguments& outer,
                                           const UnperturbedElements& unperturbed);
    HeliocentricCorrections (*Heliocentric)(const MeanElementCorrections& corrections,
                                            const UnperturbedElements& unperturbed);
};

// Sun, Earth, Pluto and Moon have no perturbations (ComputePlanets never asks for them).
constexpr PerturbationStages PerturbationDispatch[BodyCount] = {
    /*  0 Sun     */ { NoMeanElementCorrections, NoHeliocentricCorrections },
    /*  1 Mercury */ { NoMeanElementCorrections, MercuryHeliocentricPerturbations },
    /*  2 Venus   */ { VenusMeanElementPerturbations, VenusHeliocentricPerturbations },
    /*  3 Earth   */ { NoMeanElementCorrections, NoHeliocentricCorrections },
    /*  4 Mars    */ { MarsMeanElementPerturbations, MarsHeliocentricPerturbations },
    /*  5 Jupiter */ { JupiterFirstStage, NoHeliocentricCorrections },
    /*  6 Saturn  */ { SaturnFirstStage, HandOnCarriedCorrections },
    /*  7 Uranus  */ { UranusFirstStage, HandOnCarriedCorrections },
    /*  8 Neptune */ { NeptuneFirstStage, HandOnCarriedCorrections },
    /*  9 Pluto   */ { NoMeanElementCorrections, NoHeliocentricCorrections },
    /* 10 Moon    */ { NoMeanElementCorrections, NoHeliocentricCorrections },
};

}  // namespace

OuterPlanetArguments ComputeOuterPlanetArguments(long double T)
{
    OuterPlanetArguments outer{};
    outer.JupiterSaturn = JupiterSaturnArguments(T);
    // Needs the finished Jupiter and Saturn record, and the Neptune arguments below need those of
    // Uranus, so these three steps cannot change places.
    outer.Uranus = UranusArguments(T, outer.JupiterSaturn);
    outer.Neptune = NeptuneArguments(outer.Uranus);
    return outer;
}

// The index k goes straight into the table and must lie from 0 to BodyCount - 1. T and outer have
// to belong to the same instant: Venus uses T itself, while the outer planets use only the record.
MeanElementCorrections ComputeMeanElementPerturbations(BodyIndex k, long double T, const OuterPlanetArguments& outer,
                                                       const UnperturbedElements& unperturbed)
{
    return PerturbationDispatch[k].MeanElements(T, outer, unperturbed);
}

HeliocentricCorrections ComputeHeliocentricPerturbations(BodyIndex k, const MeanElementCorrections& corrections,
                                                         const UnperturbedElements& unperturbed)
{
    return PerturbationDispatch[k].Heliocentric(corrections, unperturbed);
}

// Takes a copy, so later changes to the tables do not reach it. It holds unperturbed values only
// if it is taken before any corrections are written into those tables.
UnperturbedElements UnperturbedElementsInTables()
{
    UnperturbedElements unperturbed{};
    for (int body = 0; body < BodyCount; ++body) {
        unperturbed.MeanAnomaly[body] = MeanAnomaly[body];
        unperturbed.OrbitEccentricity[body] = OrbitEccentricity[body];
    }
    return unperturbed;
}

MeanElementCorrections ComputeMeanElementPerturbations(BodyIndex k, long double T, const OuterPlanetArguments& outer)
{
    return ComputeMeanElementPerturbations(k, T, outer, UnperturbedElementsInTables());
}

// Builds the outer-planet arguments anew on each call, for the inner planets too; for several
// bodies at one T, compute them once and use a longer overload.
MeanElementCorrections ComputeMeanElementPerturbations(BodyIndex k, long double T)
{
    return ComputeMeanElementPerturbations(k, T, ComputeOuterPlanetArguments(T));
}

// Reads the tables again at this moment, so it matches the first stage only if they have not
// changed in between.
HeliocentricCorrections ComputeHeliocentricPerturbations(BodyIndex k, const MeanElementCorrections& corrections)
{
    return ComputeHeliocentricPerturbations(k, corrections, UnperturbedElementsInTables());
}

// The mean anomaly is mean longitude minus perihelion longitude, and the series gives the
// perihelion shift multiplied by e, hence the division. With 0.005, 0.0005 and e = 0.05 the result
// is 0.005 - 0.01 = -0.005 rad. The eccentricity must not be zero, and a small one magnifies the
// perihelion part.
long double MeanAnomalyCorrection(long double deltaMeanLongitude, long double perihelionTerm, long double e)
{
    return deltaMeanLongitude - perihelionTerm / e;
}

}  // namespace planets
