#include "tracking/SetPropagation.h"

namespace tracking {

bool SameSet(const SetPropagation& propagation, const sgp4::ElementSet& set)
{
    const sgp4::ElementSet& a = propagation.Set;
    return a.EpochYear == set.EpochYear && a.EpochDay == set.EpochDay && a.MeanMotion == set.MeanMotion &&
           a.Eccentricity == set.Eccentricity && a.Inclination == set.Inclination &&
           a.RightAscension == set.RightAscension && a.ArgumentOfPerigee == set.ArgumentOfPerigee &&
           a.MeanAnomaly == set.MeanAnomaly && a.BStar == set.BStar;
}

}  // namespace tracking
