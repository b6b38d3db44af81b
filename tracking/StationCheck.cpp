/*
 * Builds Moon states with velocities and checks a propagated set against them, either as seen from
 * a ground station or as plain range from the Earth's centre. Velocities are the slope of a
 * parabola through three positions about 60 s apart, with the steps measured in TT. Both checks
 * hand a callback to PropagateToSamples, which calls it for each sample until the propagator
 * refuses one. The station check feeds its rows to two accumulators, one for all rows and one for
 * those with the Moon high enough, and closes them after the walk.
 */
#include "tracking/StationCheck.h"

#include <cmath>

#include "core/Units.h"
#include "tracking/ElpMoon.h"
#include "tracking/MoonTruth.h"
#include "tracking/PointingError.h"
#include "sgp4/Sgp4.h"
#include "tracking/PropagateSamples.h"
#include "tracking/TimeScales.h"

namespace tracking {

namespace {

using core::SecondsPerDay;
constexpr double HalfStepDays = 60.0 / SecondsPerDay;

// The velocity at `now` from the positions HalfStepDays either side.
TruthState StateAround(const MoonSample& now)
{
    const double before = now.UtcJulianDay - HalfStepDays, after = now.UtcJulianDay + HalfStepDays;
    const MoonSample early = MoonInTeme(before);
    const MoonSample late = MoonInTeme(after);
    // The neighbours are 60 s away in UTC Julian Days, but the Moon moves with TT. Across a leap
    // second one of the two steps is about 61 s, so h1 and h2 are measured separately.
    const double t0 = UtcToTtJulianDay(now.UtcJulianDay);
    const double h1 = (t0 - UtcToTtJulianDay(before)) * SecondsPerDay;  // s of TT
    const double h2 = (UtcToTtJulianDay(after) - t0) * SecondsPerDay;   // s of TT
    TruthState state;
    state.UtcJulianDay = now.UtcJulianDay;
    // With equal steps h the formula reduces to (late - early) / (2 h). The position at the middle
    // matters only when the steps differ.
    for (int i = 0; i < 3; ++i) {
        state.Position[i] = now.Position[i];
        // d/dt at t0 of the parabola through (-h1, early), (0, now), (h2, late).
        state.Velocity[i] = (h1 * h1 * (late.Position[i] - now.Position[i]) +
                             h2 * h2 * (now.Position[i] - early.Position[i])) /
                            (h1 * h2 * (h1 + h2));
    }
    return state;
}


// Gathers the statistics of a check row by row. The sum of squares stays outside the summary until
// Finish turns it into a root mean square.
struct SummaryAccumulator {
    StationCheckSummary Summary;
    double SumOfSquares = 0.0;

    void Add(const StationCheckRow& row)
    {
        StationCheckSummary& s = Summary;
        const TopocentricError& e = row.Error;
        // The first row is taken unconditionally, so the time of the maximum is set even if every
        // error is 0. Of equal maxima the earliest added stays.
        if (s.Rows == 0 || e.DirectionErrorDeg > s.MaxDirectionErrorDeg) {
            s.MaxDirectionErrorDeg = e.DirectionErrorDeg;
            s.MaxDirectionAtUtcJulianDay = row.UtcJulianDay;
        }
        // These three keep magnitudes only, so the sign of the worst error has to be read from the
        // rows. fmax passes over a NaN operand, so one such row does not wipe out the maximum.
        s.MaxAbsRangeErrorKm = std::fmax(s.MaxAbsRangeErrorKm, std::fabs(e.RangeErrorKm));
        s.MaxAbsRangeRateErrorKmPerS = std::fmax(s.MaxAbsRangeRateErrorKmPerS, std::fabs(e.RangeRateErrorKmPerS));
        s.MaxAbsDopplerErrorHz = std::fmax(s.MaxAbsDopplerErrorHz, std::fabs(e.DopplerErrorHz));
        SumOfSquares += e.DirectionErrorDeg * e.DirectionErrorDeg;
        ++s.Rows;
    }

