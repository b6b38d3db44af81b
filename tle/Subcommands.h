#pragma once
// The work of moonkepler-tle's subcommands, once the command line is read.
// Each returns the command's exit status and writes through checked sinks:
// a failed write throws io::RuntimeError; a fault fit finds before it
// writes anything throws io::Error of its category (bad input, propagation
// failed), for the handler of moonkepler-tle to report.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "elements/ElementSetText.h"
#include "fitting/MoonFit.h"
#include "tracking/MoonTruthSource.h"
#include "io/TextSink.h"
#include "tracking/Station.h"
#include "tracking/EarthRotation.h"

namespace tle {

// Exit statuses of moonkepler-tle.
inline constexpr int ExitOk = 0;
inline constexpr int ExitOutputFailed = 1;       // standard output or an output file cannot be written
inline constexpr int ExitBadInput = 2;           // bad command line or bad element-set input
inline constexpr int ExitPropagationFailed = 3;  // a set stopped with a propagator error, or a span failed to fit
inline constexpr int ExitNoResources = 4;        // out of memory, or an unforeseen internal failure
inline constexpr int ExitCannotServe = 5;        // serve: the address cannot be listened on

// One input file and what was read from it.
struct InputFile {
    std::string Path;
    elements::ReadResult Read;
};

// Reads every file before anything is written. On the first bad file writes
// its one-line message to errors and returns false: then nothing else is
// written. Warnings (checksums with IgnoreChecksums) go to errors as well.
bool ReadInputs(const std::vector<std::string>& paths, bool ignoreChecksums, io::TextSink& errors,
                std::vector<InputFile>& inputs);

struct PropagateRequest {
    std::vector<std::string> Files;
    bool IgnoreChecksums = false;
    bool HasWindow = false;  // else each set's verification window, else 0 to 1440 by 120
    double FromMinutes = 0.0;
    double ToMinutes = 0.0;
    double StepMinutes = 0.0;
    unsigned Threads = 0;  // 0: every core (blocks of a set's minutes)
};
int RunPropagate(const PropagateRequest& options, io::TextSink& output, io::TextSink& errors);

struct CheckRequest {
    std::vector<std::string> Files;
    bool IgnoreChecksums = false;
    bool HasFrom = false, HasTo = false;
    double FromUtc = 0.0, ToUtc = 0.0;  // Julian Days, UTC
    double StepMinutes = 60.0;
    tracking::MoonTheory Moon = tracking::MoonTheory::Elp;  // the truth the sets are measured against
    unsigned Threads = 0;                                   // 0: every core (the truth's nodes, the sets)
    std::string TablePath;
    std::string PlotPath;
    // The view from a station: its topocentric errors over the samples with
    // the true Moon at or above MinElevationDeg, and with FrequencyMHz > 0
    // the echo's Doppler error; without one the geocentric range and range rate.
    std::optional<tracking::Station> Site;
    double FrequencyMHz = 0.0;
    double MinElevationDeg = 0.0;
    // UT1 - UTC of the truth: the sets are measured as a tracker that turns
    // the sky with UTC sees them (tracking::TurnForUt1).
    tracking::Ut1MinusUtc Ut1;
};
int RunCheck(const CheckRequest& options, io::TextSink& output, io::TextSink& errors);

struct FitRequest {
    int Year = 0;
    int Month = 0;      // 0: the whole year
    int SpanHours = 0;  // 1..744; 0: calendar months
    // Spans from a whole hour instead of YEAR [MONTH]: until To, else one span.
    bool HasFrom = false, HasTo = false;
    double FromUtc = 0.0, ToUtc = 0.0;  // Julian Days, UTC
    elements::TextFormat Format = elements::TextFormat::TwoLine;
    long CatalogNumber = 99999;
    bool LeastSquaresOnly = false;
    unsigned Threads = 0;  // 0: every core
    tracking::MoonTheory Moon = tracking::MoonTheory::Elp;  // the truth fitted to and checked against
    // What the sets are fitted on: by default the objective of
    // fitting::StationObjective for each span (direction and range for
    // daily sets); DirectionOnly the direction alone; Doppler the direction
    // and the range rate. With Site, as that station sees the Moon.
    bool DirectionOnly = false;
    bool Doppler = false;
    std::optional<tracking::Station> Site;
    tracking::Ut1MinusUtc Ut1;  // of the truth the sets are fitted to (fitting::FitOptions::Ut1)
    std::string TablePath;
    std::string PlotPath;
    // The fit of the spans to the truth RunFit makes (fitting::FitTruth);
    // fitting::FitSets unless a test puts another in. A span it cannot fit
    // throws, and RunFit throws io::Error of category PropagationFailed
    // (exit status ExitPropagationFailed).
    std::function<std::vector<fitting::FittedSet>(const std::vector<fitting::FitSpan>&, const fitting::FitOptions&,
                                                  const tracking::MoonTruthSource&)>
        Fitter = [](const std::vector<fitting::FitSpan>& spans, const fitting::FitOptions& options,
                    const tracking::MoonTruthSource& truth) { return fitting::FitSets(spans, options, truth); };
};
int RunFit(const FitRequest& options, io::TextSink& output, io::TextSink& errors);

}  // namespace tle
