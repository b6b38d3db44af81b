/*
 * Tabulates, day by day, how far the two-body prediction strays from the ephemeris Moon.
 * WriteDailyComparison sets the orbit up once, then takes or evaluates the Moon for each row,
 * predicts the same instant and prints the differences in degrees. It also hands back the Moon
 * places it used, and PlaceFromRowsOrEvaluate searches them to spare a second evaluation.
 */
#include "monthly/DailyComparison.h"

#include <string>

#include "astro/Angles.h"
#include "astro/AstroConstants.h"
#include "ephemeris/Ephemeris.h"
#include "monthly/MonthlyFit.h"
#include "monthly/TextOutput.h"

namespace monthly {

namespace {

// as-is: day offsets 0 to 30, 31 rows whatever the month's length; the last
// rows of a shorter month belong to the next one.
constexpr std::uint8_t LastDayOffset = DailyRowCount - 1;

void WriteTableHeading(std::int16_t year, std::uint8_t month, io::TextSink& comparisonFile)
{
    comparisonFile.WriteLine("Errors " + std::string(astro::MonthNames[month]) + "  " + FormatInteger(year, 0));
    comparisonFile.WriteLine("Day               Error Rekta      Error Dekli       Total error (G.gggg) ");
    comparisonFile.WriteLine(std::string(78, '-'));
}

}  // namespace

long double SignedDifference(long double x, long double y)
{
    long double d = astro::NormalizeAngle(x - y);
    // The upper half turn is mapped to negative angles: x = 6.2, y = 0.1 gives 6.1, then about
    // -0.183; with the two exchanged the result is +0.183.
    if (d > astro::Pi) d = d - astro::AstroConstants.TwoPi;
    return d;
}

std::string DayRowText(int dayNumber, long double a, long double b, long double s)
{
    const std::string gap(8, ' ');
    return FormatInteger(dayNumber, 4) + std::string(11, ' ') + FormatReal(astro::RadToDeg(a), 10, 4) + gap +
           FormatReal(astro::RadToDeg(b), 10, 4) + gap + FormatReal(astro::RadToDeg(s), 10, 4);
}

void WriteDailyComparison(std::int16_t year, std::uint8_t month, const MoonPlace& atJD1,
                          const kepler::KeplerElementSet& elements, io::TextSink& comparisonFile, DailyPlaces& places)
{
    const astro::JulianDay JD1 = atJD1.Instant;
    const astro::JulianCenturies T1 = astro::CenturiesSince1900(JD1);
    WriteTableHeading(year, month, comparisonFile);
    kepler::OrbitState state{};
    // The drift rates and the mean motion stay fixed for the whole table; this suits all rows
    // because the monthly fit sets DecayRate to zero.
    kepler::SetUpOrbit(T1, elements, state);  // once, for 0h UT of the first
    for (std::uint8_t d = 0; d <= LastDayOffset; ++d) {
        const astro::JulianDay t = JD1 + d;
        const astro::JulianCenturies T = astro::CenturiesSince1900(t);
        // The row reads the Moon's right ascension and declination only.
        places[d] = d == 0 ? atJD1 : MoonPlaceAt(t);
        const long double alphaE = places[d].RightAscension;
        const long double deltaE = places[d].Declination;
        kepler::PredictedPosition position{};
        kepler::PredictPosition(T, elements, state, position);
        // The total error is the true arc on the sphere, so it is not the root of a² + b²: at
        // declination 28 degrees, 1 degree of right ascension is only about 0.88 degrees of arc.
        const long double s = astro::AngularDistance(alphaE, deltaE, position.RightAscension, position.Declination);
        // as-is: the plain difference of right ascensions, not reduced by cos(declination).
        const long double a = SignedDifference(alphaE, position.RightAscension);
        const long double b = SignedDifference(deltaE, position.Declination);
        comparisonFile.WriteLine(DayRowText(d + 1, a, b, s));
    }
    // Two blank lines part the months and complete the 36 lines: 3 of heading, 31 rows, 2 blank.
    comparisonFile.WriteLine();
    comparisonFile.WriteLine();
}

void WriteDailyComparison(std::int16_t year, std::uint8_t month, astro::JulianDay JD1,
                          const kepler::KeplerElementSet& elements, io::TextSink& comparisonFile)
{
    DailyPlaces places{};
    WriteDailyComparison(year, month, MoonPlaceAt(JD1), elements, comparisonFile, places);
}

MoonPlace PlaceFromRowsOrEvaluate(astro::JulianDay t, const DailyPlaces& places)
{
    for (const MoonPlace& place : places) {
        // Exact equality works because Julian days at 0h end in .5, which binary holds exactly,
        // and rows lie whole days apart. After a 28-day February, 1 March is found in row 28;
        // after a 31-day month the next first lies one day past the last row and is evaluated. The
        // rows must have been filled before, as a zeroed one would match t = 0.
        if (place.Instant == t) return place;
    }
    return MoonPlaceAt(t);
}

}  // namespace monthly
