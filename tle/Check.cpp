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

// The windows first: each set's (its default window, moved by --from and
// --to), refused before anything is written when a window or the run holds
// too many samples or UT1 - UTC does not reach over it. Returns ExitOk, or
// ExitBadInput after writing the message to errors.
int MakeWindows(const std::vector<InputFile>& inputs, const CheckRequest& options, io::TextSink& errors,
                std::vector<std::vector<CheckedSet>>& checked)
{
    checked.assign(inputs.size(), {});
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
    return ExitOk;
}

// The truth for every window's samples at once (ELP's nodes shared out
// over the threads).
tracking::MoonTruthSource TruthOf(const std::vector<std::vector<CheckedSet>>& checked, const CheckRequest& options)
{
    std::vector<tracking::UtcWindow> truthWindows;
    for (const std::vector<CheckedSet>& file : checked)
        for (const CheckedSet& c : file) truthWindows.push_back({c.From, c.To, options.StepMinutes});
    return tracking::MoonTruthSource(options.Moon, truthWindows, options.Threads);
}

// What every set of one run is measured with.
struct CheckMeasure {
    const CheckRequest& Options;
    bool Site = false;
    bool Doppler = false;
    double FrequencyHz = 0.0;
    // Without a site, the worst of the stations spread over the Earth that
    // the fit's default daily sets are fitted for.
    tracking::FixedStations Stations;  // their Earth-fixed places, worked out once
};

CheckMeasure MeasureOf(const CheckRequest& options)
{
    CheckMeasure measure{options, false, false, 0.0, {}};
    measure.Site = options.Site.has_value();
    measure.Doppler = measure.Site && options.FrequencyMHz > 0.0;
    measure.FrequencyHz = measure.Doppler ? options.FrequencyMHz * 1e6 : 0.0;
    if (!measure.Site) measure.Stations = tracking::FixStations(tracking::StationsOverEarth(fitting::DefaultStationCount));
    return measure;
}

// What a set's rows show beside its check: the station's view, or the
// geocentric range and the worst station over the Earth.
SetMotion MotionOf(const CheckedSet& c, const CheckMeasure& measure)
{
    SetMotion motion;
    motion.Moon = measure.Options.Moon;
    motion.Doppler = measure.Doppler;
    motion.Ut1MinusUtcSeconds = measure.Options.Ut1.At((c.From + c.To) / 2.0);
    if (measure.Site) {
        motion.Station = &c.Station;
    } else {
        motion.Range = &c.Range;
        motion.AnyStation = &c.AnyStation;
    }
    return motion;
}

// One window's Moon: its states turned for UT1 - UTC, and their positions.
void SampleWindow(WindowTruth& sampled, const tracking::MoonTruthSource& source, double from, double to,
                  const CheckRequest& options)
{
    sampled.States = SampleTruthStates(source, from, to, options.StepMinutes);
    tracking::TurnForUt1(options.Ut1, sampled.States);
    sampled.Positions.reserve(sampled.States.size());
    for (const tracking::TruthState& state : sampled.States) {
        tracking::MoonSample position;
        position.UtcJulianDay = state.UtcJulianDay;
        for (int i = 0; i < 3; ++i) position.Position[i] = state.Position[i];
        sampled.Positions.push_back(position);
    }
}

// One set's checks over its window's truth, and its summary row with the
// line end.
std::string MeasureSet(CheckedSet& c, const WindowTruth& truth, const CheckMeasure& measure)
{
    // The set propagated once for its three checks.
    const tracking::SetPropagation propagated = tracking::PropagateSet(*c.Set, truth.States);
    c.Result = tracking::CheckSet(*c.Set, truth.Positions, &propagated);
    if (measure.Site) {
        c.Station = tracking::CheckSetFromStation(*c.Set, truth.States, *measure.Options.Site, measure.FrequencyHz,
                                                  measure.Options.MinElevationDeg);
    } else {
        c.Range = tracking::CheckSetGeocentricRange(*c.Set, truth.States, &propagated);
        c.AnyStation = tracking::CheckSetFromStations(*c.Set, truth.States, measure.Stations, &propagated);
    }
    return TleSummaryRow(*c.Set, c.From, c.To, c.Result, MotionOf(c, measure)) + "\n";
}

// What a run writes as it goes: the summary, the table (to its file as it
// is made, put in place at the end; none without --table), the windows of
// each file for the picture, and the exit status.
struct CheckReport {
    std::string Summary;
    std::unique_ptr<io::WholeFileWriter> Table;
    bool Plot = false;
    std::vector<std::vector<CheckedWindow>> Windows;
    int Status = ExitOk;
};

