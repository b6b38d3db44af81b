/*
 * Fills the shared mutable record from the compile-time StartValues; until InitAstroConstants
 * runs, its members are all zero.
 */
#include "astro/AstroConstants.h"

namespace astro {

AstroConstantsRecord AstroConstants{};

// TSquared and TCubed are not stored here, so a repeated call resets Obliquity but keeps their
// last values.
void InitAstroConstants()
{
    AstroConstants.Obliquity = StartValues.Obliquity;  // until the first ComputeSun
    AstroConstants.TwoPi = StartValues.TwoPi;
    AstroConstants.HalfPi = StartValues.HalfPi;
    AstroConstants.RadiansPerDegree = StartValues.RadiansPerDegree;
    AstroConstants.AstronomicalUnit = StartValues.AstronomicalUnit;
    AstroConstants.EarthRadius = StartValues.EarthRadius;
    // Both in kilometres: 6378.165 / 149598000.
    AstroConstants.EarthRadiusInAU = AstroConstants.EarthRadius / (AstroConstants.AstronomicalUnit / 1000.0L);
    // CenturiesSince1900 reads StartValues directly, so changing only this copy leaves its result
    // unchanged.
    AstroConstants.DaysPerCentury = StartValues.DaysPerCentury;
    AstroConstants.JulianDay1900 = StartValues.JulianDay1900;
}

}  // namespace astro
