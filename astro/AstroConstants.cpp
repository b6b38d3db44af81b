/*
 * Holds the shared record of constants, all zero until InitAstroConstants runs, so that call must
 * precede every read.
 */
#include "astro/AstroConstants.h"

namespace astro {

AstroConstantsRecord AstroConstants{};

// A repeated call resets Obliquity to its start value but leaves TSquared and TCubed, not set
// here, unchanged.
void InitAstroConstants()
{
    AstroConstants.Obliquity = StartObliquity;  // until the first ComputeSun
    AstroConstants.TwoPi = TwoPiValue;
    AstroConstants.HalfPi = HalfPiValue;
    AstroConstants.RadiansPerDegree = RadiansPerDegreeValue;
    AstroConstants.AstronomicalUnit = AstronomicalUnitValue;
    AstroConstants.EarthRadius = EarthRadiusValue;
    // Both in kilometres: 6378.165 / 149598000.
    AstroConstants.EarthRadiusInAU = AstroConstants.EarthRadius / (AstroConstants.AstronomicalUnit / 1000.0L);
    AstroConstants.DaysPerCentury = DaysPerCenturyValue;
    AstroConstants.JulianDay1900 = JulianDay1900Value;
}

}  // namespace astro
