#pragma once
// Stations spread evenly over the whole Earth, and the worst topocentric
// direction error of a set over them: what a set is worth to anyone on the
// Earth who points at the Moon while it is up. Reads no global state: safe
// from several threads.

#include <vector>

#include "sgp4/ElementSet.h"
#include "tracking/MoonTruth.h"
#include "tracking/Station.h"
#include "tracking/StationCheck.h"

namespace tracking {

// `count` stations on the Fibonacci lattice of the sphere: station k at
// latitude asin(1 - (2k + 1) / count), taken as geodetic, and longitude
// k times the golden angle (137.5077...) plus `longitudeOffsetDeg`, wrapped
// to [-180, 180); height 0. Each station stands for an equal area to
// within a few per cent; lattices of different counts share no station but
// by chance.
// Check: count 1 gives 0 N 0 E; count 2 gives 30 N 0 E and 30 S 137.50776 E.
std::vector<Station> StationsOverEarth(int count, double longitudeOffsetDeg = 0.0);

// The worst of a set's topocentric direction errors over the stations and
// the truth samples, each station counted while the true Moon is at or
// above 0 deg of elevation there (geodetic vertical; the stations turned
// into TEME as trackers do, StationInTeme).
struct StationsCheckResult {
    int Rows = 0;                        // (sample, station) pairs with the true Moon up
    double MaxDirectionErrorDeg = 0.0;   // over those pairs (0 when there is none)
    double MaxAtUtcJulianDay = 0.0;      // the first pair with it
    Station MaxAt;                       // and its station
    int PropagationError = 0;            // sgp4::Sgp4ErrorCode of the first failed sample, 0 if none
    double FailedAtMinutes = 0.0;        // minutes from epoch of that sample
};

// A station's place for many instants at once: its Earth-fixed position
// (km) and its geodetic up vector, Earth-fixed.
struct FixedStation {
    double PositionKm[3] = {};
    double Up[3] = {};
};
FixedStation FixStation(const Station& station);

// Stations with their Earth-fixed places worked out once (FixStation), for
// the checks of many sets from the same stations.
struct FixedStations {
    std::vector<Station> Stations;
    std::vector<FixedStation> Fixed;  // FixStation of each, in order
};
FixedStations FixStations(const std::vector<Station>& stations);

// Propagates the set to every truth sample (minutes from epoch as in
// CheckSet, stopping at the first sample the propagator refuses) and
// measures it from every station.
StationsCheckResult CheckSetFromStations(const sgp4::ElementSet& set, const std::vector<MoonSample>& truth,
                                         const std::vector<Station>& stations);
// The same over the positions of truth states (velocities unused).
StationsCheckResult CheckSetFromStations(const sgp4::ElementSet& set, const std::vector<TruthState>& truth,
                                         const std::vector<Station>& stations);
// The same from stations fixed once, and with `propagated` (PropagateSet
// of the set at these samples) without propagating the set again: the same
// result.
StationsCheckResult CheckSetFromStations(const sgp4::ElementSet& set, const std::vector<TruthState>& truth,
                                         const FixedStations& stations, const SetPropagation* propagated = nullptr);

// The fixed station turned into TEME with GMST (StationInTeme's rotation),
// given as its cosine and sine (one pair serves every station of an
// instant): position (km) and up vector.
void FixedStationInTeme(const FixedStation& station, double cosGmst, double sinGmst, double positionKm[3],
                        double up[3]);

}  // namespace tracking
