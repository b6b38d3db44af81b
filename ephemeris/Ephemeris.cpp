#include "ephemeris/Ephemeris.h"

#include "astro/Angles.h"
#include "astro/AstroConstants.h"
#include "astro/Coordinates.h"
#include "ephemeris/Moon.h"
#include "planets/Planets.h"
#include "ephemeris/Sun.h"

namespace ephemeris {

SphericalPlace MoonHeliocentricPlace(const SphericalPlace& earthHeliocentric, const MoonRecord& moon)
{
    long double x1, y1, z1;
    astro::SphericalToRectangular(earthHeliocentric.Distance, earthHeliocentric.Longitude,
                                  earthHeliocentric.Latitude, x1, y1, z1);
    long double x2, y2, z2;
    astro::SphericalToRectangular(moon.GeoDistance, moon.GeoLongitude, moon.GeoLatitude, x2, y2, z2);
    SphericalPlace place{};
    astro::RectangularToSpherical(x2 + x1, y2 + y1, z2 + z1, place.Distance, place.Longitude, place.Latitude);
    return place;
}

AllBodiesRecord AllBodiesAt(long double T, bool Full)
{
    AllBodiesRecord bodies{};
    bodies.Sun = SunAt(T);
    bodies.Moon = MoonAt(T, Full, bodies.Sun.Solar);
    bodies.Planets = planets::PlanetsAt(T, Full, bodies.Sun);
    // The Earth's heliocentric latitude is zero in the solar theory.
    const SphericalPlace earth{bodies.Sun.EarthHelioLongitude, 0.0L, bodies.Sun.GeoDistance};
    bodies.MoonHeliocentric = MoonHeliocentricPlace(earth, bodies.Moon);
    return bodies;
}

namespace {

// The Moon's heliocentric entries from the Earth's heliocentric and the
// Moon's geocentric entries.
void ComputeMoonHeliocentric()
{
    const SphericalPlace earth{HelioLongitude[Earth], HelioLatitude[Earth], HelioDistance[Earth]};
    MoonRecord moon{};
    moon.GeoLongitude = GeoLongitude[Moon];
    moon.GeoLatitude = GeoLatitude[Moon];
    moon.GeoDistance = GeoDistance[Moon];
    const SphericalPlace place = MoonHeliocentricPlace(earth, moon);
    HelioLongitude[Moon] = place.Longitude;
    HelioLatitude[Moon] = place.Latitude;
    HelioDistance[Moon] = place.Distance;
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

EquatorialPlace EquatorialPlaceOf(long double longitude, long double latitude, long double sinEps,
                                  long double cosEps)
{
    EquatorialPlace place{};
    astro::EclipticToEquatorial(longitude, latitude, sinEps, cosEps, place.RightAscension, place.Declination);
    place.RightAscension = astro::NormalizeAngle(place.RightAscension);
    return place;
}

namespace {

// One body's conversion, from the sine and cosine of the obliquity.
void ConvertBody(int body, long double sinEps, long double cosEps)
{
    const EquatorialPlace place = EquatorialPlaceOf(GeoLongitude[body], GeoLatitude[body], sinEps, cosEps);
    RightAscension[body] = place.RightAscension;
    Declination[body] = place.Declination;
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
