// moonkepler-tle check: how far each set points off the Moon of the ephemeris.

#include <map>
#include <utility>

#include "tracking/MoonTruth.h"
#include "tracking/PointingError.h"
#include "cli/Subcommands.h"
#include "cli/TleOutput.h"

namespace tle {

namespace {

// A window longer than this many samples is refused rather than run for hours.
constexpr double MaximumSamples = 1.0e6;

struct CheckedSet {
    const sgp4::ElementSet* Set;
    double From, To;
    tracking::SetCheckResult Result;
};

}  // namespace

int RunCheck(const CheckOptions& options, app::TextSink& output, app::TextSink& errors)
{
    std::vector<InputFile> inputs;
    if (!ReadInputs(options.Files, options.IgnoreChecksums, errors, inputs)) return ExitBadInput;

    // The windows first: a bad one is refused before anything is written.
    std::vector<std::vector<CheckedSet>> checked(inputs.size());
    for (std::size_t f = 0; f < inputs.size(); ++f) {
        for (const sgp4::ElementSet& set : inputs[f].Read.Sets) {
            double from = 0.0, to = 0.0;
            tracking::DefaultCheckWindow(set, from, to);
            const double length = to - from;
            if (options.HasFrom) from = options.FromUtc;
            if (options.HasTo) to = options.ToUtc;
            if (options.HasFrom && !options.HasTo) to = from + length;
            if (options.HasTo && !options.HasFrom) from = to - length;
            if ((to - from) * 1440.0 / options.StepMinutes > MaximumSamples) {
                errors.Write("moonkepler-tle: option --step: more than 1000000 samples over the window of set " +
                             SetLabel(set) + "\n");
                return ExitBadInput;
            }
            checked[f].push_back({&set, from, to, {}});
        }
    }

    // Sets of different files often share a window (a month's block and a
    // fitted month): each window's Moon is sampled once.
    std::map<std::pair<double, double>, std::vector<tracking::MoonSample>> truths;
    int status = ExitOk;
    std::string summary = TleSummaryHeader() + "\n";
    std::string table = TleTableHeader() + "\n";
    std::vector<plot::PlotGroup> groups;
    for (std::size_t f = 0; f < inputs.size(); ++f) {
        std::vector<CheckedWindow> windows;
        for (CheckedSet& c : checked[f]) {
            auto truth = truths.find({c.From, c.To});
            if (truth == truths.end()) {
                truth = truths.emplace(std::make_pair(c.From, c.To), tracking::SampleMoon(c.From, c.To, options.StepMinutes))
                            .first;
            }
            c.Result = tracking::CheckSet(*c.Set, truth->second);
            if (c.Result.PropagationError != 0) {
                errors.Write(StopMessage(inputs[f].Path, *c.Set, c.Result.FailedAtMinutes, c.Result.PropagationError));
                status = ExitPropagationFailed;
            }
            summary += TleSummaryRow(*c.Set, c.From, c.To, c.Result) + "\n";
            table += TleTableRows(*c.Set, c.Result);
            windows.push_back({c.Set, c.From, c.To, &c.Result});
        }
        groups.push_back(PlotGroupOf(inputs[f].Path, windows));
    }
    output.Write(summary);
    if (!options.TablePath.empty()) WriteFileWhole(options.TablePath, table, "write " + options.TablePath);
    if (!options.PlotPath.empty()) WritePlot(options.PlotPath, groups);
    return status;
}

}  // namespace tle
