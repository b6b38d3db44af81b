/*
 * Sums the truncated lunar theory through libnova as a vector on the J2000 ecliptic, then turns it
 * with ERFA matrices, either into TEME or onto the mean equator and ecliptic of date. Both routes
 * start from the same vector, and only the second ends in angles. UTC enters at a single point,
 * where it is converted to TT; the other functions take TT.
 */
#include "tracking/ElpMoon.h"

#include <erfa.h>
#include <erfam.h>
#include <libnova/lunar.h>

#include "tracking/TimeScales.h"

namespace tracking {

void ElpMoonEclipticJ2000(double ttJulianDay, double km[3])
{
    ln_rect_posn moon{};
    ln_get_lunar_geo_posn(ttJulianDay, &moon, ElpTruncationRad);  // LIBNOVA-STATIC-STATE: one precision only
    km[0] = moon.X;
    km[1] = moon.Y;
    km[2] = moon.Z;
}

void EclipticJ2000ToTeme(double ttJulianDay, double m[3][3])
{
    // ERFA takes the TT date in two parts; the MJD split keeps the digits.
    const double date1 = 2400000.5, date2 = ttJulianDay - 2400000.5;
    double toEquator[3][3];
    eraIr(toEquator);
    eraRx(-eraObl80(ERFA_DJ00, 0.0), toEquator);  // r_J2000 equator = R1(-eps0) r_ecliptic
    double precession[3][3];
    eraPmat76(date1, date2, precession);
    double toTeme[3][3];
    MeanOfDateToTeme(ttJulianDay, eraObl80(date1, date2), toTeme);
    double eclipticToMean[3][3];
    // eraRxr(a, b, r) forms r = a b, so the right-hand matrix acts on the vector first: ecliptic
    // to equator, then precession, then nutation and the equation of the equinoxes. Exchanging the
    // arguments would give a different rotation.
    eraRxr(precession, toEquator, eclipticToMean);
    eraRxr(toTeme, eclipticToMean, m);
}

void ElpMoonInTemeAtTt(double ttJulianDay, double km[3])
{
    double ecliptic[3];
    ElpMoonEclipticJ2000(ttJulianDay, ecliptic);
    double m[3][3];
    EclipticJ2000ToTeme(ttJulianDay, m);
    eraRxp(m, ecliptic, km);
}

MeanPlaceOfDate ElpMoonOfDate(double ttJulianDay)
{
    const double date1 = 2400000.5, date2 = ttJulianDay - 2400000.5;
    double ecliptic[3];
    ElpMoonEclipticJ2000(ttJulianDay, ecliptic);
    double toEquator[3][3];
    eraIr(toEquator);
    eraRx(-eraObl80(ERFA_DJ00, 0.0), toEquator);
    double precession[3][3], toMeanEquator[3][3];
    eraPmat76(date1, date2, precession);
    eraRxr(precession, toEquator, toMeanEquator);
    double equator[3];
    eraRxp(toMeanEquator, ecliptic, equator);
    double toEcliptic[3][3];
    eraIr(toEcliptic);
    eraRx(eraObl80(date1, date2), toEcliptic);
    double ofDate[3];
    eraRxp(toEcliptic, equator, ofDate);
    MeanPlaceOfDate place;
    double longitude = 0.0, latitude = 0.0, ra = 0.0, dec = 0.0;
    // eraC2s gives longitudes in -pi ... pi, so eraAnp below wraps them: -6.090404 deg becomes
    // 353.909596 deg.
    eraC2s(ofDate, &longitude, &latitude);
    eraC2s(equator, &ra, &dec);
    place.LongitudeRad = eraAnp(longitude);
    place.LatitudeRad = latitude;
    // Rotations keep lengths, so the equatorial vector gives the same distance as the ecliptic
    // one.
    place.DistanceKm = eraPm(equator);
    place.RightAscensionRad = eraAnp(ra);
    place.DeclinationRad = dec;
    return place;
}

MoonSample ElpMoonInTeme(double utcJulianDay)
{
    MoonSample sample;
    sample.UtcJulianDay = utcJulianDay;
    ElpMoonInTemeAtTt(UtcToTtJulianDay(utcJulianDay), sample.Position);
    return sample;
}

}  // namespace tracking
