#include "astro/AstroConstants.h"

namespace astro {

AstroConstantsRecord AstroConstants{};

void InitAstroConstants()
{
    AstroConstants.Obliquity = 0.409092804L;  // 23.4392911 deg, until the first ComputeSun
    AstroConstants.TwoPi = TwoPiValue;
    AstroConstants.HalfPi = HalfPiValue;
    AstroConstants.RadiansPerDegree = RadiansPerDegreeValue;
    AstroConstants.AstronomicalUnit = 1.49598e11L;
    AstroConstants.EarthRadius = 6378.165L;
    // Both in kilometres: 6378.165 / 149598000.
    AstroConstants.EarthRadiusInAU = AstroConstants.EarthRadius / (AstroConstants.AstronomicalUnit / 1000.0L);
    AstroConstants.DaysPerCentury = 36525.0L;
    AstroConstants.JulianDay1900 = 2415020.0L;
}

}  // namespace astro
