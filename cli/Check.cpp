// moonkepler-tle check: how far each set points off the Moon (ELP 2000-82B or
// the ephemeris' series).

#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

#include "core/Units.h"
#include "tracking/MoonTruth.h"
#include "tracking/PointingError.h"
#include "cli/Subcommands.h"
#include "cli/TleOutput.h"

namespace tle {

namespace {

// The samples of one set's window, and of all the sets of one run together:
// more are refused rather than run for hours (each set costs its samples'
// propagation and comparison, about 40 s a million).
using core::MaximumSamples;

struct CheckedSet {
    const sgp4::ElementSet* Set;
    double From, To;
    tracking::SetCheckResult Result;
};

// Where one set's window comes from, for the message that refuses it.
std::string WindowOrigin(const sgp4::ElementSet& set, const CheckOptions& options)
{
    if (options.HasFrom && options.HasTo) return "the window of --from and --to";
    const std::string named = set.Span ? "the length of the span the set names" : "seven days";
    if (options.HasFrom) return "--from and " + named;
    if (options.HasTo) return "--to and " + named;
    return set.Span ? "the span the set names" : "seven days from the set's epoch";
}

std::string StepText(double minutes)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", minutes);
    return text;
}

}  // namespace

int RunCheck(const CheckOptions& options, app::TextSink& output, app::TextSink& errors)
{
    std::vector<InputFile> inputs;
    if (!ReadInputs(options.Files, options.IgnoreChecksums, errors, inputs)) return ExitBadInput;

    // The windows first: a bad one is refused before anything is written.
    std::vector<std::vector<CheckedSet>> checked(inputs.size());
    double runSamples = 0.0;
    for (std::size_t f = 0; f < inputs.size(); ++f) {
        for (const sgp4::ElementSet& set : inputs[f].Read.Sets) {
            const std::string where = "moonkepler-tle: " + inputs[f].Path + ":" + std::to_string(set.SourceLine) +
                                      ": set " + SetLabel(set) + ": ";
            double from = 0.0, to = 0.0;
            try {
                tracking::DefaultCheckWindow(set, from, to);
            } catch (const std::invalid_argument& error) {
                errors.Write(where + error.what() + "\n");
                return ExitBadInput;
            }
            const double length = to - from;
            if (options.HasFrom) from = options.FromUtc;
            if (options.HasTo) to = options.ToUtc;
            if (options.HasFrom && !options.HasTo) to = from + length;
            if (options.HasTo && !options.HasFrom) from = to - length;
            const double samples = (to - from) * core::MinutesPerDay / options.StepMinutes;
            if (!(samples <= MaximumSamples)) {
                errors.Write(where + "more than " + std::to_string(MaximumSamples) + " samples over " +
                             WindowOrigin(set, options) + " at a step of " + StepText(options.StepMinutes) +
                             " minutes; give a shorter window (--from, --to) or a longer --step\n");
                return ExitBadInput;
            }
            runSamples += samples + 1.0;
            if (runSamples > MaximumSamples) {
                errors.Write(where + "the sets up to this one make more than " + std::to_string(MaximumSamples) +
                                     " samples in all; check fewer sets in one run, or give a shorter window "
                                     "(--from, --to) or a longer --step\n");
                return ExitBadInput;
            }
            checked[f].push_back({&set, from, to, {}});
        }
    }

    // The truth for every window's samples at once (ELP's nodes shared out
    // over the threads).
    std::vector<tracking::UtcWindow> truthWindows;
    for (const std::vector<CheckedSet>& file : checked)
        for (const CheckedSet& c : file) truthWindows.push_back({c.From, c.To, options.StepMinutes});
    const tracking::MoonTruthSource source(options.Moon, truthWindows, options.Threads);

    // The table goes to its file as it is made, and is put in place at the
    // end; without --table no table text is made at all. The rows of a set
    // are kept only for the picture.
    std::unique_ptr<WholeFileWriter> table;
    if (!options.TablePath.empty()) {
        table = std::make_unique<WholeFileWriter>(options.TablePath, "write " + options.TablePath);
        table->Write(TleTableHeader() + "\n");
    }
    const bool plot = !options.PlotPath.empty();

    // Sets of different files often share a window (a month's block and a
    // fitted month): each window's Moon is sampled once.
    std::map<std::pair<double, double>, std::vector<tracking::MoonSample>> truths;
    int status = ExitOk;
    std::string summary = TleSummaryHeader() + "\n";
    std::vector<plot::PlotGroup> groups;
    for (std::size_t f = 0; f < inputs.size(); ++f) {
        std::vector<CheckedWindow> windows;
        for (CheckedSet& c : checked[f]) {
            auto truth = truths.find({c.From, c.To});
            if (truth == truths.end()) {
                truth = truths.emplace(std::make_pair(c.From, c.To), source.Sample(c.From, c.To, options.StepMinutes))
                            .first;
            }
            c.Result = tracking::CheckSet(*c.Set, truth->second);
            if (c.Result.PropagationError != 0) {
                errors.Write(StopMessage(inputs[f].Path, *c.Set, c.Result.FailedAtMinutes, c.Result.PropagationError));
                status = ExitPropagationFailed;
            }
            summary += TleSummaryRow(*c.Set, c.From, c.To, c.Result, options.Moon) + "\n";
            if (table) WriteTableRows(*table, *c.Set, c.Result, options.Moon);
            if (!plot) std::vector<tracking::SetCheckRow>().swap(c.Result.Rows);
            windows.push_back({c.Set, c.From, c.To, &c.Result});
        }
        if (plot) groups.push_back(PlotGroupOf(inputs[f].Path, windows));
    }
    output.Write(summary);
    if (table) table->Commit();
    if (plot) WritePlot(options.PlotPath, groups, options.Moon);
    return status;
}

}  // namespace tle
