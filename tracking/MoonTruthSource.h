#pragma once
// The truth an element set is fitted to and checked against, by name: the
// project's lunar series (the Moon of moonkepler's reports) or ELP 2000-82B.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tracking/MoonInterpolation.h"
#include "tracking/MoonTruth.h"
#include "tracking/StationCheck.h"

namespace tracking {

enum class MoonTheory {
    Series,  // the ephemeris' lunar series (MoonInTeme)
    Elp,     // ELP 2000-82B between nodes (ElpMoonNodes)
};

// "series" or "elp": the word of the command line and of the tables.
const char* MoonTheoryKeyword(MoonTheory theory);

// The name a picture's title gives the truth: "lunar series" or "ELP 2000-82B".
const char* MoonTheoryTitle(MoonTheory theory);

// "series" or "elp" (exactly); nothing for anything else.
std::optional<MoonTheory> ParseMoonTheory(std::string_view text);

class MoonTruthSource {
public:
    // A truth for instants inside the given UTC windows. For ELP the nodes
    // of all windows are summed here, on `threads` threads (0: every core),
    // or with NodeSums::OnFirstUse each by the first thread whose sample
    // needs it; for the series nothing is computed before the samples are
    // asked for. Throws std::invalid_argument for a window that is not
    // finite, runs backward or has a bad step (ElpMoonNodes, SampleInstants).
    MoonTruthSource(MoonTheory theory, const std::vector<UtcWindow>& windows, unsigned threads,
                    NodeSums when = NodeSums::Now);

    MoonTheory Theory() const { return Theory_; }

    // Sample and StateAt may be called from several threads at once, for
    // either truth: neither keeps state between calls (the series through the
    // ephemeris' value functions).

    // The Moon at SampleInstants(from, to, step), inside one window. For the
    // series it is SampleMoon's result. Throws std::invalid_argument for a bad
    // window or step, std::out_of_range for ELP outside the windows.
    std::vector<MoonSample> Sample(double fromUtcJulianDay, double toUtcJulianDay, double stepMinutes) const;

    // Position and velocity at one instant. ELP: the interpolating
    // polynomial and its derivative. Series: MoonInTeme there, and the
    // central difference of MoonInTeme 10 minutes either side (error
    // |r'''| h^2 / 6 below 1e-6 km/s).
    MoonState StateAt(double utcJulianDay) const;

    // StateAt's velocity at one of Sample's instants, km/s, TEME, without
    // evaluating the Moon at the instant again (the series' central
    // difference needs only the instants either side).
    void VelocityAt(double utcJulianDay, double velocity[3]) const;

    // Sample's samples with velocities: ELP's as StateAt gives them. The
    // series': from five or more samples 60 s to an hour apart, the
    // derivative of the quartic through the five nearest samples on their TT
    // instants (a leap second between them included), no evaluation of the
    // Moon (truncation error about h^4/30 |r^(5)|, 3e-10 km/s an hour apart,
    // a few times that at the window's ends); else SeriesMoonState's (the
    // parabola through its positions 60 s either side, about 1e-9 km/s, two
    // evaluations a sample). Both are about 100 times closer than the
    // central difference of StateAt.
    std::vector<TruthState> States(const std::vector<MoonSample>& samples) const;

private:
    MoonTheory Theory_;
    std::shared_ptr<const ElpMoonNodes> Nodes_;  // ELP only
};

}  // namespace tracking
