#include "Ephemeris.h"

#include <initializer_list>

#include "Angles.h"
#include "Coordinates.h"
#include "Moon.h"
#include "Planets.h"
#include "Sun.h"

namespace ephemeris {

namespace {

// The entries that no computation writes start at zero; the heliocentric
// entries of the Sun and the geocentric entries of the Earth and Pluto stay so.
// The planetary start-up clears the same entries; this keeps them cleared
// while the two are brought together.
void ClearUnwrittenEntries()
{
    for (const int body : {Sun, Pluto, Moon}) {
        HelioLongitude[body] = 0.0L;
        HelioLatitude[body] = 0.0L;
        HelioDistance[body] = 0.0L;
    }
    for (const int body : {Earth, Pluto}) {
        GeoLongitude[body] = 0.0L;
        GeoLatitude[body] = 0.0L;
        GeoDistance[body] = 0.0L;
    }
    PerihelionArgument[Moon] = 0.0L;
    NodeLongitude[Moon] = 0.0L;
}

// The Moon seen from the Sun: the Earth's heliocentric vector plus the
// Moon's geocentric vector, both ecliptic of date in AU.
void ComputeMoonHeliocentric()
{
    long double x1, y1, z1;
    astro::SphericalToRectangular(HelioDistance[Earth], HelioLongitude[Earth], HelioLatitude[Earth], x1, y1, z1);
    long double x2, y2, z2;
    astro::SphericalToRectangular(GeoDistance[Moon], GeoLongitude[Moon], GeoLatitude[Moon], x2, y2, z2);
    astro::RectangularToSpherical(x2 + x1, y2 + y1, z2 + z1, HelioDistance[Moon], HelioLongitude[Moon],
                                  HelioLatitude[Moon]);
}

}  // namespace

void InitEphemeris()
{
    ClearUnwrittenEntries();
    planets::InitPlanetaryElements();
}

void ComputeSunAndMoon(long double T, bool Full)
{
    ComputeSun(T);
    ComputeMoon(T, Full);
}

void ComputeAllBodies(long double T, bool Full)
{
    ComputeSun(T);
    ComputeMoon(T, Full);
    planets::ComputePlanets(T, Full);
    ComputeMoonHeliocentric();
}

void ConvertAllToEquatorial()
{
    for (int body = 0; body < BodyCount; ++body) {
        astro::EclipticToEquatorial(GeoLongitude[body], GeoLatitude[body], RightAscension[body], Declination[body]);
        RightAscension[body] = astro::NormalizeAngle(RightAscension[body]);
    }
}

}  // namespace ephemeris
