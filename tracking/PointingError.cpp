/*
 * Measures how far a propagated element set points from the true Moon, and chooses the time span
 * for such a check. CheckSet lets PropagateToSamples walk the samples and receives each propagated
 * state in a callback, where ComparePositions turns the pair of positions into errors. The
 * callback keeps the running maximum and the sum of squares, and the root mean square is taken
 * once the walk has ended.
 */
#include "tracking/PointingError.h"

#include <erfa.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "core/Units.h"
#include "sgp4/Sgp4.h"
#include "tracking/PropagateSamples.h"

namespace tracking {

namespace {

using core::DegreesPerRadian;

struct Direction {
    double Ra, Dec, Distance;  // rad (-pi, pi], rad, km
};

Direction ToDirection(const double r[3])
{
    // ERFA's parameters are pointers to non-const double, so the const input is copied first.
    double p[3] = {r[0], r[1], r[2]};
    Direction d;
    eraP2s(p, &d.Ra, &d.Dec, &d.Distance);
    return d;
}


}  // namespace

PointingError ComparePositions(const double truthKm[3], const double predictedKm[3])
{
    const Direction t = ToDirection(truthKm);
    const Direction p = ToDirection(predictedKm);
    // eraSepp takes the angle as atan2(|a x b|, a . b): accurate for small
    // and for large angles alike.
    double truth[3] = {truthKm[0], truthKm[1], truthKm[2]};
    double predicted[3] = {predictedKm[0], predictedKm[1], predictedKm[2]};
    PointingError e;
    e.ErrorDeg = eraSepp(truth, predicted) * DegreesPerRadian;
    // Wrapping keeps a pair either side of the +-180 deg seam small: 179 deg true and -179 deg
    // predicted differ by 358, which becomes -2.
    e.RaErrorDeg = core::WrapDegrees180((t.Ra - p.Ra) * DegreesPerRadian);
    e.DecErrorDeg = (t.Dec - p.Dec) * DegreesPerRadian;
    e.DistanceErrorKm = t.Distance - p.Distance;
    return e;
}

SetCheckResult CheckSet(const sgp4::ElementSet& set, const std::vector<MoonSample>& truth,
                        const SetPropagation* propagated)
{
    SetCheckResult result;
    result.Rows.reserve(truth.size());
    double sumOfSquares = 0.0;
    PropagateToSamples(set, truth, propagated, result, [&](const MoonSample& sample, const sgp4::StateVector& state) {
        SetCheckRow row;
        row.UtcJulianDay = sample.UtcJulianDay;
        row.Error = ComparePositions(sample.Position, state.Position);
        // The first row sets the maximum even when its error is 0, so the time is filled in
        // whenever there are rows. The strict comparison keeps the earliest of equal errors.
        if (result.Rows.empty() || row.Error.ErrorDeg > result.MaxErrorDeg) {
            result.MaxErrorDeg = row.Error.ErrorDeg;
            result.MaxAtUtcJulianDay = row.UtcJulianDay;
        }
        sumOfSquares += row.Error.ErrorDeg * row.Error.ErrorDeg;
        result.Rows.push_back(row);
    });
    // Divides by the rows reached, not by truth.size(), as the walk may stop early. The test
    // avoids 0/0.
    if (!result.Rows.empty()) result.RmsErrorDeg = std::sqrt(sumOfSquares / static_cast<double>(result.Rows.size()));
    return result;
}

void DefaultCheckWindow(const sgp4::ElementSet& set, const std::optional<core::NamedSpan>& namedSpan,
                        double& fromUtcJulianDay, double& toUtcJulianDay)
{
    if (namedSpan) {
        const core::NamedSpan& span = *namedSpan;
        double djm0, djm;
        // A span needs at least one whole day or hour, and eraCal2jd returns nonzero for an
        // impossible date such as 30 February.
        if ((span.Days < 1 && span.Hours < 1) || eraCal2jd(span.Year, span.Month, span.Day, &djm0, &djm) != 0) {
            throw std::invalid_argument("check window: no such span " + std::to_string(span.Year) + "-" +
                                        std::to_string(span.Month) + "-" + std::to_string(span.Day) + " +" +
                                        std::to_string(span.Days) + "d");
        }
        fromUtcJulianDay = djm0 + djm + core::SpanStartDays(span);
        toUtcJulianDay = fromUtcJulianDay + core::SpanLengthDays(span);
        return;
    }
    const sgp4::SplitJulianDay epoch = sgp4::EpochJulianDay(set);
    // Joining the two parts rounds the epoch slightly, which only shifts the window's bounds. The
    // propagation takes its own split epoch.
    fromUtcJulianDay = epoch.Day + epoch.Fraction;
    toUtcJulianDay = fromUtcJulianDay + 7.0;
}

}  // namespace tracking
