#pragma once
// The Moon of ELP 2000-82B in TEME between sparse nodes: the theory is summed
// at TT nodes a day apart (each node once, on several threads), and any
// instant in between is read from the 14-point Lagrange polynomial through
// the nodes around it, its velocity from that polynomial's derivative.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "core/Units.h"
#include "tracking/MoonTruth.h"

namespace tracking {

// A window of UTC Julian Days, From <= To: every instant in it, or with a
// step only the instants SampleInstants(From, To, StepMinutes) gives (a
// window of years checked by the day needs the nodes of its samples only).
struct UtcWindow {
    double From = 0.0;
    double To = 0.0;
    double StepMinutes = 0.0;  // 0: every instant; else > 0
};


// The Moon's position and velocity at one UTC instant, km and km/s, TEME.
struct MoonState {
    double UtcJulianDay = 0.0;
    double Position[3] = {};  // km, TEME
    double Velocity[3] = {};  // km/s, TEME: d Position / dt, t in seconds of TT
};

// Node k lies at TT = ElpNodeOriginTt + k * ElpNodeSpacingDays (exact in
// binary). The polynomial for an instant between nodes k and k + 1 runs
// through nodes k - 6 .. k + 7. Its error against the theory summed directly
// is below 1e-3" in direction, 2 m in distance and 1e-4 m/s in velocity over
// 1960-2060 (tests/tracking_elp_moon.cpp); 8 points through nodes half a day
// apart do as well with twice the sums, a sum taking about 0.7 ms. Wider
// spacing does not pay: the theory's terms of a few days' period leave 14
// points 1.5 days apart 0.07" off, 2 days apart 1.4" (18 points: 0.7").
inline constexpr double ElpNodeOriginTt = core::J2000JulianDay;  // J2000, TT
inline constexpr double ElpNodeSpacingDays = 1.0;
inline constexpr int ElpInterpolationPoints = 14;

// When a table's nodes are summed: all of them before the constructor
// returns, shared out over its threads; or each by the first thread that asks
// for an instant that needs it (At, Prepare), so that work on the first
// windows starts while the nodes of the later ones are still to be summed,
// on the same threads, with no phase of its own. Either way each node is
// summed once, and its value does not depend on the thread.
enum class NodeSums { Now, OnFirstUse };

class ElpMoonNodes {
public:
    // The nodes the instants of the windows need (the windows in any order,
    // overlapping or not), each summed once. With NodeSums::Now the sums are
    // shared out over `threads` threads (0: every core) here; with
    // OnFirstUse `threads` is not used. The nodes do not depend on the number
    // of threads. Throws std::invalid_argument for a window that is not
    // finite or runs backward, std::out_of_range for one beyond 1e9 days
    // from J2000.
    ElpMoonNodes(const std::vector<UtcWindow>& windows, unsigned threads, NodeSums when = NodeSums::Now);

    // Sums, on the calling thread, the nodes of the instants from..to
    // (UTC Julian Days, inside one window) that no thread has summed or is
    // summing, then waits for those another thread is summing. Without it
    // At sums the 14 nodes of its own instant the same way; a thread that
    // samples a whole window calls it first. May run on several threads.
    void Prepare(double fromUtcJulianDay, double toUtcJulianDay) const;

    // The Moon at a UTC instant inside one of the windows, at TT = UTC +
    // TtMinusUtcSeconds. The velocity is the derivative of the polynomial,
    // per second of TT (UTC seconds differ by less than 3e-8 of it, and
    // only before 1972). Reads only this table: may run on several threads.
    // Throws std::out_of_range for an instant whose nodes are not in the table.
    MoonState At(double utcJulianDay) const;

    std::size_t NodeCount() const { return Nodes_.size(); }

    // The node index whose interval holds a TT given as days from
    // ElpNodeOriginTt (floor of days / spacing). Throws std::out_of_range
    // beyond 1e9 days and for NaN.
    static long IntervalOf(double ttDaysFromOrigin);

private:
    struct Node {
        long Index = 0;
        double Position[3] = {};  // km, TEME of the node's TT
    };
    // Sums the nodes Nodes_[first..last] not yet summed, and waits for any
    // another thread is summing (the sum itself throws nothing).
    void Ensure(std::size_t first, std::size_t last) const;

    // Nodes_[i].Position is written once, by the thread that moves
    // States_[i] from ToSum to Summing, before it stores Summed (release);
    // it is read only after Summed is loaded (acquire).
    // Mutable: a table made const (MoonTruthSource holds it so) still has
    // its positions written on first use.
    enum : int { ToSum = 0, Summing = 1, Summed = 2 };
    mutable std::vector<Node> Nodes_;  // ascending Index, each index once; the vector itself never changes size
    std::unique_ptr<std::atomic<int>[]> States_;
    mutable std::mutex SummedMutex_;  // held to store Summed and to wait for it
    mutable std::condition_variable SummedSignal_;
};

// TT of a UTC instant as days from ElpNodeOriginTt, without forming the TT
// Julian Day first (that keeps about 1e-11 day more).
double TtDaysFromNodeOrigin(double utcJulianDay);

}  // namespace tracking
