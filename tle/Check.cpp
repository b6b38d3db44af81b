// moonkepler-tle check: how far each set points off the Moon (ELP 2000-82B or
// the ephemeris' series), from the Earth's centre or from a station.

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

#include "core/ParallelFor.h"
#include "core/Units.h"
#include "tracking/MoonTruth.h"
#include "tracking/PointingError.h"
#include "tracking/StationCheck.h"
#include "tracking/StationGrid.h"
#include "fitting/MoonFit.h"
#include "tle/Subcommands.h"
#include "tle/TleOutput.h"

namespace tle {

namespace {

// The samples of one set's window, and of all the sets of one run together:
// more are refused rather than run for hours (each set costs its samples'
// propagation and comparison and the Moon with its velocity, about 100 s
// a million).
using core::MaximumSamples;

struct CheckedSet {
    const elements::SetRecord* Set;
    double From, To;
    tracking::SetCheckResult Result;
    tracking::RangeCheckResult Range;      // without a station
    tracking::StationCheckResult Station;  // with one
    tracking::StationsCheckResult AnyStation;  // without one: the worst over the Earth
};

// One window's truth: the Moon's states, and their positions for the
// pointing error.
struct WindowTruth {
    std::vector<tracking::TruthState> States;
    std::vector<tracking::MoonSample> Positions;
};

// Where one set's window comes from, for the message that refuses it.
std::string WindowOrigin(const elements::SetRecord& set, const CheckRequest& options)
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

int RunCheck(const CheckRequest& options, io::TextSink& output, io::TextSink& errors)
{
    std::vector<InputFile> inputs;
    if (!ReadInputs(options.Files, options.IgnoreChecksums, errors, inputs)) return ExitBadInput;

    // The windows first: a bad one is refused before anything is written.
    std::vector<std::vector<CheckedSet>> checked(inputs.size());
    double runSamples = 0.0;
    for (std::size_t f = 0; f < inputs.size(); ++f) {
        for (const elements::SetRecord& set : inputs[f].Read.Sets) {
            const std::string where = "moonkepler-tle: " + inputs[f].Path + ":" + std::to_string(set.SourceLine) +
                                      ": set " + SetLabel(set) + ": ";
            double from = 0.0, to = 0.0;
            try {
                tracking::DefaultCheckWindow(set, set.Span, from, to);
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
            if (!options.Ut1.Covers(from, to)) {
                errors.Write(where + options.Ut1.Table.Path + ": UT1 - UTC does not reach over the window " +
                             UtcText(from, 0) + " to " + UtcText(to, 0) + "\n");
                return ExitBadInput;
            }
            checked[f].push_back({&set, from, to, {}, {}, {}, {}});
        }
    }

    // The truth for every window's samples at once (ELP's nodes shared out
    // over the threads).
    std::vector<tracking::UtcWindow> truthWindows;
    for (const std::vector<CheckedSet>& file : checked)
        for (const CheckedSet& c : file) truthWindows.push_back({c.From, c.To, options.StepMinutes});
    const tracking::MoonTruthSource source(options.Moon, truthWindows, options.Threads);

    const bool site = options.Site.has_value();
    const bool doppler = site && options.FrequencyMHz > 0.0;
    const double frequencyHz = doppler ? options.FrequencyMHz * 1e6 : 0.0;

    // The table goes to its file as it is made, and is put in place at the
    // end; without --table no table text is made at all. The rows of a set
    // are kept only for the picture.
    std::unique_ptr<io::WholeFileWriter> table;
    if (!options.TablePath.empty()) {
        table = std::make_unique<io::WholeFileWriter>(options.TablePath, "write " + options.TablePath);
        table->Write(TleTableHeader(site, doppler) + "\n");
    }
    const bool plot = !options.PlotPath.empty();

    // Sets of different files often share a window (a month's block and a
    // fitted month): each window's Moon is sampled once.
    std::map<std::pair<double, double>, WindowTruth> truths;
    int status = ExitOk;
    std::string summary = TleSummaryHeader(site, doppler, true) + "\n";
    // Without a site, the worst of the stations spread over the Earth that
    // the fit's default daily sets are fitted for.
    const tracking::FixedStations stations = tracking::FixStations(
        site ? std::vector<tracking::Station>() : tracking::StationsOverEarth(fitting::DefaultStationCount));
    std::vector<std::vector<CheckedWindow>> windows(inputs.size());

    // The sets of all files in order, in blocks of 128 a thread (few enough
    // blocks that starting the threads costs little): a block's windows not
    // yet sampled, then its sets' checks and summary rows, on the threads;
    // then its messages, rows and table rows in order on this thread.
    struct Job {
        std::size_t File;
        CheckedSet* Checked;
        WindowTruth* Truth;
        bool Samples;  // the first set of its window: samples it
        std::string Row;
    };
    std::vector<Job> jobs;
    for (std::size_t f = 0; f < inputs.size(); ++f)
        for (CheckedSet& c : checked[f]) jobs.push_back({f, &c, nullptr, false, {}});
    const unsigned threads = core::ThreadsOrEveryCore(options.Threads);
    const std::size_t block = 128 * static_cast<std::size_t>(threads);
    // What a set's rows show beside its check: the station's view, or the
    // geocentric range and the worst station over the Earth.
    auto motionOf = [&](CheckedSet& c) {
        SetMotion motion;
        motion.Moon = options.Moon;
        motion.Doppler = doppler;
        motion.Ut1MinusUtcSeconds = options.Ut1.At((c.From + c.To) / 2.0);
        if (site) {
            motion.Station = &c.Station;
        } else {
            motion.Range = &c.Range;
            motion.AnyStation = &c.AnyStation;
        }
        return motion;
    };
    for (std::size_t first = 0; first < jobs.size(); first += block) {
        const std::size_t last = std::min(first + block, jobs.size());
        for (std::size_t j = first; j < last; ++j) {
            const CheckedSet& c = *jobs[j].Checked;
            const auto [truth, added] = truths.try_emplace(std::make_pair(c.From, c.To));
            jobs[j].Truth = &truth->second;
            jobs[j].Samples = added;
        }
        core::ParallelFor(last - first, threads, [&](std::size_t k) {
            Job& job = jobs[first + k];
            if (!job.Samples) return;
            WindowTruth& sampled = *job.Truth;
            sampled.States = SampleTruthStates(source, job.Checked->From, job.Checked->To, options.StepMinutes);
            tracking::TurnForUt1(options.Ut1, sampled.States);
            sampled.Positions.reserve(sampled.States.size());
            for (const tracking::TruthState& state : sampled.States) {
                tracking::MoonSample position;
                position.UtcJulianDay = state.UtcJulianDay;
                for (int i = 0; i < 3; ++i) position.Position[i] = state.Position[i];
                sampled.Positions.push_back(position);
            }
        });
        core::ParallelFor(last - first, threads, [&](std::size_t k) {
            Job& job = jobs[first + k];
            CheckedSet& c = *job.Checked;
            // The set propagated once for its three checks.
            const tracking::SetPropagation propagated = tracking::PropagateSet(*c.Set, job.Truth->States);
            c.Result = tracking::CheckSet(*c.Set, job.Truth->Positions, &propagated);
            if (site) {
                c.Station = tracking::CheckSetFromStation(*c.Set, job.Truth->States, *options.Site, frequencyHz,
                                                          options.MinElevationDeg);
            } else {
                c.Range = tracking::CheckSetGeocentricRange(*c.Set, job.Truth->States, &propagated);
                c.AnyStation = tracking::CheckSetFromStations(*c.Set, job.Truth->States, stations, &propagated);
            }
            job.Row = TleSummaryRow(*c.Set, c.From, c.To, c.Result, motionOf(c)) + "\n";
        });
        for (std::size_t j = first; j < last; ++j) {
            Job& job = jobs[j];
            CheckedSet& c = *job.Checked;
            const std::string& path = inputs[job.File].Path;
            if (c.Result.PropagationError != 0) {
                errors.Write(StopMessage(path, *c.Set, c.Result.FailedAtMinutes, c.Result.PropagationError));
                status = ExitPropagationFailed;
            }
            // A note, not an error: the row says "-" where a zero would mislead.
            if (site && !c.Station.Rows.empty() && c.Station.Visible.Rows == 0)
                errors.Write(NeverAboveMessage(path, *c.Set, options.MinElevationDeg, c.From, c.To));
            summary += job.Row;
            std::string().swap(job.Row);
            if (table) WriteTableRows(*table, *c.Set, c.Result, motionOf(c));
            std::vector<tracking::RangeCheckRow>().swap(c.Range.Rows);
            if (!plot) {
                std::vector<tracking::SetCheckRow>().swap(c.Result.Rows);
                std::vector<tracking::StationCheckRow>().swap(c.Station.Rows);
            }
            windows[job.File].push_back(
                {c.Set, c.From, c.To, &c.Result, site ? &c.Station : nullptr, options.MinElevationDeg});
        }
    }
    std::vector<plot::PlotGroup> groups;
    std::vector<plot::MoonTrackPoint> track;  // with a station: the true Moon for the picture
    if (plot) {
        for (std::size_t f = 0; f < inputs.size(); ++f) {
            groups.push_back(PlotGroupOf(inputs[f].Path, windows[f]));
            if (site) AppendMoonTrack(track, windows[f], doppler ? options.FrequencyMHz : 0.0);
        }
    }
    output.Write(summary);
    if (table) table->Commit();
    if (plot) {
        PlotStation station;
        if (site) station = {*options.Site, options.MinElevationDeg, doppler ? options.FrequencyMHz : 0.0, std::move(track)};
        WritePlot(options.PlotPath, groups, options.Moon, site ? &station : nullptr);
    }
    return status;
}

}  // namespace tle