    StationCheckSummary Finish()
    {
        // Without rows the summary keeps its initial values, which avoids 0/0.
        if (Summary.Rows > 0) Summary.RmsDirectionErrorDeg = std::sqrt(SumOfSquares / Summary.Rows);
        return Summary;
    }
};

}  // namespace

// Costs three evaluations of the Moon: one at the instant and two around it.
TruthState SeriesMoonState(double utcJulianDay) { return StateAround(MoonInTeme(utcJulianDay)); }

// Takes the position from the sample as it stands, saving one evaluation. The sample must hold
// MoonInTeme's position at its own instant, or the parabola would mix two curves.
TruthState SeriesMoonStateAt(const MoonSample& sample) { return StateAround(sample); }

TruthState ElpMoonState(double utcJulianDay)
{
    // Converts to TT once and steps in TT, so a leap second cannot make the two steps unequal as
    // it can in StateAround.
    const double t0 = UtcToTtJulianDay(utcJulianDay);
    const double before = t0 - HalfStepDays, after = t0 + HalfStepDays;
    double early[3], now[3], late[3];
    ElpMoonInTemeAtTt(before, early);
    ElpMoonInTemeAtTt(t0, now);
    ElpMoonInTemeAtTt(after, late);
    // The steps as the Julian Days hold them: at 2.46e6 days the doubles'
    // spacing is 4e-5 s, 3e-7 of 120 s, which would otherwise show in the
    // velocity (3e-7 km/s).
    const double h1 = (t0 - before) * SecondsPerDay, h2 = (after - t0) * SecondsPerDay;
    TruthState state;
    state.UtcJulianDay = utcJulianDay;
    for (int i = 0; i < 3; ++i) {
        state.Position[i] = now[i];
        // The same parabola slope as in StateAround, here with steps that differ only by rounding.
        state.Velocity[i] = (h1 * h1 * (late[i] - now[i]) + h2 * h2 * (now[i] - early[i])) / (h1 * h2 * (h1 + h2));
    }
    return state;
}

std::vector<TruthState> SampleSeriesMoonStates(double fromUtcJulianDay, double toUtcJulianDay, double stepMinutes)
{
    const std::vector<MoonSample> samples = SampleMoon(fromUtcJulianDay, toUtcJulianDay, stepMinutes);
    std::vector<TruthState> states;
    states.reserve(samples.size());
    for (const MoonSample& sample : samples) states.push_back(StateAround(sample));
    return states;
}

TopocentricError CompareViews(const TopocentricView& truth, const TopocentricView& predicted,
                              const double truthDirection[3], const double predictedDirection[3], double frequencyHz)
{
    TopocentricError e;
    // The angle as atan2(|a x b|, a . b), good for tiny angles.
    e.DirectionErrorDeg = ComparePositions(truthDirection, predictedDirection).ErrorDeg;
    // True 1 deg and predicted 359 deg differ by -358, which wraps to 2.
    e.AzimuthErrorDeg = core::WrapDegrees180(truth.AzimuthDeg - predicted.AzimuthDeg);
    e.ElevationErrorDeg = truth.ElevationDeg - predicted.ElevationDeg;
    e.RangeErrorKm = truth.RangeKm - predicted.RangeKm;
    e.RangeRateErrorKmPerS = truth.RangeRateKmPerS - predicted.RangeRateKmPerS;
    // A frequency of zero or less means no Doppler is wanted and gives 0. Otherwise the sign is
    // opposite to the range rate error: at 1296e6 Hz a true rate 0.001 km/s below the predicted
    // one gives about +8.6459 Hz.
    e.DopplerErrorHz = frequencyHz > 0.0 ? EchoDopplerHz(frequencyHz, truth.RangeRateKmPerS) -
                                               EchoDopplerHz(frequencyHz, predicted.RangeRateKmPerS)
                                         : 0.0;
    return e;
}

StationCheckResult CheckSetFromStation(const sgp4::ElementSet& set, const std::vector<TruthState>& truth,
                                       const Station& station, double frequencyHz, double minElevationDeg)
{
    StationCheckResult result;
    result.Rows.reserve(truth.size());
    SummaryAccumulator all, visible;
    // Takes no earlier propagation, so the set is propagated on each call.
    PropagateToSamples(set, truth, result, [&](const TruthState& sample, const sgp4::StateVector& state) {
        const StationState site = StationInTeme(station, sample.UtcJulianDay);
        double truthRho[3], predictedRho[3];
        // The same station position is subtracted from both, so the vectors are lines of sight
        // from the site and the angle between them includes the parallax a distance error causes.
        for (int i = 0; i < 3; ++i) {
            truthRho[i] = sample.Position[i] - site.Position[i];
            predictedRho[i] = state.Position[i] - site.Position[i];
        }
        StationCheckRow row;
        row.UtcJulianDay = sample.UtcJulianDay;
        row.Truth = ViewFromStation(station, sample.UtcJulianDay, sample.Position, sample.Velocity);
        const TopocentricView predicted = ViewFromStation(station, sample.UtcJulianDay, state.Position, state.Velocity);
        row.Error = CompareViews(row.Truth, predicted, truthRho, predictedRho, frequencyHz);
        all.Add(row);
        // The true elevation decides, not the predicted one, so the choice of rows does not depend
        // on the set under test. The limit itself counts as visible.
        if (row.Truth.ElevationDeg >= minElevationDeg) visible.Add(row);
        result.Rows.push_back(row);
    });
    // Runs after the walk even if the propagator stopped it early. The summaries then cover the
    // rows before the refusal.
    result.All = all.Finish();
    result.Visible = visible.Finish();
    return result;
}

RangeCheckResult CheckSetGeocentricRange(const sgp4::ElementSet& set, const std::vector<TruthState>& truth,
                                         const SetPropagation* propagated)
{
    RangeCheckResult result;
    result.Rows.reserve(truth.size());
    const auto rangeAndRate = [](const double r[3], const double v[3], double& range, double& rate) {
        range = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
        // The range rate is the velocity's component along the position vector, positive when
        // receding. The position must not be the origin, since the range is the divisor.
        rate = (r[0] * v[0] + r[1] * v[1] + r[2] * v[2]) / range;
    };
    // Truth and prediction go through the same lambda, so both are measured from the Earth's
    // centre in the same way and no station or Earth rotation enters.
    PropagateToSamples(set, truth, propagated, result, [&](const TruthState& sample, const sgp4::StateVector& state) {
        double trueRange = 0.0, trueRate = 0.0, range = 0.0, rate = 0.0;
        rangeAndRate(sample.Position, sample.Velocity, trueRange, trueRate);
        rangeAndRate(state.Position, state.Velocity, range, rate);
        RangeCheckRow row;
        row.UtcJulianDay = sample.UtcJulianDay;
        row.RangeErrorKm = trueRange - range;
        row.RangeRateErrorKmPerS = trueRate - rate;
        result.MaxAbsRangeErrorKm = std::fmax(result.MaxAbsRangeErrorKm, std::fabs(row.RangeErrorKm));
        result.MaxAbsRangeRateErrorKmPerS = std::fmax(result.MaxAbsRangeRateErrorKmPerS, std::fabs(row.RangeRateErrorKmPerS));
        result.Rows.push_back(row);
    });
    return result;
}

}  // namespace tracking