// One measured set, in order: its messages (a stop, a Moon never up), its
// summary row and table rows; then the rows only the picture needs are let
// go of, or kept for it.
void ReportSet(CheckedSet& c, const std::string& path, std::size_t file, std::string& row, const CheckMeasure& measure,
               io::TextSink& errors, CheckReport& report)
{
    if (c.Result.PropagationError != 0) {
        errors.Write(StopMessage(path, *c.Set, c.Result.FailedAtMinutes, c.Result.PropagationError));
        report.Status = ExitPropagationFailed;
    }
    // A note, not an error: the row says "-" where a zero would mislead.
    if (measure.Site && !c.Station.Rows.empty() && c.Station.Visible.Rows == 0)
        errors.Write(NeverAboveMessage(path, *c.Set, measure.Options.MinElevationDeg, c.From, c.To));
    report.Summary += row;
    std::string().swap(row);
    if (report.Table) WriteTableRows(*report.Table, *c.Set, c.Result, MotionOf(c, measure));
    std::vector<tracking::RangeCheckRow>().swap(c.Range.Rows);
    if (!report.Plot) {
        std::vector<tracking::SetCheckRow>().swap(c.Result.Rows);
        std::vector<tracking::StationCheckRow>().swap(c.Station.Rows);
    }
    report.Windows[file].push_back(
        {c.Set, c.From, c.To, &c.Result, measure.Site ? &c.Station : nullptr, measure.Options.MinElevationDeg});
}

// The sets of all files in order, in blocks of 128 a thread (few enough
// blocks that starting the threads costs little): a block's windows not yet
// sampled, then its sets' checks and summary rows, on the threads; then its
// messages, rows and table rows in order on this thread. Sets of different
// files often share a window (a month's block and a fitted month): each
// window's Moon is sampled once.
void CheckSets(const std::vector<InputFile>& inputs, std::vector<std::vector<CheckedSet>>& checked,
               const tracking::MoonTruthSource& source, const CheckMeasure& measure, io::TextSink& errors,
               CheckReport& report)
{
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
    std::map<std::pair<double, double>, WindowTruth> truths;
    const unsigned threads = core::ThreadsOrEveryCore(measure.Options.Threads);
    const std::size_t block = 128 * static_cast<std::size_t>(threads);
    for (std::size_t first = 0; first < jobs.size(); first += block) {
        const std::size_t last = std::min(first + block, jobs.size());
        for (std::size_t j = first; j < last; ++j) {
            const CheckedSet& c = *jobs[j].Checked;
            const auto [truth, added] = truths.try_emplace(std::make_pair(c.From, c.To));
            jobs[j].Truth = &truth->second;
            jobs[j].Samples = added;
        }
        core::ParallelFor(last - first, threads, [&](std::size_t k) {
            const Job& job = jobs[first + k];
            if (job.Samples) SampleWindow(*job.Truth, source, job.Checked->From, job.Checked->To, measure.Options);
        });
        core::ParallelFor(last - first, threads, [&](std::size_t k) {
            Job& job = jobs[first + k];
            job.Row = MeasureSet(*job.Checked, *job.Truth, measure);
        });
        for (std::size_t j = first; j < last; ++j)
            ReportSet(*jobs[j].Checked, inputs[jobs[j].File].Path, jobs[j].File, jobs[j].Row, measure, errors, report);
    }
}

// The picture: one group a file, and with a station the true Moon's track.
void WriteCheckPlot(const std::vector<InputFile>& inputs, const CheckMeasure& measure, const CheckReport& report)
{
    const CheckRequest& options = measure.Options;
    const double frequencyMHz = measure.Doppler ? options.FrequencyMHz : 0.0;
    std::vector<plot::PlotGroup> groups;
    std::vector<plot::MoonTrackPoint> track;  // with a station: the true Moon for the picture
    for (std::size_t f = 0; f < inputs.size(); ++f) {
        groups.push_back(PlotGroupOf(inputs[f].Path, report.Windows[f]));
        if (measure.Site) AppendMoonTrack(track, report.Windows[f], frequencyMHz);
    }
    PlotStation station;
    if (measure.Site) station = {*options.Site, options.MinElevationDeg, frequencyMHz, std::move(track)};
    WritePlot(options.PlotPath, groups, options.Moon, measure.Site ? &station : nullptr);
}

}  // namespace

int RunCheck(const CheckRequest& options, io::TextSink& output, io::TextSink& errors)
{
    std::vector<InputFile> inputs;
    if (!ReadInputs(options.Files, options.IgnoreChecksums, errors, inputs)) return ExitBadInput;
    std::vector<std::vector<CheckedSet>> checked;
    if (MakeWindows(inputs, options, errors, checked) != ExitOk) return ExitBadInput;
    const tracking::MoonTruthSource source = TruthOf(checked, options);
    const CheckMeasure measure = MeasureOf(options);

    CheckReport report;
    report.Summary = TleSummaryHeader(measure.Site, measure.Doppler, true) + "\n";
    if (!options.TablePath.empty()) {
        report.Table = std::make_unique<io::WholeFileWriter>(options.TablePath, "write " + options.TablePath);
        report.Table->Write(TleTableHeader(measure.Site, measure.Doppler) + "\n");
    }
    report.Plot = !options.PlotPath.empty();
    report.Windows.resize(inputs.size());
    CheckSets(inputs, checked, source, measure, errors, report);

    output.Write(report.Summary);
    if (report.Table) report.Table->Commit();
    if (report.Plot) WriteCheckPlot(inputs, measure, report);
    return report.Status;
}

}  // namespace tle
