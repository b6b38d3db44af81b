/*
 * Spreads stations over the sphere and finds the worst angle, seen from those stations, between
 * the true and the predicted Moon. The public checks that take plain stations first work out their
 * Earth-fixed places, then all of them run one shared template. There each truth sample, paired
 * with the set's state, is viewed from every station after a single rotation into TEME. Stations
 * and their fixed places are matched by index, so the two vectors must keep the same length and
 * order.
 */
#include "tracking/StationGrid.h"

#include <cmath>

#include "core/Units.h"
#include "sgp4/Sgp4.h"
#include "tracking/PropagateSamples.h"

namespace tracking {

namespace {

using core::DegreesPerRadian;
using core::RadiansPerDegree;

// 360 deg (2 - golden ratio): successive lattice points turn by it.
constexpr double GoldenAngleDeg = 137.50776405003785;

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The angle between two vectors, deg: atan2(|a x b|, a . b), good for tiny angles.
double AngleDeg(const double a[3], const double b[3])
{
    const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    // An arc cosine would lose such angles: at 1e-6 deg the cosine differs from 1 by only 1.5e-16,
    // about the rounding of a double.
    return std::atan2(std::sqrt(Dot(c, c)), Dot(a, b)) * DegreesPerRadian;
}

}  // namespace

std::vector<Station> StationsOverEarth(int count, double longitudeOffsetDeg)
{
    std::vector<Station> stations;
    for (int k = 0; k < count; ++k) {
        Station s;
        // The sine of latitude is the middle of one of count equal steps from 1 to -1, and equal
        // steps in sine bound equal areas. Count 4 gives sines 0.75, 0.25, -0.25, -0.75, so no
        // station falls on a pole.
        s.LatitudeDeg = std::asin(1.0 - (2.0 * k + 1.0) / count) * DegreesPerRadian;
        double longitude = std::fmod(k * GoldenAngleDeg + longitudeOffsetDeg + 180.0, 360.0);
        // fmod keeps the sign of its dividend, so a large negative offset needs this turn. For k =
        // 2 without offset, 455.0155 becomes 95.0155 and the longitude -84.9845.
        if (longitude < 0.0) longitude += 360.0;
        s.LongitudeDeg = longitude - 180.0;
        stations.push_back(s);
    }
    return stations;
}

FixedStation FixStation(const Station& station)
{
    FixedStation fixed;
    StationEarthFixed(station, fixed.PositionKm);
    const double phi = station.LatitudeDeg * RadiansPerDegree, lambda = station.LongitudeDeg * RadiansPerDegree;
    fixed.Up[0] = std::cos(phi) * std::cos(lambda);
    fixed.Up[1] = std::cos(phi) * std::sin(lambda);
    fixed.Up[2] = std::sin(phi);
    return fixed;
}

void FixedStationInTeme(const FixedStation& station, double c, double s, double positionKm[3], double up[3])
{
    // A turn about the z axis, which leaves z alone. The outputs must not overlap the station's
    // arrays, since x is written before y is computed from the old x.
    positionKm[0] = station.PositionKm[0] * c - station.PositionKm[1] * s;
    positionKm[1] = station.PositionKm[0] * s + station.PositionKm[1] * c;
    positionKm[2] = station.PositionKm[2];
    up[0] = station.Up[0] * c - station.Up[1] * s;
    up[1] = station.Up[0] * s + station.Up[1] * c;
    up[2] = station.Up[2];
}

FixedStations FixStations(const std::vector<Station>& stations)
{
    FixedStations fixed;
    fixed.Stations = stations;
    fixed.Fixed.reserve(stations.size());
    for (const Station& s : stations) fixed.Fixed.push_back(FixStation(s));
    return fixed;
}

namespace {

// Sample needs only UtcJulianDay and Position, so both truth types fit.
template <class Sample>
StationsCheckResult CheckFromStations(const sgp4::ElementSet& set, const std::vector<Sample>& truth,
                                      const FixedStations& grid, const SetPropagation* propagated = nullptr)
{
    const std::vector<Station>& stations = grid.Stations;
    const std::vector<FixedStation>& fixed = grid.Fixed;
    StationsCheckResult result;
    PropagateToSamples(set, truth, propagated, result, [&](const Sample& sample, const sgp4::StateVector& state) {
        const double gmst = Gmst82Rad(sample.UtcJulianDay);
        const double c = std::cos(gmst), s = std::sin(gmst);
        for (std::size_t k = 0; k < fixed.size(); ++k) {
            double site[3], up[3];
            FixedStationInTeme(fixed[k], c, s, site, up);
            const double truthRho[3] = {sample.Position[0] - site[0], sample.Position[1] - site[1],
                                        sample.Position[2] - site[2]};
            // The sign of this product is the sign of the elevation, and exactly 0 counts as up.
            // The predicted Moon's elevation plays no part.
            if (Dot(truthRho, up) < 0.0) continue;  // the true Moon below the horizon there
            const double predictedRho[3] = {state.Position[0] - site[0], state.Position[1] - site[1],
                                            state.Position[2] - site[2]};
            const double error = AngleDeg(truthRho, predictedRho);
            // The first pair is taken even with an error of 0, so time and station get filled;
            // ties keep the earlier pair. Rows must be incremented only afterwards.
            if (result.Rows == 0 || error > result.MaxDirectionErrorDeg) {
                result.MaxDirectionErrorDeg = error;
                result.MaxAtUtcJulianDay = sample.UtcJulianDay;
                result.MaxAt = stations[k];
            }
            ++result.Rows;
        }
    });
    return result;
}

}  // namespace

StationsCheckResult CheckSetFromStations(const sgp4::ElementSet& set, const std::vector<MoonSample>& truth,
                                         const std::vector<Station>& stations)
{
    return CheckFromStations(set, truth, FixStations(stations));
}

StationsCheckResult CheckSetFromStations(const sgp4::ElementSet& set, const std::vector<TruthState>& truth,
                                         const std::vector<Station>& stations)
{
    return CheckFromStations(set, truth, FixStations(stations));
}

StationsCheckResult CheckSetFromStations(const sgp4::ElementSet& set, const std::vector<TruthState>& truth,
                                         const FixedStations& stations, const SetPropagation* propagated)
{
    return CheckFromStations(set, truth, stations, propagated);
}

}  // namespace tracking
