#pragma once
// The trigonometric series of the outer planets: sums of terms
// (c0 + c1*u + c2*u^2) * F, where F is one factor, the product of two
// factors, or 1, taken from the argument record of the series.

#include <cstddef>

namespace planets {

// One term. Factor is the factor enumeration of an argument record, whose
// value 0 (One) stands for the factor 1, so that a single factor F is
// written { F, One } and the constant term { One, One }. The coefficients
// carry the unit of their series (rad, or units of 1e-7 for the
// eccentricity series and so on).
template <class Factor>
struct SeriesTerm {
    Factor First;
    Factor Second;
    long double c0;
    long double c1;  // times u
    long double c2;  // times u^2
};

// Sum in row order of ((c0 + c1*u) + c2*u^2) * (factors[First] * factors[Second]).
// factors holds the sines and cosines of the argument record, computed once
// per call of the argument operation, with factors[One] = 1.
template <class Factor, std::size_t N>
long double SumSeries(const SeriesTerm<Factor> (&terms)[N], const long double* factors, long double u,
                      long double uSquared)
{
    long double sum = 0.0L;
    for (const SeriesTerm<Factor>& term : terms) {
        const long double coefficient = (term.c0 + term.c1 * u) + term.c2 * uSquared;
        sum += coefficient * (factors[term.First] * factors[term.Second]);
    }
    return sum;
}

}  // namespace planets
