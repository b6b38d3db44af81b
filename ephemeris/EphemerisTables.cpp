/*
 * Holds the shared tables and gathers the Sun's scattered entries into one record, which is
 * meaningful only after a Sun computation.
 */
#include "ephemeris/EphemerisTables.h"

#include "astro/AstroConstants.h"

namespace ephemeris {

EphemerisTablesRecord EphemerisTables{};

SunRecord SunInTables()
{
    const auto& K = astro::AstroConstants;
    SunRecord p{};
    // Values go in by position, so their order must match the members of Solar.
    p.Solar = { K.TSquared, K.TCubed, MeanLongitude[Sun], MeanAnomaly[Sun], K.Obliquity };
    p.GeoLongitude = GeoLongitude[Sun];
    p.GeoDistance = GeoDistance[Sun];
    p.OrbitEccentricity = OrbitEccentricity[Sun];
    p.EarthHelioLongitude = HelioLongitude[Earth];
    return p;
}

}  // namespace ephemeris
