#include "EphemerisTables.h"

#include "AstroConstants.h"

namespace ephemeris {

EphemerisTablesRecord EphemerisTables{};

SunPlace SunPlaceInTables()
{
    const auto& K = astro::AstroConstants;
    SunPlace p{};
    p.Solar = { K.TSquared, K.TCubed, MeanLongitude[Sun], MeanAnomaly[Sun], K.Obliquity };
    p.GeoLongitude = GeoLongitude[Sun];
    p.GeoDistance = GeoDistance[Sun];
    p.OrbitEccentricity = OrbitEccentricity[Sun];
    p.EarthHelioLongitude = HelioLongitude[Earth];
    return p;
}

}  // namespace ephemeris
