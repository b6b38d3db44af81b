#include "fitting/OsculatingElements.h"

#include <cmath>

#include "core/Units.h"

namespace fitting {

namespace {

using core::TwoPi;
using core::SecondsPerDay;

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Cross(const double a[3], const double b[3], double c[3])
{
    c[0] = a[1] * b[2] - a[2] * b[1];
    c[1] = a[2] * b[0] - a[0] * b[2];
    c[2] = a[0] * b[1] - a[1] * b[0];
}

double WrapTwoPi(double angle)
{
    angle = std::fmod(angle, TwoPi);
    return angle < 0.0 ? angle + TwoPi : angle;
}

}  // namespace

bool ToOsculatingElements(const double positionKm[3], const double velocityKmPerS[3], double muKm3PerS2,
                          OsculatingElements& elements)
{
    const double* r = positionKm;
    const double* v = velocityKmPerS;
    const double rNorm = std::sqrt(Dot(r, r));
    const double v2 = Dot(v, v);
    double h[3];
    Cross(r, v, h);
    const double hNorm = std::sqrt(Dot(h, h));
    if (!(rNorm > 0.0) || !(hNorm > 0.0)) return false;

    // Eccentricity vector e = (v x h) / mu - r / |r|, pointing at perigee.
    double vxh[3];
    Cross(v, h, vxh);
    double e[3];
    for (int k = 0; k < 3; ++k) e[k] = vxh[k] / muKm3PerS2 - r[k] / rNorm;
    const double eNorm = std::sqrt(Dot(e, e));
    const double energy = v2 / 2.0 - muKm3PerS2 / rNorm;
    if (!(eNorm < 1.0) || !(energy < 0.0)) return false;

    const double a = -muKm3PerS2 / (2.0 * energy);
    const double inclination = std::atan2(std::hypot(h[0], h[1]), h[2]);
    // Node vector n = z x h.
    const double node[3] = {-h[1], h[0], 0.0};
    const double nodeNorm = std::hypot(node[0], node[1]);
    const double raan = nodeNorm > 0.0 ? WrapTwoPi(std::atan2(node[1], node[0])) : 0.0;

    // Argument of perigee and true anomaly measured in the orbit plane from
    // the node line (or from x for an equatorial orbit).
    double p[3] = {1.0, 0.0, 0.0};
    if (nodeNorm > 0.0)
        for (int k = 0; k < 3; ++k) p[k] = node[k] / nodeNorm;
    double q[3];  // h/|h| x p: 90 degrees ahead of p in the orbit plane
    double hUnit[3] = {h[0] / hNorm, h[1] / hNorm, h[2] / hNorm};
    Cross(hUnit, p, q);
    const double argumentOfLatitude = std::atan2(Dot(r, q), Dot(r, p));
    const double perigee = eNorm > 0.0 ? std::atan2(Dot(e, q), Dot(e, p)) : 0.0;
    const double trueAnomaly = argumentOfLatitude - perigee;

    // Eccentric and mean anomaly from the true anomaly.
    const double eccentricAnomaly =
        std::atan2(std::sqrt(1.0 - eNorm * eNorm) * std::sin(trueAnomaly), eNorm + std::cos(trueAnomaly));
    const double meanAnomaly = eccentricAnomaly - eNorm * std::sin(eccentricAnomaly);

    elements.SemiMajorAxisKm = a;
    elements.Eccentricity = eNorm;
    elements.InclinationRad = inclination;
    elements.NodeRad = raan;
    elements.ArgumentOfPerigeeRad = WrapTwoPi(perigee);
    elements.MeanAnomalyRad = WrapTwoPi(meanAnomaly);
    elements.MeanMotionRevPerDay = std::sqrt(muKm3PerS2 / (a * a * a)) * SecondsPerDay / TwoPi;
    return true;
}

}  // namespace fitting
