#include "ephemeris/Ephemeris.h"

#include "astro/Angles.h"
#include "astro/AstroConstants.h"
#include "astro/Coordinates.h"
#include "ephemeris/Moon.h"
#include "planets/Planets.h"
#include "ephemeris/Sun.h"

namespace ephemeris {

namespace {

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

// The planetary start-up also clears the table entries that no computation
// writes (the Sun's heliocentric and the Earth's and Pluto's geocentric
// entries stay zero for the whole run).
void InitEphemeris() { planets::InitPlanetaryElements(); }

void ComputeSunAndMoon(long double T, bool Full)
{
    ComputeSun(T);
    ComputeMoon(T, Full);
}

void ComputeMoonAlone(long double T, bool Full)
{
    ComputeSolarArguments(T);
    ComputeMoon(T, Full);
}

void ComputeAllBodies(long double T, bool Full)
{
    ComputeSun(T);
    ComputeMoon(T, Full);
    planets::ComputePlanets(T, Full);
    ComputeMoonHeliocentric();
}

namespace {

// One body's conversion, from the sine and cosine of the obliquity.
void ConvertBody(int body, long double sinEps, long double cosEps)
{
    astro::EclipticToEquatorial(GeoLongitude[body], GeoLatitude[body], sinEps, cosEps, RightAscension[body],
                                Declination[body]);
    RightAscension[body] = astro::NormalizeAngle(RightAscension[body]);
}

}  // namespace

void ConvertAllToEquatorial()
{
    // One obliquity for all bodies.
    long double sinEps, cosEps;
    astro::SinCos(astro::AstroConstants.Obliquity, sinEps, cosEps);
    for (int body = 0; body < BodyCount; ++body) ConvertBody(body, sinEps, cosEps);
}

void ConvertToEquatorial(BodyIndex body)
{
    long double sinEps, cosEps;
    astro::SinCos(astro::AstroConstants.Obliquity, sinEps, cosEps);
    ConvertBody(body, sinEps, cosEps);
}

}  // namespace ephemeris
