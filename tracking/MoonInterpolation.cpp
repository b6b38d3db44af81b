/*
 * Turns windows of UTC into a sorted table of daily TT nodes, sums the lunar theory at each node,
 * and interpolates position and velocity between them. The constructor fixes which nodes exist;
 * their positions are filled there or on first use. At and Prepare both find their run of nodes by
 * binary search and pass it to Ensure, which shares the sums between threads through one atomic
 * state per node. A position may be read only once its state is Summed, which is why At calls
 * Ensure before it interpolates.
 */
#include "tracking/MoonInterpolation.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "core/ParallelFor.h"
#include "core/Units.h"
#include "tracking/ElpMoon.h"
#include "tracking/TimeScales.h"

namespace tracking {

namespace {

using core::SecondsPerDay;
using core::MinutesPerDay;

// The polynomial's points relative to the interval's first node: -6 .. 7.
constexpr int FirstPoint = -(ElpInterpolationPoints / 2 - 1);

// Lagrange weights of the points FirstPoint + j at x (in node spacings from
// the interval's first node), and their derivatives by x.
void LagrangeWeights(double x, double w[ElpInterpolationPoints], double dw[ElpInterpolationPoints])
{
    for (int j = 0; j < ElpInterpolationPoints; ++j) {
        double denominator = 1.0, product = 1.0, derivative = 0.0;
        for (int m = 0; m < ElpInterpolationPoints; ++m) {
            if (m == j) continue;
            // Both points carry the same FirstPoint, so it cancels and their distance is simply j
            // - m.
            denominator *= static_cast<double>(j - m);
            // d/dx of the product so far times (x - x_m): the product rule.
            const double factor = x - static_cast<double>(FirstPoint + m);
            // The derivative must be updated before the product, since the product rule needs the
            // product without the new factor.
            derivative = derivative * factor + product;
            product *= factor;
        }
        w[j] = product / denominator;
        dw[j] = derivative / denominator;
    }
}

}  // namespace

double TtDaysFromNodeOrigin(double utcJulianDay)
{
    // The origin is subtracted first, so that the small TT - UTC is added to a small number and
    // not rounded into the last digits of a full Julian Day.
    return (utcJulianDay - ElpNodeOriginTt) + TtMinusUtcSeconds(utcJulianDay) / SecondsPerDay;
}

// The range test is a negated <=, so NaN is refused too. floor, not truncation, keeps intervals
// before the origin apart: -0.25 day belongs to interval -1, while a plain cast would give 0.
long ElpMoonNodes::IntervalOf(double ttDaysFromOrigin)
{
    // Beyond a billion days the node index would be no instant of any
    // calendar (and beyond 9e18 no long): refused before the conversion.
    if (!(std::fabs(ttDaysFromOrigin) <= 1.0e9))
        throw std::out_of_range("ELP Moon: " + std::to_string(ttDaysFromOrigin) + " days from J2000 is no instant");
    return static_cast<long>(std::floor(ttDaysFromOrigin / ElpNodeSpacingDays));
}

ElpMoonNodes::ElpMoonNodes(const std::vector<UtcWindow>& windows, unsigned threads, NodeSums when)
{
    // The intervals the instants fall in, then the nodes of their polynomials.
    std::vector<long> intervals;
    for (const UtcWindow& window : windows) {
        if (!std::isfinite(window.From) || !std::isfinite(window.To) || !(window.From <= window.To)) {
            throw std::invalid_argument("ELP Moon: the window must run forward between finite Julian Days (from " +
                                        std::to_string(window.From) + " to " + std::to_string(window.To) + ")");
        }
        // Any nonzero step goes to SampleInstants, which throws if it is negative or not finite.
        if (window.StepMinutes != 0.0) {
            for (const double jd : SampleInstants(window.From, window.To, window.StepMinutes))
                intervals.push_back(IntervalOf(TtDaysFromNodeOrigin(jd)));
            continue;
        }
        // TT - UTC never decreases, so the instants of the window lie in the
        // intervals from the first one's to the last one's.
        const long last = IntervalOf(TtDaysFromNodeOrigin(window.To));
        for (long k = IntervalOf(TtDaysFromNodeOrigin(window.From)); k <= last; ++k) intervals.push_back(k);
    }
    // Sorting lets the loop below detect nodes already listed by looking at the last index alone.
    std::sort(intervals.begin(), intervals.end());
    intervals.erase(std::unique(intervals.begin(), intervals.end()), intervals.end());
    std::vector<long> indices;
    for (const long k : intervals) {
        long from = k + FirstPoint;
        // Neighbouring intervals share 13 of their 14 nodes. Interval 0 lists -6 ... 7; interval 1
        // needs -5 ... 8 but starts at max(-5, 8) and adds only 8.
        if (!indices.empty()) from = std::max(from, indices.back() + 1);
        for (long index = from; index <= k + FirstPoint + ElpInterpolationPoints - 1; ++index) indices.push_back(index);
    }
    Nodes_.resize(indices.size());
    States_ = std::make_unique<std::atomic<int>[]>(indices.size());
    for (std::size_t i = 0; i < indices.size(); ++i) {
        Nodes_[i].Index = indices[i];
        States_[i].store(ToSum, std::memory_order_relaxed);
    }
    if (when == NodeSums::OnFirstUse) return;
    core::ParallelFor(Nodes_.size(), core::ThreadsOrEveryCore(threads), [this](std::size_t i) {
        Node& node = Nodes_[i];
        ElpMoonInTemeAtTt(ElpNodeOriginTt + static_cast<double>(node.Index) * ElpNodeSpacingDays, node.Position);
        States_[i].store(Summed, std::memory_order_relaxed);  // the threads' join orders it before any read
    });
}

void ElpMoonNodes::Ensure(std::size_t first, std::size_t last) const
{
    bool waits = false;
    for (std::size_t i = first; i <= last; ++i) {
        int state = States_[i].load(std::memory_order_acquire);
        if (state == Summed) continue;
        // The exchange lets exactly one thread claim a node; a thread that loses the race goes to
        // the else branch and waits later.
        if (state == ToSum && States_[i].compare_exchange_strong(state, Summing, std::memory_order_acq_rel)) {
            Node& node = Nodes_[i];  // this thread's alone until Summed
            // The sum runs outside the mutex, so different nodes can be summed at the same time.
            ElpMoonInTemeAtTt(ElpNodeOriginTt + static_cast<double>(node.Index) * ElpNodeSpacingDays, node.Position);
            {
                // Storing under the mutex keeps a waiter from testing the state, missing the
                // notification and then sleeping for good.
                const std::lock_guard<std::mutex> lock(SummedMutex_);
                States_[i].store(Summed, std::memory_order_release);
            }
            SummedSignal_.notify_all();
        } else {
            waits = true;
        }
    }
    if (!waits) return;
    // Waiting starts only after this thread has finished every node it claimed, so two threads
    // with overlapping ranges cannot block each other.
    std::unique_lock<std::mutex> lock(SummedMutex_);
    for (std::size_t i = first; i <= last; ++i)
        SummedSignal_.wait(lock, [&] { return States_[i].load(std::memory_order_acquire) == Summed; });
}

void ElpMoonNodes::Prepare(double fromUtcJulianDay, double toUtcJulianDay) const
{
    const long first = IntervalOf(TtDaysFromNodeOrigin(fromUtcJulianDay)) + FirstPoint;
    const long last = IntervalOf(TtDaysFromNodeOrigin(toUtcJulianDay)) + FirstPoint + ElpInterpolationPoints - 1;
    const auto before = [](const Node& node, long index) { return node.Index < index; };
    const auto from = std::lower_bound(Nodes_.begin(), Nodes_.end(), first, before);
    // Searching for last + 1 gives the end of the range. Nodes absent from the table are passed
    // over here without an error; At is the one that throws.
    const auto to = std::lower_bound(from, Nodes_.end(), last + 1, before);
    if (from == to) return;
    Ensure(static_cast<std::size_t>(from - Nodes_.begin()), static_cast<std::size_t>(to - Nodes_.begin()) - 1);
}

MoonState ElpMoonNodes::At(double utcJulianDay) const
{
    const double days = TtDaysFromNodeOrigin(utcJulianDay);
    const long k = IntervalOf(days);
    const long first = k + FirstPoint;
    const auto start = std::lower_bound(Nodes_.begin(), Nodes_.end(), first,
                                        [](const Node& node, long index) { return node.Index < index; });
    // Indices ascend without repeats, so the 14th entry equals first + 13 only if no node of the
    // run is missing. The size test comes first because it guards the access to that entry.
    if (Nodes_.end() - start < ElpInterpolationPoints ||
        start[ElpInterpolationPoints - 1].Index != first + ElpInterpolationPoints - 1) {
        throw std::out_of_range("ELP Moon: JD " + std::to_string(utcJulianDay) + " UTC lies outside the nodes");
    }
    const auto position = static_cast<std::size_t>(start - Nodes_.begin());
    Ensure(position, position + ElpInterpolationPoints - 1);
    // x is the fraction of the interval, 0 to 1 within rounding, which keeps the instant in the
    // middle of the 14 points, where the polynomial is most accurate.
    const double x = days / ElpNodeSpacingDays - static_cast<double>(k);
    double w[ElpInterpolationPoints], dw[ElpInterpolationPoints];
    LagrangeWeights(x, w, dw);
    MoonState state;
    state.UtcJulianDay = utcJulianDay;
    // dw is per node spacing; with nodes one day apart this factor is 1/86400 and turns km per day
    // into km/s.
    const double perSecond = 1.0 / (ElpNodeSpacingDays * SecondsPerDay);
    for (int c = 0; c < 3; ++c) {
        double p = 0.0, v = 0.0;
        for (int j = 0; j < ElpInterpolationPoints; ++j) {
            p += w[j] * start[j].Position[c];
            v += dw[j] * start[j].Position[c];
        }
        state.Position[c] = p;
        state.Velocity[c] = v * perSecond;
    }
    return state;
}

}  // namespace tracking
