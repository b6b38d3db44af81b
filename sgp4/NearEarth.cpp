// SGP4 near earth: Brouwer mean motion, gravity and drag secular terms, the drag polynomials.
// Part of SGP4/SDP4: sgp4/Sgp4.cpp tells the theory, the units and the "fix:" tags.

#include "sgp4/Sgp4Parts.h"

#include <cmath>

namespace sgp4 {

namespace detail {

// ---------------------------------------------------------------------------
// Near earth: Brouwer elements, drag and gravity secular terms.

// Brouwer mean motion n0'' (rad/min) from the Kozai mean motion n0 (rad/min),
// removing the J2 share that the Kozai value contains.
// Check:  catalog 88888 (16.05824518 rev/day = 0.07006 rad/min Kozai):
//         0.07010615567 rad/min.
double BrouwerMeanMotion(double kozaiMotion, const EpochShape& shape)
{
    const double a1 = std::pow(Ke() / kozaiMotion, TwoThirds);
    const double d1 = 0.75 * J2 * (3.0 * shape.CosI2 - 1.0) / (shape.Beta * shape.Beta2);
    double delta = d1 / (a1 * a1);
    const double a0 = a1 * (1.0 - delta * delta - delta * (1.0 / 3.0 + 134.0 * delta * delta / 81.0));
    delta = d1 / (a0 * a0);
    return kozaiMotion / (1.0 + delta);
}

// Gravity and drag secular terms of SGP4.
// Given:  el (e0, i0, omega0, M0, n0'', B*), shape of the epoch orbit
// Writes: the returned terms and density, for SetDragPolynomials
// Check:  the report's SGP4 test set (catalog 88888, 16.05824518 rev/day,
//         i = 72.8435 deg, e = 0.0086731): n0'' = 0.07010615567 rad/min,
//         MeanAnomalyRate 0.07006729343, PerigeeRate -2.971792489e-05,
//         NodeRate -3.096311242e-05 rad/min.
SecularTerms NearEarthTerms(const EpochElements& el, const EpochShape& shape, DensityModel& density)
{
    const double e0 = shape.E;
    const double n0 = shape.N;
    const double a0 = shape.A;
    const double cosI0 = shape.CosI;
    const double cosI0Sq = shape.CosI2;
    const double sinI0 = shape.SinI;
    const double beta0 = shape.Beta;
    const double beta0Sq = shape.Beta2;

    SecularTerms s;
    const double p0 = a0 * beta0Sq;  // semi-latus rectum, earth radii
    const double con42 = 1.0 - 5.0 * cosI0Sq;
    s.Con41 = -con42 - cosI0Sq - cosI0Sq;
    s.X1mth2 = 1.0 - cosI0Sq;
    s.X7thm1 = 7.0 * cosI0Sq - 1.0;
    const double p0Sq = p0 * p0;
    const double perigeeRadius = a0 * (1.0 - e0);  // earth radii

    // Density parameters s and (q0 - s)^4 (earth radii): the standard 78 km
    // and 120 km; for perigees below 156 km s sits 78 km below perigee, and
    // at 20 km for perigees below 98 km.
    s.Simplified = perigeeRadius < (220.0 / EarthRadiusKm + 1.0);
    double sParam = 78.0 / EarthRadiusKm + 1.0;
    const double q0MinusS = (120.0 - 78.0) / EarthRadiusKm;
    double qMinusS4 = q0MinusS * q0MinusS * q0MinusS * q0MinusS;
    const double perigeeHeight = (perigeeRadius - 1.0) * EarthRadiusKm;  // km
    if (perigeeHeight < 156.0) {
        double sKm = perigeeHeight - 78.0;
        if (perigeeHeight < 98.0)
            sKm = 20.0;
        qMinusS4 = std::pow((120.0 - sKm) / EarthRadiusKm, 4.0);
        sParam = sKm / EarthRadiusKm + 1.0;
    }

    const double invP0Sq = 1.0 / p0Sq;
    const double xi = 1.0 / (a0 - sParam);
    density = {sParam, xi};
    s.Eta = a0 * e0 * xi;
    const double eta = s.Eta;
    const double etaSq = eta * eta;
    const double eEta = e0 * eta;
    const double psiSq = std::fabs(1.0 - etaSq);
    const double coef = qMinusS4 * std::pow(xi, 4.0);  // (q0 - s)^4 xi^4
    const double coef1 = coef / std::pow(psiSq, 3.5);
    const double c2 = coef1 * n0 *
        (a0 * (1.0 + 1.5 * etaSq + eEta * (4.0 + etaSq)) +
         0.375 * J2 * xi / psiSq * s.Con41 * (8.0 + 3.0 * etaSq * (8.0 + etaSq)));
    s.C1 = el.BStar * c2;
    double c3 = 0.0;
    if (e0 > 1.0e-4)
        c3 = -2.0 * coef * xi * J3OverJ2 * n0 * sinI0 / e0;
    s.C4 = 2.0 * n0 * coef1 * a0 * beta0Sq *
        (eta * (2.0 + 0.5 * etaSq) + e0 * (0.5 + 2.0 * etaSq) -
         J2 * xi / (a0 * psiSq) *
             (-3.0 * s.Con41 * (1.0 - 2.0 * eEta + etaSq * (1.5 - 0.5 * eEta)) +
              0.75 * s.X1mth2 * (2.0 * etaSq - eEta * (1.0 + etaSq)) * std::cos(2.0 * el.Perigee)));
    s.C5 = 2.0 * coef1 * a0 * beta0Sq * (1.0 + 2.75 * (etaSq + eEta) + eEta * etaSq);

    // Secular gravity rates: J2 to second order, J4.
    const double cosI0P4 = cosI0Sq * cosI0Sq;
    const double k1 = 1.5 * J2 * invP0Sq * n0;
    const double k2 = 0.5 * k1 * J2 * invP0Sq;
    const double k4 = -0.46875 * J4 * invP0Sq * invP0Sq * n0;
    s.MeanAnomalyRate =
        n0 + 0.5 * k1 * beta0 * s.Con41 + 0.0625 * k2 * beta0 * (13.0 - 78.0 * cosI0Sq + 137.0 * cosI0P4);
    s.PerigeeRate = -0.5 * k1 * con42 + 0.0625 * k2 * (7.0 - 114.0 * cosI0Sq + 395.0 * cosI0P4) +
        k4 * (3.0 - 36.0 * cosI0Sq + 49.0 * cosI0P4);
    const double nodeRateJ2 = -k1 * cosI0;
    s.NodeRate = nodeRateJ2 + (0.5 * k2 * (4.0 - 19.0 * cosI0Sq) + 2.0 * k4 * (3.0 - 7.0 * cosI0Sq)) * cosI0;

    // Drag in the perigee, mean anomaly and node.
    s.PerigeeDragFactor = el.BStar * c3 * std::cos(el.Perigee);
    s.AnomalyDragFactor = 0.0;
    if (e0 > 1.0e-4)
        s.AnomalyDragFactor = -TwoThirds * coef * el.BStar / eEta;
    s.NodeDragRate = 3.5 * beta0Sq * nodeRateJ2 * s.C1;
    s.T2 = 1.5 * s.C1;
    const double delta0Root = 1.0 + eta * std::cos(el.MeanAnomaly);
    s.Delta0 = delta0Root * delta0Root * delta0Root;
    s.SinM0 = std::sin(el.MeanAnomaly);

    const LongPeriodFactors longPeriod = LongPeriod(sinI0, cosI0);
    s.LongPeriodL = longPeriod.L;
    s.LongPeriodY = longPeriod.Y;
    return s;
}

// The higher-order drag polynomials (perigee at or above 220 km, near earth):
// D2..D4 of (a / a0)^(1/2) and T3..T5 of L / n0.
void SetDragPolynomials(SecularTerms& s, const EpochShape& shape, const DensityModel& density)
{
    const double a0 = shape.A;
    const double xi = density.Xi;
    const double c1Sq = s.C1 * s.C1;
    s.D2 = 4.0 * a0 * xi * c1Sq;
    const double k = s.D2 * xi * s.C1 / 3.0;
    s.D3 = (17.0 * a0 + density.S) * k;
    s.D4 = 0.5 * k * a0 * xi * (221.0 * a0 + 31.0 * density.S) * s.C1;
    s.T3 = s.D2 + 2.0 * c1Sq;
    s.T4 = 0.25 * (3.0 * s.D3 + s.C1 * (12.0 * s.D2 + 10.0 * c1Sq));
    s.T5 = 0.2 * (3.0 * s.D4 + 12.0 * s.C1 * s.D3 + 6.0 * s.D2 * s.D2 + 15.0 * c1Sq * (2.0 * s.D2 + c1Sq));
}

}  // namespace detail
}  // namespace sgp4
