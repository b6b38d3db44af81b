#pragma once
// A set checked from a station: per truth sample, the topocentric errors a
// tracker pointing a dish at the Moon would suffer (direction, azimuth,
// elevation, range, range rate, moonbounce Doppler), the prediction being
// the set's SGP4/SDP4 position and velocity viewed as trackers view them
// (tracking::ViewFromStation).

#include <vector>

#include "sgp4/ElementSet.h"
#include "tracking/MoonTruth.h"
#include "tracking/SetPropagation.h"
#include "tracking/Station.h"

namespace tracking {

// The Moon's position and velocity at one UTC instant.
struct TruthState {
    double UtcJulianDay = 0.0;
    double Position[3] = {};  // km, TEME, geocentric
    double Velocity[3] = {};  // km/s, TEME
};

// The project's series Moon (MoonInTeme, full series) with a velocity from
// its positions: the derivative at the middle sample of the parabola through
// the positions 60 s before, at and 60 s after the instant, on TT. A leap
// second inside that window makes the two TT steps unequal (61 s and 60 s);
// a plain central difference would then give the velocity half a second off
// the instant (1.3e-6 km/s of the Moon's acceleration); the parabola does
// not. Truncation error about 1e-9 km/s.
// Same threading rule and global writes as MoonInTeme (ephemeris tables).
// Given:  utcJulianDay  UTC Julian Day
// Check:  2025-03-01 0h UTC (2460735.5): speed 1.086597 km/s.
TruthState SeriesMoonState(double utcJulianDay);
// The same from the series' position at the instant already evaluated
// (sample = MoonInTeme(its instant)): the two positions either side alone.
TruthState SeriesMoonStateAt(const MoonSample& sample);

// The Moon of ELP 2000-82B summed directly at the instant (ElpMoonInTeme),
// with the velocity of the parabola through the direct sums 60 s of TT
// before, at and after it (stepped on TT, so that no leap second enters;
// the steps are taken as the Julian Days hold them). Truncation error
// |d3r/dt3| h^2 / 6, about 4e-9 km/s. Three sums of the theory, about 6 ms;
// for many instants of one window ElpMoonNodes costs less. Reads nothing
// global of this program; may run on several threads.
// Given:  utcJulianDay  UTC Julian Day
// Check:  2025-03-01 0h UTC (2460735.5): speed 1.086608 km/s.
TruthState ElpMoonState(double utcJulianDay);

// One sample of the truth the way SampleMoon steps a window, with velocities.
std::vector<TruthState> SampleSeriesMoonStates(double fromUtcJulianDay, double toUtcJulianDay, double stepMinutes);

// True minus predicted, as the station sees them.
struct TopocentricError {
    double DirectionErrorDeg = 0.0;     // angle between the two topocentric directions, deg, >= 0
    double AzimuthErrorDeg = 0.0;       // wrapped to (-180, 180], deg (meaningless near the zenith)
    double ElevationErrorDeg = 0.0;     // deg
    double RangeErrorKm = 0.0;          // km
    double RangeRateErrorKmPerS = 0.0;  // km/s
    double DopplerErrorHz = 0.0;        // echo offset at the check's frequency, Hz (0 without one)
};

// Compares two views of one station at one instant. Reads no global state.
// Given:  truth, predicted  the two views (ViewFromStation)
//         truthDirection, predictedDirection  the two topocentric vectors
//                           (body minus station), km, any common frame
//         frequencyHz       transmit frequency, Hz, or 0 for no Doppler
// Check:  views differing by +1 km in range and -0.001 km/s in range rate at
//         1296e6 Hz give RangeErrorKm 1, RangeRateErrorKmPerS -0.001,
//         DopplerErrorHz +8.6459.
TopocentricError CompareViews(const TopocentricView& truth, const TopocentricView& predicted,
                              const double truthDirection[3], const double predictedDirection[3], double frequencyHz);

struct StationCheckRow {
    double UtcJulianDay = 0.0;
    TopocentricView Truth;  // what the station sees of the true Moon
    TopocentricError Error;
};

// Largest and root-mean-square errors over a set of rows (0 when empty).
struct StationCheckSummary {
    int Rows = 0;
    double MaxDirectionErrorDeg = 0.0;
    double RmsDirectionErrorDeg = 0.0;
    double MaxAbsRangeErrorKm = 0.0;
    double MaxAbsRangeRateErrorKmPerS = 0.0;
    double MaxAbsDopplerErrorHz = 0.0;
    double MaxDirectionAtUtcJulianDay = 0.0;  // the first row with MaxDirectionErrorDeg
};

struct StationCheckResult {
    std::vector<StationCheckRow> Rows;  // one per truth sample until the propagator stops
    StationCheckSummary All;            // over every row
    StationCheckSummary Visible;        // over the rows with the true Moon at elevation >= minElevationDeg
    int PropagationError = 0;           // sgp4::Sgp4ErrorCode of the first failed sample, 0 if none
    double FailedAtMinutes = 0.0;       // minutes from epoch of that sample
};

// Propagates the set to every truth sample and measures the errors from the
// station. The prediction takes the propagator's velocity output, as
// trackers do (in SDP4 it is not the derivative of the position). Minutes
// from epoch as in CheckSet (two-part epoch); stops at the first sample the
// propagator refuses and records its code and time. Reads no global state:
// may run on several threads at once.
// Given:  set          the element set (epoch UTC)
//         truth        samples, UTC Julian Days, km and km/s TEME
//         station      geodetic, deg, deg, m (CheckStation's bounds)
//         frequencyHz  transmit frequency for the Doppler errors, Hz, or 0
//         minElevationDeg  the elevation of the true Moon from which a row
//                      counts in Visible, deg (at or above it)
StationCheckResult CheckSetFromStation(const sgp4::ElementSet& set, const std::vector<TruthState>& truth,
                                       const Station& station, double frequencyHz, double minElevationDeg = 0.0);

// The geocentric range and range rate of a set against the truth: what the
// Doppler of a station depends on, before the station's own motion.
struct RangeCheckRow {
    double UtcJulianDay = 0.0;
    double RangeErrorKm = 0.0;          // true minus predicted |r|, km
    double RangeRateErrorKmPerS = 0.0;  // true minus predicted r . v / |r|, km/s
};

struct RangeCheckResult {
    std::vector<RangeCheckRow> Rows;        // one per truth sample until the propagator stops
    double MaxAbsRangeErrorKm = 0.0;        // over Rows (0 when empty)
    double MaxAbsRangeRateErrorKmPerS = 0.0;
    int PropagationError = 0;               // as in StationCheckResult
    double FailedAtMinutes = 0.0;
};

// Propagates the set to every truth sample and compares the geocentric
// range rates: the set's from its SGP4/SDP4 velocity output (as trackers use
// it), the truth's from its velocity. Minutes from epoch and the stop at a
// propagator error as in CheckSet. Reads no global state.
// Given:  set    the element set (epoch UTC)
//         truth  samples, UTC Julian Days, km and km/s TEME, geocentric
// Check:  a truth made of the set's own states gives 0 in every row; the
//         same truth with every velocity 1 m/s longer along r gives
//         RangeRateErrorKmPerS 0.001.
// With `propagated` (PropagateSet of the set at these samples) the set is
// not propagated again; the result is the same.
RangeCheckResult CheckSetGeocentricRange(const sgp4::ElementSet& set, const std::vector<TruthState>& truth,
                                         const SetPropagation* propagated = nullptr);

}  // namespace tracking
